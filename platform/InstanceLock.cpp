/*
 * Builds a lock file path from a name, opens the file and tries an exclusive flock without
 * waiting, storing the descriptor only once that succeeds, so a stored descriptor means the lock
 * is held.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {
std::string nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}
}  // namespace

std::string InstanceLock::lockDirectory() {
    std::string dir = nonEmptyEnv("VELTRINE_LOCK_DIR");
    if (dir.empty()) dir = nonEmptyEnv("XDG_RUNTIME_DIR");
    if (dir.empty()) dir = "/tmp";
    return dir;
}

InstanceLock::~InstanceLock() { close(); }

InstanceLock::Result InstanceLock::acquire(const std::string& name) {
    close();
    // The name is ours (a constant), but keep it a single path component anyway.
    std::string file;
    for (char c : name) file += (c == '/') ? '_' : c;
    _path = lockDirectory() + "/" + file + ".lock";

    // O_CLOEXEC keeps an exec'd child from holding on to the descriptor, and with it the lock;
    // O_NOFOLLOW makes the open fail when the file is a symbolic link.
    int fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Result::Failed;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, since closing may change errno.
        int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? Result::AlreadyHeld : Result::Failed;
    }
    _fd = fd;
    return Result::Acquired;
}

void InstanceLock::close() {
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

}  // namespace platform
