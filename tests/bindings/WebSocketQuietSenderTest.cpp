// A socket that sends little beside sockets whose bulk fills the bound of
// unsent bytes: it is never refused or failed for what the others hold, and
// its small messages go out while the bulk still waits, the bulk being
// framed, masked and encrypted a slice at a time; the bulk's messages still
// reach their peers whole, in order, each one frame. Nor is one that holds a
// few frames of its own traffic, or a burst to a peer that keeps up: the
// refusal falls on a socket only once what it holds now passes its share of
// the bound, a message's framing counted, so empty messages fill it too,
// and its peer falls behind what it holds, or once it would hold more than
// the most a socket may.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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

#include "engine/director/Director.h"
#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketInbox.h"
#include "engine/network/WebSocketTaking.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"
#include "tests/support/WebSocketEchoServer.h"

namespace {

using bindings_test::numberedInOrder;
using bindings_test::WebSocketPeer;
using Peer = WebSocketPeer;
using veng::network::WebSocket;
using veng::network::WebSocketInbox;
using veng::network::WebSocketTaking;
using Clock = std::chrono::steady_clock;

// The receive buffer of a peer that reads nothing: its kernel takes little
// of what its socket sends.
constexpr int kDeafBuffer = 16 << 10;

// How long after its kernel's buffer filled a peer that reads nothing is
// known to have stopped, whatever it holds back: WebSocketInbox's
// StoppedPeerTime, the loop's looks and a loaded machine's slack.
constexpr std::chrono::milliseconds kDeafKnownAfter{1500};

// payloadDigest(s): the digest of the string's bytes as the peers take it.
int payloadDigest(lua_State* L) {
    size_t length = 0;
    const char* bytes = luaL_checklstring(L, 1, &length);
    lua_pushstring(L, std::to_string(Peer::digestOf(std::string(bytes, length))).c_str());
    return 1;
}

// quietText(k): the quiet socket's k-th text, "k:qqq…", 20 bytes.
const char* const kQuietTexts =
    "function quietText(k)\n"
    "  local text = k .. ':'\n"
    "  return text .. string.rep('q', 20 - #text)\n"
    "end\n"
    "function quietHeard(count)\n"
    "  local heard = {'open'}\n"
    "  for k = 1, count do heard[#heard + 1] = 'message ' .. quietText(k) end\n"
    "  return table.concat(heard, ' ')\n"
    "end\n";

// A frame at 60 frames a second.
constexpr std::chrono::microseconds kSixtiethOfASecond{16667};

// How many frames of the sender's traffic its reader may be behind before
// the next frame waits for it: with the frame being sent, four frames of
// three snapshots of 100 KiB, 1.2 MiB, well within a share.
constexpr int kFramesBehind = 3;

// sendFrame(s, count, size): `count` messages on s.ws, each "n:sss…" of
// `size` bytes (n counting the socket's sends), or empty at size 0, until
// one is refused: s.sent counts those taken, s.refused is the ready state
// the socket reads after the first one refused.
// sendBurst(s, sizes): the same for messages of the sizes listed, each made
// before the first is sent, so they are sent at once, as a game that caught
// up with its frames does.
const char* const kSendBurst =
    "function sendBurst(s, sizes)\n"
    "  local messages = {}\n"
    "  for k, size in ipairs(sizes) do\n"
    "    local head = (s.sent + k) .. ':'\n"
    "    messages[k] = head .. string.rep('s', size - #head)\n"
    "  end\n"
    "  for _, message in ipairs(messages) do\n"
    "    if s.refused then return end\n"
    "    s.ws:sendString(message)\n"
    "    local state = s.ws:getReadyState()\n"
    "    if state == 1 then s.sent = s.sent + 1 else s.refused = state end\n"
    "  end\n"
    "end\n";

const char* const kSendFrame =
    "function sendFrame(s, count, size)\n"
    "  for k = 1, count do\n"
    "    if s.refused then return end\n"
    "    local message = ''\n"
    "    if size > 0 then\n"
    "      local head = (s.sent + 1) .. ':'\n"
    "      message = head .. string.rep('s', size - #head)\n"
    "    end\n"
    "    s.ws:sendString(message)\n"
    "    local state = s.ws:getReadyState()\n"
    "    if state == 1 then s.sent = s.sent + 1 else s.refused = state end\n"
    "  end\n"
    "end\n";

class WebSocketQuietSenderTest : public bindings_test::WebSocketLuaTest {
protected:
    void SetUp() override {
        WebSocketLuaTest::SetUp();
        lua_register(L, "payloadDigest", payloadDigest);
        defineNotedSockets();
        run(kQuietTexts);
        run(kSendFrame);
        run(kSendBurst);
    }
    void TearDown() override {
        run("bulk, quiet, sender, senders, sizes, digests = nil collectgarbage()");
        WebSocketLuaTest::TearDown();
    }

