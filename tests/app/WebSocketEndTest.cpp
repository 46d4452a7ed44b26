// The client ends cleanly while its wss:// sockets are still connecting:
// the resolver is then loading the CA bundle or the service loop is in the
// TLS handshakes, inside the TLS library that the process's exit tears down. Whichever way
// the client ends (a script's os.exit, the director's end, SIGTERM), the
// loop is stopped and its thread joined first, and the client exits with its
// usual status; a sanitizer build reports nothing. It ends as promptly while
// a socket's name is being looked up from a name server that never answers.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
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

// The client's end while a socket's name is looked up from a name server
// that never answers. The client runs in a private network and mount
// namespace (unshare), where the only name server its resolv.conf names is
// a silent one on loopback, so nothing depends on the machine's resolver
// and the shipped client needs no setting of its own for it.
namespace {

// A try waits thirty seconds and five are made: an end that waited for
// the lookup would take minutes.
const char* const kSilentResolvConf = "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n";

// How long the end may take at most, generously: the lookup's first try
// alone would take thirty seconds.
constexpr auto kPromptEnd = 10s;

// Why the client cannot run in a private namespace here (the command's
// output); empty when it can.
std::string privateNamespaceRefused() {
    TempDir probe;
    writeFile(probe.file("resolv.conf"), kSilentResolvConf);
    const std::string command = "unshare -rmn /bin/sh -c 'ip link set lo up && mount --bind " +
                                probe.file("resolv.conf") + " /etc/resolv.conf' >" + probe.file("out") +
                                " 2>&1";
    return std::system(command.c_str()) == 0 ? "" : "unshare -rmn: " + readFile(probe.file("out"));
}

// Writes a program into `dir` that starts the client in the namespace: with
// loopback up, the resolv.conf above in place and the silent name server
// listening on port 53, noting each question in `questions`. It exits with
// 97 when the namespace cannot be set up, 98 when the name server does not
// start.
std::string writeLauncher(const TempDir& dir, const std::string& questions) {
    writeFile(dir.file("resolv.conf"), kSilentResolvConf);
    const std::string port = dir.file("port");
    const std::string server =
        "'" PYTHON3_EXECUTABLE "' '" VELTRINE_SOURCE_DIR "/tests/support/dns_test_server.py'";
    const std::string inside = "ip link set lo up && mount --bind '" + dir.file("resolv.conf") +
                               "' /etc/resolv.conf || exit 97\n" + server + " --port 53 --log '" + questions +
                               "' silent.test=silent >'" + port + "' &\n" + "while [ ! -s '" + port +
                               "' ]; do kill -0 $! 2>/dev/null || exit 98; sleep 0.01; done\n" + "exec '" +
                               kClientBinary + "'\n";
    writeFile(dir.file("inside.sh"), inside);
    const std::string launcher = dir.file("launch.sh");
    writeFile(launcher, "#!/bin/sh\nexec unshare -rmn /bin/sh '" + dir.file("inside.sh") + "'\n");
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    return launcher;
}

// The start script: a socket by the silent name; once the name server has
// been asked, its ready state goes to "asked" and the client ends as the
// case says.
std::string lookUpAndEnd(Ending ending) {
    const std::string end = ending == Ending::Exit           ? "os.exit(3)"
                            : ending == Ending::DirectorsEnd ? "cc.Director:getInstance():endToLua()"
                                                             : "";
    return "ws = cc.WebSocket:create('ws://silent.test:80/')\n"
           "local dir = CFileTools:getWorkDir()\n"
           "local scheduler, id = cc.Director:getInstance():getScheduler()\n"
           "id = scheduler:scheduleScriptFunc(function()\n"
           "  local notes = io.open(dir .. 'questions')\n"
           "  local asked = notes and notes:read('*a'):find('asked silent.test', 1, true)\n"
           "  if notes then notes:close() end\n"
           "  if not asked then return end\n"
           "  scheduler:unscheduleScriptEntry(id)\n"
           "  local f = io.open(dir .. 'asked', 'w') f:write(ws:getReadyState()) f:close()\n  " +
           end + "\nend, 0, false)\n";
}

struct SilentLookupEnd {
    const char* what;
    Ending ending;
    int status;
};

const SilentLookupEnd kSilentLookupEnds[] = {
    {"os.exit", Ending::Exit, 3},
    {"the director's end", Ending::DirectorsEnd, 0},
    {"SIGTERM", Ending::Signal, 0},
};

struct LookupRun {
    const SilentLookupEnd* c;
    std::unique_ptr<TempDir> work, lock, launcher;
    std::unique_ptr<ClientProcess> client;
};

}  // namespace

TEST(WebSocketEndTest, EndingTheClientWhileANameServerIsSilentWaitsForNoLookup) {
    ASSERT_TRUE(std::filesystem::exists(kClientBinary)) << kClientBinary;
    const std::string refused = privateNamespaceRefused();
    if (!refused.empty()) GTEST_SKIP() << "no private namespace for the client here: " << refused;
    std::vector<LookupRun> runs;
    for (const SilentLookupEnd& c : kSilentLookupEnds) {
        LookupRun run{&c, std::make_unique<TempDir>(), std::make_unique<TempDir>(),
                      std::make_unique<TempDir>(), nullptr};
        writeFile(run.work->file("platform/main.lua"), lookUpAndEnd(c.ending));
        test_support::ClientLaunch launch;
        launch.program = writeLauncher(*run.launcher, run.work->file("questions"));
        run.client = std::make_unique<ClientProcess>(run.work->path(), run.lock->path(), launch);
        ASSERT_TRUE(run.client->started());
        runs.push_back(std::move(run));
    }
    for (LookupRun& run : runs) {
        SCOPED_TRACE(run.c->what);
        ClientProcess& client = *run.client;
        const std::string asked = run.work->file("asked");
        ASSERT_TRUE(waitForFile(client, asked, 60s)) << client.exitCode() << " " << client.output();
        if (run.c->ending == Ending::Signal) client.signal(SIGTERM);
        if (!client.waitExit(kPromptEnd)) {
            ADD_FAILURE() << "still runs " << kPromptEnd.count() << " s on: " << client.output();
            continue;
        }
        const std::string output = client.output();
        EXPECT_TRUE(client.exitedNormally()) << "ended by signal " << client.endingSignal() << ": " << output;
        EXPECT_EQ(client.exitCode(), run.c->status) << output;
        EXPECT_EQ(readFile(asked), "0") << output;
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
    }
}

}  // namespace websocket_end
