// What frames that announce their size hold back. A message whose one frame
// tells its size begins with its room reserved; the reservation holds no one
// back beyond the patience, and fails no one who holds no one back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketInbox.h"
#include "tests/bindings/RawWebSocketCrowd.h"
#include "tests/bindings/RawWebSocketServer.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"
#include "tests/support/Frames.h"

namespace {

using bindings_test::RawWebSocketCrowd;
using bindings_test::serverFrameHeader;
using bindings_test::WebSocketPeer;
using veng::network::WebSocket;
using veng::network::WebSocketInbox;
using Clock = std::chrono::steady_clock;

constexpr size_t kLongest = WebSocket::MaxMessageSize;

// group(url, count, size) opens `count` sockets to `url` and counts what they
// hear: g.opened, g.messages (and g.wrong, those not `size` bytes long),
// g.failed (errors), g.closed; g.open() tells how many read open.
const char* const kGroups =
    "function group(url, count, size)\n"
    "  local g = {opened = 0, messages = 0, wrong = 0, failed = 0, closed = 0, sockets = {}}\n"
    "  for i = 1, count do\n"
    "    local ws = cc.WebSocket:create(url)\n"
    "    ws:registerScriptHandler(function() g.opened = g.opened + 1 end, 0)\n"
    "    ws:registerScriptHandler(function(m)\n"
    "      g.messages = g.messages + 1\n"
    "      if #m ~= size then g.wrong = g.wrong + 1 end\n"
    "    end, 1)\n"
    "    ws:registerScriptHandler(function() g.closed = g.closed + 1 end, 2)\n"
    "    ws:registerScriptHandler(function() g.failed = g.failed + 1 end, 3)\n"
    "    g.sockets[i] = ws\n"
    "  end\n"
    "  function g.open()\n"
    "    local open = 0\n"
    "    for _, ws in ipairs(g.sockets) do if ws:getReadyState() == 1 then open = open + 1 end end\n"
    "    return open\n"
    "  end\n"
    "  function g.close() for _, ws in ipairs(g.sockets) do ws:close() end end\n"
    "  return g\n"
    "end\n";

class WebSocketAnnouncedFramesTest : public bindings_test::WebSocketLuaTest {
protected:
    void SetUp() override {
        WebSocketLuaTest::SetUp();
        run(kGroups);
    }
    void TearDown() override {
        run("groups = nil collectgarbage()");
        WebSocketLuaTest::TearDown();
    }

    // Frames a little apart until the Lua expression `done` holds; false
    // after `limit`.
    bool framesUntil(const std::string& done, std::chrono::seconds limit) {
        return test_support::runFramesUntil(
            L, [&] { return run("return " + done) == "true"; }, limit);
    }
    // What the groups heard, for failure messages.
    std::string heard() {
        return run(
            "local all = {} for name, g in pairs(groups) do all[#all + 1] = string.format("
            "'%s: %d opened, %d messages, %d wrong, %d failed, %d closed', name, g.opened, "
            "g.messages, g.wrong, g.failed, g.closed) end return table.concat(all, '; ')");
    }
    static bool full() { return WebSocketInbox::instance().accountedBytes() >= WebSocketInbox::MaxHeldBytes; }
};

// Waits, running no frame, until `done` holds; false after 20 s.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// A 16 MiB text message in 1 MiB fragments (text: a binary message reaches
// the script as a table of its bytes, which costs a second a message).
std::string fragmentedMessage() {
    constexpr size_t kFragment = 1u << 20;
    std::string message;
    for (size_t at = 0; at < kLongest; at += kFragment) {
        const unsigned char opcode = at == 0 ? 0x01 : 0x00;
        const bool last = at + kFragment == kLongest;
        message += serverFrameHeader(static_cast<unsigned char>(opcode | (last ? 0x80 : 0)), kFragment);
        message.append(kFragment, 'f');
    }
    return message;
}

// While no connection waits for room, frames announced and not sent make
// nothing count as full: peers that announce 16 MiB and send 1 KiB or
// nothing of it, far more than the bound between them, are not failed, and
// a neighbour whose 64 KiB message pauses longer than the patience in its
// middle gets it whole. (Their reservations had the bound count as full for
// good: the neighbour was failed 3 s in, and so were the peers that had sent
// 1 KiB.)
TEST_F(WebSocketAnnouncedFramesTest, FramesAnnouncedWhileNobodyWaitsForRoomFailNoOne) {
    const struct {
        const char* name;
        int peers;
        size_t sent;  // of the announced frame
    } announcers[] = {
        {"sent1KiB", 300, 1024},
        {"headerOnly", 2, 0},
    };
    std::vector<std::unique_ptr<RawWebSocketCrowd>> crowds;
    run("groups = {}");
    for (const auto& a : announcers) {
        crowds.push_back(std::make_unique<RawWebSocketCrowd>(RawWebSocketCrowd::Sending{
            serverFrameHeader(0x82, kLongest) + std::string(a.sent, 'x'), "", {}}));
        run(std::string("groups.") + a.name + " = group(" + quoted(crowds.back()->url()) + ", " +
            std::to_string(a.peers) + ", 0)");
    }
    // Every announcer's frame has begun before the neighbour's message.
    const size_t sentByAll = 300 * 1024;
    ASSERT_TRUE(framesUntil("groups.sent1KiB.opened == 300 and groups.headerOnly.opened == 2",
                            std::chrono::seconds(30)))
        << heard();
    ASSERT_TRUE(pumpUntil([&] { return WebSocket::heldBytesOfAll() >= sentByAll; }))
        << WebSocket::heldBytesOfAll();
    constexpr size_t kHalf = 32u << 10;
    const auto pause = WebSocketInbox::StallPatience + std::chrono::seconds(1);
    WebSocketPeer neighbour([&](WebSocketPeer& p) {
        if (!p.send(serverFrameHeader(0x82, 2 * kHalf) + std::string(kHalf, 'n'))) return;
        const auto resume = Clock::now() + pause;
        while (Clock::now() < resume && !p.finishing())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        p.send(std::string(kHalf, 'n'));
        while (!p.finishing()) p.read(4096, 10);
    });
    run("groups.neighbour = group(" + quoted(neighbour.url()) + ", 1, " + std::to_string(2 * kHalf) + ")");
    EXPECT_TRUE(
        framesUntil("groups.neighbour.messages + groups.neighbour.failed > 0", std::chrono::seconds(30)))
        << heard();
    pumpFrames(3);
    EXPECT_EQ("1, 0, 0, 1", run("local n = groups.neighbour return n.messages, n.wrong, n.failed, n.open()"));
    for (const auto& a : announcers) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ("0, " + std::to_string(a.peers),
                  run(std::string("local g = groups.") + a.name + " return g.failed, g.open()"));
    }
    neighbour.finish();
    run("for _, g in pairs(groups) do g.close() end");
}

