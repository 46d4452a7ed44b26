#pragma once

#include <string>

namespace platform {

// Starts the program at `path` on its own: argv is just {path}, the client's
// environment and current directory are inherited, and no shell ever sees the
// path. The client neither waits for nor watches the program.
// Returns 1 when it started; -1 otherwise, with the errno-style reason in
// *errorCode when that is given.
int startDetachedProcess(const std::string& path, int* errorCode = nullptr);

// Collects the exit status of started programs that have ended, so they do not
// linger as zombies while the client runs. startDetachedProcess calls it too.
void reapFinishedProcesses();

}  // namespace platform
