// The real executable, run as a user runs it: a script fetches an updater
// with the marks "exe|shd"; the updater starts, the window closes on the main
// thread and the client shuts down cleanly (download service stopped).
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/ClientProcess.h"
#include "tests/support/Files.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

using namespace std::chrono;

namespace {

// Starts `veltrine` headless on `workDir`; returns its exit status, or -1 when
// it did not end within `limit` (it is then killed). Its end is checked for
// leaks in the sanitizer build: the shutdown gives everything back.
int runClient(const std::string& workDir, milliseconds limit) {
    test_support::ClientProcess client(workDir, workDir, {"client", test_support::kClientBinary, "", true});
    if (!client.started()) return -2;
    if (!client.waitExit(limit)) return -1;
    return client.exitedNormally() ? client.exitCode() : -3;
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
    // The updater runs on its own: its shell makes the marker before it
    // writes the line, so the wait is for the line.
    const std::string marker = work.path() + "bin/updater.sh.marker";
    const auto end = steady_clock::now() + seconds(30);
    while (test_support::readFile(marker) != "started\n" && steady_clock::now() < end)
        std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(test_support::readFile(marker), "started\n");
}

}  // namespace
