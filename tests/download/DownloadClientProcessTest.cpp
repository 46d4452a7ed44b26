// The real executable, run as a user runs it: a script fetches an updater
// with the marks "exe|shd"; the updater starts, the window closes on the main
// thread and the client shuts down cleanly (download service stopped).
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/Files.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

extern char** environ;
using namespace std::chrono;

namespace {

// Starts `veltrine` headless on `workDir`; returns its exit status, or -1 when
// it did not end within `limit` (it is then killed).
int runClient(const std::string& workDir, milliseconds limit) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("VELTRINE_", 0) != 0) env.emplace_back(*e);
    env.push_back("VELTRINE_HEADLESS=1");
    env.push_back("VELTRINE_WORKDIR=" + workDir);
    env.push_back("VELTRINE_LOCK_DIR=" + workDir);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string out = workDir + "client.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string binary = VELTRINE_BINARY_DIR "/veltrine";
    char* argv[] = {binary.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -2;

    const auto end = steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        if (steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
}

TEST(DownloadClientProcess, UpdaterStartsThenShdClosesTheClientCleanly) {
    test_support::TempDir work, served;
    test_support::HttpTestServer server(served.path());
    test_support::writeFile(served.path() + "updater.sh", "#!/bin/sh\necho started > \"$0.marker\"\n");
    const std::string log = work.path() + "events.txt";
    test_support::writeFile(work.path() + "platform/main.lua",
                            R"(
local log = io.open(")" + log + R"(", "w")
local function note(...) log:write(table.concat({...}, " "), "\n") log:flush() end
local dl = CDownLoad:getInstance()
dl:registerCallFunc(0, function(code, file, name) note("error", code, file, name) end)
dl:registerCallFunc(2, function(file, name) note("downloaded", file, name) end)
dl:registerCallFunc(3, function(file, mark, name) note("processed", file, mark, name) end)
assert(dl:sumbitTask(")" + server.url("/file/updater.sh") +
                                R"(", "updater.sh", "bin/", 2, "exe|shd", "update", "") == 0)
return 0
)");

    ASSERT_EQ(runClient(work.path(), seconds(60)), 0) << test_support::readFile(work.path() + "client.out");
    // The loop ended on the close; deliveries queued with it may still have run.
    const std::string events = test_support::readFile(log);
    EXPECT_EQ(events.rfind("downloaded updater.sh update\n", 0), 0u) << events;
    EXPECT_EQ(events.find("error"), std::string::npos) << events;
    const auto end = steady_clock::now() + seconds(10);
    while (!test_support::fileExists(work.path() + "bin/updater.sh.marker") && steady_clock::now() < end)
        std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(test_support::readFile(work.path() + "bin/updater.sh.marker"), "started\n");
}

}  // namespace