// While a connection waits for room that reservations take, the connections
// holding them are timed by the patience as if they held what they
// announced: two peers that send only a header announcing 16 MiB are failed
// the patience after a 16 MiB message comes to wait to begin beside a
// complete one that the script has not taken; that message then begins, and
// both reach the script whole. (The announcers held no byte, so they were
// never failed, and the message waited as long as the script left the other
// untaken.)
TEST_F(WebSocketAnnouncedFramesTest,
       HeadersAnnouncedAndNeverFollowedAreFailedOnceAConnectionWaitsForTheirRoom) {
    using std::chrono::milliseconds;
    RawWebSocketCrowd announcing({serverFrameHeader(0x82, kLongest), "", {}});
    std::atomic<int> step{0};
    const auto whole = [&step](int at) {
        return [&step, at](WebSocketPeer& p) {
            while (step < at && !p.finishing()) std::this_thread::sleep_for(milliseconds(1));
            if (!p.finishing() && !p.send(serverFrameHeader(0x81, kLongest) + std::string(kLongest, 'w')))
                return;
            while (!p.finishing()) p.read(4096, 10);
        };
    };
    WebSocketPeer complete(whole(1));
    WebSocketPeer waiting(whole(2));
    run("groups = {announcers = group(" + quoted(announcing.url()) + ", 2, 0), complete = group(" +
        quoted(complete.url()) + ", 1, " + std::to_string(kLongest) + "), waiting = group(" +
        quoted(waiting.url()) + ", 1, " + std::to_string(kLongest) + ")}");
    ASSERT_TRUE(framesUntil("groups.announcers.opened + groups.complete.opened + groups.waiting.opened == 4",
                            std::chrono::seconds(30)))
        << heard();
    // No frame runs from here until the waiting message begins: nothing is
    // taken.
    step = 1;
    ASSERT_TRUE(waitFor([] { return WebSocket::heldBytesOfAll() == kLongest; }))
        << WebSocket::heldBytesOfAll();
    // Half the bound held and the rest reserved: the next waits to begin.
    step = 2;
    const auto began = Clock::now();
    EXPECT_TRUE(waitFor([] { return WebSocket::heldBytesOfAll() > kLongest; }))
        << WebSocket::heldBytesOfAll();
    EXPECT_GE(std::chrono::duration_cast<milliseconds>(Clock::now() - began).count(),
              (WebSocketInbox::StallPatience - milliseconds(500)).count())
        << "ms the message waited to begin";
    EXPECT_TRUE(framesUntil(
        "groups.complete.messages + groups.waiting.messages == 2 and groups.announcers.failed == 2",
        std::chrono::seconds(30)))
        << heard();
    EXPECT_EQ("0, 0", run("return groups.complete.wrong + groups.waiting.wrong, groups.complete.failed + "
                          "groups.waiting.failed"));
    complete.finish();
    waiting.finish();
    run("for _, g in pairs(groups) do g.close() end");
}

