// Game packages: a package is a zip archive whose files become readable
// through FileUtils as if they were extracted into the decode base directory
// (real files there still come first).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veng {

class FilePackage;

class CPackgeMgr {
public:
    // Results of LoadPackge.
    enum Result : int {
        PACKAGE_OK = 0,
        PACKAGE_ALREADY_LOADED = 1,
        PACKAGE_BAD_NAME = -1,
        PACKAGE_NOT_FOUND = -2,
        PACKAGE_CORRUPT = -3,
        PACKAGE_NO_BASE_DIR = -4,
    };

    static CPackgeMgr* GetInstance();
    // Unmounts every package from FileUtils and frees the manager.
    static void DestroyInstance();

    // Where packages are found and where their files appear; made absolute
    // and given a trailing "/". An empty text clears it.
    void SetDecodeBaseDir(const std::string& dir);
    const std::string& GetDecodeBaseDir() const { return _baseDir; }

    // Loads <base dir><name>. The second text is a tag kept with the
    // package (the client passes an upper-cased game code, or ""). Answers
    // PACKAGE_OK, PACKAGE_ALREADY_LOADED for a name already loaded, or a
    // negative Result: bad name (empty, absolute or with ".."), no base dir,
    // missing file, or not a readable zip.
    int LoadPackge(const std::string& name, const std::string& tag);
    bool IsLoaded(const std::string& name) const;
    size_t LoadedCount() const { return _packages.size(); }

private:
    CPackgeMgr() = default;
    ~CPackgeMgr();

    struct Loaded {
        std::string path;
        std::string tag;
        std::shared_ptr<FilePackage> package;
    };

    std::string _baseDir;
    std::vector<Loaded> _packages;
};

}  // namespace veng
