// A cc.WebSocket's connection against peers that read nothing or little,
// close in every order, send after their close, and against URLs and
// protocol names that would break the opening request: what the script
// hears, and what the peer sees of the client's close and the stream's end.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketResolver.h"
#include "tests/bindings/RawWebSocketServer.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/LoopbackNameServer.h"
#include "tests/support/LoopbackServerProcess.h"
#include "tests/support/WebSocketEchoServer.h"

namespace {

using bindings_test::WebSocketPeer;
using Peer = WebSocketPeer;

// The peer's messages the script has heard, as its handler tells them with
// heard(n).
std::atomic<int> s_heard{0};

int heard(lua_State* L) {
    s_heard = static_cast<int>(luaL_checkinteger(L, 1));
    return 0;
}

int heldBytes(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(veng::network::WebSocket::heldBytesOfAll()));
    return 1;
}

class WebSocketConnectionTest : public bindings_test::WebSocketLuaTest {
protected:
    void SetUp() override {
        WebSocketLuaTest::SetUp();
        lua_register(L, "heard", heard);
        lua_register(L, "heldBytes", heldBytes);
    }

    // A socket to `url` noted by watch(), closed as it opens when `closeAtOnce`.
    void open(const std::string& url, bool closeAtOnce) {
        run("events = nil ws = watch(cc.WebSocket:create(" + quoted(url) + "))");
        if (closeAtOnce)
            run("ws:registerScriptHandler(function() events[#events + 1] = 'open' ws:close() end, 0)");
    }

    // The frames of a raw server, behind a TLS relay for `tls`: its URL.
    std::string serve(bindings_test::RawWebSocketServer& server, bool tls) {
        if (!tls) return server.url();
        _relay = std::make_unique<test_support::LoopbackServerProcess>(
            "tls_relay.py", std::vector<std::string>{bindings_test::testCertificates().trusted,
                                                     std::to_string(server.port())});
        return "wss://127.0.0.1:" + std::to_string(_relay->port()) + "/";
    }

    std::unique_ptr<test_support::LoopbackServerProcess> _relay;
};

// What the script sends as its socket opens: more than the kernel's buffers
// take while its peer reads nothing or little.
constexpr int kSentMessages = 4;
constexpr size_t kSentSize = 2u << 20;
// The peer's messages, 50 ms apart, each sent once the script has heard the
// one before.
constexpr int kPeerMessages = 20;
constexpr size_t kSlowPace = 64u << 10;  // read before each message by a slow peer

// Each case runs as a test of its own: a close to a peer that reads little
// waits while it takes what came before it, or until it is failed.
enum class Then { ClosesAndEnds, SendsAMaskedFrame, WaitsForTheScriptsClose };
struct ReadsLittle {
    const char* name;  // the case's, in the test's name
    const char* what;
    size_t pace;
    Then then;
    const char* expected;
};
const ReadsLittle kReadsLittle[] = {
    {"DeafThenClosesAndEnds", "deaf, then closes and ends", 0, Then::ClosesAndEnds,
     "open | error 1 \"\" | close 1 \"\""},
    {"DeafThenSendsAMaskedFrame", "deaf, then sends a masked frame", 0, Then::SendsAMaskedFrame,
     "open | error 1 \"\" | close 1 \"\""},
    {"DeafTheScriptCloses", "deaf, the script closes", 0, Then::WaitsForTheScriptsClose,
     "open | error 1 \"\" | close 1 \"\""},
    {"SlowThenClosesAndEnds", "slow, then closes and ends", kSlowPace, Then::ClosesAndEnds,
     "open | error 1 \"\" | close 1 \"\""},
    {"SlowTheScriptCloses", "slow, the script closes", kSlowPace, Then::WaitsForTheScriptsClose,
     "open | error 1 \"\" | close 1 \"\""},
};

class WebSocketReadsLittleTest : public WebSocketConnectionTest,
                                 public testing::WithParamInterface<ReadsLittle> {};

