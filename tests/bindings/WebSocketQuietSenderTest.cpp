// A socket that sends little beside sockets whose bulk fills the bound of
// unsent bytes: it is never refused or failed for what the others hold, and
// its small messages go out while the bulk still waits, the bulk being
// framed, masked and encrypted a slice at a time; the bulk's messages still
// reach their peers whole, in order, each one frame.
#include <gtest/gtest.h>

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
#include "engine/network/WebSocketInbox.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"
#include "tests/support/WebSocketEchoServer.h"

namespace {

using bindings_test::WebSocketPeer;
using Peer = WebSocketPeer;
using veng::network::WebSocket;
using veng::network::WebSocketInbox;
using Clock = std::chrono::steady_clock;

// The receive buffer of a peer that reads nothing: its kernel takes little
// of what its socket sends.
constexpr int kDeafBuffer = 16 << 10;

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

class WebSocketQuietSenderTest : public bindings_test::WebSocketLuaTest {
protected:
    void SetUp() override {
        WebSocketLuaTest::SetUp();
        lua_register(L, "payloadDigest", payloadDigest);
        run(bindings_test::kNotedSockets);
        run(kQuietTexts);
    }
    void TearDown() override {
        run("bulk, quiet, sizes, digests = nil collectgarbage()");
        WebSocketLuaTest::TearDown();
    }

    // The key and certificate of a wss:// peer, or none for ws://.
    static std::string tlsPem(bool tls) { return tls ? bindings_test::testCertificates().trusted : ""; }
};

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
