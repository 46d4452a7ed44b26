// What a cc.WebSocket's script sends: it reaches the peer before the
// client's close frame, a peer is judged by what it takes of it, what waits
// unsent has a bound of its own that no other socket's reading feels, and a
// send past that bound is refused with an error the script hears.
#include <gtest/gtest.h>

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

#include "bindings/manual/LuaWebSocket.h"
#include "engine/director/Director.h"
#include "engine/network/WebSocketInbox.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"
#include "tests/support/WebSocketEchoServer.h"

namespace {

using bindings_test::numberedInOrder;
using bindings_test::WebSocketPeer;
using Peer = WebSocketPeer;
using veng::network::WebSocketInbox;
using Clock = std::chrono::steady_clock;

// The receive buffer of a peer that reads slowly: the kernel lets its window
// open a little at a time, so what it takes leaves the client's socket
// steadily (a larger one, next to loopback's 64 KiB segments, opens a
// segment at a time, seconds apart).
constexpr int kSlowReadersBuffer = 16 << 10;

class WebSocketSendTest : public bindings_test::WebSocketLuaTest {
protected:
    void SetUp() override {
        WebSocketLuaTest::SetUp();
        defineNotedSockets();
    }
    void TearDown() override {
        run("sockets, s, f, unsentBound = nil");
        WebSocketLuaTest::TearDown();
    }

    // The key and certificate of a wss:// peer, or none for ws://.
    static std::string tlsPem(bool tls) { return tls ? bindings_test::testCertificates().trusted : ""; }