    // The key and certificate of a wss:// peer, or none for ws://.
    static std::string tlsPem(bool tls) { return tls ? bindings_test::testCertificates().trusted : ""; }
    // Whether the peers of slowBulkFillsTheBound, and those of
    // deafUntilReadAll, read all from now on.
    std::atomic<bool> _readAll{false};
    // A peer that reads nothing until `_readAll`, then as fast as it can
    // until the close.
    std::unique_ptr<Peer> deafUntilReadAll(bool tls) {
        return std::make_unique<Peer>(
            [this](Peer& p) {
                while (!p.finishing() && !_readAll) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (_readAll) p.readUntilClose(30000);
            },
            kDeafBuffer, tlsPem(tls));
    }
    // A peer that reads nothing until the case finishes.
    static std::unique_ptr<Peer> deafPeer(bool tls) {
        return std::make_unique<Peer>(
            [](Peer& p) {
                while (!p.finishing()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            kDeafBuffer, tlsPem(tls));
    }
    // A peer that reads as fast as it can, answers the close (1000) and ends
    // its stream.
    static std::unique_ptr<Peer> fastReader(bool tls) {
        return std::make_unique<Peer>(
            [](Peer& p) {
                if (p.readUntilClose(120000)) p.send(Peer::closeFrame(1000));
                p.endStream(20000);
            },
            0, tlsPem(tls));
    }
    // Lua's `bulk`: `count` sockets, each sending a message of the longest to
    // a peer that reads 32 KiB a second (until `_readAll`, from when it reads
    // as fast as it can until the close), which fills the bound of unsent
    // bytes and keeps it full; the sockets of `others` (Lua expressions) are
    // open too. False when something is missing.
    bool slowBulkFillsTheBound(bool tls, int count, std::vector<std::unique_ptr<Peer>>& slow,
                               const std::vector<std::string>& others) {
        run("bulk = {}");
        for (int i = 0; i < count; ++i) {
            slow.push_back(std::make_unique<Peer>(
                [this](Peer& p) {
                    constexpr double kPace = 32u << 10;
                    const auto start = Clock::now();
                    while (!p.finishing() && !_readAll) {
                        const double owed =
                            kPace * std::chrono::duration<double>(Clock::now() - start).count();
                        if (owed > static_cast<double>(p.bytesRead()) &&
                            p.read(static_cast<size_t>(owed) - p.bytesRead(), 0) > 0)
                            continue;
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    if (_readAll) p.readUntilClose(30000);
                },
                0, tlsPem(tls)));
            run("bulk[#bulk + 1] = noted(" + quoted(slow.back()->url()) + ")");
        }
        std::string opened = "for _, s in ipairs(bulk) do if #s.events == 0 then return false end end ";
        for (const std::string& other : others)
            opened += "if #" + other + ".events == 0 then return false end ";
        if (!pumpUntil([&] { return run(opened + "return true") == "true"; })) return false;
        run("local longest = string.rep('b', " + std::to_string(WebSocket::MaxMessageSize) +
            ")\n"
            "for _, s in ipairs(bulk) do s.ws:sendString(longest) end");
        return unsentBoundFull();
    }
    // Lua's `sender`, none of whose messages was refused, closes: it hears a
    // clean close, and its peer has read every message of `sizes` whole and
    // in order, then the close (1000).
    void expectSenderClosesWithAllRead(Peer& reader, const std::vector<size_t>& sizes) {
        run("sender.ws:close()");
        const std::string heard = "return table.concat(sender.events, ' ')";
        EXPECT_TRUE(pumpUntil([&] { return run("return sender.events[#sender.events]") == "close"; }))
            << run(heard);
        EXPECT_EQ("open close", run(heard));
        EXPECT_TRUE(numberedInOrder(reader.messages(), sizes, false));
        EXPECT_EQ(1000, reader.closeCode());
    }
    // Waits, up to 20 s, until the peer has read `due` bytes: a case whose
    // peer keeps up sends no more while it is far behind, as a busy machine
    // runs the peer only now and then.
    static void waitUntilRead(const Peer& peer, size_t due) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (peer.bytesRead() < due && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Closes every socket, lets the peers go, and waits until nothing is
    // held unsent.
    void closeAll(std::vector<std::unique_ptr<Peer>>& peers) {
        run("for _, s in ipairs(bulk) do s.ws:close() end "
            "for _, s in ipairs(senders or {}) do s.ws:close() end");
        peers.clear();
        _readAll = false;
        run("bulk, senders = nil collectgarbage()");
        EXPECT_TRUE(pumpUntil([&] { return WebSocketInbox::instance().unsentBytes() == 0; }));
    }
};

// Sockets each send one message of the longest to peers that read nothing,
// filling the bound of unsent bytes, and in the same chunk a quiet socket
// sends a 20-byte text to a peer that echoes it: then one every 100 ms
// beside ten such sends, or a second at once beside three, on ws:// and
// wss://. The quiet socket is never refused: it hears every echo, in order,
// while the bulk still waits unsent, and reads open throughout. A bulk
// sender that sends again, however little, once its peer is known to read
// nothing, is refused and fails (the error), and the quiet socket reads
// open still. (The loop framed and
// encrypted each message whole before it wrote the quiet socket's first
// text, so its next found the bound full and it unsent, and was refused:
// the quiet socket heard an error and its close.)
TEST_F(WebSocketQuietSenderTest, AQuietSocketBesideBulkThatFillsTheBoundIsNeverRefused) {
    const struct {
        const char* what;
        int bulkSenders;
        int texts;
        std::chrono::milliseconds every;  // 0: all in the bulk's chunk
    } cases[] = {
        {"a text every 100 ms beside ten bulk senders", 10, 10, std::chrono::milliseconds(100)},
        {"two texts in a row beside three bulk senders", 3, 2, std::chrono::milliseconds(0)},
    };
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tls ? ", wss" : ", ws"));
            test_support::WebSocketEchoServer echo(tlsPem(tls));
            std::vector<std::unique_ptr<Peer>> deaf;
            run("bulk = {}");
            for (int i = 0; i < c.bulkSenders; ++i) {
                deaf.push_back(deafPeer(tls));
                run("bulk[#bulk + 1] = noted(" + quoted(deaf.back()->url()) + ")");
            }
            run("quiet = noted(" + quoted(echo.url()) + ")");
            ASSERT_TRUE(pumpUntil([&] {
                return run("for _, s in ipairs(bulk) do if #s.events == 0 then return false end end "
                           "return #quiet.events > 0") == "true";
            }));
            const int inTheBulksChunk = c.every.count() == 0 ? c.texts : 1;
            run("local longest = string.rep('b', " + std::to_string(WebSocket::MaxMessageSize) +
                ")\n"
                "for _, s in ipairs(bulk) do s.ws:sendString(longest) end\n"
                "for k = 1, " +
                std::to_string(inTheBulksChunk) + " do quiet.ws:sendString(quietText(k)) end");
            const auto start = Clock::now();
            int sent = inTheBulksChunk;
            const std::string heard = "return table.concat(quiet.events, ' ')";
            const std::string heardAll = "return quietHeard(" + std::to_string(c.texts) + ")";
            EXPECT_TRUE(pumpUntil([&] {
                while (sent < c.texts && Clock::now() - start >= sent * c.every)
                    run("quiet.ws:sendString(quietText(" + std::to_string(++sent) + "))");
                return run(heard) == run(heardAll) || run("return quiet.events[#quiet.events]") == "close";
            }));
            EXPECT_EQ(run(heardAll), run(heard));
            EXPECT_EQ("1", run("return quiet.ws:getReadyState()"));
            // The bulk still waits: the echoes did not wait for it.
            EXPECT_GE(WebSocketInbox::instance().unsentBytes(), WebSocketInbox::MaxUnsentBytes);
            EXPECT_TRUE(pumpUntil([&] { return Clock::now() >= start + kDeafKnownAfter; }));
            EXPECT_EQ("2", run("bulk[1].ws:sendString(quietText(1)) return bulk[1].ws:getReadyState()"));
            // Its close comes once its close frame, behind the rest of its
            // message, has had the closing time to reach its deaf peer: the
            // case goes on once the error has come.
            const std::string bulkHeard = "return table.concat(bulk[1].events, ' ')";
            EXPECT_TRUE(pumpUntil([&] { return run(bulkHeard).rfind("open error", 0) == 0; }))
                << run(bulkHeard);
            EXPECT_TRUE(run(bulkHeard) == "open error" || run(bulkHeard) == "open error close")
                << run(bulkHeard);
            EXPECT_EQ(run(heardAll) + ", 1", run(heard + ", quiet.ws:getReadyState()"));
            run("for _, s in ipairs(bulk) do s.ws:close() end quiet.ws:close() bulk, quiet = nil "
                "collectgarbage()");
            deaf.clear();
            EXPECT_TRUE(pumpUntil([&] { return WebSocketInbox::instance().unsentBytes() == 0; }));
        }
    }
}

// Three sockets each send one message of the longest to peers that read
// nothing, filling the bound of unsent bytes; beside them one socket sends,
// at 60 frames a second, on ws:// and wss://:
//   - one or three 100 KiB snapshots a frame to a peer that reads as fast as
//     it can (a frame waits while the peer is more than three frames
//     behind): none is refused over 60 frames, the socket reads open
//     throughout, and its peer reads every snapshot, whole and in order,
//     then the close (1000), the script hearing a clean close;
//   - 256 KiB a frame, or 10,000 empty messages a frame, to a peer that
//     reads nothing: a send that finds it holding past its share, its peer
//     having fallen behind, is refused (the socket reads closing from it
//     on, and the script hears the error, then the close), and none before
//     it was: what it sent, the refused message with it, at most 64 bytes
//     of framing and bookkeeping a message, is more than its share.
// (Its second snapshot in a frame, finding its first still unsent, was
// refused past an allowance of 64 KiB, and so, now and then, was its one
// snapshot of a frame that found the last unsent; and empty messages, which
// counted for nothing, were never refused.)
TEST_F(WebSocketQuietSenderTest, ASocketIsRefusedOnlyPastItsShareOfAFullBound) {
    const struct {
        const char* what;
        int perFrame;
        size_t size;
        int frames;         // at most
        bool readsNothing;  // the sender's peer
    } cases[] = {
        {"one 100 KiB snapshot a frame", 1, 100u << 10, 60, false},
        {"three 100 KiB snapshots a frame", 3, 100u << 10, 60, false},
        {"256 KiB a frame to a peer that reads nothing", 1, 256u << 10, 240, true},
        {"10,000 empty messages a frame to a peer that reads nothing", 10000, 0, 120, true},
    };
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tls ? ", wss" : ", ws"));
            std::vector<std::unique_ptr<Peer>> deaf;
            const auto addDeaf = [&] {
                deaf.push_back(deafPeer(tls));
                return deaf.back()->url();
            };
            std::unique_ptr<Peer> reader;
            std::string senderUrl;
            if (c.readsNothing) {
                senderUrl = addDeaf();
            } else {
                reader = std::make_unique<Peer>(
                    [](Peer& p) {
                        if (p.readUntilClose(120000)) p.send(Peer::closeFrame(1000));
                        p.endStream(20000);
                    },
                    0, tlsPem(tls));
                senderUrl = reader->url();
            }
            run("bulk = {}");
            for (int i = 0; i < 3; ++i) run("bulk[#bulk + 1] = noted(" + quoted(addDeaf()) + ")");
            run("sender = noted(" + quoted(senderUrl) + ") sender.sent = 0");
            ASSERT_TRUE(pumpUntil([&] {
                return run("for _, s in ipairs(bulk) do if #s.events == 0 then return false end end "
                           "return #sender.events > 0") == "true";
            }));
            run("local longest = string.rep('b', " + std::to_string(WebSocket::MaxMessageSize) +
                ")\n"
                "for _, s in ipairs(bulk) do s.ws:sendString(longest) end");
            ASSERT_TRUE(unsentBoundFull());
            const std::string sendFrame =
                "sendFrame(sender, " + std::to_string(c.perFrame) + ", " + std::to_string(c.size) + ")";
            // A frame waits, past its time, while the reader is more than
            // kFramesBehind frames of the sender's traffic behind: on a busy
            // machine the frames come later, and the sender holds a few
            // frames of its traffic, whatever the machine.
            const size_t frameBytes = c.perFrame * c.size;
            auto frameAt = Clock::now();
            for (int frame = 0; frame < c.frames && run("return sender.refused") == "nil"; ++frame) {
                if (reader)
                    waitUntilRead(*reader, frame > kFramesBehind
                                               ? static_cast<size_t>(frame - kFramesBehind) * frameBytes
                                               : 0);
                run(sendFrame);
                veng::Director::getInstance()->mainLoop();
                // The next frame a frame's time after this one began, or at
                // once when this one ran late: no frames in a burst.
                frameAt = std::max(frameAt + kSixtiethOfASecond, Clock::now());
                std::this_thread::sleep_until(frameAt);
            }
            // Beside a bound still full.
            EXPECT_TRUE(unsentBoundFull());
            const int sent = std::stoi(run("return sender.sent"));
            const std::string heard = "return table.concat(sender.events, ' ')";
            if (c.readsNothing) {
                ASSERT_EQ("2", run("return sender.refused"));
                EXPECT_GT(static_cast<size_t>(sent + 1) * (c.size + 64), WebSocketInbox::UnsentShare);
                EXPECT_TRUE(pumpUntil([&] { return run(heard).rfind("open error", 0) == 0; })) << run(heard);
            } else {
                EXPECT_EQ("nil, 1", run("return sender.refused, sender.ws:getReadyState()"));
                EXPECT_EQ(c.perFrame * c.frames, sent);
                run("sender.ws:close()");
                EXPECT_TRUE(pumpUntil([&] { return run("return sender.events[#sender.events]") == "close"; }))
                    << run(heard);
                EXPECT_EQ("open close", run(heard));
                EXPECT_TRUE(numberedInOrder(reader->messages(), sent, c.size, false));
                EXPECT_EQ(1000, reader->closeCode());
            }
            run("for _, s in ipairs(bulk) do s.ws:close() end sender.ws:close()");
            deaf.clear();
            if (c.readsNothing) {
                EXPECT_TRUE(pumpUntil([&] { return run(heard) == "open error close"; })) << run(heard);
            }
            run("bulk, sender = nil collectgarbage()");
            EXPECT_TRUE(pumpUntil([&] { return WebSocketInbox::instance().unsentBytes() == 0; }));
        }
    }
}

