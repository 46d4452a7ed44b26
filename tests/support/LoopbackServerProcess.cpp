/*
 * Starts a Python script with its output on a pipe, reads the port from it, and keeps the process
 * id so that the destructor can end the child. Construction blocks until the script prints its
 * port or closes its output.
 */
#include "tests/support/LoopbackServerProcess.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_support {

LoopbackServerProcess::LoopbackServerProcess(const std::string& script,
                                             const std::vector<std::string>& arguments) {
    std::vector<std::string> words{PYTHON3_EXECUTABLE, VELTRINE_SOURCE_DIR "/tests/support/" + script};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of `words`, so that vector must not change from here until the
    // spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int rc = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's copy of the write end is closed by now; while it stayed open, a child that died
    // silently would leave the read below waiting for ever.
    if (rc != 0) {
        ::close(out[0]);
        _pid = -1;
        throw std::runtime_error("cannot start " + script);
    }
    // Once fdopen succeeds the stream owns the descriptor, so exactly one of fclose and close
    // applies below.
    FILE* portLine = ::fdopen(out[0], "r");
    const bool gotPort = portLine && std::fscanf(portLine, "%d", &_port) == 1;
    if (portLine)
        std::fclose(portLine);
    else
        ::close(out[0]);
    // The child is running but no destructor will follow the throw, so it is killed and reaped
    // here.
    if (!gotPort) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        throw std::runtime_error(script + " gave no port");
    }
}

LoopbackServerProcess::~LoopbackServerProcess() {
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
}

}  // namespace test_support
