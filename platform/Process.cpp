/*
 * Spawns programs without waiting for them and remembers their pids, so that later calls can
 * collect the ones that ended; one mutex guards the pid list.
 */
#include "platform/Process.h"

#include <algorithm>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {
std::mutex childrenMutex;
std::vector<pid_t> children;  // started and not yet reaped

void reapLocked() {
    // waitpid gives 0 while the child runs; the pid (just reaped) and -1 (such as no such child)
    // both drop the entry.
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                   children.end());
}
}  // namespace

int startDetachedProcess(const std::string& path, int* errorCode) {
    if (errorCode) *errorCode = 0;
    // argv takes non-const char pointers, so the path is copied into a writable, zero-terminated
    // buffer.
    std::vector<char> program(path.begin(), path.end());
    program.push_back('\0');
    char* argv[] = {program.data(), nullptr};

    pid_t pid = 0;
    // posix_spawn (not posix_spawnp): the path is used as given, never searched.
    int rc = path.empty() ? ENOENT : posix_spawn(&pid, program.data(), nullptr, nullptr, argv, environ);
    std::lock_guard<std::mutex> lock(childrenMutex);
    reapLocked();
    if (rc != 0) {
        if (errorCode) *errorCode = rc;
        return -1;
    }
    children.push_back(pid);
    return 1;
}

void reapFinishedProcesses() {
    std::lock_guard<std::mutex> lock(childrenMutex);
    reapLocked();
}

}  // namespace platform
