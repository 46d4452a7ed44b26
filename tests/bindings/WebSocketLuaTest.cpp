/*
 * Sets up and tears down Lua tests of cc.WebSocket and gives them the Lua helpers, the
 * certificates and the waiting loops they share. SetUp opens the network module in the base
 * fixture's Lua state and swaps the inbox's frame clock for one that Lua moves with
 * spendFrameTime. A case then makes sockets through run(), pumps frames until its events have
 * come, and compares the text the handlers noted. TearDown has to undo this in order: the Lua
 * references go first, then the state, then the queued engine functions and the clock.
 */
#include "tests/bindings/WebSocketLuaTest.h"

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "bindings/lua_module_entries.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/network/WebSocketInbox.h"
#include "engine/network/WebSocketTls.h"
#include "tests/support/Frames.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/TempDir.h"

namespace bindings_test {

namespace {

// The table gives 'open' the key 0 and lets the rest count up from 1, so the keys are the handler
// types 0 to 3. A message handler called with the one string hi notes: message 1 "hi". An event
// without arguments notes a count of 0 and "nil", which keeps it apart from one that passed an
// empty string.
const char* const kWebSocketPrelude = BINDINGS_TEST_STORED_FUNCTIONS
    "local function describe(...)\n"
    "  local n, v = select('#', ...), ...\n"
    "  if type(v) == 'table' then return n .. ' {' .. table.concat(v, ',') .. '}' end\n"
    "  return n .. ' ' .. string.format('%q', tostring(v))\n"
    "end\n"
    "local function watch(ws)\n"
    "  events = events or {}\n"
    "  for type, name in pairs({[0] = 'open', 'message', 'close', 'error'}) do\n"
    "    ws:registerScriptHandler(function(...) events[#events + 1] = name .. ' ' .. describe(...) end, "
    "type)\n"
    "  end\n"
    "  return ws\n"
    "end\n";

// The clock a frame's share is measured on, in these tests: a slow handler
// advances it (spendFrameTime(ms) from Lua) instead of spinning, so how many
// messages a frame delivers does not depend on the machine's speed.
std::chrono::steady_clock::time_point s_frameNow{};
std::chrono::steady_clock::time_point frameNow() { return s_frameNow; }
// The factor of 1000 is applied before the cast drops the fraction, so parts of a millisecond
// count: 2.5 advances the clock by 2500 microseconds.
int spendFrameTime(lua_State* L) {
    s_frameNow += std::chrono::microseconds(static_cast<long long>(luaL_checknumber(L, 1) * 1000));
    return 0;
}

}  // namespace

// Unlike watch(), each socket gets its own list, so events of several sockets don't mix. A message
// is noted with its text, the other events by name alone.
const char* const kNotedSockets =
    "function noted(url)\n"
    "  local s = {events = {}}\n"
    "  s.ws = cc.WebSocket:create(url)\n"
    "  for type, name in pairs({[0] = 'open', 'message', 'close', 'error'}) do\n"
    "    s.ws:registerScriptHandler(function(m)\n"
    "      s.events[#s.events + 1] = name == 'message' and name .. ' ' .. m or name\n"
    "    end, type)\n"
    "  end\n"
    "  return s\n"
    "end\n";

const TestCertificates& testCertificates() {
    // Static like the paths in `made`, and declared first because the lambda that fills `made`
    // writes into it.
    static const test_support::TempDir directory;
    static const TestCertificates made = [] {
        directory.write(
            "make.sh",
            "set -e\n"
            "ca() {\n"
            "  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out $1.key\n"
            "  openssl req -x509 -new -key $1.key -subj /CN=$1 -days 2 -out $1.crt\n"
            "}\n"
            "server() {\n"
            "  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out $1.key\n"
            "  openssl req -new -key $1.key -subj /CN=$1 -out $1.csr\n"
            "  echo \"subjectAltName=$3\" > $1.ext\n"
            "  openssl x509 -req -in $1.csr -CA $2.crt -CAkey $2.key -CAcreateserial -days 2 -extfile $1.ext "
            "-out $1.crt 2>/dev/null\n"
            "  cat $1.key $1.crt > $1.pem\n"
            "}\n"
            "ca trusted-ca\n"
            "ca untrusted-ca\n"
            "server trusted trusted-ca IP:127.0.0.1,DNS:localhost\n"
            "server other-host trusted-ca DNS:other.example\n"
            "server untrusted untrusted-ca IP:127.0.0.1,DNS:localhost\n");
        // The script's set -e makes a failing openssl command end it with a nonzero status, which
        // shows up here. The expectation is not fatal, so the paths are returned even then.
        EXPECT_EQ(0, std::system(("cd '" + directory.path() + "' && sh make.sh").c_str()));
        veng::network::WebSocketTls::trustForTests(directory.file("trusted-ca.crt"));
        return TestCertificates{directory.file("trusted.pem"), directory.file("other-host.pem"),
                                directory.file("untrusted.pem")};
    }();
    return made;
}

WebSocketLuaTest::WebSocketLuaTest() : LuaCallTest(kWebSocketPrelude) {}

void WebSocketLuaTest::SetUp() {
    LuaCallTest::SetUp();
    lua_veng_network_open(L);
    veng::network::WebSocketInbox::setFrameClock(frameNow);
    lua_register(L, "spendFrameTime", spendFrameTime);
}

void WebSocketLuaTest::TearDown() {
    // Dropped while the state still exists, as run() needs it.
    run("ws = nil events = nil");
    LuaCallTest::TearDown();  // collects the sockets
    // After the state is gone, so that functions queued while the sockets were collected are
    // removed too and don't run in the next case.
    veng::Director::getInstance()->getScheduler()->removeAllFunctionsToBePerformedInEngineThread();
    veng::network::WebSocketInbox::setFrameClock(nullptr);
}

std::string WebSocketLuaTest::refusedUrl() {
    return "ws://127.0.0.1:" + std::to_string(test_support::closedLoopbackPort()) + "/";
}

bool WebSocketLuaTest::pumpUntil(const std::function<bool()>& done) {
    return test_support::runFramesUntil(L, done, std::chrono::seconds(20));
}

void WebSocketLuaTest::pumpFrames(int frames) { test_support::runFrames(frames); }

bool WebSocketLuaTest::unsentBoundFull() {
    using veng::network::WebSocketInbox;
    return WebSocketInbox::instance().unsentBytes() >= WebSocketInbox::MaxUnsentBytes;
}

// Full once is not enough, as the kernel may still take bytes and make room. The bound has to be
// found full in ten checks in a row, 10 ms apart; a check that finds room sets the count back to 0
// and sends more.
bool WebSocketLuaTest::fillUnsentBound(const std::string& ws) {
    using veng::network::WebSocketInbox;
    // The message that crosses the bound takes what waits this far past it:
    // more than the kernel's send buffer (4 MiB at most) may still take of
    // it later, so the bound stays full while the peers read nothing,
    // however late the kernel moves.
    constexpr size_t kPast = 8u << 20;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int stillFull = 0; stillFull < 10; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        stillFull = unsentBoundFull() ? stillFull + 1 : 0;
        while (!unsentBoundFull() && std::chrono::steady_clock::now() < deadline) {
            const size_t unsent = WebSocketInbox::instance().unsentBytes();
            // Were the bound 64 MiB, pieces of 1 MiB would go out while less than 55 MiB waits; at
            // 55 MiB the last piece is 64 + 8 - 55 = 17 MiB and leaves 72 MiB waiting.
            const size_t piece = unsent + kPast + (1u << 20) < WebSocketInbox::MaxUnsentBytes
                                     ? size_t{1} << 20
                                     : WebSocketInbox::MaxUnsentBytes + kPast - unsent;
            run(ws + ":sendString(string.rep('s', " + std::to_string(piece) + "))");
        }
    }
    return true;
}

}  // namespace bindings_test
