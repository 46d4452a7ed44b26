// The real `veltrine` executable, started as a user would start it:
// VELTRINE_HEADLESS=1 VELTRINE_WORKDIR=<dir> veltrine, each run with its own
// work directory and lock directory.
#pragma once

#include "AppTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace apptest {

using namespace std::chrono_literals;

inline const std::string kBinary = std::string(VELTRINE_BINARY_DIR) + "/veltrine";

class ClientProcess {
public:
    // Starts the client (`program`, by default the one built) on `workDir`
    // with its lock in `lockDir`; output goes to files in the work directory.
    ClientProcess(const std::string& workDir, const std::string& lockDir, const std::string& name = "run",
                  const std::string& program = kBinary) {
        outPath_ = workDir + name + ".out";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("VELTRINE_", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
                env.push_back(entry);
        }
        // The client never frees its script engine, so what Lua owns when the
        // process ends is not given back: no leak report for that.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                      "detect_leaks=0");
        env.push_back("VELTRINE_HEADLESS=1");
        env.push_back("VELTRINE_WORKDIR=" + workDir);
        env.push_back("VELTRINE_LOCK_DIR=" + lockDir);
        std::vector<char*> envp;
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        const int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
    }
    ~ClientProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits up to `limit` for the exit; false when still running.
    bool waitExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!exited_) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                status_ = status;
                break;
            }
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    bool exitedNormally() const { return exited_ && WIFEXITED(status_); }
    // The signal that ended the process; 0 when it exited or still runs.
    int endingSignal() const { return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
    int exitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    // Sends `sig` once the client has blocked its termination signals (a
    // signal before that would kill the process before main runs).
    void signal(int sig) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!terminationSignalsBlocked() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        ::kill(pid_, sig);
    }
    std::string output() const { return readFile(outPath_); }
    // Waits until a thread of the client has taken the signal sent to it
    // (it is no longer pending for the process); false when time runs out.
    bool waitSignalTaken(int sig, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pendingMask("ShdPnd:") & (1ull << (sig - 1))) {
            if (std::chrono::steady_clock::now() >= end || waitExit(0ms)) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

private:
    unsigned long long pendingMask(const char* field) const {
        const std::string status = readFile("/proc/" + std::to_string(pid_) + "/status");
        const size_t at = status.find(field);
        return at == std::string::npos ? 0 : std::stoull(status.substr(at + std::strlen(field)), nullptr, 16);
    }

    bool terminationSignalsBlocked() const {
        const std::string status = readFile("/proc/" + std::to_string(pid_) + "/status");
        const size_t at = status.find("SigBlk:");
        if (at == std::string::npos) return false;
        const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
        const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
        return (mask & wanted) == wanted;
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string outPath_;
};

// Waits for `path` while the client runs; false when it ends first or time runs out.
inline bool waitForFile(ClientProcess& client, const std::string& path, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= end || client.waitExit(0ms)) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace apptest
