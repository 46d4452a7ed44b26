/*
 * Starts the client as a child process with an environment built for the test, and sends its
 * standard output and error to one file. Tests then follow it from outside by polling: waitpid for
 * its end, the output file for its text and /proc for its signal masks. The waits share waitExit,
 * which reaps the child once and keeps its status for the exit queries. A limit of zero makes
 * waitExit a single check, which the other waits use to stop early when the client has ended.
 */
#include "tests/support/ClientProcess.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/Files.h"

extern char** environ;

namespace test_support {

// The output path is a plain concatenation, so workDir has to end with a slash.
ClientProcess::ClientProcess(const std::string& workDir, const std::string& lockDir,
                             const ClientLaunch& launch)
    : _outPath(workDir + launch.name + ".out") {
    // The client reads its settings from the environment: the test's own
    // ones replace whatever the test program was given.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind at position 0 tests for a prefix. DISPLAY is dropped only when the launch brings
        // its own, so the client never gets two entries for it.
        if (entry.rfind("VELTRINE_", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0 &&
            (launch.display.empty() || entry.rfind("DISPLAY=", 0) != 0))
            env.push_back(entry);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string sanitizer = asan && *asan ? asan : "";
    // Options are joined by colons: an inherited "a=1" becomes "a=1:detect_leaks=0". The addition
    // stands last so that it overrides an earlier setting of the same option.
    if (!launch.leakReport) sanitizer += (sanitizer.empty() ? "" : ":") + std::string("detect_leaks=0");
    if (!sanitizer.empty()) env.push_back("ASAN_OPTIONS=" + sanitizer);
    if (launch.display.empty())
        env.push_back("VELTRINE_HEADLESS=1");
    else
        env.push_back("DISPLAY=" + launch.display);
    env.push_back("VELTRINE_WORKDIR=" + workDir);
    env.push_back("VELTRINE_LOCK_DIR=" + lockDir);
    // These pointers refer to the strings in env, which must not change from here until the spawn.
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the actions in the order they were added. The file is opened before
    // the directory changes, so a relative path still counts from the test's directory, and
    // descriptor 2 can only be duplicated once 1 is the file.
    posix_spawn_file_actions_addopen(&actions, 1, _outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::string path = launch.program;
    char* argv[] = {path.data(), nullptr};
    const int rc = posix_spawn(&_pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error instead of setting errno, and may leave the pid undefined. -1
    // makes started() answer false.
    if (rc != 0) _pid = -1;
}

ClientProcess::~ClientProcess() {
    // SIGKILL cannot be blocked, so the waitpid that follows ends soon and leaves no zombie. A
    // client already reaped is skipped, since its pid may belong to another process by now.
    if (_pid > 0 && !_exited) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
}

bool ClientProcess::waitExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!_exited) {
        int status = 0;
        if (_pid <= 0) return false;
        // WNOHANG returns 0 while the client runs. The status can be collected only once, so it is
        // stored here and the loop is not entered again.
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _exited = true;
            _status = status;
            break;
        }
        // Checked after waitpid, so even a limit of zero looks at the client once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool ClientProcess::exitedNormally() const { return _exited && WIFEXITED(_status); }

// -1 stands both for a client still running and for one ended by a signal; endingSignal tells them
// apart.
int ClientProcess::exitCode() const { return exitedNormally() ? WEXITSTATUS(_status) : -1; }

int ClientProcess::endingSignal() const { return _exited && WIFSIGNALED(_status) ? WTERMSIG(_status) : 0; }

void ClientProcess::signal(int sig) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!terminationSignalsBlocked()) {
        // An ended client never blocks them, and its pid may be reaped and
        // reused: waiting on would only stall the test.
        if (waitExit(std::chrono::milliseconds(0))) return;
        // After 60 seconds the wait is given up and the signal is sent anyway.
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(_pid, sig);
}

std::string ClientProcess::output() const { return readFile(_outPath); }

bool ClientProcess::waitSignalTaken(int sig, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Signal n is bit n - 1 of the mask: SIGTERM, 15, is 0x4000.
    while (statusMask("ShdPnd:") & (1ull << (sig - 1))) {
        if (std::chrono::steady_clock::now() >= end || waitExit(std::chrono::milliseconds(0))) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

unsigned long long ClientProcess::statusMask(const char* field) const {
    const std::string status = readFile("/proc/" + std::to_string(_pid) + "/status");
    const size_t at = status.find(field);
    // A missing field reads as an empty mask, that is, no signal blocked or pending.
    if (at == std::string::npos) return 0;
    // The kernel prints the mask in hexadecimal after a tab, which stoull skips.
    return std::stoull(status.substr(at + std::strlen(field)), nullptr, 16);
}

bool ClientProcess::terminationSignalsBlocked() const {
    const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
    // Both signals must be blocked; one alone is not enough.
    return (statusMask("SigBlk:") & wanted) == wanted;
}

bool waitForFile(ClientProcess& client, const std::string& path, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The file is looked for before the client's end, so one that already exists counts even if
    // the client is gone.
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= end || client.waitExit(std::chrono::milliseconds(0)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool waitForOutput(ClientProcess& client, const std::string& text, std::chrono::milliseconds limit) {
    return waitForOutput(
        client, [&](const std::string& output) { return output.find(text) != std::string::npos; }, limit);
}

bool waitForOutput(ClientProcess& client, const std::function<bool(const std::string&)>& holds,
                   std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The whole output is read again on each round, so holds sees it from the beginning and may
    // match text spread over several writes.
    while (!holds(client.output())) {
        if (std::chrono::steady_clock::now() >= end || client.waitExit(std::chrono::milliseconds(0)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace test_support
