// How a cc.WebSocket's peer is judged by what it takes of the script's sends
// while the bound of unsent bytes is full: a reader that takes at least the
// floor on average, in bursts or with pauses of up to 8 s, keeps its
// connection on ws:// and wss:// alike, and one that stops taking is failed
// within the longest a stopped peer lasts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/director/Director.h"
#include "engine/network/WebSocketConnection.h"
#include "engine/network/WebSocketInbox.h"
#include "engine/network/WebSocketTaking.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"

namespace {

using bindings_test::WebSocketPeer;
using Peer = WebSocketPeer;
using veng::network::WebSocketConnection;
using veng::network::WebSocketInbox;
using veng::network::WebSocketTaking;
using Clock = std::chrono::steady_clock;

constexpr size_t kTakingFloor = WebSocketTaking::FloorBytesPerSecond;
// What a peer that stops reads first, and its receive buffer: fixed, so
// its kernel takes little once it stops.
constexpr size_t kStoppedRead = 256u << 10;
constexpr int kStoppedBuffers = 16 << 10;

// A reader's pace: `bytesPerSecond` while it reads, for `reading`, then a
// pause of `pause`, over and over (no pause: steadily); a piece read at
// once when `reading` is zero.
struct Pace {
    size_t bytesPerSecond;
    std::chrono::milliseconds reading;
    std::chrono::milliseconds pause;
};

// Reads at `pace` until the test asks it to finish, or the client's close.
void readAt(Peer& p, const Pace& pace) {
    if (pace.pause.count() == 0) {
        p.readAtPace(pace.bytesPerSecond);
        return;
    }
    while (!p.finishing()) {
        const auto start = Clock::now();
        if (pace.reading.count() == 0) {
            for (size_t got = 0, last = 1; got < pace.bytesPerSecond && last > 0 && !p.finishing();
                 got += last)
                last = p.read(pace.bytesPerSecond - got, 100);
        } else {
            size_t done = 0;
            for (auto now = start; now - start < pace.reading && !p.finishing(); now = Clock::now()) {
                const double elapsed = std::chrono::duration<double>(now - start).count();
                const auto owed = static_cast<size_t>(static_cast<double>(pace.bytesPerSecond) * elapsed);
                if (owed > done) done += p.read(owed - done, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        const auto resume = start + pace.reading + pace.pause;
        while (Clock::now() < resume && !p.finishing())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class WebSocketTakingTest : public bindings_test::WebSocketLuaTest {
protected:
    void SetUp() override {
        WebSocketLuaTest::SetUp();
        defineNotedSockets();
    }
    void TearDown() override {
        run("sockets, unsentBound = nil");
        WebSocketLuaTest::TearDown();
    }
};

// Readers beside peers that stop taking, while the script keeps the bound of
// unsent bytes full with its sends to them all, on ws:// and wss:// side by
// side: readers of the floor, steadily, in bursts (2 s of reading at four
// times the floor, then 5 s of pause: 18 KiB a second), in pieces of
// 128 KiB read at once 8 s apart, and 8 s at twice the floor then 8 s of
// pause, with the kernel's default buffers and with fixed receive buffers of
// 128 KiB, whose kernel shows what they take in steps of 250 KiB up to 16 s
// apart. The readers keep their connections, and the peers that
// stop, having read ahead of the floor, are failed (error, then close)
// within the longest a stopped peer lasts; the readers are watched for two
// patiences more. (Judged by whether they had taken 16 KiB in the last 12 s,
// a reader whose steps came more than 12 s apart was failed: 8 s at twice the
// floor, then 8 s of pause, over ws://.) With the default buffers the steps
// come every 6 to 8 s at the floor, and every 16 s or more for a reader of
// pieces whose buffer grew: what their kernel takes ahead of the reader is
// the credit that carries them over the longer gaps.
TEST_F(WebSocketTakingTest, ReadersAtTheFloorKeepTheirConnectionsAndPeersThatStopAreFailed) {
    constexpr int kDefaultBuffers = 0;
    // Fixed receive buffers whose kernel shows a reader's taking at the floor
    // 16 s apart, 250 KiB at a time.
    constexpr int kFixedBuffers = 128 << 10;
    using ms = std::chrono::milliseconds;
    const struct {
        const char* what;
        Pace pace;  // 0 bytes a second: stops
        int receiveBuffer;
    } readers[] = {
        {"at the floor", {kTakingFloor, ms(0), ms(0)}, kDefaultBuffers},
        {"in bursts", {4 * kTakingFloor, ms(2000), ms(5000)}, kDefaultBuffers},
        {"in pieces 8 s apart", {8 * kTakingFloor, ms(0), ms(8000)}, kDefaultBuffers},
        {"at the floor", {kTakingFloor, ms(0), ms(0)}, kFixedBuffers},
        {"8 s at twice the floor, then 8 s of pause", {2 * kTakingFloor, ms(8000), ms(8000)}, kFixedBuffers},
        {"stops", {0, ms(0), ms(0)}, kStoppedBuffers},
    };
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<std::string> names;
    std::vector<bool> stops;
    run("sockets = {}");
    for (bool tls : {false, true}) {
        for (const auto& r : readers) {
            const Pace pace = r.pace;
            peers.push_back(std::make_unique<Peer>(
                [pace](Peer& p) {
                    if (pace.bytesPerSecond != 0) readAt(p, pace);
                    // One that stops has read ahead of the floor: it lasts
                    // on the most credit there is.
                    for (size_t got = 0, last = 1; pace.bytesPerSecond == 0 && got < kStoppedRead && last > 0;
                         got += last)
                        last = p.read(kStoppedRead - got, 20000);
                    while (!p.finishing()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                },
                r.receiveBuffer, tls ? bindings_test::testCertificates().trusted : ""));
            names.push_back(std::string(tls ? "wss, " : "ws, ") + r.what +
                            (r.receiveBuffer == kDefaultBuffers ? ", default buffers" : ""));
            stops.push_back(pace.bytesPerSecond == 0);
            run("sockets[#sockets + 1] = noted(" + quoted(peers.back()->url()) + ")");
        }
    }
    ASSERT_TRUE(pumpUntil([&] {
        return run("for _, s in ipairs(sockets) do if #s.events == 0 then return false end end return "
                   "true") == "true";
    }));
    // Sends to every open socket in turn, each finding room, until the bound
    // is full, the last a megabyte past it, so it stays full between looks:
    // the stopped ones' share grows, the others' is taken.
    const std::string topUp =
        "local sent = true\n"
        "while sent do\n"
        "  sent = false\n"
        "  for _, s in ipairs(sockets) do\n"
        "    local room = unsentBound - unsentBytes()\n"
        "    if room > 0 and s.ws:getReadyState() == 1 then\n"
        "      s.ws:sendString(string.rep('s', room > 262144 and 262144 or room + 1048576)) sent = true\n"
        "    end\n"
        "  end\n"
        "end";
    const auto eventsOf = [&](size_t i) {
        return run("return table.concat(sockets[" + std::to_string(i + 1) + "].events, ' ')");
    };
    const auto stoppedFailed = [&] {
        for (size_t i = 0; i < peers.size(); ++i)
            if (stops[i] && eventsOf(i) != "open error close") return false;
        return true;
    };
    const auto all = [&] {
        return run(
            "local all = {} for i, s in ipairs(sockets) do all[i] = table.concat(s.events, ' ') end return "
            "table.concat(all, '; ')");
    };
    Clock::time_point filledAt{}, endedAt{};
    // The time the bound was full as the client counts it, as it filled and
    // as the stopped ones' ends were heard.
    Clock::duration fullAtFilling{}, fullAtEnd{};
    const auto deadline = Clock::now() + WebSocketTaking::LongestStall + std::chrono::seconds(40);
    while (endedAt == Clock::time_point{} || Clock::now() - endedAt < 2 * WebSocketInbox::StallPatience) {
        ASSERT_LT(Clock::now(), deadline) << all();
        run(topUp);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        veng::Director::getInstance()->mainLoop();
        if (filledAt == Clock::time_point{} && unsentBoundFull()) {
            filledAt = Clock::now();
            fullAtFilling = WebSocketInbox::instance().unsentFullTime();
        }
        if (endedAt == Clock::time_point{} && stoppedFailed()) {
            endedAt = Clock::now();
            fullAtEnd = WebSocketInbox::instance().unsentFullTime();
        }
    }
    // From when the bound first filled, which the stopped ones' owing waited
    // for: their errors within the longest a stopped peer lasts of the time
    // the bound was full, and their closes within the closing time of those,
    // a loaded machine's lateness allowed. The bound has room for a moment
    // now and then, until a top-up fills it again, which counts for nothing
    // (the longer the more the machine is loaded: 38.6 s went by there).
    EXPECT_LT(fullAtEnd - fullAtFilling, WebSocketTaking::LongestStall + WebSocketConnection::ClosingTime +
                                             bindings_test::kLoadedLateness)
        << std::chrono::duration_cast<std::chrono::milliseconds>(fullAtEnd - fullAtFilling).count()
        << " ms of the bound's being full, "
        << std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - filledAt).count() << " ms in all";
    for (size_t i = 0; i < peers.size(); ++i) {
        SCOPED_TRACE(names[i]);
        if (stops[i]) {
            EXPECT_EQ("open error close", eventsOf(i));
            continue;
        }
        EXPECT_EQ("open, 1",
                  run("return table.concat(sockets[" + std::to_string(i + 1) + "].events, ' '), sockets[" +
                      std::to_string(i + 1) + "].ws:getReadyState()"));
        EXPECT_GT(peers[i]->bytesRead(), 128u << 10);
    }
    run("for _, s in ipairs(sockets) do s.ws:close() end sockets = nil collectgarbage()");
    pumpFrames(3);
}

}  // namespace