// Messages of every length form up to the longest, sent at once and then
// close(), reach a peer that reads them as they come, on ws:// and wss://:
// each whole (its every byte as sent), in order, as one frame, though each
// is framed, masked and encrypted a slice at a time; the peer pings all the
// while, and the client's pongs come between the frames, never inside one.
// Then the close (1000), and the script hears a clean close.
TEST_F(WebSocketQuietSenderTest, LargeMessagesArriveWholeAndInOrderBetweenPongs) {
    const size_t sizes[] = {0, 1, 125, 126, 65535, 65536, 65537, (3u << 20) + 1, WebSocket::MaxMessageSize};
    std::string sizeList;
    for (const size_t size : sizes) sizeList += std::to_string(size) + ",";
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        Peer peer(
            [](Peer& p) {
                const auto deadline = Clock::now() + std::chrono::seconds(30);
                while (Clock::now() < deadline && p.send(Peer::frame(0x89, "ping")) && !p.readUntilClose(5)) {
                }
                p.send(Peer::closeFrame(1000));
                p.endStream(20000);
            },
            64 << 10, tlsPem(tls));
        // Each message a different stretch of one pattern, so no two are the
        // same and a byte out of place shows.
        run("events = nil sizes = {" + sizeList + "} digests = {}\n" + "ws = watch(cc.WebSocket:create(" +
            quoted(peer.url()) +
            "))\n"
            "ws:registerScriptHandler(function()\n"
            "  events[#events + 1] = 'open'\n"
            "  local pattern = string.rep('0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ', "
            "271000)\n"
            "  for i, size in ipairs(sizes) do\n"
            "    local message = pattern:sub(i, i + size - 1)\n"
            "    digests[i] = payloadDigest(message)\n"
            "    ws:sendString(message)\n"
            "  end\n"
            "  ws:close()\n"
            "end, 0)");
        EXPECT_TRUE(pumpUntil([&] { return run("return events[#events]") == "close 1 \"\""; })) << events();
        EXPECT_EQ("open | close 1 \"\"", events());
        const std::vector<Peer::Message> messages = peer.messages();
        ASSERT_EQ(std::size(sizes), messages.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            SCOPED_TRACE("message " + std::to_string(i + 1));
            EXPECT_EQ(sizes[i], messages[i].length);
            EXPECT_EQ(run("return digests[" + std::to_string(i + 1) + "]"),
                      std::to_string(messages[i].digest));
        }
        EXPECT_EQ(1000, peer.closeCode());
        run("ws = nil collectgarbage()");
    }
}

}  // namespace

