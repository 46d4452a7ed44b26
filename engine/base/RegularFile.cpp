#include "engine/base/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veng {
namespace {

int openRegular(const std::string& path, int flags) {
    if (path.empty()) return -1;
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // A regular file's reads and writes never wait; the flag goes so that
    // whoever uses the descriptor gets an ordinary one.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* asStream(int fd, const char* mode) {
    if (fd < 0) return nullptr;
    FILE* stream = ::fdopen(fd, mode);
    if (!stream) ::close(fd);
    return stream;
}

}  // namespace

int openRegularFileForReading(const std::string& path) { return openRegular(path, O_RDONLY); }

// The file is emptied only once it is known to be regular: O_TRUNC at the
// open would reach a device before the test.
int openRegularFileForWriting(const std::string& path) {
    const int fd = openRegular(path, O_WRONLY | O_CREAT);
    if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FILE* openRegularStreamForReading(const std::string& path) {
    return asStream(openRegularFileForReading(path), "rb");
}

FILE* openRegularStreamForWriting(const std::string& path) {
    return asStream(openRegularFileForWriting(path), "wb");
}

size_t readUpTo(int fd, void* into, size_t count) {
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, static_cast<char*>(into) + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

}  // namespace veng
