#pragma once
// Single-instance guard: a lock file held with flock for the life of the
// process. The kernel drops the lock when the holder dies, so a crashed
// client never blocks the next start.
#include <string>

namespace platform {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Acquired, AlreadyHeld, Failed };

    // Takes the lock named `name` in lockDirectory(). AlreadyHeld means another
    // process holds it; Failed means the lock file could not be opened at all.
    Result acquire(const std::string& name);
    // Closes the lock file; the lock goes with it.
    void close();
    bool held() const { return _fd >= 0; }
    const std::string& path() const { return _path; }

    // VELTRINE_LOCK_DIR, else $XDG_RUNTIME_DIR, else /tmp.
    static std::string lockDirectory();

private:
    int _fd = -1;
    std::string _path;
};

}  // namespace platform
