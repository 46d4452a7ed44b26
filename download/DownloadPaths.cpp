#include "download/DownloadPaths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/FileUtils.h"

namespace download {

std::string withForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool staysInside(const std::string& relative) {
    // The empty name is the directory itself.
    return relative.empty() || veng::FileUtils::staysInside(relative);
}

namespace {
// The path with every symbolic link, "." and ".." resolved; empty when it
// cannot be resolved (a part is missing, a link leads nowhere or loops).
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// True when the resolved `path` is the resolved `directory` or below it.
bool isWithin(const std::string& path, const std::string& directory) {
    if (path.empty() || directory.empty()) return false;
    if (path == directory) return true;
    const size_t length = directory.back() == '/' ? directory.size() : directory.size() + 1;
    return path.size() > length && path.compare(0, directory.size(), directory) == 0 &&
           path[length - 1] == '/';
}

// Whether `level`, a path below `directory` that lstat found (`info`) and
// whose parent has been found inside, is inside too. Only a link can lead elsewhere, so only a
// link is resolved; `root` holds the resolved directory once it was needed.
bool levelStaysInside(const std::string& level, const struct stat& info, const std::string& directory,
                      std::string& root) {
    if (!S_ISLNK(info.st_mode)) return true;
    if (root.empty()) root = resolved(directory);
    return isWithin(resolved(level), root);
}

// Makes every missing directory of `path` (forward slashes) at the
// separators from `from` on. Each level, once it exists, must pass `accept`
// (when there is one) before the next is made.
int makeLevels(std::string path, size_t from, const std::function<bool(const std::string&)>& accept) {
    for (size_t pos = path.find('/', from); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string level = path.substr(0, pos);
        if (access(level.c_str(), F_OK) != 0 && mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return -1;
        if (accept && !accept(level)) return -1;
    }
    return 1;
}
}  // namespace

int makeDirectories(const std::string& path) {
    if (path.empty()) return -1;
    // A separator in the first position is skipped: "/" alone is never made.
    return makeLevels(withForwardSlashes(path), 1, nullptr);
}

bool landsInside(const std::string& directory, const std::string& relative) {
    if (!staysInside(relative)) return false;
    // Level by level from the directory down: below the first level that is
    // not there, all is yet to be made as plain directories and files. Empty
    // parts are skipped, so a link as the last part is looked at itself, not
    // what a trailing separator would lead to.
    std::string root;
    std::string level = directory;
    for (size_t start = 0; start < relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (end > start) {
            level.append(relative, start, end - start);
            struct stat info;
            if (lstat(level.c_str(), &info) != 0) return true;
            if (!levelStaysInside(level, info, directory, root)) return false;
            level += '/';
        }
        start = end + 1;
    }
    return true;
}

int makeDirectoriesInside(const std::string& directory, const std::string& relative) {
    if (!staysInside(relative) || makeDirectories(directory) == -1) return -1;
    std::string root;
    return makeLevels(directory + relative, directory.size(), [&](const std::string& level) {
        struct stat info;
        return lstat(level.c_str(), &info) == 0 && levelStaysInside(level, info, directory, root);
    });
}

void splitString(const std::string& text, char delimiter, std::vector<std::string>& parts) {
    if (text.empty() || delimiter == '\0') return;
    size_t start = 0;
    for (size_t pos = text.find(delimiter); pos != std::string::npos; pos = text.find(delimiter, start)) {
        parts.emplace_back(text, start, pos - start);
        start = pos + 1;
    }
    if (start < text.size()) parts.emplace_back(text, start);
}

FILE* openTemporaryBeside(const std::string& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = target + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            FILE* file = fdopen(fd, "wb");
            if (!file) {
                int saved = errno;
                close(fd);
                unlink(tempPath.c_str());
                errno = saved;
            }
            return file;
        }
        if (errno != EEXIST) return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

FILE* openReplacement(const std::string& target, std::string& tempPath) {
    struct stat info;
    const bool exists = lstat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    FILE* file = openTemporaryBeside(target, tempPath);
    if (file && exists) fchmod(fileno(file), info.st_mode & 07777);
    return file;
}

namespace {
// For "<target>.part-<pid>-<n>": sets `target` (the target's own name) and
// returns the pid; 0 when `name` is not of that form.
pid_t temporaryOwner(const std::string& name, std::string& target) {
    auto allDigits = [&](size_t from, size_t to) {
        return from < to && std::all_of(name.begin() + long(from), name.begin() + long(to),
                                        [](char c) { return c >= '0' && c <= '9'; });
    };
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0 || !allDigits(dash + 1, name.size())) return 0;
    const std::string marker = ".part-";
    const size_t at = name.rfind(marker, dash - 1);
    if (at == std::string::npos || at == 0) return 0;
    const size_t pidStart = at + marker.size();
    if (!allDigits(pidStart, dash) || dash - pidStart > 9) return 0;
    target = name.substr(0, at);
    return pid_t(std::stol(name.substr(pidStart, dash - pidStart)));
}
}  // namespace

void StaleTemporaries::removeFor(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string dirPath = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = target.substr(dirPath.size());
    if (base.empty()) return;
    auto found = _byDirectory.find(dirPath);
    if (found == _byDirectory.end()) found = _byDirectory.emplace(dirPath, findIn(dirPath)).first;
    auto range = found->second.equal_range(base);
    for (auto it = range.first; it != range.second; ++it) unlink((dirPath + it->second).c_str());
    found->second.erase(range.first, range.second);
}

std::unordered_multimap<std::string, std::string> StaleTemporaries::findIn(const std::string& dirPath) {
    std::unordered_multimap<std::string, std::string> stale;
    DIR* dir = opendir(dirPath.empty() ? "." : dirPath.c_str());
    if (!dir) return stale;
    std::string target;
    while (dirent* entry = readdir(dir)) {
        const pid_t owner = temporaryOwner(entry->d_name, target);
        // Only a process that no longer exists cannot be writing it.
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) stale.emplace(target, entry->d_name);
    }
    closedir(dir);
    return stale;
}

void removeStaleTemporaries(const std::string& target) { StaleTemporaries().removeFor(target); }

bool resolvesInside(const std::string& path, const std::string& directory) {
    const std::string place = resolved(path), root = resolved(directory);
    return place != root && isWithin(place, root);
}

}  // namespace download
