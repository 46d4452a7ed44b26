// How a cc.WebSocket's end tells the script what became of its sends, and
// when it comes: a send made while the ready state reads open goes out or
// the script hears an error before its close; an end that is an error (the
// server's close first, a refused send) sends nothing after the frame in
// progress and comes within the closing time, and a refused socket the
// script drops lets its socket go at once; once the server's close has come
// after the script's, only the closing time runs; a reader at the floor
// keeps its connection through the close; and the script's close() holds
// after an end it has not heard yet.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "engine/network/WebSocketConnection.h"
#include "engine/network/WebSocketTaking.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"

namespace websocket_ends {
namespace {

using Peer = bindings_test::WebSocketPeer;
using veng::network::WebSocketConnection;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How late the script may hear an end that is to come within the closing
// time (the ends these cases check came 15 s and more after what they are
// timed from).
constexpr long long kLatenessMs = bindings_test::kLoadedLateness.count();

// The receive buffer of a peer that reads nothing: its kernel takes little.
constexpr int kDeafBuffer = 16 << 10;

// What the peer's plan tells the open handler, which waits for it
// (waitForThePeer(), from Lua, at most 20 s).
std::atomic<bool> s_peerReady{false};
int waitForThePeer(lua_State*) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!s_peerReady && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(1));
    // The loop lets the socket go as the peer sees its end: a moment more.
    std::this_thread::sleep_for(milliseconds(100));
    return 0;
}

// upload(url, sizes, closes) makes a socket noted as noted(url) does that,
// as it opens, sends messages "1:sss…", "2:sss…" of the sizes listed and
// closes if `closes`.
const char* const kUploadPrelude =
    "function upload(url, sizes, closes)\n"
    "  local s = noted(url)\n"
    "  s.ws:registerScriptHandler(function()\n"
    "    s.events[#s.events + 1] = 'open'\n"
    "    for i, size in ipairs(sizes) do\n"
    "      s.ws:sendString(i .. ':' .. string.rep('s', size - #tostring(i) - 1))\n"
    "    end\n"
    "    if closes then s.ws:close() end\n"
    "  end, 0)\n"
    "  return s\n"
    "end\n";

// The client's sockets connected to `port` on 127.0.0.1, among this
// process's descriptors.
int clientSocketsTo(int port) {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return -1;
    while (const dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (entry->d_name[0] != '.' && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port)
            ++count;
    }
    closedir(fds);
    return count;
}

// waitForTheLoop(port), from Lua: waits (at most 20 s) until the loop has
// let go of every socket of the client's connected to `port`, and a moment
// more for it to be done with their connections.
int waitForTheLoop(lua_State* L) {
    const int port = static_cast<int>(luaL_checkinteger(L, 1));
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (clientSocketsTo(port) != 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(1));
    std::this_thread::sleep_for(milliseconds(100));
    return 0;
}

long long msSince(Clock::time_point since, Clock::time_point until = Clock::now()) {
    return std::chrono::duration_cast<milliseconds>(until - since).count();
}

// The closing time, in milliseconds.
const long long kClosingMs =
    std::chrono::duration_cast<milliseconds>(WebSocketConnection::ClosingTime).count();

class WebSocketEndsTest : public bindings_test::WebSocketLuaTest {
protected:
    void SetUp() override {
        WebSocketLuaTest::SetUp();
        defineNotedSockets();
        run(kUploadPrelude);
        lua_register(L, "waitForThePeer", waitForThePeer);
        lua_register(L, "waitForTheLoop", waitForTheLoop);
        s_peerReady = false;
        run("sockets = {}");
    }
    void TearDown() override {
        run("sockets, s, unsentBound = nil");
        WebSocketLuaTest::TearDown();
    }

    static std::string tlsPem(bool tls) { return tls ? bindings_test::testCertificates().trusted : ""; }