// A peer that reads nothing (or 64 KiB before each of its messages) while
// the script's sends wait for it, and sends its next message, or what ends
// it, only once the script has heard the last: its messages are all heard
// while megabytes of the script's still wait (writing does not stop
// reading); then its close and the end of its stream, a masked frame, or a
// close of the script's own end the socket, and the script hears an error
// and its close event, as what it sent cannot all go out. (The peer's close
// and end, the sends unread, were a clean close.)
TEST_P(WebSocketReadsLittleTest, APeerThatReadsLittleIsHeardWhileTheScriptsSendsWait) {
    const ReadsLittle& c = GetParam();
    SCOPED_TRACE(c.what);
    s_heard = 0;
    Peer peer(
        [&](Peer& p) {
            const auto readAtPace = [&] {
                for (size_t got = 0, last = 1; got < c.pace && last > 0; got += last)
                    last = p.read(c.pace - got, 0);
            };
            const auto awaitHeard = [&](int count) {
                while (s_heard < count && !p.finishing())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            for (int i = 1; i <= kPeerMessages; ++i) {
                awaitHeard(i - 1);
                readAtPace();
                if (p.finishing() || !p.send(Peer::text(std::to_string(i)))) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            awaitHeard(kPeerMessages);
            if (c.then == Then::ClosesAndEnds) {
                p.send(Peer::closeFrame(1000));
                p.endWriting();
            } else if (c.then == Then::SendsAMaskedFrame) {
                p.send(std::string("\x81\x82\x11\x22\x33\x44", 6) + "\x7c\x4f");
            }
            while (!p.finishing()) {
                readAtPace();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        },
        64 << 10);
    run("received, misplaced, heldAtLast = 0, 0, 0\n"
        "closeAtLast = " +
        std::string(c.then == Then::WaitsForTheScriptsClose ? "true" : "false") + "\n");
    open(peer.url(), false);
    run("ws:registerScriptHandler(function()\n"
        "  events[#events + 1] = 'open'\n"
        "  for i = 1, " +
        std::to_string(kSentMessages) + " do ws:sendString(string.rep('s', " + std::to_string(kSentSize) +
        ")) end\n"
        "end, 0)\n"
        "ws:registerScriptHandler(function(m)\n"
        "  received = received + 1\n"
        "  if tonumber(m) ~= received then misplaced = misplaced + 1 end\n"
        "  heard(received)\n"
        "  if received == " +
        std::to_string(kPeerMessages) +
        " then\n"
        "    heldAtLast = heldBytes()\n"
        "    if closeAtLast then ws:close() end\n"
        "  end\n"
        "end, 1)");
    EXPECT_TRUE(pumpUntil([&] { return run("return events[#events]") == "close 1 \"\""; })) << events();
    pumpFrames(3);
    EXPECT_EQ(c.expected, events());
    EXPECT_EQ(std::to_string(kPeerMessages) + ", 0, 3",
              run("return received, misplaced, ws:getReadyState()"));
    // Megabytes of the script's sends still waited as the last message came.
    EXPECT_GE(std::stod(run("return heldAtLast")), 1 << 20);
    peer.finish();
    run("ws = nil collectgarbage()");
    run("received, misplaced, heldAtLast, closeAtLast = nil");
}

INSTANTIATE_TEST_SUITE_P(Peers, WebSocketReadsLittleTest, testing::ValuesIn(kReadsLittle),
                         [](const testing::TestParamInfo<ReadsLittle>& info) { return info.param.name; });

// The closing handshake, whoever begins it and whatever the server still
// sends: the server reads the client's close frame (its code, or its own
// code back), and once the server ends its side, the client ends its stream
// in order (FIN), having read what the server sent, never with a reset.
TEST_F(WebSocketConnectionTest, TheCloseHandshakeEndsTheStreamInOrder) {
    const std::string quarterMegabyte = [] {
        std::string frames;
        for (int i = 0; i < 4; ++i) frames += Peer::text(std::string(64u << 10, 'q'));
        return frames;
    }();
    const std::string endlessFragment = Peer::frame(0x00, std::string(64u << 10, 'x'));
    const struct {
        const char* what;
        bool scriptCloses;
        int runs;
        Peer::Plan plan;
        int code;  // the client's close
        const char* expected;
    } cases[] = {
        {"the script closes, the server answers", true, 3,
         [](Peer& p) {
             if (p.readUntilClose(20000)) p.send(Peer::closeFrame(1000));
             p.endStream(20000);
         },
         1000, "open | close 1 \"\""},
        {"the server had sent 256 KiB as the script closed", true, 3,
         [&](Peer& p) {
             p.send(quarterMegabyte);
             if (p.readUntilClose(20000)) p.send(Peer::closeFrame(1000));
             p.endStream(20000);
         },
         1000, "open | close 1 \"\""},
        {"the server sends 256 KiB after the script's close", true, 3,
         [&](Peer& p) {
             if (p.readUntilClose(20000)) p.send(quarterMegabyte + Peer::closeFrame(1000));
             p.endStream(20000);
         },
         1000, "open | close 1 \"\""},
        {"the server closes first and hears its code back", false, 3,
         [](Peer& p) {
             p.send(Peer::closeFrame(4001));
             p.readUntilClose(20000);
             p.endStream(20000);
         },
         4001, "open 1 \"\" | close 1 \"\""},
        {"the server answers and never ends its side", true, 1,
         [](Peer& p) {
             if (p.readUntilClose(20000)) p.send(Peer::closeFrame(1000));
             p.readUntilEnd(20000);
         },
         1000, "open | close 1 \"\""},
        {"the server still sends a message past the bound", false, 3,
         [&](Peer& p) {
             p.send(Peer::frame(0x02, std::string(64u << 10, 'x')));
             while (!p.readUntilClose(0) && p.send(endlessFragment)) {
             }
             p.send(Peer::closeFrame(1000));
             p.endStream(20000);
         },
         1009, "open 1 \"\" | error 1 \"\" | close 1 \"\""},
    };
    for (const auto& c : cases) {
        for (int run = 0; run < c.runs; ++run) {
            SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run + 1));
            Peer peer(c.plan);
            open(peer.url(), c.scriptCloses);
            EXPECT_TRUE(pumpUntil([&] { return this->run("return events[#events]") == "close 1 \"\""; }))
                << events();
            EXPECT_EQ(c.code, peer.closeCode());
            EXPECT_EQ(Peer::End::Fin, peer.end());
            pumpFrames(3);
            EXPECT_EQ(c.expected, events());
            this->run("ws = nil collectgarbage()");
        }
    }
}

// A server's close frame that comes with the end of its stream, in one
// segment (on wss://, the end of the session between them), is answered
// before the client lets the socket go: the server hears its code back, then
// the client's end in order, ten times in a row on ws:// and on wss://, and
// the script hears the close. (The answer waited for the next write, which
// the stream's end in the same pass left undone: 4 runs in 10 went
// unanswered.)
TEST_F(WebSocketConnectionTest, AServersCloseThatComesWithTheEndOfItsStreamIsAnswered) {
    for (bool tls : {false, true}) {
        for (int run = 0; run < 10; ++run) {
            SCOPED_TRACE(std::string(tls ? "wss" : "ws") + ", run " + std::to_string(run + 1));
            Peer peer(
                [](Peer& p) {
                    p.sendAndEnd(Peer::closeFrame(4001));
                    p.readUntilEnd(20000);
                },
                0, tls ? bindings_test::testCertificates().trusted : "");
            open(peer.url(), false);
            EXPECT_TRUE(pumpUntil([&] { return this->run("return events[#events]") == "close 1 \"\""; }))
                << events();
            EXPECT_EQ(4001, peer.closeCode());
            EXPECT_EQ(Peer::End::Fin, peer.end());
            pumpFrames(3);
            EXPECT_EQ("open 1 \"\" | close 1 \"\"", events());
            this->run("ws = nil collectgarbage()");
        }
    }
}

// Frames a server sends after its close frame are not delivered, whether a
// message follows the close or completes a fragmented one begun before it,
// on ws:// and wss://: the script hears the messages before the close, then
// the close, and the server hears its code back.
TEST_F(WebSocketConnectionTest, NothingAfterTheServersCloseIsDelivered) {
    const struct {
        const char* what;
        std::string frames;
    } cases[] = {
        {"a message after the close", Peer::text("m1") + Peer::closeFrame(1000) + Peer::text("m2")},
        {"a fragmented message after the close",
         Peer::text("m1") + Peer::closeFrame(1000) + Peer::frame(0x01, "m") + Peer::frame(0x80, "2")},
        {"a fragmented message around the close",
         Peer::text("m1") + Peer::frame(0x01, "m") + Peer::closeFrame(1000) + Peer::frame(0x80, "2")},
    };
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tls ? ", wss" : ", ws"));
            bindings_test::RawWebSocketServer server(c.frames);
            open(serve(server, tls), false);
            EXPECT_TRUE(pumpUntil([&] { return run("return events[#events]") == "close 1 \"\""; }))
                << events();
            pumpFrames(3);
            EXPECT_EQ("open 1 \"\" | message 1 \"m1\" | close 1 \"\"", events());
            EXPECT_EQ(server.closeCode(), 1000);
            run("ws = nil collectgarbage()");
            _relay.reset();
        }
    }
}