namespace {

// Three sockets' uploads of the longest message to peers reading 32 KiB a
// second fill the bound of unsent bytes; beside them, in one tick, a socket
// whose peer reads as fast as it can sends, on ws:// and wss://:
//   - a 5 MiB save and a 16-byte text;
//   - the same save as ten messages of 1 MiB.
// Every send is taken (the socket reads open after each), the peer reads
// every message whole and in order, then the close (1000), and the script
// hears a clean close. (The text, or the third to eighth message, found the
// socket holding past its share and was refused: the socket failed, and the
// save it had taken never reached its peer.)
TEST_F(WebSocketQuietSenderTest, ABurstToAPeerThatKeepsUpIsTakenBesideSlowPeersBulk) {
    const struct {
        const char* what;
        std::vector<size_t> sizes;
    } cases[] = {
        {"a 5 MiB save and a text", {5u << 20, 16}},
        {"ten messages of 1 MiB", std::vector<size_t>(10, 1u << 20)},
    };
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tls ? ", wss" : ", ws"));
            std::vector<std::unique_ptr<Peer>> peers;
            peers.push_back(fastReader(tls));
            Peer& reader = *peers.back();
            run("sender = noted(" + quoted(reader.url()) + ") sender.sent = 0");
            ASSERT_TRUE(slowBulkFillsTheBound(tls, 3, peers, {"sender"}));
            std::string burst;
            for (const size_t size : c.sizes) burst += "sendFrame(sender, 1, " + std::to_string(size) + ") ";
            run(burst);
            EXPECT_EQ("nil, 1", run("return sender.refused, sender.ws:getReadyState()"));
            EXPECT_EQ(std::to_string(c.sizes.size()), run("return sender.sent"));
            EXPECT_TRUE(unsentBoundFull());
            expectSenderClosesWithAllRead(reader, c.sizes);
            closeAll(peers);
        }
    }
}