    // The socket the Lua expression names.
    const veng::network::WebSocket* socketOf(const std::string& expression) {
        EXPECT_EQ(0, luaL_dostring(L, ("return " + expression).c_str()));
        const auto* socket = static_cast<const LuaWebSocket*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return socket;
    }
};

// Each case runs as a test of its own: a close to a peer that reads slowly,
// or not at all, waits seconds.
struct SentBeforeClose {
    const char* name;  // the case's, in the test's name
    const char* what;
    size_t size;
    size_t pace;  // the bytes a second the peer reads
    int receiveBuffer;
    int runs;
    bool taken;
};
constexpr size_t kAsTheyCome = SIZE_MAX;
const SentBeforeClose kSentBeforeClose[] = {
    {"Small", "small", 10, kAsTheyCome, 0, 5, true},
    {"Large", "large", 64u << 10, kAsTheyCome, 0, 5, true},
    {"ToASlowReader", "to a slow reader", 64u << 10, 2u << 20, 64 << 10, 3, true},
    {"ToAReaderSlowerThanTheClosingTime", "to a reader slower than the closing time", 64u << 10, 64u << 10,
     64 << 10, 1, true},
    {"ToADeafPeer", "to a deaf peer", 64u << 10, 0, 64 << 10, 1, false},
    {"ToAnotherDeafPeer", "to another deaf peer", 64u << 10, 0, 64 << 10, 1, false},
};

class WebSocketSendBeforeCloseTest : public WebSocketSendTest,
                                     public testing::WithParamInterface<SentBeforeClose> {};

// Twenty messages, then close(), in one handler: the server reads them all,
// whole and in order, before the client's close frame (1000), and the script
// hears the close alone, whether the messages are small or large or go to a
// reader slower than the client writes, even one that needs far more than
// the closing time to take them. A peer that takes nothing leaves the script
// an error before the close, never a clean close; what it reads at last is
// in order. (The messages not yet written as the script closed were let go:
// the server read none of twenty small ones, and the script heard a clean
// close. Later the closing time ran from close(), and a reader of 64 KiB a
// second, which needs 20 s, left the script an error.)
TEST_P(WebSocketSendBeforeCloseTest, WhatTheScriptSentBeforeItsCloseGoesOutBeforeTheCloseFrame) {
    constexpr int kMessages = 20;
    const SentBeforeClose& c = GetParam();
    for (int round = 0; round < c.runs; ++round) {
        SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(round + 1));
        Peer peer(
            [&](Peer& p) {
                const bool closed = c.pace == kAsTheyCome ? p.readUntilClose(20000) : p.readAtPace(c.pace);
                if (closed) {
                    p.send(Peer::closeFrame(1000));
                } else {
                    // Once the script has heard the end, what the
                    // client's socket still brings is read.
                    while (!p.finishing()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    p.readUntilClose(5000);
                }
                p.endStream(20000);
            },
            c.receiveBuffer);
        run("events = nil ws = watch(cc.WebSocket:create(" + quoted(peer.url()) +
            "))\n"
            "ws:registerScriptHandler(function()\n"
            "  events[#events + 1] = 'open'\n"
            "  for i = 1, " +
            std::to_string(kMessages) + " do ws:sendString(i .. ':' .. string.rep('s', " +
            std::to_string(c.size) +
            " - #tostring(i) - 1)) end\n"
            "  ws:close()\n"
            "end, 0)");
        EXPECT_TRUE(pumpUntil([&] { return run("return events[#events]") == "close 1 \"\""; })) << events();
        peer.finish();
        pumpFrames(3);
        if (c.taken) {
            EXPECT_EQ("open | close 1 \"\"", events());
            EXPECT_TRUE(numberedInOrder(peer.messages(), kMessages, c.size, false));
            EXPECT_EQ(1000, peer.closeCode());
        } else {
            EXPECT_EQ("open | error 1 \"\" | close 1 \"\"", events());
            EXPECT_TRUE(numberedInOrder(peer.messages(), kMessages, c.size, true));
        }
        run("ws = nil collectgarbage()");
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, WebSocketSendBeforeCloseTest, testing::ValuesIn(kSentBeforeClose),
                         [](const testing::TestParamInfo<SentBeforeClose>& info) { return info.param.name; });

// Peers that read steadily but slowly beside ones that read nothing, while
// the script keeps the bound of unsent bytes full with its sends to them
// all, on ws:// and wss:// side by side: readers of 16, 64 and 256 KiB a
// second with small receive buffers, and of 16 and 64 KiB a second with the
// kernel's default ones. The deaf ones are failed (error, then close) after
// the span a peer's taking is judged over, and the others keep their
// connections for two patiences more, what they take from the socket being
// their progress. Over loopback the kernel shows what a reader with the
// default buffers takes only as its receive window reopens, 93 to 130 KiB at
// a time, every 5 to 8 s at 16 KiB a second. (Judged by what the client's
// writes put into the socket, behind which the kernel's buffers hold
// megabytes, each was failed after 3 s with 64 KiB to 0.9 MiB read; judged
// over the patience, those reading 16 KiB a second with the default buffers
// were failed about 6 s after open.)
TEST_F(WebSocketSendTest, PeersThatTakeSlowlyKeepTheirConnectionsBesideADeafOneThatIsFailed) {
    constexpr int kDefaultBuffers = 0;
    const struct {
        size_t pace;  // bytes a second; 0: deaf
        int receiveBuffer;
    } readers[] = {
        {16u << 10, kSlowReadersBuffer}, {64u << 10, kSlowReadersBuffer}, {256u << 10, kSlowReadersBuffer},
        {16u << 10, kDefaultBuffers},    {64u << 10, kDefaultBuffers},    {0, kSlowReadersBuffer},
    };
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<std::string> names;
    std::vector<bool> deaf;
    run("sockets = {}");
    for (bool tls : {false, true}) {
        for (const auto& r : readers) {
            const size_t pace = r.pace;
            peers.push_back(std::make_unique<Peer>([pace](Peer& p) { p.readAtPace(pace); }, r.receiveBuffer,
                                                   tlsPem(tls)));
            names.push_back(std::string(tls ? "wss, " : "ws, ") +
                            (pace ? "reading " + std::to_string(pace >> 10) + " KiB a second" : "deaf") +
                            (r.receiveBuffer == kDefaultBuffers ? ", default buffers" : ""));
            deaf.push_back(pace == 0);
            run("sockets[#sockets + 1] = noted(" + quoted(peers.back()->url()) + ")");
        }
    }
    ASSERT_TRUE(pumpUntil([&] {
        return run("for _, s in ipairs(sockets) do if #s.events == 0 then return false end end return "
                   "true") == "true";
    }));
    // Sends to every open socket in turn, each finding room, until the bound
    // is full: the deaf ones' share grows, the others' is taken.
    const std::string topUp =
        "local piece, sent = string.rep('s', 262144), true\n"
        "while sent do\n"
        "  sent = false\n"
        "  for _, s in ipairs(sockets) do\n"
        "    if unsentBytes() < unsentBound and s.ws:getReadyState() == 1 then\n"
        "      s.ws:sendString(piece) sent = true\n"
        "    end\n"
        "  end\n"
        "end";
    const auto eventsOf = [&](size_t i) {
        return run("return table.concat(sockets[" + std::to_string(i + 1) + "].events, ' ')");
    };
    const auto deafFailed = [&] {
        for (size_t i = 0; i < peers.size(); ++i)
            if (deaf[i] && eventsOf(i) != "open error close") return false;
        return true;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    Clock::time_point endedAt{};
    while (endedAt == Clock::time_point{} || Clock::now() - endedAt < 2 * WebSocketInbox::StallPatience) {
        ASSERT_LT(Clock::now(), deadline)
            << run("local all = {} for i, s in ipairs(sockets) do all[i] = "
                   "table.concat(s.events, ' ') end return table.concat(all, '; ')");
        run(topUp);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        veng::Director::getInstance()->mainLoop();
        if (endedAt == Clock::time_point{} && deafFailed()) endedAt = Clock::now();
    }
    for (size_t i = 0; i < peers.size(); ++i) {
        SCOPED_TRACE(names[i]);
        if (deaf[i]) {
            EXPECT_EQ("open error close", eventsOf(i));
            continue;
        }
        EXPECT_EQ("open, 1",
                  run("return table.concat(sockets[" + std::to_string(i + 1) + "].events, ' '), sockets[" +
                      std::to_string(i + 1) + "].ws:getReadyState()"));
        EXPECT_GT(peers[i]->bytesRead(), 64u << 10);
    }
    run("for _, s in ipairs(sockets) do s.ws:close() end sockets = nil collectgarbage()");
    pumpFrames(3);
}

// A flood beside a socket whose sends fill the bound of unsent bytes, its
// peer taking them slowly, on ws:// and wss://: every message of the flood
// comes to wait for the main thread while no frame runs and those bytes
// still wait, then all reach the script whole and in order, and the sending
// socket stays open. (The unsent bytes filled the bound that what is held to
// be read also counts in, so the flood read a message a frame, about 60 a
// second.)
TEST_F(WebSocketSendTest, AFloodBesideASocketWhoseSendsFillTheirBoundIsRead) {
    test_support::WebSocketEchoServer echo;
    const struct {
        const char* what;
        int count;
        size_t size;
    } floods[] = {{"small messages", 1000, 100}, {"large messages", 6, 1u << 20}};
    for (bool tls : {false, true}) {
        for (const auto& flood : floods) {
            SCOPED_TRACE(std::string(flood.what) + (tls ? ", wss" : ", ws"));
            Peer slow([](Peer& p) { p.readAtPace(16u << 10); }, kSlowReadersBuffer, tlsPem(tls));
            run("s = noted(" + quoted(slow.url()) + ") f = noted(" + quoted(echo.url()) + ")");
            ASSERT_TRUE(pumpUntil([&] { return run("return #s.events + #f.events") == "2"; }));
            ASSERT_TRUE(fillUnsentBound("s.ws"));
            run("f.ws:sendString('?flood " + std::to_string(flood.count) + " " + std::to_string(flood.size) +
                "')");
            const auto* flooded = socketOf("f.ws");
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (WebSocketInbox::instance().waitingMessagesFor(flooded) <
                       static_cast<size_t>(flood.count) &&
                   Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(static_cast<size_t>(flood.count),
                      WebSocketInbox::instance().waitingMessagesFor(flooded));
            // The slow peer has taken little of them: they still wait.
            EXPECT_GE(WebSocketInbox::instance().unsentBytes(), WebSocketInbox::MaxUnsentBytes / 2);
            run("received, misplaced = 0, 0\n"
                "f.ws:registerScriptHandler(function(m)\n"
                "  received = received + 1\n"
                "  if tonumber(m:match('^%d+')) ~= received or #m ~= " +
                std::to_string(flood.size) +
                " then misplaced = misplaced + 1 end\n"
                "end, 1)");
            EXPECT_TRUE(pumpUntil([&] { return run("return received") == std::to_string(flood.count); }));
            EXPECT_EQ("0, open, 1",
                      run("return misplaced, table.concat(s.events, ' '), s.ws:getReadyState()"));
            run("s.ws:close() f.ws:close() s, f, received, misplaced = nil collectgarbage()");
            pumpFrames(3);
        }
    }
}

// A send that finds the bound of unsent bytes full, while the peers take
// nothing (for a second and a half, so they are known to read nothing), is
// refused when its socket holds unsent bytes, whether it filled the bound or
// another did: the socket fails at once (error, then close),
// reading closing (2) from the refused send on, and its peer, which then
// reads, gets whole messages and the close (1008), none of the refused
// message. A socket that holds none still sends its message, whatever the
// others hold, reads open, and hears the echo. (Every send was queued, so
// with the peers reading again no socket failed; later a refused socket read
// open until its error came.)
TEST_F(WebSocketSendTest, ASendThatFindsTheBoundFullIsRefusedWithAnError) {
    test_support::WebSocketEchoServer echo;
    const struct {
        const char* what;
        int sender;  // in sockets: the one that fills the bound, one holding unsent bytes, a quiet one
        const char* expected;
        const char* stateAfterTheSend;
    } cases[] = {
        {"the socket that filled the bound", 1, "open error close", "2"},
        {"another that holds unsent bytes", 2, "open error close", "2"},
        {"one that holds none", 3, "open message once more", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> reading{false};
        const auto plan = [&](Peer& p) {
            while (!reading && !p.finishing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (p.readUntilClose(20000)) p.send(Peer::closeFrame(1000));
            p.endStream(20000);
        };
        Peer filling(plan, 64 << 10);
        Peer holding(plan, 64 << 10);
        run("sockets = {noted(" + quoted(filling.url()) + "), noted(" + quoted(holding.url()) + "), noted(" +
            quoted(echo.url()) + ")}");
        ASSERT_TRUE(pumpUntil([&] {
            return run("return #sockets[1].events + #sockets[2].events + #sockets[3].events") == "3";
        }));
        // More than the kernel's buffers take waits on the second; the first
        // fills the bound. Then one sends, and the peers read from then on.
        run("sockets[2].ws:sendString(string.rep('h', 8 * 1048576))");
        ASSERT_TRUE(fillUnsentBound("sockets[1].ws"));
        const auto known = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        ASSERT_TRUE(pumpUntil([&] { return std::chrono::steady_clock::now() >= known; }));
        const std::string sender = "sockets[" + std::to_string(c.sender) + "].ws";
        EXPECT_EQ(c.stateAfterTheSend,
                  run(sender + ":sendString('once more') return " + sender + ":getReadyState()"));
        reading = true;
        const std::string events =
            "return table.concat(sockets[" + std::to_string(c.sender) + "].events, ' ')";
        EXPECT_TRUE(pumpUntil([&] { return run(events) == c.expected; })) << run(events);
        pumpFrames(3);
        EXPECT_EQ(c.expected, run(events));
        if (c.sender != 3) {
            Peer& peer = c.sender == 1 ? filling : holding;
            EXPECT_EQ(1008, peer.closeCode());
            for (const Peer::Message& message : peer.messages()) EXPECT_NE("once more", message.head);
        }
        run("for _, s in ipairs(sockets) do s.ws:close() end sockets = nil collectgarbage()");
        pumpFrames(3);
    }
    EXPECT_TRUE(pumpUntil([&] { return WebSocketInbox::instance().unsentBytes() == 0; }));
}

}  // namespace