// A control character (CR and LF among them) in a URL's path or query, or in
// a protocol name, would end a line of the opening request early and begin
// another: such a socket is refused as it is made, as a malformed URL is
// (the error, then the close), and nothing reaches the server. The same URL
// without it opens.
TEST_F(WebSocketConnectionTest, AControlCharacterInAUrlOrAProtocolIsRefusedAtCreate) {
    test_support::LoopbackListener listener;
    const std::string url = "ws://127.0.0.1:" + std::to_string(listener.port()) + "/";
    const std::string injected = "\\r\\nX-Injected: 1";
    const std::string creators[] = {
        "cc.WebSocket:create('" + url + "chat" + injected + "')",
        "cc.WebSocket:create('" + url + "chat?room=1" + injected + "')",
        "cc.WebSocket:create('" + url + "chat\\nX-Injected: 1')",
        "cc.WebSocket:create('" + url + "chat?room=1\\rX')",
        "cc.WebSocket:create('" + url + "chat?room=\\t1')",
        "cc.WebSocket:create('" + url + "chat\\127')",
        "cc.WebSocket:createByAProtocol('" + url + "chat', 'chat" + injected + "')",
        "cc.WebSocket:createByAProtocol('" + url + "chat', 'chat\\n')",
    };
    for (const std::string& creator : creators) {
        SCOPED_TRACE(creator);
        run("events = nil ws = watch(" + creator + ")");
        EXPECT_TRUE(pumpUntilEvents(2)) << events();
        pumpFrames(3);
        EXPECT_EQ("error 1 \"\" | close 1 \"\"", events());
        EXPECT_EQ("3", run("return ws:getReadyState()"));
        run("ws = nil collectgarbage()");
    }
    EXPECT_LT(listener.accept(0), 0) << "a request was sent";

    test_support::WebSocketEchoServer echo;
    run("events = nil ws = watch(cc.WebSocket:createByAProtocol(" + quoted(echo.url() + "chat?room=1") +
        ", 'chat'))");
    EXPECT_TRUE(pumpUntilEvents(1)) << events();
    EXPECT_EQ("open 1 \"\"", events());
}