    // A socket of the script's beside others, to a peer of its own: what
    // it sends, what its script heard, and when the peer did what the
    // script's end is timed from.
    struct Run {
        std::string what;
        std::vector<size_t> sizes;  // of the messages it sends as it opens
        bool closes = false;        // then closes
        std::unique_ptr<Peer> peer;
        int socket = 0;  // in sockets
        std::atomic<Clock::time_point> actedAt{Clock::time_point{}};
        Clock::time_point endedAt{};
    };
    using Runs = std::vector<std::unique_ptr<Run>>;
    // Adds a run whose peer follows `plan` with its receive buffer (0: the
    // system's), and makes its socket.
    Run& upload(Runs& runs, bool tls, std::string what, std::vector<size_t> sizes, bool closes,
                const std::function<void(Peer&, Run&)>& plan, int receiveBuffer = 0) {
        runs.push_back(std::make_unique<Run>());
        Run& r = *runs.back();
        r.what = std::string(tls ? "wss, " : "ws, ") + what;
        r.sizes = std::move(sizes);
        r.closes = closes;
        r.peer = std::make_unique<Peer>([&r, plan](Peer& p) { plan(p, r); }, receiveBuffer, tlsPem(tls));
        static int s_made = 0;
        r.socket = ++s_made;
        std::string sizesListed = "{";
        for (size_t size : r.sizes) sizesListed += std::to_string(size) + ",";
        run("sockets[" + std::to_string(r.socket) + "] = upload(" + quoted(r.peer->url()) + ", " +
            sizesListed + "}, " + (closes ? "true" : "false") + ")");
        return r;
    }
    std::string eventsOf(const Run& r) {
        return run("return table.concat(sockets[" + std::to_string(r.socket) + "].events, ' ')");
    }
    // Drives frames until every run's script has heard its close, letting
    // each peer finish as it does; then each script has heard `heard`, within
    // the closing time of what its peer did when `timed`, and `check` holds.
    void expectEnds(Runs& runs, const std::string& heard, bool timed,
                    const std::function<void(Run&)>& check) {
        EXPECT_TRUE(pumpUntil([&] {
            bool all = true;
            for (auto& r : runs) {
                if (r->endedAt == Clock::time_point{}) {
                    const std::string events = eventsOf(*r);
                    if (events.size() >= 5 && events.compare(events.size() - 5, 5, "close") == 0) {
                        r->endedAt = Clock::now();
                        r->peer->finish();
                    }
                }
                all = all && r->endedAt != Clock::time_point{};
            }
            return all;
        }));
        pumpFrames(3);
        for (auto& r : runs) {
            SCOPED_TRACE(r->what);
            EXPECT_EQ(heard, eventsOf(*r));
            if (timed) {
                EXPECT_LT(msSince(r->actedAt, r->endedAt), kClosingMs + kLatenessMs);
            }
            check(*r);
        }
        run("sockets = {} collectgarbage()");
    }
};

// As its socket opens, the script sends "first", then its handler works on
// until the server has read it, closed (4001) and ended its stream, and the
// loop has answered and let the socket go, and sends three texts more, its
// ready state reading open all along, on ws:// and wss://: the three never
// reach the server, and the script hears an error before its close. A
// server that reads all four before it closes gives a clean close. (The
// three were ignored as the connection no longer took any, and the script
// heard a clean close.)
TEST_F(WebSocketEndsTest, SendsWhileTheReadyStateReadsOpenGoOutOrAreAnError) {
    const struct {
        const char* what;
        size_t readBeforeClosing;
        const char* heard;
    } cases[] = {
        {"the server closes after the first", 1, "open error close"},
        {"the server closes after all four", 4, "open close"},
    };
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tls ? ", wss" : ", ws"));
            s_peerReady = false;
            const size_t count = c.readBeforeClosing;
            // The handler goes on at once when the server waits for all four.
            s_peerReady = count > 1;
            Peer peer(
                [count](Peer& p) {
                    if (!p.readMessages(count, 20000)) return;
                    p.sendAndEnd(Peer::closeFrame(4001));
                    p.readUntilEnd(20000);
                    s_peerReady = true;
                },
                0, tlsPem(tls));
            run("s = noted(" + quoted(peer.url()) +
                ")\n"
                "states = ''\n"
                "s.ws:registerScriptHandler(function()\n"
                "  s.events[#s.events + 1] = 'open'\n"
                "  s.ws:sendString('first')\n"
                "  waitForThePeer()\n"
                "  for i = 1, 3 do s.ws:sendString('later ' .. i) states = states .. s.ws:getReadyState() "
                "end\n"
                "end, 0)");
            EXPECT_TRUE(pumpUntil([&] { return run("return s.events[#s.events]") == "close"; }))
                << run("return table.concat(s.events, ' ')");
            peer.finish();
            pumpFrames(3);
            EXPECT_EQ(c.heard, run("return table.concat(s.events, ' ')"));
            EXPECT_EQ("111", run("return states"));
            const auto read = peer.messages();
            ASSERT_EQ(count, read.size());
            EXPECT_EQ("first", read[0].head);
            run("s, states = nil collectgarbage()");
        }
    }
}

