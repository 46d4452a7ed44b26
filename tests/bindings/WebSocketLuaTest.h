// The base of the cc.WebSocket tests: the script host's state with the
// network module, a Lua helper that notes a socket's events, frames driven
// until what a case waits for has come, the clock a frame's share of the
// messages is measured on, and the certificates of the wss:// cases.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "tests/bindings/LuaCallTable.h"

namespace bindings_test {

// How much later than the client promises a timed WebSocket case lets what
// it times come: the loop's and a few frames' lateness on a machine loaded
// many times over, and a stalled process's pauses.
constexpr std::chrono::milliseconds kLoadedLateness{5000};

// Certificates made for the wss:// cases, each PEM file holding a key and
// its certificate as the servers load them: one issued for 127.0.0.1 and
// localhost by a CA the client is told to trust (besides the system's), one
// by that CA for another host, and one for 127.0.0.1 by a CA nobody trusts.
struct TestCertificates {
    std::string trusted, otherHost, untrusted;
};
const TestCertificates& testCertificates();

// watch(ws) files a handler for each of the four types that appends
// "<type> <argument count> <argument>" to `events`: a string argument quoted
// with %q, a table as its items in braces. The handlers hold no reference to
// the socket, so dropping `ws` lets Lua collect it. spendFrameTime(ms)
// advances the clock a frame's share is measured on, so a slow handler
// spends that clock's time instead of spinning.
class WebSocketLuaTest : public LuaCallTest {
protected:
    WebSocketLuaTest();

    void SetUp() override;
    void TearDown() override;

    // A Lua string literal.
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }
    // A ws:// URL on a loopback port nothing listens on.
    static std::string refusedUrl();

    // Drives frames until `done` holds (false after 60 s, past the longest a
    // peer that stops taking keeps a close waiting); the Lua stack is
    // checked to be empty after every frame.
    bool pumpUntil(const std::function<bool()>& done);
    int eventCount() { return std::stoi(run("return #(events or {})")); }
    bool pumpUntilEvents(int count) {
        return pumpUntil([&] { return eventCount() >= count; });
    }
    void pumpFrames(int frames);
    std::string events() { return run("return table.concat(events or {}, ' | ')"); }

    // Defines noted(url), which makes a socket whose events are noted by name
    // in its own list (s.ws, s.events), unsentBytes(), what all sockets hold
    // unsent, and unsentBound, that bound.
    void defineNotedSockets();

    // Whether what all sockets hold unsent fills its bound.
    static bool unsentBoundFull();
    // Sends messages on the socket the Lua expression `ws` names, each
    // finding room, 1 MiB each but the last, which takes what waits well past
    // the bound of unsent bytes, until the bound is full and stays full while
    // the sockets' buffers take what they can; false after 20 s.
    bool fillUnsentBound(const std::string& ws);
};

}  // namespace bindings_test