// Beside the same bulk, a socket sends three snapshots of 100, 150 and
// 200 KiB a frame to a peer that reads as fast as it can, at 60 frames a
// second, over 90 frames, on ws:// and wss://; every 30th frame comes
// 300 ms late and sends the snapshots of the eighteen frames it missed at
// once, as a game catching up does (a frame waits while the peer is more
// than three frames behind, as on a busy machine). None is refused, and the
// peer reads every snapshot whole, in order, then the close (1000). (The
// catching-up frame's snapshots past 2 MiB were refused, and the socket
// failed.)
TEST_F(WebSocketQuietSenderTest, SnapshotsSeveralAFrameToAPeerThatKeepsUpAreTakenBesideSlowPeersBulk) {
    const size_t snapshots[] = {100u << 10, 150u << 10, 200u << 10};
    constexpr int kFrames = 90;
    constexpr int kLateEvery = 30;
    constexpr int kMissed = 18;
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        std::vector<std::unique_ptr<Peer>> peers;
        peers.push_back(fastReader(tls));
        Peer& reader = *peers.back();
        run("sender = noted(" + quoted(reader.url()) + ") sender.sent = 0");
        ASSERT_TRUE(slowBulkFillsTheBound(tls, 3, peers, {"sender"}));
        std::vector<size_t> sizes;
        size_t sent = 0;
        const size_t frameBytes = snapshots[0] + snapshots[1] + snapshots[2];
        auto frameAt = Clock::now();
        for (int frame = 1; frame <= kFrames && run("return sender.refused") == "nil"; ++frame) {
            waitUntilRead(reader, sent > kFramesBehind * frameBytes ? sent - kFramesBehind * frameBytes : 0);
            const int frames = frame % kLateEvery == 0 ? kMissed : 1;
            sent += frames * frameBytes;
            if (frames > 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::string list;
            for (int k = 0; k < frames; ++k) {
                for (const size_t size : snapshots) {
                    list += std::to_string(size) + ",";
                    sizes.push_back(size);
                }
            }
            run("sendBurst(sender, {" + list + "})");
            veng::Director::getInstance()->mainLoop();
            frameAt = std::max(frameAt + kSixtiethOfASecond, Clock::now());
            std::this_thread::sleep_until(frameAt);
        }
        EXPECT_EQ("nil, 1", run("return sender.refused, sender.ws:getReadyState()"));
        EXPECT_EQ(std::to_string(sizes.size()), run("return sender.sent"));
        EXPECT_TRUE(unsentBoundFull());
        expectSenderClosesWithAllRead(reader, sizes);
        closeAll(peers);
    }
}