// The script sends a message of 3 MiB and two of 64 KiB, and closes or
// not, to a server that reads the first megabyte, then sends its close
// (4001), keeping its stream open, and reads nothing more or reads on, on
// ws:// and wss:// side by side: the script hears an error before its close
// within the closing time of the server's close; a server that reads on
// gets messages in order, each whole, then its code back (or the script's
// close, when that was queued as the server's came). (The client went on
// sending what was queued before its answer, and the script heard its end up
// to 32 s after the server's close.)
TEST_F(WebSocketEndsTest, AServerThatClosesFirstMidUploadEndsWithinTheClosingTime) {
    constexpr size_t kReadFirst = 1u << 20;
    // Fixed, so the client's close stays megabytes behind what the server
    // has read.
    constexpr int kReceiveBuffer = 256 << 10;
    Runs runs;
    for (bool tls : {false, true})
        for (bool closes : {false, true})
            for (bool readsOn : {false, true})
                upload(
                    runs, tls,
                    std::string(closes ? "the script closes, " : "") +
                        (readsOn ? "the server reads on" : "the server reads no more"),
                    {3u << 20, 64u << 10, 64u << 10}, closes,
                    [readsOn](Peer& p, Run& r) {
                        for (size_t got = 0, last = 1; got < kReadFirst && last > 0; got += last)
                            last = p.read(kReadFirst - got, 20000);
                        p.send(Peer::closeFrame(4001));
                        r.actedAt = Clock::now();
                        if (readsOn) {
                            p.readUntilEnd(20000);
                            return;
                        }
                        while (!p.finishing()) std::this_thread::sleep_for(milliseconds(5));
                    },
                    kReceiveBuffer);
    expectEnds(runs, "open error close", true, [](Run& r) {
        EXPECT_TRUE(bindings_test::numberedInOrder(r.peer->messages(), r.sizes, true));
        // A server that reads on hears its code back, unless the script's
        // close was on its way; one that reads no more, nothing.
        const int code = r.peer->closeCode();
        if (r.what.find("reads on") == std::string::npos) {
            EXPECT_EQ(0, code);
        } else {
            EXPECT_TRUE(code == 4001 || (r.closes && code == 1000)) << code;
        }
    });
}

