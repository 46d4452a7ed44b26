// Shared pieces of the download tests: a fixture with a private work
// directory, a loopback HTTP server and a Lua state whose CDownLoad handlers
// record every notification as a line of text.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Files.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

struct lua_State;

namespace dltest {

// A pid that no process has any more: a child that has been reaped.
pid_t deadPid();

// `dir` (a TempDir's path) as a relative path from a sibling directory:
// "../<its name>/".
std::string fromSibling(const std::string& dir);

// Work directory, server and Lua recorder in one fixture. Each test gets its
// own work directory, served-files directory and server.
class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    lua_State* L() const;
    const std::string& workDir() const { return _work.path(); }
    const std::string& servedDir() const { return _served.path(); }
    test_support::HttpTestServer& server() { return *_server; }

    // Runs Lua code (with `dl` bound to the service); fails the test on error.
    void lua(const std::string& code);
    // submits through Lua: dl:sumbitTask(url, file, dir, type, mark, name, extra)
    int submit(const std::string& url, const std::string& file, const std::string& dir, int type,
               const std::string& mark, const std::string& name, const std::string& extra = "x");
    // The notifications delivered so far, one line each, e.g.
    // "error 1 f.bin t1", "progress 100 40 f.bin t1 x", "completed f.bin t1".
    std::vector<std::string> events() const;
    // The same without the progress lines, whose number depends on timing.
    std::vector<std::string> eventsWithoutProgress() const;
    // Drives frames until `done` holds or `limit` passes; the Lua stack is
    // checked to be empty after every frame. Returns done().
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Drives frames until `count` final notifications (error or completed) arrived.
    bool pumpUntilFinished(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30));
    size_t finishedCount() const;

private:
    test_support::TempDir _work;
    test_support::TempDir _served;
    test_support::HttpTestServer* _server = nullptr;
};

}  // namespace dltest