// Beside the same bulk, on ws:// and wss://, a socket that holds past its
// share is refused once its peer falls behind, and fails: the script hears
// the error, then the close, and nothing of the refused message reaches its
// peer:
//   - one of the bulk, its peer reading 32 KiB a second, sends 1 MiB more
//     1.5 s after its upload;
//   - one whose peer reads nothing sends 8 MiB, and 1 MiB more 1.5 s
//     after the peer's buffer filled: past its share, its peer having taken
//     nothing; its peer, reading once it is refused, hears the close
//     (1008);
//   - one whose peer reads nothing sends a message of the longest and, in
//     the same tick, 8 MiB more: past the most a socket may hold, whatever
//     its peer.
// (Where the frame in progress is most of the longest message, its peer
// hears the close only if all of it leaves within the closing time.)
TEST_F(WebSocketQuietSenderTest, ASocketWhosePeerFallsBehindIsRefusedPastItsShare) {
    const struct {
        const char* what;
        bool bulk;                        // the sender is the bulk's first; else its own peer reads nothing
        size_t first;                     // sent first (none for the bulk, whose upload it is)
        std::chrono::milliseconds after;  // from the upload, or from when its peer's buffer filled
        size_t then;                      // sent after
        bool closeHeard;
    } cases[] = {
        {"a slow peer's bulk 1.5 s on", true, 0, std::chrono::milliseconds(1500), 1u << 20, false},
        {"a peer that reads nothing, 1.5 s on", false, 8u << 20, kDeafKnownAfter, 1u << 20, true},
        {"past the most held, in the same tick", false, WebSocket::MaxMessageSize,
         std::chrono::milliseconds(0), 8u << 20, false},
    };
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tls ? ", wss" : ", ws"));
            std::vector<std::unique_ptr<Peer>> peers;
            std::vector<std::string> others;
            std::string sender = "bulk[1]";
            if (!c.bulk) {
                peers.push_back(deafUntilReadAll(tls));
                run("senders = {noted(" + quoted(peers.back()->url()) + ")}");
                sender = "senders[1]";
                others.push_back(sender);
            }
            ASSERT_TRUE(slowBulkFillsTheBound(tls, 3, peers, others));
            Peer& own = *peers.front();
            const std::string then =
                sender + ".ws:sendString(string.rep('m', " + std::to_string(c.then) + "))";
            if (c.after.count() == 0) {
                run("local f, m = string.rep('f', " + std::to_string(c.first) + "), string.rep('m', " +
                    std::to_string(c.then) + ") " + sender + ".ws:sendString(f) " + sender +
                    ".ws:sendString(m)");
            } else {
                if (c.first) run(sender + ".ws:sendString(string.rep('f', " + std::to_string(c.first) + "))");
                EXPECT_EQ("1", run("return " + sender + ".ws:getReadyState()"));
                // Its own peer's socket holds what its small buffer takes.
                if (!c.bulk)
                    EXPECT_TRUE(pumpUntil([&] { return own.unread() >= kDeafBuffer / 2; })) << own.unread();
                const auto until = Clock::now() + c.after;
                EXPECT_TRUE(pumpUntil([&] { return Clock::now() >= until; }));
                run(then);
            }
            EXPECT_EQ("2", run("return " + sender + ".ws:getReadyState()"));
            _readAll = true;
            const std::string heard = "return table.concat(" + sender + ".events, ' ')";
            EXPECT_TRUE(pumpUntil([&] { return run(heard) == "open error close"; })) << run(heard);
            if (c.closeHeard) {
                EXPECT_EQ(1008, own.closeCode());
            }
            for (const Peer::Message& message : own.messages()) EXPECT_NE('m', message.head.back());
            closeAll(peers);
        }
    }
}