// A socket that fills the bound of unsent bytes alone, its peer reading
// nothing, sends again and is refused, on ws:// and wss://: the script
// hears the error at once and its close within the closing time; one the
// script drops as soon as it is refused lets its socket go at once. (The
// close waited for the peer to be judged stalled, 20 s and more, and a
// dropped one held its socket as long.)
TEST_F(WebSocketEndsTest, ARefusedSocketEndsWithinTheClosingTimeAndADroppedOneAtOnce) {
    for (bool tls : {false, true}) {
        for (bool dropped : {false, true}) {
            SCOPED_TRACE(std::string(tls ? "wss" : "ws") + (dropped ? ", dropped" : ", kept"));
            Peer peer(
                [](Peer& p) {
                    while (!p.finishing()) std::this_thread::sleep_for(milliseconds(5));
                },
                kDeafBuffer, tlsPem(tls));
            // Its handlers hold nothing of it: dropping `ws` lets Lua collect it.
            run("events = nil ws = watch(cc.WebSocket:create(" + quoted(peer.url()) + "))");
            ASSERT_TRUE(pumpUntilEvents(1));
            ASSERT_EQ(1, clientSocketsTo(peer.port()));
            ASSERT_TRUE(fillUnsentBound("ws"));
            EXPECT_EQ("2", run("ws:sendString(string.rep('r', 1048576)) return ws:getReadyState()"));
            const auto refusedAt = Clock::now();
            if (dropped) {
                run("ws = nil collectgarbage()");
                const auto droppedAt = Clock::now();
                EXPECT_TRUE(pumpUntil([&] { return clientSocketsTo(peer.port()) == 0; }));
                EXPECT_LT(msSince(droppedAt), kClosingMs / 2);
            } else {
                EXPECT_TRUE(pumpUntil([&] { return run("return events[#events]") == "close 1 \"\""; }));
                EXPECT_LT(msSince(refusedAt), kClosingMs + kLatenessMs);
                pumpFrames(3);
                EXPECT_EQ("open 1 \"\" | error 1 \"\" | close 1 \"\"", events());
                run("ws = nil collectgarbage()");
            }
            peer.finish();
            pumpFrames(3);
        }
    }
}

// Eight messages of 1 MiB, or one of 256 KiB, then close(), to a server that
// reads them all and answers the close at once, but leaves ending the
// stream to the client, on ws:// and wss:// side by side: the script hears
// a clean close within the closing time of the answer, the server has read
// every message whole and the close (1000), and the client ends the stream
// in order. (The credit of the server's quick reading ran on after its
// answer: the close came up to 15 s after it.)
TEST_F(WebSocketEndsTest, AFinishedClosingHandshakeWaitsOnlyTheClosingTime) {
    Runs runs;
    for (bool tls : {false, true})
        for (size_t count : {8, 1})
            upload(runs, tls, std::to_string(count) + (count > 1 ? " of 1 MiB" : " of 256 KiB"),
                   std::vector<size_t>(count, count > 1 ? 1u << 20 : 256u << 10), true, [](Peer& p, Run& r) {
                       if (!p.readUntilClose(20000)) return;
                       p.send(Peer::closeFrame(1000));
                       r.actedAt = Clock::now();
                       p.readUntilEnd(20000);
                   });
    expectEnds(runs, "open close", true, [](Run& r) {
        EXPECT_TRUE(bindings_test::numberedInOrder(r.peer->messages(), r.sizes, false));
        EXPECT_EQ(1000, r.peer->closeCode());
        EXPECT_EQ(Peer::End::Fin, r.peer->end());
    });
}

// One text of 320 KiB, or of 96 KiB, which the kernel takes at once, then
// close(), as the text is sent or once it has been written, to peers with
// the kernel's default buffers that read exactly the floor of a reader,
// 16 KiB a second from its first byte on, and answer the close once they
// have read it, on ws:// and wss:// side by side: each script hears a clean
// close, and each peer has read the text whole and the close (1000). (The
// closing time ran from a credit that left out what the peer's kernel took
// before the closing began: a close once the text of 96 KiB was written was
// an error 3 s later, the peer having read a half of it.)
TEST_F(WebSocketEndsTest, ReadersAtTheFloorKeepTheirConnectionsThroughTheClose) {
    constexpr size_t kFloor = veng::network::WebSocketTaking::FloorBytesPerSecond;
    Runs runs;
    for (bool tls : {false, true})
        for (bool closes : {true, false})
            for (size_t size : {320u << 10, 96u << 10})
                upload(runs, tls,
                       std::to_string(size >> 10) + " KiB, closed " +
                           (closes ? "as it is sent" : "once it is written"),
                       {size}, closes, [](Peer& p, Run&) {
                           if (p.read(1, 20000) == 1 && p.readAtPace(kFloor)) p.send(Peer::closeFrame(1000));
                           p.endStream(20000);
                       });
    ASSERT_TRUE(pumpUntil([&] {
        for (auto& r : runs)
            if (eventsOf(*r).empty()) return false;
        return true;
    }));
    // By now the kernel has taken what it takes at once of the text.
    const auto writtenAt = Clock::now() + milliseconds(500);
    ASSERT_TRUE(pumpUntil([&] { return Clock::now() >= writtenAt; }));
    for (auto& r : runs)
        if (!r->closes) run("sockets[" + std::to_string(r->socket) + "].ws:close()");
    expectEnds(runs, "open close", false, [](Run& r) {
        EXPECT_TRUE(bindings_test::numberedInOrder(r.peer->messages(), r.sizes, false));
        EXPECT_EQ(1000, r.peer->closeCode());
    });
}

