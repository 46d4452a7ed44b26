// An X server of a test's own to run the client's window on, and what the X
// tools say about it.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/file.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace windowtest {

using namespace std::chrono_literals;

inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

inline int fieldAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -99999 : std::atoi(text.c_str() + at + label.size());
}

// An X server of the test's own: the pointer moves it makes reach no other
// test's windows, and no other test's window lies over the client's.
class PrivateDisplay {
public:
    PrivateDisplay() {
        // Servers that start at the same moment can take the same display:
        // each may find the other's lock file still empty and remove it as
        // stale. Test processes running side by side start theirs in turn.
        const int turn = ::open("/tmp/veltrine-private-display.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (turn >= 0) ::flock(turn, LOCK_EX);
        start();
        if (turn >= 0) ::close(turn);
    }
    ~PrivateDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }
    std::string run(const std::string& command) const {
        return commandOutput("DISPLAY=" + name_ + " " + command);
    }

private:
    void start() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        std::string path = "/usr/bin/Xvfb";
        // -noreset: a server resets when its last client leaves, and refuses
        // connections meanwhile; the tests' polling commands come and go
        // while the client is still connecting.
        std::vector<std::string> args = {path,           "-displayfd", fd,    "-screen", "0",
                                         "1920x1080x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }

    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace windowtest
