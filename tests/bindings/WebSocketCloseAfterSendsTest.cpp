// A cc.WebSocket's close() after large sends: the closing waits while the
// peer takes what was sent before the close frame, at least at the floor a
// reader keeps its connection at, and the closing time runs once the close
// frame has left the socket's send queue; a peer that stops taking is
// failed as it would be while open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/WebSocketTaking.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"

namespace {

using bindings_test::numberedInOrder;
using bindings_test::WebSocketPeer;
using Peer = WebSocketPeer;
using veng::network::WebSocketTaking;
using Clock = std::chrono::steady_clock;

constexpr size_t kClosingFloor = veng::network::WebSocketTaking::FloorBytesPerSecond;

// sendThenClose(url, count, size) makes a socket that, as it opens, sends
// `count` messages "1:sss…", "2:sss…" of `size` bytes and closes; its
// events are noted by name: s.ws, s.events.
const char* const kSendThenClosePrelude =
    "function sendThenClose(url, count, size)\n"
    "  local s = {events = {}}\n"
    "  s.ws = cc.WebSocket:create(url)\n"
    "  for type, name in pairs({[0] = 'open', 'message', 'close', 'error'}) do\n"
    "    s.ws:registerScriptHandler(function() s.events[#s.events + 1] = name end, type)\n"
    "  end\n"
    "  s.ws:registerScriptHandler(function()\n"
    "    s.events[#s.events + 1] = 'open'\n"
    "    for i = 1, count do s.ws:sendString(i .. ':' .. string.rep('s', size - #tostring(i) - 1)) end\n"
    "    s.ws:close()\n"
    "  end, 0)\n"
    "  return s\n"
    "end\n";

class WebSocketCloseAfterSendsTest : public bindings_test::WebSocketLuaTest {
protected:
    void SetUp() override {
        WebSocketLuaTest::SetUp();
        run(kSendThenClosePrelude);
        run("sockets = {}");
    }
    void TearDown() override {
        run("sockets = nil");
        WebSocketLuaTest::TearDown();
    }
};

// Large sends then close(), on ws:// and wss://, to peers that read all as
// it comes (40 MiB in one message, two of 20 MiB, each made alone), that
// read at the floor (with a small receive buffer and with the kernel's
// default ones, whose kernel takes up to 160 KiB ahead of the reader), or at
// 512 KiB a second, and then answer the close: the script hears a clean
// close, and the peer has read every message whole and in order, and the
// close (1000). A peer that reads 64 KiB and stops leaves the script an
// error before its close, within the longest a stopped peer lasts. (The
// closing time ran from close(): the peers at the floor and at 512 KiB a
// second, which need more than its 3 s, left the script an error.)
TEST_F(WebSocketCloseAfterSendsTest, ACloseWaitsWhileThePeerTakesWhatCameBeforeIt) {
    constexpr size_t kAsItComes = SIZE_MAX;
    constexpr size_t kStops = 0;
    constexpr int kDefaultBuffers = 0;
    const struct {
        const char* what;
        int count;
        size_t size;
        size_t pace;  // bytes a second
        int receiveBuffer;
        bool alone;  // made when no other of these is being made
    } cases[] = {
        {"40 MiB, read as it comes", 1, 40u << 20, kAsItComes, kDefaultBuffers, true},
        {"two of 20 MiB, read as they come", 2, 20u << 20, kAsItComes, kDefaultBuffers, true},
        {"128 KiB, read at the floor", 2, 64u << 10, kClosingFloor, 16 << 10, false},
        {"192 KiB, read at the floor", 3, 64u << 10, kClosingFloor, kDefaultBuffers, false},
        {"2 MiB, read at 512 KiB a second", 2, 1u << 20, 512u << 10, kDefaultBuffers, false},
        {"2 MiB, to a peer that reads 64 KiB and stops", 2, 1u << 20, kStops, 16 << 10, false},
    };
    struct Run {
        std::string what;
        int count;
        size_t size;
        bool stops;
        bool alone;
        std::unique_ptr<Peer> peer;
        int socket = 0;  // in sockets, once made
        Clock::time_point openedAt{}, endedAt{};
    };
    std::vector<Run> runs;
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            const size_t pace = c.pace;
            auto peer = std::make_unique<Peer>(
                [pace](Peer& p) {
                    bool closed = false;
                    if (pace == kStops) {
                        for (size_t got = 0, last = 1; got < (64u << 10) && last > 0; got += last)
                            last = p.read((64u << 10) - got, 20000);
                        while (!p.finishing()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        // Once the script has heard the end, what the
                        // client's socket still brings is read.
                        p.readUntilClose(5000);
                    } else {
                        closed = pace == kAsItComes ? p.readUntilClose(60000) : p.readAtPace(pace);
                    }
                    if (closed) p.send(Peer::closeFrame(1000));
                    p.endStream(20000);
                },
                c.receiveBuffer, tls ? bindings_test::testCertificates().trusted : "");
            runs.push_back({std::string(tls ? "wss, " : "ws, ") + c.what, c.count, c.size, pace == kStops,
                            c.alone, std::move(peer)});
        }
    }
    int made = 0;
    const auto make = [&](Run& r) {
        r.socket = ++made;
        run("sockets[" + std::to_string(made) + "] = sendThenClose(" + quoted(r.peer->url()) + ", " +
            std::to_string(r.count) + ", " + std::to_string(r.size) + ")");
    };
    const auto eventsOf = [&](const Run& r) {
        return run("return table.concat(sockets[" + std::to_string(r.socket) + "].events, ' ')");
    };
    // The others side by side; once they have sent theirs, those made alone
    // one after the other, beside them, as what they hold unsent fills the
    // bound, which would refuse the others' sends.
    for (Run& r : runs)
        if (!r.alone) make(r);
    const auto deadline = Clock::now() + WebSocketTaking::LongestStall + std::chrono::seconds(60);
    for (;;) {
        bool ended = true, aloneWaits = false;
        for (Run& r : runs) {
            if (r.socket == 0) {
                ended = false;
                continue;
            }
            aloneWaits = aloneWaits || r.openedAt == Clock::time_point{};
            const std::string events = eventsOf(r);
            if (r.openedAt == Clock::time_point{} && !events.empty()) r.openedAt = Clock::now();
            if (r.endedAt == Clock::time_point{} && events.size() >= 5 &&
                events.compare(events.size() - 5, 5, "close") == 0) {
                r.endedAt = Clock::now();
                r.peer->finish();
            }
            if (r.endedAt == Clock::time_point{}) {
                ended = false;
                aloneWaits = aloneWaits || r.alone;
            }
        }
        if (ended) break;
        if (!aloneWaits) {
            for (Run& r : runs) {
                if (r.alone && r.socket == 0) {
                    make(r);
                    break;
                }
            }
        }
        ASSERT_LT(Clock::now(), deadline);
        pumpFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pumpFrames(3);
    for (Run& r : runs) {
        SCOPED_TRACE(r.what);
        if (r.stops) {
            EXPECT_EQ("open error close", eventsOf(r));
            EXPECT_TRUE(numberedInOrder(r.peer->messages(), r.count, r.size, true));
            EXPECT_LT(r.endedAt - r.openedAt, WebSocketTaking::LongestStall + std::chrono::seconds(5))
                << std::chrono::duration_cast<std::chrono::milliseconds>(r.endedAt - r.openedAt).count()
                << " ms";
            continue;
        }
        EXPECT_EQ("open close", eventsOf(r));
        EXPECT_TRUE(numberedInOrder(r.peer->messages(), r.count, r.size, false));
        EXPECT_EQ(1000, r.peer->closeCode());
    }
    run("sockets = nil collectgarbage()");
    pumpFrames(3);
}

}  // namespace