// The script calls close() once its connection has ended on the loop's side
// but before it has heard so, on ws:// and wss://: in the first text's
// handler when the server sent five texts, its close (1000) and the end of
// its stream in one write; and as it opens, after sending four messages of
// 4 MiB, when the server reset the stream after reading 2 MiB. The ready
// state reads closing at once, no message reaches the script after its
// close(), and it hears the end the connection had: a clean close, the
// server having heard its code back, or an error then the close. (close()
// returned at once, the ready state read open, and texts 2 to 5 reached the
// script after it.)
TEST_F(WebSocketEndsTest, ACloseAfterAnEndTheScriptHasNotHeardHoldsAndTellsThatEnd) {
    constexpr size_t kReadBeforeReset = 2u << 20;
    const struct {
        const char* what;
        bool uploads;  // the script sends 4 x 4 MiB as it opens, and closes then
        const char* heard;
    } cases[] = {
        {"five texts, the close and the end in one write", false, "open message 1 state 2 close"},
        {"a reset mid-upload", true, "open state 2 error close"},
    };
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tls ? ", wss" : ", ws"));
            const bool uploads = c.uploads;
            Peer peer(
                [uploads](Peer& p) {
                    if (uploads) {
                        for (size_t got = 0, last = 1; got < kReadBeforeReset && last > 0; got += last)
                            last = p.read(kReadBeforeReset - got, 20000);
                        p.resetStream();
                        return;
                    }
                    std::string texts;
                    for (int i = 1; i <= 5; ++i) texts += Peer::text(std::to_string(i));
                    p.sendAndEnd(texts + Peer::closeFrame(1000));
                    p.readUntilEnd(20000);
                },
                0, tlsPem(tls));
            run("s = noted(" + quoted(peer.url()) +
                ")\n"
                "local function closes()\n"
                "  waitForTheLoop(" +
                std::to_string(peer.port()) +
                ")\n"
                "  s.ws:close()\n"
                "  s.events[#s.events + 1] = 'state ' .. s.ws:getReadyState()\n"
                "end\n"
                "s.ws:registerScriptHandler(function()\n"
                "  s.events[#s.events + 1] = 'open'\n"
                "  if " +
                (uploads ? "true" : "false") +
                " then\n"
                "    for i = 1, 4 do s.ws:sendString(i .. ':' .. string.rep('s', 4194302)) end\n"
                "    closes()\n"
                "  end\n"
                "end, 0)\n"
                "s.ws:registerScriptHandler(function(m)\n"
                "  s.events[#s.events + 1] = 'message ' .. m\n"
                "  if m == '1' then closes() end\n"
                "end, 1)");
            EXPECT_TRUE(pumpUntil([&] { return run("return s.events[#s.events]") == "close"; }))
                << run("return table.concat(s.events, ' ')");
            peer.finish();
            pumpFrames(3);
            EXPECT_EQ(c.heard, run("return table.concat(s.events, ' ')"));
            EXPECT_EQ("3", run("return s.ws:getReadyState()"));
            // The server's close was answered with its code.
            if (!uploads) {
                EXPECT_EQ(1000, peer.closeCode());
            }
            run("s = nil collectgarbage()");
        }
    }
}

}  // namespace
}  // namespace websocket_ends