// A server's answer to the opening request is taken up to 16 KiB, and
// refused past that, however it arrives: in one read or in two. (A long
// answer that came in one read was taken, and the same answer in two was
// refused.)
TEST_F(WebSocketConnectionTest, AnAnswerPastItsBoundIsRefusedHoweverItArrives) {
    const struct {
        const char* what;
        size_t padding;     // bytes of a header line the answer carries besides its own
        size_t firstWrite;  // of the answer, before a pause
        const char* heard;
    } cases[] = {
        {"15 KiB in one read", 15u << 10, SIZE_MAX, "open 1 \"\" | message 1 \"hi\""},
        {"15 KiB in two reads", 15u << 10, 8u << 10, "open 1 \"\" | message 1 \"hi\""},
        {"17 KiB in one read", 17u << 10, SIZE_MAX, "error 1 \"\" | close 1 \"\""},
        {"17 KiB in two reads", 17u << 10, (16u << 10) + 512, "error 1 \"\" | close 1 \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::LoopbackListener listener;
        std::thread server([&] {
            const int peer = listener.accept(20000);
            if (peer < 0) return;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            if (bindings_test::acceptWebSocketRequest(
                    peer, deadline, "X-Padding: " + std::string(c.padding, 'p') + "\r\n", c.firstWrite)) {
                const std::string hi = bindings_test::serverFrameHeader(0x81, 2) + "hi";
                send(peer, hi.data(), hi.size(), MSG_NOSIGNAL);
                // Until the client goes.
                char buffer[1024];
                while (recv(peer, buffer, sizeof buffer, 0) > 0) {
                }
            }
            close(peer);
        });
        open("ws://127.0.0.1:" + std::to_string(listener.port()) + "/", false);
        EXPECT_TRUE(pumpUntilEvents(2)) << events();
        pumpFrames(3);
        EXPECT_EQ(c.heard, events());
        run("ws = nil collectgarbage()");
        server.join();
    }
}

// The addresses 127.0.0.2 to 127.0.0.21: on a port nothing listens on, each
// refuses the connection.
std::string twentyAddresses() {
    std::string addresses;
    for (int i = 2; i <= 21; ++i) addresses += (i > 2 ? ",127.0.0." : "127.0.0.") + std::to_string(i);
    return addresses;
}

// Sockets whose connections are being made, names looked up by a loopback
// name server of the case's own: "refusing.test" has twenty addresses that
// refuse, "slow.test" is answered after a second. noted(url) makes a socket
// whose events go to its own list, `events`.
class WebSocketBeingMadeTest : public WebSocketConnectionTest {
protected:
    void SetUp() override {
        WebSocketConnectionTest::SetUp();
        veng::network::WebSocketResolver::useNameServersForTests(_names.address());
        run("function noted(url)\n"
            "  local s = {events = {}}\n"
            "  s.ws = cc.WebSocket:create(url)\n"
            "  for type, name in pairs({[0] = 'open', 'message', 'close', 'error'}) do\n"
            "    s.ws:registerScriptHandler(function() s.events[#s.events + 1] = name end, type)\n"
            "  end\n"
            "  return s\n"
            "end\n");
    }
    void TearDown() override {
        run("made, closed = nil collectgarbage()");
        WebSocketConnectionTest::TearDown();
        veng::network::WebSocketResolver::useNameServersForTests("");
    }

    test_support::LoopbackNameServer _names{{"refusing.test=" + twentyAddresses(), "slow.test=127.0.0.1@1"}};
};

// Lua over lists of noted sockets: allHeard(list) whether each has heard a
// close last; notHeardOneClose(list) those whose events are not one close
// alone, with no open (an error may come before it: a socket may fail as the
// script closes it), as "index: events".
const char* const kHeardOneClose =
    "function heardOneClose(s)\n"
    "  local all = table.concat(s.events, ' ')\n"
    "  return all == 'close' or all == 'error close'\n"
    "end\n"
    "function allHeard(list)\n"
    "  for _, s in ipairs(list) do\n"
    "    if #s.events == 0 or s.events[#s.events] ~= 'close' then return false end\n"
    "  end\n"
    "  return true\n"
    "end\n"
    "function notHeardOneClose(list)\n"
    "  local bad = {}\n"
    "  for i, s in ipairs(list) do\n"
    "    if not heardOneClose(s) then bad[#bad + 1] = i .. ': ' .. table.concat(s.events, ' ') end\n"
    "  end\n"
    "  return table.concat(bad, ', ')\n"
    "end\n";

// Sockets the script closes while their connections are being made hear one
// close each and nothing else, whatever their connections are doing: not yet
// looked at, a name being looked up, dialling one of twenty addresses that
// refuse while sockets beside them look the same name up and dial,
// connecting, awaiting the server's answer, or in the TLS handshake. Half of
// the sockets are closed at moments from at once to 10 ms after they were
// made, several times, as which step each is in is a race; the others are
// closed last. (A socket closed as its connect completed heard neither open
// nor close: the library's own timeout for the connection replaced the one
// that was to let it go.)
TEST_F(WebSocketBeingMadeTest, SocketsClosedWhileTheirConnectionsAreBeingMadeHearOneCloseEach) {
    run(kHeardOneClose);
    const std::string refused = std::to_string(test_support::closedLoopbackPort());
    // Completes every connection and never answers: the opening request,
    // or the TLS handshake, waits.
    test_support::LoopbackListener silent(1024);
    const std::string silentPort = std::to_string(silent.port());
    // Its queue is soon full of connections never taken, and the system
    // answers no more: a connect waits for good.
    test_support::LoopbackListener full(1);
    const std::string fullPort = std::to_string(full.port());
    const struct {
        const char* what;
        std::string url;
    } cases[] = {
        {"its name looked up", "ws://slow.test:" + refused + "/"},
        {"dialling addresses that refuse", "ws://refusing.test:" + refused + "/"},
        {"connecting to a server that answers no connect", "ws://127.0.0.1:" + fullPort + "/"},
        {"awaiting the server's answer", "ws://127.0.0.1:" + silentPort + "/"},
        {"in the TLS handshake", "wss://127.0.0.1:" + silentPort + "/"},
    };
    // -1: in the same chunk as their creation, before the loop looks at them.
    const int delaysUs[] = {-1, 0, 200, 1000, 2000, 5000, 10000};
    for (const auto& c : cases)
        for (int delayUs : delaysUs)
            for (int attempt = 0; attempt < 3; ++attempt) {
                SCOPED_TRACE(std::string(c.what) + ", closed after " + std::to_string(delayUs) + " us");
                run("made, closed = {}, {}\n"
                    "for i = 1, 16 do made[i] = noted(" +
                    quoted(c.url) +
                    ") end\n"
                    "for i = 2, 16, 2 do closed[#closed + 1] = made[i] end\n" +
                    (delayUs < 0 ? "for _, s in ipairs(closed) do s.ws:close() end" : ""));
                if (delayUs >= 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                    run("for _, s in ipairs(closed) do s.ws:close() end");
                }
                EXPECT_TRUE(pumpUntil([&] { return run("return allHeard(closed)") == "true"; }));
                run("for _, s in ipairs(made) do s.ws:close() end");
                EXPECT_TRUE(pumpUntil([&] { return run("return allHeard(made)") == "true"; }));
                pumpFrames(3);
                EXPECT_EQ("", run("return notHeardOneClose(made)"));
                run("made, closed = nil collectgarbage()");
            }
}

}  // namespace