// A young connection judged by what its peer does over the time a real
// network needs: beside the same bulk, on ws:// and wss://, a socket sends a
// 5 MiB save, then 1 KiB a frame at 60 frames a second:
//   - to a server that pauses 80 or 300 ms as the save's first bytes come,
//     then reads as fast as it can;
//   - to one read as a distant one in TCP's slow start would be: 16 KiB,
//     then twice as much each round trip of 50 or 200 ms;
// for two and a half seconds: none is refused, and the server reads every
// message whole and in order, then the close (1000). A peer that reads 8 or
// 256 KiB a second (its receive buffer fixed), or nothing, sent a 12 MiB
// save, so the socket holds past its share beside what its kernel takes, is
// still refused: the socket fails (the error, then the close) and its peer
// has read whole messages in order.
// (The pausing and ramping servers' connections were refused by the fourth
// or fifth message after the save, having taken no more than their kernel's
// first filling in 50 ms, and their servers never read the save.)
TEST_F(WebSocketQuietSenderTest, AYoungConnectionWhoseServerPausesOrRampsUpIsKeptBesideSlowPeersBulk) {
    using std::chrono::milliseconds;
    enum class Reads { PausesFirst, RampsUp, AtPace, Nothing };
    const struct {
        const char* what;
        Reads reads;
        milliseconds pause;    // at the first bytes, or each round trip
        size_t pace;           // bytes a second
        bool kept;
    } cases[] = {
        {"a server that pauses 80 ms", Reads::PausesFirst, milliseconds(80), 0, true},
        {"a server that pauses 300 ms", Reads::PausesFirst, milliseconds(300), 0, true},
        {"slow start over round trips of 50 ms", Reads::RampsUp, milliseconds(50), 0, true},
        {"slow start over round trips of 200 ms", Reads::RampsUp, milliseconds(200), 0, true},
        {"a peer reading 8 KiB a second", Reads::AtPace, milliseconds(0), 8u << 10, false},
        {"a peer reading 256 KiB a second", Reads::AtPace, milliseconds(0), 256u << 10, false},
        {"a peer that reads nothing", Reads::Nothing, milliseconds(0), 0, false},
    };
    constexpr size_t kSave = 5u << 20;
    // The save to a peer that is to be refused: more than the kernel's send
    // buffer (up to 4 MiB) and a share hold, so the socket holds past its
    // share in its own queue whatever its kernel has taken of it.
    constexpr size_t kRefusedSave = 12u << 20;
    constexpr size_t kText = 1u << 10;
    // A paced reader's receive buffer, fixed: one the kernel grew as the
    // reader caught up after a stall would take the save ahead of it.
    constexpr int kPaceBuffer = 64 << 10;
    constexpr int kFrames = 150;
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (tls ? ", wss" : ", ws"));
            const auto closes = [](Peer& p) {
                if (p.readUntilClose(60000)) p.send(Peer::closeFrame(1000));
                p.endStream(20000);
            };
            std::vector<std::unique_ptr<Peer>> peers;
            if (c.reads == Reads::Nothing) {
                peers.push_back(deafPeer(tls));
            } else {
                peers.push_back(std::make_unique<Peer>(
                    [&c, closes](Peer& p) {
                        if (c.reads == Reads::AtPace) {
                            p.readAtPace(c.pace);
                            return;
                        }
                        // The save's first bytes, waited for as long as the
                        // case may take to come to send it.
                        size_t round = 16u << 10;
                        if (p.read(c.reads == Reads::RampsUp ? round : 1, 60000) == 0) return;
                        if (c.reads == Reads::PausesFirst) std::this_thread::sleep_for(c.pause);
                        while (c.reads == Reads::RampsUp && round < WebSocket::MaxMessageSize &&
                               !p.finishing()) {
                            std::this_thread::sleep_for(c.pause);
                            round *= 2;
                            for (size_t read = 0, got = 1; read < round && got > 0; read += got)
                                got = p.read(round - read, 0);
                        }
                        closes(p);
                    },
                    c.reads == Reads::AtPace ? kPaceBuffer : 0, tlsPem(tls)));
            }
            Peer& reader = *peers.back();
            run("sender = noted(" + quoted(reader.url()) + ") sender.sent = 0");
            ASSERT_TRUE(slowBulkFillsTheBound(tls, 3, peers, {"sender"}));
            const size_t save = c.kept ? kSave : kRefusedSave;
            std::vector<size_t> sizes = {save};
            run("sendFrame(sender, 1, " + std::to_string(save) + ")");
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            auto frameAt = Clock::now();
            for (int frame = 0; run("return sender.refused") == "nil" &&
                                (frame < kFrames || (!c.kept && Clock::now() < deadline));
                 ++frame) {
                run("sendFrame(sender, 1, " + std::to_string(kText) + ")");
                sizes.push_back(kText);
                veng::Director::getInstance()->mainLoop();
                frameAt = std::max(frameAt + kSixtiethOfASecond, Clock::now());
                std::this_thread::sleep_until(frameAt);
            }
            if (c.kept) {
                EXPECT_EQ("nil, 1", run("return sender.refused, sender.ws:getReadyState()"));
                EXPECT_EQ(std::to_string(sizes.size()), run("return sender.sent"));
                EXPECT_TRUE(unsentBoundFull());
                expectSenderClosesWithAllRead(reader, sizes);
            } else {
                EXPECT_EQ("2", run("return sender.refused"));
                const std::string heard = "return table.concat(sender.events, ' ')";
                EXPECT_TRUE(pumpUntil([&] { return run(heard) == "open error close"; })) << run(heard);
                reader.finish();
                EXPECT_TRUE(numberedInOrder(reader.messages(), sizes, true));
            }
            closeAll(peers);
        }
    }
}

