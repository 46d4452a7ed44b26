// Files on the real file system, found through search paths, plus the files
// of loaded packages, which read as if extracted into their base directory.
//
// Thread-safe: the download worker reads the work directory and files too.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Data.h"
#include "engine/base/Value.h"

namespace veng {

// A set of read-only files that FileUtils serves besides the real ones.
class FilePackage {
public:
    virtual ~FilePackage() = default;
    // Names are relative, with '/' separators, no leading "./".
    virtual bool hasFile(const std::string& relativeName) const = 0;
    virtual Data readFile(const std::string& relativeName) const = 0;
};

class FileUtils {
public:
    static FileUtils* getInstance();
    // Frees the instance; the next getInstance reads VELTRINE_WORKDIR again.
    static void destroyInstance();

    virtual ~FileUtils();

    // The base directory of the client's files: VELTRINE_WORKDIR, else the
    // current directory; absolute, always ending in "/", fixed for the
    // life of the instance.
    virtual std::string getWorkDirectory() const;
    virtual std::string getWritablePath() const { return getWorkDirectory(); }

    // Search paths: relative ones are taken from the work directory. The
    // work directory itself is always searched last.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;

    // The first existing file for the name: absolute names as they are,
    // relative ones under each search path in order, then in the packages.
    // "" when nothing is found.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    long getFileSize(const std::string& filename) const;

    // Whole-file reads. A missing or empty file gives a null Data / "".
    Data getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    // Creates the directory and its parents.
    bool createDirectory(const std::string& dirPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;

    // Paths here are UTF-8 already: returned unchanged.
    std::string getSuitableFOpen(const std::string& filenameUtf8) const { return filenameUtf8; }

    // Makes the package's files readable under baseDir (absolute, ends in "/").
    void addPackage(const std::string& baseDir, std::shared_ptr<const FilePackage> package);
    void removePackage(const FilePackage* package);
    void removeAllPackages();

private:
    FileUtils();

    // Resolves without locking; callers hold _mutex.
    std::string resolveLocked(const std::string& filename) const;
    // Package holding the absolute path, and the entry name inside it.
    const FilePackage* packageForLocked(const std::string& fullPath, std::string* entry) const;
    Data readLocked(const std::string& filename) const;

    struct MountedPackage {
        std::string baseDir;
        std::shared_ptr<const FilePackage> package;
    };

    mutable std::mutex _mutex;
    std::string _workDirectory;
    std::vector<std::string> _searchPaths;   // absolute, each ending in "/"
    std::vector<MountedPackage> _packages;
};

}  // namespace veng
