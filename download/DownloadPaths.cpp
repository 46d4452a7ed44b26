#include "download/DownloadPaths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace download {

std::string withForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool staysInside(const std::string& relative) {
    if (!relative.empty() && relative[0] == '/') return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

int makeDirectories(const std::string& path) {
    if (path.empty()) return -1;
    std::string prefix = withForwardSlashes(path);
    // A separator in the first position is skipped: "/" alone is never made.
    for (size_t pos = prefix.find('/', 1); pos != std::string::npos; pos = prefix.find('/', pos + 1)) {
        prefix[pos] = '\0';
        const char* dir = prefix.c_str();
        if (access(dir, F_OK) != 0 && mkdir(dir, 0777) != 0 && errno != EEXIST) return -1;
        prefix[pos] = '/';
    }
    return 1;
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

FILE* openForWritingNoFollow(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return nullptr;
    struct stat info;
    // Only a regular file is written: a pipe or device there would stall or misdirect the worker.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return file;
}

bool resolvesInside(const std::string& path, const std::string& directory) {
    char resolvedPath[PATH_MAX];
    char resolvedDir[PATH_MAX];
    if (!realpath(path.c_str(), resolvedPath) || !realpath(directory.c_str(), resolvedDir)) return false;
    std::string dir(resolvedDir);
    if (dir.empty() || dir.back() != '/') dir += '/';
    return std::string(resolvedPath).compare(0, dir.size(), dir) == 0;
}

}  // namespace download
