// The client ends cleanly while its wss:// sockets are still connecting:
// the resolver is then loading the CA bundle or the service loop is in the
// TLS handshakes, inside the TLS library that the process's exit tears down. Whichever way
// the client ends (a script's os.exit, the director's end, SIGTERM), the
// loop is stopped and its thread joined first, and the client exits with its
// usual status; a sanitizer build reports nothing.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/LoopbackListener.h"

using namespace apptest;

namespace websocket_end {
namespace {

constexpr int kSockets = 8;

// A TLS server that never answers the handshake: the system completes each
// connection, and nothing is ever read or sent.
using SilentServer = test_support::LoopbackListener;

enum class Ending { Exit, DirectorsEnd, Signal };

struct Case {
    const char* what;
    Ending ending;
    int frames;  // the frames the sockets run before the end; 0: the start script ends at once
    int status;  // the client's exit status
};

const Case kCases[] = {
    {"os.exit at once", Ending::Exit, 0, 3},
    {"os.exit after ten frames", Ending::Exit, 10, 3},
    {"the director's end at once", Ending::DirectorsEnd, 0, 0},
    {"the director's end after ten frames", Ending::DirectorsEnd, 10, 0},
    {"SIGTERM at once", Ending::Signal, 0, 0},
    {"SIGTERM after ten frames", Ending::Signal, 10, 0},
};

// The start script: opens the sockets, and after `frames` frames writes their
// ready states to "connecting", then ends as the case says.
std::string startScript(const Case& c, unsigned short port) {
    std::string end = c.ending == Ending::Exit           ? "os.exit(3)"
                      : c.ending == Ending::DirectorsEnd ? "cc.Director:getInstance():endToLua()"
                                                         : "";
    return "sockets = {}\n"
           "for i = 1, " +
           std::to_string(kSockets) + " do sockets[i] = cc.WebSocket:create('wss://127.0.0.1:" +
           std::to_string(port) +
           "/') end\n"
           "local function finish()\n"
           "  local states = {}\n"
           "  for i, ws in ipairs(sockets) do states[i] = ws:getReadyState() end\n"
           "  local f = io.open(CFileTools:getWorkDir() .. 'connecting', 'w')\n"
           "  f:write(table.concat(states)) f:close()\n  " +
           end +
           "\nend\n"
           "local frames = " +
           std::to_string(c.frames) +
           "\n"
           "if frames == 0 then finish() else\n"
           "  local scheduler, n, id = cc.Director:getInstance():getScheduler(), 0\n"
           "  id = scheduler:scheduleScriptFunc(function()\n"
           "    n = n + 1\n"
           "    if n == frames then scheduler:unscheduleScriptEntry(id) finish() end\n"
           "  end, 0, false)\n"
           "end\n";
}

struct ClientRun {
    const Case* c;
    std::unique_ptr<SilentServer> server;
    std::unique_ptr<TempDir> work, lock;
    std::unique_ptr<ClientProcess> client;
};

}  // namespace

TEST(WebSocketEndTest, EndingTheClientWhileTlsSocketsConnectEndsItCleanly) {
    ASSERT_TRUE(std::filesystem::exists(kClientBinary)) << kClientBinary;
    // Each case twice, all clients at once.
    std::vector<ClientRun> runs;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : kCases) {
            ClientRun run{&c, std::make_unique<SilentServer>(2 * kSockets), std::make_unique<TempDir>(),
                    std::make_unique<TempDir>(), nullptr};
            writeFile(run.work->file("platform/main.lua"), startScript(c, run.server->port()));
            run.client = std::make_unique<ClientProcess>(run.work->path(), run.lock->path());
            ASSERT_TRUE(run.client->started());
            runs.push_back(std::move(run));
        }
    }
    const std::string allConnecting(kSockets, '0');
    for (ClientRun& run : runs) {
        SCOPED_TRACE(run.c->what);
        ClientProcess& client = *run.client;
        const std::string connecting = run.work->file("connecting");
        if (run.c->ending == Ending::Signal) {
            ASSERT_TRUE(waitForFile(client, connecting, 60s)) << client.output();
            client.signal(SIGTERM);
        }
        if (!client.waitExit(60s)) {
            ADD_FAILURE() << "hangs: " << client.output();
            continue;
        }
        const std::string output = client.output();
        EXPECT_TRUE(client.exitedNormally()) << "ended by signal " << client.endingSignal() << ": " << output;
        EXPECT_EQ(client.exitCode(), run.c->status) << output;
        EXPECT_EQ(readFile(connecting), allConnecting) << output;
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
    }
}

}  // namespace websocket_end