// The floor rule's time counts from a stopped peer's last take: beside the
// same bulk, on ws:// and wss://, a socket sends one 12 MiB text to a peer
// whose receive buffer is small, which reads 4 MiB of it and never reads
// again. The script hears the error within the longest a stopped peer lasts
// (WebSocketTaking::LongestStall) of when the peer's kernel last took
// anything, give or take the loop's look and a frame, and not much before.
// (It came 34.0 to 34.7 s after it: the take counted from the look, 3 s at
// most later, that saw it.)
TEST_F(WebSocketQuietSenderTest, APeerThatStopsIsFailedTheLongestStallAfterItsKernelsLastTake) {
    constexpr size_t kText = 12u << 20;
    constexpr size_t kRead = 4u << 20;
    constexpr int kSmallBuffer = 16 << 10;
    const auto slack = std::chrono::seconds(1);
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        std::vector<std::unique_ptr<Peer>> peers;
        peers.push_back(std::make_unique<Peer>(
            [](Peer& p) {
                for (size_t got = 0, last = 1; got < kRead && last > 0; got += last)
                    last = p.read(kRead - got, 60000);
                while (!p.finishing()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            kSmallBuffer, tlsPem(tls)));
        Peer& stopping = *peers.back();
        run("sender = noted(" + quoted(stopping.url()) + ")");
        ASSERT_TRUE(slowBulkFillsTheBound(tls, 3, peers, {"sender"}));
        run("sender.ws:sendString(string.rep('t', " + std::to_string(kText) + "))");
        // The peer's kernel takes what its reader reads, then what fills its
        // buffer: the last take is when what it holds unread last grew.
        size_t unread = 0;
        auto lastTake = Clock::now();
        const auto deadline = Clock::now() + WebSocketTaking::LongestStall + std::chrono::seconds(40);
        const std::string heard = "return table.concat(sender.events, ' ')";
        while (run(heard).rfind("open error", 0) != 0 && Clock::now() < deadline) {
            const size_t now = stopping.unread();
            if (now > unread || stopping.bytesRead() < kRead) lastTake = Clock::now();
            unread = now;
            veng::Director::getInstance()->mainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto after = Clock::now() - lastTake;
        const auto ms = [](Clock::duration d) {
            return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
        };
        ASSERT_EQ(0u, run(heard).rfind("open error", 0)) << run(heard);
        EXPECT_TRUE(unsentBoundFull());
        EXPECT_LE(after, WebSocketTaking::LongestStall + slack) << ms(after);
        EXPECT_GE(after, WebSocketTaking::LongestStall - slack) << ms(after);
        closeAll(peers);
    }
}

// The worst case held: beside the same bulk, on ws:// and wss://, eight
// sockets each send bursts of a 4 MiB save and a text, one socket every
// other frame in turn, to peers that read as fast as they can, for 64
// frames (a burst waits while its peer has not read the ones before). None is
// refused, every peer reads all its messages whole, and what all sockets
// hold unsent, sampled every frame, never passes the worst case stated:
// the bound, a message of the longest, and the most a socket may hold past
// the bound for each socket. (A burst's text was refused, and its socket
// failed.)
TEST_F(WebSocketQuietSenderTest, BurstsOfManySocketsBesideAFullBoundStayWithinTheWorstCase) {
    constexpr int kSenders = 8;
    constexpr int kFrames = 64;
    const std::vector<size_t> burst = {4u << 20, 16};
    const size_t worst = WebSocketInbox::MaxUnsentBytes + WebSocket::MaxMessageSize +
                         (3 + kSenders) * WebSocketInbox::BurstBytes;
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        std::vector<std::unique_ptr<Peer>> peers;
        std::vector<Peer*> readers;
        run("senders = {}");
        std::vector<std::string> names;
        for (int i = 0; i < kSenders; ++i) {
            peers.push_back(fastReader(tls));
            readers.push_back(peers.back().get());
            run("senders[" + std::to_string(i + 1) + "] = noted(" + quoted(readers.back()->url()) +
                ") senders[" + std::to_string(i + 1) + "].sent = 0");
            names.push_back("senders[" + std::to_string(i + 1) + "]");
        }
        ASSERT_TRUE(slowBulkFillsTheBound(tls, 3, peers, names));
        size_t peak = 0;
        std::vector<size_t> sent(kSenders, 0);
        auto frameAt = Clock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            const int i = frame / 2 % kSenders;
            const std::string s = "senders[" + std::to_string(i + 1) + "]";
            if (frame % 2 == 0) {
                waitUntilRead(*readers[i], sent[i]);
                sent[i] += burst[0] + burst[1];
                run("sendFrame(" + s + ", 1, " + std::to_string(burst[0]) + ") sendFrame(" + s + ", 1, " +
                    std::to_string(burst[1]) + ")");
            }
            veng::Director::getInstance()->mainLoop();
            peak = std::max(peak, WebSocketInbox::instance().unsentBytes());
            frameAt = std::max(frameAt + kSixtiethOfASecond, Clock::now());
            std::this_thread::sleep_until(frameAt);
        }
        std::printf("bursts beside a full bound (%s): at most %.1f MiB held unsent, worst case %.1f MiB\n",
                    tls ? "wss" : "ws", static_cast<double>(peak) / (1 << 20),
                    static_cast<double>(worst) / (1 << 20));
        EXPECT_LE(peak, worst);
        const std::string refused =
            "for _, s in ipairs(senders) do if s.refused or s.ws:getReadyState() ~= 1 then return 'refused' "
            "end "
            "end return 'none'";
        EXPECT_EQ("none", run(refused));
        run("for _, s in ipairs(senders) do s.ws:close() end");
        EXPECT_TRUE(pumpUntil([&] {
            return run("for _, s in ipairs(senders) do if s.events[#s.events] ~= 'close' then return false "
                       "end "
                       "end return true") == "true";
        }));
        for (int i = 0; i < kSenders; ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ("open close",
                      run("return table.concat(senders[" + std::to_string(i + 1) + "].events, ' ')"));
            std::vector<size_t> sizes;
            for (int frame = 2 * i; frame < kFrames; frame += 2 * kSenders)
                sizes.insert(sizes.end(), burst.begin(), burst.end());
            EXPECT_TRUE(numberedInOrder(readers[i]->messages(), sizes, false));
        }
        closeAll(peers);
    }
}

}  // namespace
