/*
 * Turns resource names into full paths and reads, writes, moves and removes files. A name passes
 * through the lookup dictionary, the search paths with their resolution orders, the default root
 * and at last the mounted packages; the reading methods all build on that one resolution. _mutex
 * guards the settings and the package list. Methods ending in "Locked" expect the caller to hold
 * it, while the public ones take it themselves and so must not be called under it. A further group
 * checks that a relative name stays inside a directory, by its text and by the links on disk.
 */
#include "engine/platform/FileUtils.h"

#include <dirent.h>
#include <ftw.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/base/RegularFile.h"
#include "engine/platform/PropertyList.h"

namespace veng {

namespace {

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

// getcwd reports ERANGE when the buffer is too short, so the buffer doubles until the path fits;
// another error gives "/". The last resize cuts the unused zero bytes off the end.
std::string currentDirectory() {
    std::string buffer(4096, '\0');
    while (!::getcwd(&buffer[0], buffer.size())) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// "./a/b" and "a//b" name the same file as "a/b".
std::string normaliseRelative(const std::string& name) {
    // Only a "./" at the start is dropped; one further in, as in "a/./b", stays. A single leading
    // "/" is kept as well.
    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    while (name.compare(i, 2, "./") == 0) i += 2;
    for (; i < name.size(); ++i) {
        if (name[i] == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(name[i]);
    }
    return out;
}

// Whether a name is there to be found; reading it goes through
// FileUtils::openRegularFile.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file's bytes as its size gives them when opened; a short read keeps
// what was read.
Data readOpenFile(int fd) {
    Data data;
    struct stat st;
    // An empty file gives the same null Data as a failure, so callers cannot tell the two apart by
    // the result.
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) return data;
    const size_t size = static_cast<size_t>(st.st_size);
    auto* buffer = static_cast<unsigned char*>(std::malloc(size));
    if (!buffer) return data;
    // The buffer passes to data together with the count really read, which may be below size; it
    // is not freed here.
    data.fastSet(buffer, static_cast<ssize_t>(readUpTo(fd, buffer, size)));
    return data;
}

}  // namespace

FileUtils* FileUtils::getInstance() { return PlainSingleton<FileUtils>::get(); }

// Looks at the text alone, one part between slashes at a time: "a/../b" fails at its second part,
// while "a..b" passes because no whole part is "..". Links on disk are the business of landsInside
// and makeDirectoriesInside.
bool FileUtils::staysInside(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

namespace {

// The path with every symbolic link, "." and ".." resolved; empty when it
// cannot be resolved (a part is missing, a link leads nowhere or loops).
std::string resolvedOnDisk(const std::string& path) {
    // With a null second argument realpath allocates the result, which has to be freed once it is
    // copied.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string resolved = real;
    std::free(real);
    return resolved;
}

// True when the resolved `path` is the resolved `directory` or below it.
bool isWithin(const std::string& path, const std::string& directory) {
    if (path.empty() || directory.empty()) return false;
    if (path == directory) return true;
    // length counts the directory with its separator, so a sibling with the same beginning is
    // refused. For "/w" it is 3: "/w/x" has "/" at index 2 and passes, "/wxy" has "x" there and
    // does not. The root "/" already ends in its separator.
    const size_t length = directory.back() == '/' ? directory.size() : directory.size() + 1;
    return path.size() > length && path.compare(0, directory.size(), directory) == 0 &&
           path[length - 1] == '/';
}

// Whether `level`, a path below `directory` that lstat found (`info`) and
// whose parent has been found inside, is inside too. Only a link can lead
// elsewhere, so only a link is resolved; `root` holds the resolved
// directory once it was needed.
bool levelStaysInside(const std::string& level, const struct stat& info, const std::string& directory,
                      std::string& root) {
    if (!S_ISLNK(info.st_mode)) return true;
    // Resolved at the first link met and kept by the caller, so a path without links costs no
    // realpath call.
    if (root.empty()) root = resolvedOnDisk(directory);
    // A link that leads nowhere resolves to an empty path, which isWithin refuses.
    return isWithin(resolvedOnDisk(level), root);
}

bool staysInsideOrIsTheDirectory(const std::string& relative) {
    return relative.empty() || FileUtils::staysInside(relative);
}

}  // namespace

// Walks `relative` one level at a time and refuses it at the first link that leads out of
// `directory`. The parts are appended directly, so `directory` must end in "/". An empty
// `relative` means the directory itself.
bool FileUtils::landsInside(const std::string& directory, const std::string& relative) {
    if (!staysInsideOrIsTheDirectory(relative)) return false;
    // Empty parts are skipped, so a link as the last part is looked at
    // itself, not what a trailing separator would lead to.
    std::string root;
    std::string level = directory;
    for (size_t start = 0; start < relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (end > start) {
            level.append(relative, start, end - start);
            struct stat info;
            // When nothing is found at this level there is no link to follow here or below, so the
            // rest of the name cannot lead out.
            if (::lstat(level.c_str(), &info) != 0) return true;
            if (!levelStaysInside(level, info, directory, root)) return false;
            // Added only after the check: with a trailing separator lstat would follow the link
            // instead of describing it.
            level += '/';
        }
        start = end + 1;
    }
    return true;
}

// Makes each level that is followed by a slash, so a last part without one is taken for a file
// name and left alone. With "/w/" and "a/b/c.txt" it makes "/w", "/w/a" and "/w/a/b". Returns 1,
// or -1 at the first failure, leaving the levels made so far.
int FileUtils::makeDirectoriesInside(const std::string& directory, const std::string& relative) {
    if (!staysInsideOrIsTheDirectory(relative) || directory.empty()) return -1;
    const std::string path = directory + relative;
    std::string root;
    // The directory's own levels are made as they are named; those of
    // `relative` must each resolve inside it.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string level = path.substr(0, pos);
        // EEXIST is accepted because another process may have made the level in between. A link
        // that leads nowhere also ends up here and is then refused by levelStaysInside.
        if (::access(level.c_str(), F_OK) != 0 && ::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        // Slashes within `directory` itself need no check: for "/w/" of size 3 the slash at 2 is
        // skipped, and the one after "/w/a" at 4 is checked.
        if (pos < directory.size()) continue;
        struct stat info;
        // The check comes before the next, deeper level is made; otherwise a link could have
        // directories created outside.
        if (::lstat(level.c_str(), &info) != 0 || !levelStaysInside(level, info, directory, root)) return -1;
    }
    return 1;
}

// Strictly below: the directory itself does not count. Both sides are resolved first, so `path`
// must exist, and a path that cannot be resolved gives false.
bool FileUtils::resolvesInside(const std::string& path, const std::string& directory) {
    const std::string place = resolvedOnDisk(path), root = resolvedOnDisk(directory);
    return place != root && isWithin(place, root);
}

int FileUtils::openRegularFile(const std::string& fullPath) { return openRegularFileForReading(fullPath); }

void FileUtils::destroyInstance() { PlainSingleton<FileUtils>::retire(); }

FileUtils::FileUtils() {
    const char* env = std::getenv("VELTRINE_WORKDIR");
    std::string dir = (env && *env) ? env : currentDirectory();
    // A relative setting starts from the current directory: "game" with the current directory "/w"
    // gives "/w/game".
    if (dir[0] != '/') dir = withTrailingSlash(currentDirectory()) + dir;
    // Resolve symlinks and "..": callers compare and append to it.
    if (char* real = ::realpath(dir.c_str(), nullptr)) {
        // When realpath fails, for example because the directory does not exist, the unresolved
        // path is kept.
        dir = real;
        std::free(real);
    }
    // The trailing slash is relied on wherever a relative name is appended straight to this
    // directory.
    _workDirectory = withTrailingSlash(dir);
    _defaultRoot = _workDirectory;
    _writablePath = _workDirectory;
}

FileUtils::~FileUtils() = default;

std::string FileUtils::getWorkDirectory() const {
    return _workDirectory;  // fixed at construction: no lock needed
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _writablePath;
}

void FileUtils::setWritablePath(const std::string& path) {
    // The path is built before the lock is taken; it needs only _workDirectory, which does not
    // change after construction.
    std::string full = path.empty() ? _workDirectory : withTrailingSlash(absoluteDirectory(path));
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = full;
}

std::string FileUtils::absoluteDirectory(const std::string& dirPath) const {
    return isAbsolutePath(dirPath) ? dirPath : _workDirectory + normaliseRelative(dirPath);
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::string full = path.empty() ? _workDirectory : withTrailingSlash(absoluteDirectory(path));
    std::lock_guard<std::mutex> lock(_mutex);
    _defaultRoot = full;
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    // An empty order stays empty and stands for the search path itself; adding a slash would turn
    // it into "/".
    std::string entry = order.empty() ? order : withTrailingSlash(normaliseRelative(order));
    std::lock_guard<std::mutex> lock(_mutex);
    // An order already listed keeps its place even when `front` is set, unlike a path given to
    // addSearchPath.
    if (std::find(_resolutionOrders.begin(), _resolutionOrders.end(), entry) != _resolutionOrders.end())
        return;
    if (front)
        _resolutionOrders.insert(_resolutionOrders.begin(), entry);
    else
        _resolutionOrders.push_back(entry);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& orders) {
    {
        // The lock ends with this block because addSearchResolutionsOrder takes the same mutex,
        // and locking it twice on one thread would hang.
        std::lock_guard<std::mutex> lock(_mutex);
        _resolutionOrders.clear();
    }
    for (const std::string& order : orders) addSearchResolutionsOrder(order);
    // The search path itself is always tried, last unless named.
    addSearchResolutionsOrder("");
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _resolutionOrders;
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& dictionary) {
    std::lock_guard<std::mutex> lock(_mutex);
    _filenameLookup = dictionary;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    ValueMap root = getValueMapFromFile(filename);
    // The names may sit in a map under "filenames" or make up the whole file. A file that cannot
    // be read gives an empty map and so clears the dictionary.
    auto names = root.find("filenames");
    if (names != root.end() && names->second.getType() == Value::Type::MAP)
        setFilenameLookupDictionary(names->second.asValueMap());
    else
        setFilenameLookupDictionary(root);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (path.empty()) return;
    // Paths are brought to one form before the search for duplicates, so "res", "./res" and "res/"
    // are one entry.
    std::string full =
        withTrailingSlash(isAbsolutePath(path) ? path : _workDirectory + normaliseRelative(path));
    std::lock_guard<std::mutex> lock(_mutex);
    const auto listed = std::find(_searchPaths.begin(), _searchPaths.end(), full);
    if (!front) {
        if (listed == _searchPaths.end()) _searchPaths.push_back(full);
        return;
    }
    // In front means searched first, so a listed path moves there.
    if (listed != _searchPaths.end()) _searchPaths.erase(listed);
    _searchPaths.insert(_searchPaths.begin(), full);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    {
        // Released before the loop for the same reason as in setSearchResolutionsOrder:
        // addSearchPath locks again.
        std::lock_guard<std::mutex> lock(_mutex);
        _searchPaths.clear();
    }
    for (const std::string& p : paths) addSearchPath(p);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

// Finds the newest package that is mounted above `fullPath` and has the file. With a base of
// "/w/", the path "/w/ui/a.png" is looked up as "ui/a.png", and that name goes to `entry` when it
// is not null. The pointer is borrowed from _packages, so it may be used only while _mutex is
// held.
const FilePackage* FileUtils::packageForLocked(const std::string& fullPath, std::string* entry) const {
    for (auto it = _packages.rbegin(); it != _packages.rend(); ++it) {  // newest first
        const std::string& base = it->baseDir;
        if (fullPath.size() > base.size() && fullPath.compare(0, base.size(), base) == 0) {
            std::string rest = normaliseRelative(fullPath.substr(base.size()));
            if (it->package->hasFile(rest)) {
                if (entry) *entry = rest;
                return it->package.get();
            }
        }
    }
    return nullptr;
}

// Gives the full path for a name, or "" when nothing has it. Real files come first: each search
// path with each resolution order, then the default root with each order. With search path
// "/w/res/", orders "hd/" and "" and root "/w/", "a.png" is tried as "/w/res/hd/a.png",
// "/w/res/a.png", "/w/hd/a.png" and "/w/a.png". Packages follow, without the orders.
std::string FileUtils::resolveLocked(const std::string& name) const {
    std::string filename = name;
    // The dictionary is asked with the name exactly as given, before "./" and doubled slashes are
    // removed, and its answer is not looked up again.
    auto lookup = _filenameLookup.find(name);
    if (lookup != _filenameLookup.end() && lookup->second.getType() == Value::Type::STRING)
        filename = lookup->second.asString();
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) {
        if (isRegularFile(filename) || packageForLocked(filename, nullptr)) return filename;
        return "";
    }
    std::string relative = normaliseRelative(filename);
    for (const std::string& dir : _searchPaths) {
        for (const std::string& order : _resolutionOrders) {
            std::string candidate = dir + order + relative;
            if (isRegularFile(candidate)) return candidate;
        }
    }
    for (const std::string& order : _resolutionOrders) {
        std::string candidate = _defaultRoot + order + relative;
        if (isRegularFile(candidate)) return candidate;
    }
    std::string inWorkDir = _defaultRoot + relative;
    for (const std::string& dir : _searchPaths)
        if (packageForLocked(dir + relative, nullptr)) return dir + relative;
    if (packageForLocked(inWorkDir, nullptr)) return inWorkDir;
    // Last, a package whose base directory is not among the search paths is asked by the plain
    // relative name, newest first.
    for (auto it = _packages.rbegin(); it != _packages.rend(); ++it)
        if (it->package->hasFile(relative)) return it->baseDir + relative;
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return resolveLocked(filename);
}

// Puts `filename` in the directory of `relativeFile`: "a.png" beside "ui/main.plist" gives
// "ui/a.png". Without a slash rfind gives npos, npos + 1 wraps to 0 and the prefix is empty.
// Whether the result exists is not checked.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) const {
    if (isAbsolutePath(filename)) return filename;
    return relativeFile.substr(0, relativeFile.rfind('/') + 1) + filename;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    std::string path = isAbsolutePath(dirPath) ? dirPath : _workDirectory + normaliseRelative(dirPath);
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long FileUtils::getFileSize(const std::string& filename) const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string path = resolveLocked(filename);
    if (path.empty()) return -1;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return static_cast<long>(st.st_size);
    // The path resolved but is not on disk, so it lies in a package, and the entry is read in full
    // to learn its size. This has to be readLocked, since getDataFromFile would take the held
    // mutex again.
    return static_cast<long>(readLocked(filename).getSize());
}

// Reads a name to the end under the caller's lock, so no package can be unmounted between
// resolving the path and reading from it. Null Data means the name was not found or gave no bytes.
Data FileUtils::readLocked(const std::string& filename) const {
    Data data;
    std::string path = resolveLocked(filename);
    if (path.empty()) return data;
    // A file on disk hides a package entry of the same path; packages are asked only when opening
    // fails.
    const int fd = openRegularFile(path);
    if (fd >= 0) {
        data = readOpenFile(fd);
        ::close(fd);
        return data;
    }
    std::string entry;
    if (const FilePackage* package = packageForLocked(path, &entry)) data = package->readFile(entry);
    return data;
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return readLocked(filename);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    Data data = getDataFromFile(filename);
    if (data.isNull()) return "";
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    Data data = getDataFromFile(filename);
    if (data.isNull()) return ValueMap();
    return plist::readMap(reinterpret_cast<const char*>(data.getBytes()),
                          static_cast<size_t>(data.getSize()));
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    Data data = getDataFromFile(filename);
    if (data.isNull()) return ValueVector();
    return plist::readVector(reinterpret_cast<const char*>(data.getBytes()),
                             static_cast<size_t>(data.getSize()));
}

ValueMap FileUtils::getValueMapFromData(const char* data, int size) const {
    if (!data || size <= 0) return ValueMap();
    // The text ends at its first zero byte, or at `size` when there is none, so the data need not
    // be terminated.
    return plist::readMap(data, ::strnlen(data, static_cast<size_t>(size)));
}

bool FileUtils::writeToFile(const ValueMap& dict, const std::string& fullPath) const {
    return writeStringToFileReplacing(plist::writeMap(dict), fullPath);
}

namespace {

// The temporary a replacing write makes beside its target: the target's
// name and mkstemp's six letters or digits.
const char kTemporaryPattern[] = ".XXXXXX";

// Matches the target's name, a dot and six letters or digits: for "save.xml" the length must be 8
// + 7 = 15, as in "save.xml.a1B2c3".
bool isTemporaryName(const char* entry, const std::string& target) {
    const size_t patternLength = sizeof kTemporaryPattern - 1;
    if (std::strlen(entry) != target.size() + patternLength ||
        target.compare(0, target.size(), entry, target.size()) != 0 || entry[target.size()] != '.')
        return false;
    for (const char* c = entry + target.size() + 1; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return false;
    return true;
}

}  // namespace

// Writes a temporary and renames it over the target, so a reader sees either the old contents or
// the new, not a part. The temporary lies in the target's directory because rename does not work
// across file systems. A target that is a symbolic link is itself replaced.
bool FileUtils::writeStringToFileReplacing(const std::string& text, const std::string& fullPath) const {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    std::string temporary = fullPath + kTemporaryPattern;
    int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // A signal may interrupt write before it has written a byte; the same part is then tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The contents are forced to disk before the rename; otherwise a crash could leave the
    // target's name on an incomplete file.
    bool ok = written == text.size() && ::fsync(fd) == 0;
    // close stands on the left so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    // mkstemp makes the file private; the target gets ordinary permissions.
    ok = ok && ::chmod(temporary.c_str(), 0644) == 0 && std::rename(temporary.c_str(), fullPath.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

// Removes what writeStringToFileReplacing left behind when it was cut short. Call it only while no
// such write to the same target is under way, since that write would lose its temporary and fail
// at the rename. The path needs a slash and a name after it.
void FileUtils::removeLeftoverTemporaries(const std::string& fullPath) const {
    const size_t slash = fullPath.rfind('/');
    if (slash == std::string::npos || slash + 1 == fullPath.size()) return;
    const std::string directory = fullPath.substr(0, slash + 1), target = fullPath.substr(slash + 1);
    DIR* listing = ::opendir(directory.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name, target)) continue;
        const std::string path = directory + entry->d_name;
        struct stat info;
        // lstat does not follow links, so only a regular file of that name is removed.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(listing);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    FILE* fp = openRegularStreamForWriting(fullPath);
    if (!fp) return false;
    size_t size = static_cast<size_t>(data.isNull() ? 0 : data.getSize());
    bool ok = size == 0 || std::fwrite(data.getBytes(), 1, size, fp) == size;
    // fclose writes out what is still buffered, so a full disk may show only here. It runs
    // whatever fwrite gave.
    ok = (std::fclose(fp) == 0) && ok;
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    return writeDataToFile(data, fullPath);
}

bool FileUtils::createDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    std::string path = absoluteDirectory(dirPath);
    // Starts at 1 to skip the leading slash. For "/w/a" it makes "/w" and then "/w/a"; the step at
    // the end of the text covers a last part without a slash.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string part = path.substr(0, pos);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST is also reported when a plain file has the name, so the final path is checked to be a
    // directory.
    return isDirectoryExist(path);
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    return !fullPath.empty() && ::unlink(fullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
    return !oldFullPath.empty() && !newFullPath.empty() &&
           std::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldName,
                           const std::string& newName) const {
    if (path.empty() || oldName.empty() || newName.empty()) return false;
    std::string dir = withTrailingSlash(absoluteDirectory(path));
    return renameFile(dir + oldName, dir + newName);
}

namespace {

// Called by nftw for each entry. FTW_DP marks a directory whose contents were already visited, so
// rmdir finds it empty. A result other than 0 stops the walk and makes removeDirectory answer
// false.
int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
    return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

}  // namespace

bool FileUtils::removeDirectory(const std::string& dirPath) const {
    if (dirPath.empty()) return false;
    std::string path = absoluteDirectory(dirPath);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st;
    // Trailing slashes had to go first: with one, lstat would look through a link, while without
    // it the link itself is seen and refused.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // FTW_PHYS: a link is an entry of its own, removed without visiting
    // where it points; FTW_DEPTH: contents before their directory.
    return ::nftw(path.c_str(), removeEntry, 16, FTW_PHYS | FTW_DEPTH) == 0;
}

void FileUtils::addPackage(const std::string& baseDir, std::shared_ptr<const FilePackage> package) {
    if (!package || baseDir.empty()) return;
    std::lock_guard<std::mutex> lock(_mutex);
    // Added at the end; lookups walk the list backwards, so the latest mount wins when two
    // packages hold the same file.
    _packages.push_back({withTrailingSlash(baseDir), std::move(package)});
}

void FileUtils::removePackage(const FilePackage* package) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Packages are matched by address, and one that was mounted several times loses all its
    // mounts.
    _packages.erase(std::remove_if(_packages.begin(), _packages.end(),
                                   [package](const MountedPackage& m) { return m.package.get() == package; }),
                    _packages.end());
}

void FileUtils::removeAllPackages() {
    std::lock_guard<std::mutex> lock(_mutex);
    _packages.clear();
}

}  // namespace veng
