/*
 * Mounts zip archives into FileUtils and keeps a list of what it mounted. A base directory must be
 * set before the first load, since it is both where archives are looked up and where their files
 * appear. Each loaded package is owned jointly by this list and by FileUtils, and destroying the
 * manager unmounts them all.
 */
#include "engine/platform/CPackgeMgr.h"

#include <cstdlib>
#include <sys/stat.h>

#include "engine/base/Log.h"
#include "engine/base/ZipUtils.h"
#include "engine/platform/FileUtils.h"

namespace veng {

namespace {

CPackgeMgr* s_packageManager = nullptr;

// A zip archive served through FileUtils. FileUtils serialises reads.
class ZipPackage : public FilePackage {
public:
    explicit ZipPackage(const std::string& path) : _zip(path) {}
    bool isOpen() const { return _zip.isOpen(); }
    bool hasFile(const std::string& relativeName) const override { return _zip.hasFile(relativeName); }
    Data readFile(const std::string& relativeName) const override { return _zip.readFile(relativeName); }

private:
    ZipFile _zip;
};

}  // namespace

CPackgeMgr* CPackgeMgr::GetInstance() {
    if (!s_packageManager) s_packageManager = new CPackgeMgr();
    return s_packageManager;
}

void CPackgeMgr::DestroyInstance() {
    delete s_packageManager;
    s_packageManager = nullptr;
}

CPackgeMgr::~CPackgeMgr() {
    FileUtils* files = FileUtils::getInstance();
    for (const Loaded& loaded : _packages) files->removePackage(loaded.package.get());
}

void CPackgeMgr::SetDecodeBaseDir(const std::string& dir) {
    if (dir.empty()) {
        _baseDir.clear();
        return;
    }
    // A relative directory is taken from the work directory: with "/w/" as work directory, "packs"
    // becomes "/w/packs/".
    std::string base = dir[0] == '/' ? dir : FileUtils::getInstance()->getWorkDirectory() + dir;
    if (base.back() != '/') base.push_back('/');
    _baseDir = base;
}

bool CPackgeMgr::IsLoaded(const std::string& name) const {
    // The full path is compared, so the same name under another base directory counts as a
    // different package.
    std::string path = _baseDir + name;
    for (const Loaded& loaded : _packages)
        if (loaded.path == path) return true;
    return false;
}

int CPackgeMgr::LoadPackge(const std::string& name, const std::string& tag) {
    if (!FileUtils::staysInside(name)) return PACKAGE_BAD_NAME;
    if (_baseDir.empty()) return PACKAGE_NO_BASE_DIR;
    std::string path = _baseDir + name;
    // Checked before the archive is opened, so that one package is not mounted twice.
    if (IsLoaded(name)) return PACKAGE_ALREADY_LOADED;

    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return PACKAGE_NOT_FOUND;
    auto package = std::make_shared<ZipPackage>(path);
    if (!package->isOpen()) {
        log("CPackgeMgr: %s is not a readable package", name.c_str());
        return PACKAGE_CORRUPT;
    }
    // The mount keeps the base directory of this moment; a later SetDecodeBaseDir does not move
    // it.
    FileUtils::getInstance()->addPackage(_baseDir, package);
    _packages.push_back({path, tag, package});
    return PACKAGE_OK;
}

}  // namespace veng