// What frames announce takes no turn past the bound from a message far along
// in its fragments: 16 MiB messages in 1 MiB fragments beside a hundred peers
// that announce 16 MiB and send 1 KiB every 500 ms all reach the script
// whole. (In most runs some were neither delivered nor failed a minute later:
// the turn went to the announcers, whose frames told less still to come than
// the fragments' unknown rest, one after the other, 3 s each, while what
// the others had sent waiting unread counted as their progress.)
TEST_F(WebSocketAnnouncedFramesTest, FragmentedMessagesBesideManyAnnouncersAreDelivered) {
    constexpr int kAnnouncers = 100, kFragmented = 4;
    RawWebSocketCrowd announcing(
        {serverFrameHeader(0x82, kLongest), "", std::chrono::milliseconds(500), false, 1024});
    RawWebSocketCrowd fragments({fragmentedMessage(), "", {}, true});
    run("groups = {announcers = group(" + quoted(announcing.url()) + ", " + std::to_string(kAnnouncers) +
        ", 0), fragmented = group(" + quoted(fragments.url()) + ", " + std::to_string(kFragmented) + ", " +
        std::to_string(kLongest) + ")}");
    ASSERT_TRUE(framesUntil(
        "groups.announcers.opened + groups.fragmented.opened == " + std::to_string(kAnnouncers + kFragmented),
        std::chrono::seconds(30)))
        << heard();
    fragments.start();
    EXPECT_TRUE(
        framesUntil("groups.fragmented.messages + groups.fragmented.failed == " + std::to_string(kFragmented),
                    std::chrono::seconds(60)))
        << heard();
    EXPECT_EQ("0, 0", run("return groups.fragmented.failed, groups.fragmented.wrong")) << heard();
    run("for _, g in pairs(groups) do g.close() end");
}

// A message waiting to begin holds back no one behind it who may read, and
// whose message ending makes its room: two peers' 12 MiB messages are in
// part when a 16 MiB one waits to begin, and a complete one taken leaves them
// room to end, though not that one room to begin. All four reach the script
// whole. (Their connections stopped behind the one waiting to begin, woken
// only in their turn, so none read again, and none was failed: the bound had
// room.)
TEST_F(WebSocketAnnouncedFramesTest, AMessageWaitingToBeginHoldsBackNoOneBehindItThatMayRead) {
    using std::chrono::milliseconds;
    constexpr size_t kPart = 12u << 20;
    std::atomic<int> step{0};
    // A plan that sends each piece once the test has reached its step.
    const auto sending = [&step](std::vector<std::pair<int, std::string>> pieces) {
        return [&step, pieces](WebSocketPeer& p) {
            for (const auto& piece : pieces) {
                while (step < piece.first && !p.finishing()) std::this_thread::sleep_for(milliseconds(1));
                if (p.finishing() || !p.send(piece.second)) return;
            }
            while (!p.finishing()) p.read(4096, 10);
        };
    };
    const std::string partHeader = serverFrameHeader(0x81, kPart);
    WebSocketPeer part1(
        sending({{1, partHeader + std::string(1024, 'p')}, {4, std::string(kPart - 1024, 'p')}}));
    WebSocketPeer part2(
        sending({{1, partHeader + std::string(1024, 'p')}, {4, std::string(kPart - 1024, 'p')}}));
    WebSocketPeer complete(sending({{2, serverFrameHeader(0x81, kLongest) + std::string(kLongest, 'c')}}));
    WebSocketPeer beginning(sending({{3, serverFrameHeader(0x81, kLongest) + std::string(kLongest, 'b')}}));
    run("groups = {}");
    const struct {
        const char* name;
        const WebSocketPeer& peer;
        size_t size;
    } groups[] = {{"part1", part1, kPart},
                  {"part2", part2, kPart},
                  {"complete", complete, kLongest},
                  {"beginning", beginning, kLongest}};
    for (const auto& g : groups)
        run(std::string("groups.") + g.name + " = group(" + quoted(g.peer.url()) + ", 1, " +
            std::to_string(g.size) + ")");
    ASSERT_TRUE(
        framesUntil("(function() local all = 0 for _, g in pairs(groups) do all = all + g.opened end "
                    "return all end)() == 4",
                    std::chrono::seconds(30)))
        << heard();
    // No frame runs from here until all are in place, so nothing is taken.
    // Both 12 MiB messages begin, with 1 KiB of each.
    step = 1;
    ASSERT_TRUE(waitFor([] { return WebSocket::heldBytesOfAll() == 2048; })) << WebSocket::heldBytesOfAll();
    // A 16 MiB message comes whole and waits, holding half the bound.
    step = 2;
    ASSERT_TRUE(waitFor([] { return WebSocket::heldBytesOfAll() == 2048 + kLongest; }))
        << WebSocket::heldBytesOfAll();
    // Another announces 16 MiB: with half the bound held and the rest
    // reserved, it waits to begin.
    step = 3;
    std::this_thread::sleep_for(milliseconds(300));
    // The 12 MiB messages go on until the bound is full; they stop behind it.
    step = 4;
    ASSERT_TRUE(waitFor(full)) << WebSocketInbox::instance().accountedBytes();
    EXPECT_TRUE(framesUntil(
        "(function() local all = 0 for _, g in pairs(groups) do all = all + g.messages + g.failed "
        "end return all end)() == 4",
        std::chrono::seconds(30)))
        << heard();
    EXPECT_EQ("0",
              run("local bad = 0 for _, g in pairs(groups) do bad = bad + g.failed + g.wrong end return bad"))
        << heard();
    for (WebSocketPeer* peer : {&part1, &part2, &complete, &beginning}) peer->finish();
    run("for _, g in pairs(groups) do g.close() end");
}

