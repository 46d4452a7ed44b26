// Files on the real file system, found through search paths, plus the files
// of loaded packages, which read as if extracted into their base directory.
//
// Thread-safe: the download worker reads the work directory and files too.
// Destroying the instance therefore keeps the old object alive (its
// userdata in Lua is cut loose); getInstance makes a new one.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Data.h"
#include "engine/base/PlainSingleton.h"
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
    // Ends the instance for scripts and for getInstance, which then reads
    // VELTRINE_WORKDIR again; the old object stays valid for other threads.
    static void destroyInstance();
    // Whether `name`, resolved against a folder, stays inside it: not
    // empty, not absolute, and no ".." among its components.
    static bool staysInside(const std::string& name);
    // Whether directory + `relative` stays inside `directory` (absolute,
    // ending in "/") both as text (staysInside; "" is the directory itself)
    // and on disk, resolved one level at a time from the directory down:
    // every level that exists must resolve, symbolic links included, to the
    // directory or a place inside it. A link that leads nowhere or loops
    // cannot be shown to stay inside, so it counts as leaving; below the
    // first level that is not there, all is yet to be made.
    static bool landsInside(const std::string& directory, const std::string& relative);
    // Makes every missing directory of directory + `relative` up to its last
    // "/" (the part after it names a file), `directory` included, one level
    // at a time: each level, found or made, must resolve inside `directory`
    // before the next is made, so nothing is made through a link that
    // leaves. 1 on success; -1 on a failure, a level that leaves, or a
    // `relative` that leaves as text.
    static int makeDirectoriesInside(const std::string& directory, const std::string& relative);
    // Whether `path` exists and resolves, symbolic links included, to a
    // place below `directory` (not the directory itself).
    static bool resolvesInside(const std::string& path, const std::string& directory);
    // The one way the file utilities open a file to read it
    // (engine/base/RegularFile.h): a descriptor (close-on-exec, the caller
    // closes it) when `fullPath` is a regular file, else -1. A FIFO, a
    // socket or a device reads as missing, and the open never waits.
    static int openRegularFile(const std::string& fullPath);

    virtual ~FileUtils();

    // The base directory of the client's files: VELTRINE_WORKDIR, else the
    // current directory; absolute, always ending in "/", fixed for the
    // life of the instance.
    virtual std::string getWorkDirectory() const;
    // Where the client writes its own files (user defaults): the work
    // directory unless set; ends in "/".
    virtual std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Search paths: relative ones are taken from the work directory. The
    // default resource root (the work directory unless set) is always
    // searched last. Each path is listed once: one added in front is first
    // after the call, moved there if it was listed; one added at the back
    // that is listed stays where it is.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;
    void setDefaultResourceRootPath(const std::string& path);

    // Sub-directories tried, in order, under each search path ("" is the
    // search path itself, and the only order by default).
    void addSearchResolutionsOrder(const std::string& order, bool front = false);
    void setSearchResolutionsOrder(const std::vector<std::string>& orders);
    std::vector<std::string> getSearchResolutionsOrder() const;

    // Names replaced before resolution: a key found with a text value is
    // resolved as that text.
    void setFilenameLookupDictionary(const ValueMap& dictionary);
    // The property list's "filenames" dictionary (or its root dictionary
    // when it has none) becomes the lookup dictionary.
    void loadFilenameLookupDictionaryFromFile(const std::string& filename);

    // Nothing is cached here: resolution always asks the file system.
    void purgeCachedEntries() {}

    bool isPopupNotify() const { return _popupNotify; }
    void setPopupNotify(bool notify) { _popupNotify = notify; }

    // The first existing file for the name: absolute names as they are,
    // relative ones under each search path and resolution order, then in
    // the packages. "" when nothing is found.
    std::string fullPathForFilename(const std::string& filename) const;
    // The name beside relativeFile (in its directory) unless it is absolute.
    std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    long getFileSize(const std::string& filename) const;

    // Whole-file reads. A missing or empty file, or one that is not a
    // regular file, gives a null Data / "".
    Data getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Property-list value trees; a missing or malformed file gives an empty one.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    // Never reads past the text: the size is cut at its first zero byte, and
    // a negative size reads nothing.
    ValueMap getValueMapFromData(const char* data, int size) const;
    // Written to a temporary file renamed over the target, so a failed write
    // answers false and leaves the old file.
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) const;
    bool writeStringToFileReplacing(const std::string& text, const std::string& fullPath) const;
    // Removes the temporary files that writeStringToFileReplacing left beside
    // fullPath when the process died part-way: regular files named fullPath,
    // a dot and six letters or digits. Nothing else is touched.
    void removeLeftoverTemporaries(const std::string& fullPath) const;

    bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
    // Creates the directory and its parents.
    bool createDirectory(const std::string& dirPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;
    // Renames oldName to newName inside the directory.
    bool renameFile(const std::string& path, const std::string& oldName, const std::string& newName) const;
    // Removes the tree; symbolic links are removed, never followed.
    bool removeDirectory(const std::string& dirPath) const;

    // Paths here are UTF-8 already: returned unchanged.
    std::string getSuitableFOpen(const std::string& filenameUtf8) const { return filenameUtf8; }

    // Makes the package's files readable under baseDir (absolute, ends in "/").
    void addPackage(const std::string& baseDir, std::shared_ptr<const FilePackage> package);
    void removePackage(const FilePackage* package);
    void removeAllPackages();

private:
    friend class PlainSingleton<FileUtils>;
    FileUtils();

    // Relative directory names are taken from the work directory.
    std::string absoluteDirectory(const std::string& dirPath) const;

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
    std::vector<std::string> _searchPaths;           // absolute, each ending in "/"
    std::vector<std::string> _resolutionOrders{""};  // each "" or ending in "/"
    std::string _defaultRoot;                        // absolute, ending in "/"
    std::string _writablePath;                       // absolute, ending in "/"
    ValueMap _filenameLookup;
    bool _popupNotify = true;
    std::vector<MountedPackage> _packages;
};

}  // namespace veng
