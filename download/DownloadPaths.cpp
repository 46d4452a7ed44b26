/*
 * Prepares the disk for a download: normalizes paths, creates parent directories and opens
 * temporary files that the caller later renames over the target. The name pattern built in
 * openTemporaryBeside is parsed again by temporaryOwner, so the two must change together. The
 * sweep uses the process id in that name to tell abandoned files from those still being written.
 */
#include "download/DownloadPaths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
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

int makeDirectories(const std::string& path) {
    if (path.empty()) return -1;
    // A separator in the first position is skipped: "/" alone is never made.
    const std::string forward = withForwardSlashes(path);
    // For "a/b/c.zip" this makes "a", then "a/b", and stops there.
    for (size_t pos = forward.find('/', 1); pos != std::string::npos; pos = forward.find('/', pos + 1)) {
        const std::string level = forward.substr(0, pos);
        // EEXIST counts as success because another thread or process may make the directory
        // between the two calls.
        if (access(level.c_str(), F_OK) != 0 && mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    }
    return 1;
}

// For example, "|a||b|" split at '|' gives "", "a", "" and "b".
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
        // The process id separates clients and the counter separates calls within one. Staying in
        // the target's folder keeps the later rename on one file system.
        tempPath = target + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        // O_EXCL refuses a name that exists, even as a link, so no other file is truncated.
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            FILE* file = fdopen(fd, "wb");
            if (!file) {
                // close and unlink may overwrite errno, which the caller reads.
                int saved = errno;
                close(fd);
                unlink(tempPath.c_str());
                errno = saved;
            }
            return file;
        }
        // Only a taken name is worth another number; other errors would just repeat.
        if (errno != EEXIST) return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

FILE* openReplacement(const std::string& target, std::string& tempPath) {
    struct stat info;
    // lstat sees a link itself, where stat would report the file behind it.
    const bool exists = lstat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    FILE* file = openTemporaryBeside(target, tempPath);
    // The mode given to open is cut by the umask, so the old permissions are set afterwards.
    if (file && exists) fchmod(fileno(file), info.st_mode & 07777);
    return file;
}

namespace {
// For "<target>.part-<pid>-<n>": the pid; 0 when `name` is not of that form.
pid_t temporaryOwner(const std::string& name) {
    auto allDigits = [&](size_t from, size_t to) {
        return from < to && std::all_of(name.begin() + long(from), name.begin() + long(to),
                                        [](char c) { return c >= '0' && c <= '9'; });
    };
    // In "a.zip.part-123-4" the last dash is at 14 and the marker at 5, so the digits from 11 to
    // 13 give 123.
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0 || !allDigits(dash + 1, name.size())) return 0;
    const std::string marker = ".part-";
    const size_t at = name.rfind(marker, dash - 1);
    if (at == std::string::npos || at == 0) return 0;
    const size_t pidStart = at + marker.size();
    // Nine digits at most keep the value within a 32-bit pid.
    if (!allDigits(pidStart, dash) || dash - pidStart > 9) return 0;
    return pid_t(std::stol(name.substr(pidStart, dash - pidStart)));
}
}  // namespace

void StaleTemporaries::removeBeside(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    // The folder is noted before it is opened, so one that cannot be read is not tried again.
    if (!_sweptFolders.insert(folder).second) return;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        // Signal 0 only tests whether the process exists. EPERM means it does, under another user,
        // so its file stays.
        const pid_t owner = temporaryOwner(entry->d_name);
        // Only a process that no longer exists cannot be writing it.
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) stale.emplace_back(entry->d_name);
    }
    closedir(dir);
    // Deleting waits until the directory is closed, so the listing does not change while it is
    // read.
    for (const std::string& name : stale) unlink((folder + name).c_str());
}

void removeStaleTemporaries(const std::string& target) { StaleTemporaries().removeBeside(target); }

}  // namespace download