// Peers that each send 12 MiB of a 16 MiB frame and stop, all at once, or
// the last after a pause shorter than the patience: their bytes fill the
// bound, and they are failed the patience after that, not before; those
// whose bytes then fit in the bound hold no one back and stay. (The
// reservations had the bound count as full as the frames began, so a peer
// that stopped before the paused one sent was failed 0.1 to 0.3 s after its
// bytes filled the bound.)
TEST_F(WebSocketAnnouncedFramesTest, PeersStoppedMidMessageAreFailedThePatienceAfterTheirBytesFillTheBound) {
    using std::chrono::milliseconds;
    constexpr size_t kSent = 12u << 20;
    const struct {
        const char* what;
        std::vector<milliseconds> pauses;  // each peer's, between its frame's header and its bytes
    } cases[] = {
        {"three at once", {milliseconds(0), milliseconds(0), milliseconds(0)}},
        {"the last after a pause", {milliseconds(0), WebSocketInbox::StallPatience - milliseconds(500)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> go{false};
        std::vector<std::unique_ptr<WebSocketPeer>> peers;
        run("groups = {}");
        for (const milliseconds pause : c.pauses) {
            peers.push_back(std::make_unique<WebSocketPeer>([&go, pause](WebSocketPeer& p) {
                while (!go && !p.finishing()) std::this_thread::sleep_for(milliseconds(1));
                if (!p.send(serverFrameHeader(0x82, kLongest))) return;
                const auto resume = Clock::now() + pause;
                while (Clock::now() < resume && !p.finishing()) std::this_thread::sleep_for(milliseconds(1));
                p.send(std::string(kSent, 'x'));
                while (!p.finishing()) p.read(4096, 10);
            }));
            run("groups[" + std::to_string(peers.size()) + "] = group(" + quoted(peers.back()->url()) +
                ", 1, 0)");
        }
        const std::string all =
            "(function() local all = {opened = 0, failed = 0, open = 0} for _, g in "
            "pairs(groups) do all.opened, all.failed, all.open = all.opened + g.opened, "
            "all.failed + g.failed, all.open + g.open() end return all end)()";
        ASSERT_TRUE(framesUntil(all + ".opened == " + std::to_string(peers.size()), std::chrono::seconds(30)))
            << heard();
        go = true;
        ASSERT_TRUE(pumpUntil(full)) << WebSocketInbox::instance().accountedBytes() << ", " << heard();
        const auto filled = Clock::now();
        ASSERT_TRUE(framesUntil(all + ".failed > 0", std::chrono::seconds(30))) << heard();
        const auto firstFailure = Clock::now() - filled;
        EXPECT_GE(std::chrono::duration_cast<milliseconds>(firstFailure).count(),
                  (WebSocketInbox::StallPatience - milliseconds(500)).count())
            << "ms from the bound's filling to the first failure";
        EXPECT_TRUE(pumpUntil([] { return !full(); })) << WebSocketInbox::instance().accountedBytes();
        pumpFrames(3);
        EXPECT_EQ(std::to_string(peers.size()), run("local all = " + all + " return all.failed + all.open"));
        for (auto& peer : peers) peer->finish();
        run("for _, g in pairs(groups) do g.close() end groups = nil collectgarbage()");
        pumpFrames(3);
    }
}

}  // namespace
