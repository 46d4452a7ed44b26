// CClientSocket against a real TCP server on 127.0.0.1: connecting and its
// reports, the exact frames sent, the receive walk (plain, compressed,
// several per read, split over reads, bad bodies, oversize lengths), the
// peer closing, partial sends, a stalled send logging once and a peer gone
// while sending.
#include "net/NetTestSupport.h"

#include <csignal>
#include <cstdlib>

#include "bindings/app/lua_IClientSocket.h"
#include "net/CClientSocket.h"
#include "net/CNetStream.h"

namespace {

using net_test::bigWord;
using net_test::compressedFrame;
using net_test::hex;
using net_test::LoopbackServer;
using net_test::plainFrame;

// Records every report in the Lua global `events` and every message (as
// "<length>:<hex>") in `messages`.
class ClientSocketTest : public net_test::NetLuaTest {
protected:
    void SetUp() override {
        NetLuaTest::SetUp();
        // The % 256 folds a negative byte into 0 to 255 because Lua's remainder takes the sign of
        // the divisor: -54 becomes 202 and prints as "ca". The length is read again after the
        // loop, which relies on reading not shortening the stream.
        run(R"lua(
            events, messages = {}, {}
            function hexOf(s)
              local t = {}
              for i = 1, s:getLenth() do t[i] = string.format("%02x", s:readByte() % 256) end
              return s:getLenth() .. ":" .. table.concat(t)
            end)lua");
    }
    void TearDown() override {
        run("events, messages, hexOf = nil, nil, nil");
        NetLuaTest::TearDown();
    }

    // The four handlers go in the order connected, timeout, closed, message. The message handler
    // receives a bare pointer, looks up the stream object for it and turns its bytes into text
    // before returning, so nothing in `messages` refers to the stream afterwards.
    int connect(CClientSocket& client, const char* host, unsigned short port, int timeout = 5) {
        return client.connect(
            host, port, timeout,
            lua_IClientSocket_callbacks(
                handler("function() events[#events+1] = 'connected' end"),
                handler("function() events[#events+1] = 'timeout' end"),
                handler("function() events[#events+1] = 'closed' end"),
                handler("function(p) messages[#messages+1] = hexOf(CNetStream:GetObjByPointer(p)) end")));
    }
    // A client connected to `server`, with its connected report taken.
    void open(CClientSocket& client, LoopbackServer& server) {
        run("events, messages = {}, {}");
        ASSERT_EQ(connect(client, "127.0.0.1", server.port()), 1);
        // connect() has already succeeded by now: the kernel finishes the handshake from the
        // listener's queue, without the server accepting first.
        ASSERT_TRUE(server.accept());
        // The connected report is delivered by process(), not by connect(), so this step is what
        // moves the client from ConnectedPending to Open.
        step(client);
        ASSERT_EQ(client.state(), ConnectionState::Open);
        ASSERT_EQ(eval("return table.concat(events, ' ')"), "connected");
    }
    // One step; every delivery leaves the Lua stack as it found it.
    void step(CClientSocket& client) {
        client.process();
        ASSERT_EQ(lua_gettop(L), 0) << "the Lua stack is not balanced after a step";
    }
    std::string events() { return eval("return table.concat(events, ' ')"); }
    std::string messages() { return eval("return table.concat(messages, ' ')"); }
};

TEST_F(ClientSocketTest, ConnectsAndReportsOnce) {
    LoopbackServer server;
    CClientSocket client;
    ASSERT_EQ(connect(client, "127.0.0.1", server.port()), 1);
    EXPECT_EQ(client.state(), ConnectionState::ConnectedPending);
    ASSERT_TRUE(server.accept());
    step(client);
    // The second step is there to catch a report that is delivered again.
    step(client);
    EXPECT_EQ(client.state(), ConnectionState::Open);
    EXPECT_EQ(events(), "connected");

    // The first close ends an open connection and returns 0. The second finds nothing to close and
    // returns -1. Closing from this side makes no closed report, which the step below would
    // otherwise deliver.
    EXPECT_EQ(client.close(), 0);
    EXPECT_EQ(client.close(), -1);
    step(client);
    EXPECT_EQ(client.state(), ConnectionState::Closed);
    EXPECT_EQ(events(), "connected") << "no report after close";
}

// The connection's callbacks are plain C++. A message callback that closes
// the connection drops itself while it runs: it keeps its own state until it
// returns, and the rest of that read is not delivered.
TEST_F(ClientSocketTest, CppCallbacksMayCloseTheConnectionFromInside) {
    LoopbackServer server;
    CClientSocket client;
    std::vector<std::string> seen;
    const std::string label = "message ";
    ConnectionCallbacks callbacks;
    callbacks.connected = [&seen] { seen.push_back("connected"); };
    callbacks.closed = [&seen] { seen.push_back("closed"); };
    // The label is captured by value, so it lives inside the callback object itself. Using it
    // after client.close() shows that the callback outlives the connection dropping it.
    callbacks.message = [&seen, &client, label](CNetStream* stream) {
        seen.push_back(label + std::to_string(stream->getLenth()));
        client.close();
        seen.push_back(label + "after close");
    };
    ASSERT_EQ(client.connect("127.0.0.1", server.port(), 5, std::move(callbacks)), 1);
    ASSERT_TRUE(server.accept());
    step(client);
    // Both frames go out in one send so that a single read can hold them. "abc" gives "message 3";
    // a "message 4" would mean that the walk went on after the callback had closed the connection.
    server.sendAll(plainFrame("abc") + plainFrame("defg"));
    // The data may take several steps to arrive, so this waits for the three expected entries, for
    // 200 steps at most. The extra step after it gives a wrongly kept second frame, or a closed
    // report, its chance to show up.
    for (int i = 0; i < 200 && seen.size() < 3; ++i) step(client);
    step(client);
    EXPECT_EQ(seen, (std::vector<std::string>{"connected", "message 3", "message after close"}));
}

TEST_F(ClientSocketTest, NameIsLookedUp) {
    LoopbackServer server;
    CClientSocket client;
    ASSERT_EQ(connect(client, "localhost", server.port()), 1);
    step(client);
    EXPECT_EQ(events(), "connected");
}

TEST_F(ClientSocketTest, RefusedPortIsReportedAsClosedAtTheNextStep) {
    CClientSocket client;
    // A refusal still returns 1, as the attempt did start. The outcome is held back until
    // process() runs, so no callback runs inside connect() itself.
    EXPECT_EQ(connect(client, "127.0.0.1", test_support::closedLoopbackPort()), 1);
    EXPECT_EQ(events(), "");
    step(client);
    EXPECT_EQ(events(), "closed");
    EXPECT_EQ(client.state(), ConnectionState::Closed);
    step(client);
    EXPECT_EQ(events(), "closed");
}

TEST_F(ClientSocketTest, AttemptsThatCannotStart) {
    // The list's type is spelled out because string literals and nullptr together give no single
    // type to deduce.
    for (const char* host : std::initializer_list<const char*>{"", "1.2.3.4.5.6.7.8.9", "255.255.255.255",
                                                               "1.2.3.4.5", nullptr}) {
        CClientSocket client;
        run("events = {}");
        // Unlike a refused port, these hosts make connect() return -1 at once, yet the closed
        // report still follows at the next step. A caller that handles both the result and the
        // report therefore hears of the failure twice.
        EXPECT_EQ(connect(client, host, 80), -1) << (host ? host : "(null)");
        step(client);
        EXPECT_EQ(events(), "closed") << (host ? host : "(null)");
    }
}

TEST_F(ClientSocketTest, SilentPeerTimesOut) {
    // A listener whose accept queue is full drops further handshakes.
    LoopbackServer server;
    // The fillers stay alive until the test ends: destroying one early could free its place in the
    // queue and let the real client connect.
    std::vector<std::unique_ptr<CClientSocket>> fillers;
    bool full = false;
    // The server never accepts, so each filler that connects takes a place in the queue. The first
    // one to time out shows that the queue is full. The state can be read straight after the call
    // because connect() itself waits out the timeout, here one second.
    for (int i = 0; i < 64 && !full; ++i) {
        fillers.push_back(std::make_unique<CClientSocket>());
        fillers.back()->connect("127.0.0.1", server.port(), 1, {});
        full = fillers.back()->state() == ConnectionState::TimedOut;
    }
    ASSERT_TRUE(full);
    CClientSocket client;
    run("events = {}");
    // A timed-out attempt also returns 1. Only the state, and then the report of the next step,
    // tell it from a connection that was made.
    ASSERT_EQ(connect(client, "127.0.0.1", server.port(), 1), 1);
    ASSERT_EQ(client.state(), ConnectionState::TimedOut);
    step(client);
    EXPECT_EQ(events(), "timeout");
    EXPECT_EQ(client.state(), ConnectionState::Closed);
}

TEST_F(ClientSocketTest, SendsFramesWithLengthCheckWordAndSequence) {
    LoopbackServer server;
    CClientSocket client;
    open(client, server);
    CNetStream stream;
    EXPECT_EQ(client.sendStream(&stream), -1) << "nothing written";
    EXPECT_EQ(client.sendStream(nullptr), -1);
    EXPECT_EQ(client.queuedPackets(), 0u);

    // The stream keeps its bytes after sendStream(), so the second packet carries the int and the
    // added byte. The first was queued with the bytes it had at the time of the call, so it stays
    // at four bytes although the stream grows before anything is sent.
    stream.writeInt(0x01020304);
    EXPECT_EQ(client.sendStream(&stream), 1);
    stream.writeByte(0xAB);
    EXPECT_EQ(client.sendStream(&stream), 1);
    EXPECT_EQ(client.queuedPackets(), 2u);
    step(client);
    EXPECT_EQ(client.queuedPackets(), 1u) << "one packet per step";
    step(client);
    // L = payload + 4; check = sequence ^ L ^ key (key 0 by default).
    EXPECT_EQ(hex(server.receive(12 + 13)),
              "00000008"
              "00000008"
              "01020304"
              "00000009"
              "00000008"
              "01020304ab");
}

TEST_F(ClientSocketTest, FrameKeyComesFromTheEnvironment) {
    struct Case {
        const char* key;
        const char* check;  // first packet: 0 ^ 8 ^ key
    };
    // The key may be decimal or hexadecimal with 0x, and text that is no number counts as 0.
    // 305419896 is 0x12345678, and 0 ^ 8 ^ 0x12345678 gives 12345670.
    const Case cases[] = {{"305419896", "12345670"}, {"0xA5A5A5A5", "a5a5a5ad"}, {"junk", "00000008"}};
    for (const Case& c : cases) {
        // The variable is set before the client is built, and each case has its own client: that
        // starts the sequence at 0 again and lets the new key take effect within one process.
        setenv("VELTRINE_FRAME_KEY", c.key, 1);
        LoopbackServer server;
        CClientSocket client;
        open(client, server);
        run("events = {}");
        CNetStream stream;
        stream.writeInt(7);
        client.sendStream(&stream);
        step(client);
        EXPECT_EQ(hex(server.receive(12)), std::string("00000008") + c.check + "00000007") << c.key;
    }
    // The environment is shared by the whole process; a key left behind would change the check
    // words that other tests expect.
    unsetenv("VELTRINE_FRAME_KEY");
}

// One row of the receive table. A null `messages` stands for the one expected text that is too
// long to write out, which the test builds itself.
struct ReceiveCase {
    const char* name;
    std::vector<std::string> chunks;  // each sent, then one step
    const char* messages;
    const char* events;  // after the connected report
};

// As 7 is odd, the values run through all 256 bytes before they repeat, so lost, repeated or
// shifted bytes show up unless the shift is a multiple of 256. Seed 3 starts 3, 10, 17.
std::string bytesFrom(int count, int seed) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>((i * 7 + seed) & 0xFF);
    return out;
}

TEST_F(ClientSocketTest, ReceiveWalk) {
    const std::string twoFrames = plainFrame("\x01\x02\x03\x04") + plainFrame(std::string("\x0A\x0B", 2));
    // The explicit length 4 keeps the zero byte, which would otherwise end the text. The delivered
    // message is the four leading bytes followed by the inflated 1000, hence 1004.
    const std::string packed = compressedFrame(std::string("\xCA\xFE\x00\x01", 4) + std::string(1000, 'z'));
    // The top bit marks a compressed frame, and the low 31 bits count the bytes after the length
    // word: here 8, for "HEAD" and four bytes that are not zlib data. As the length is still good,
    // the walk can skip the frame and find "ok" behind it.
    const std::string badBody = bigWord(0x80000000u | 8) + "HEADnotz";
    const std::string tiny = bigWord(0x80000000u | 2) + "ab";
    // The frame is a 4-byte length word and 11 bytes of text. Cutting at 6 leaves the word whole
    // with "sp" behind it, while cutting at 2 and then 5 splits the word itself.
    const std::string split = plainFrame("split frame");
    const std::vector<ReceiveCase> cases = {
        {"two plain frames in one read", {twoFrames}, "4:01020304 2:0a0b", ""},
        {"empty plain frame", {plainFrame("")}, "0:", ""},
        {"compressed frame", {packed}, nullptr, ""},
        {"bad compressed body is skipped", {badBody + plainFrame("ok")}, "2:6f6b", ""},
        {"compressed frame without its leading word", {tiny + plainFrame("ok")}, "2:6f6b", ""},
        {"frame split in two reads", {split.substr(0, 6), split.substr(6)}, "11:73706c6974206672616d65", ""},
        {"length word split",
         {split.substr(0, 2), split.substr(2, 3), split.substr(5)},
         "11:73706c6974206672616d65",
         ""},
        {"oversize length fails the connection", {bigWord(0x7FFFFFFF) + "xxxx"}, "", "closed"},
        {"oversize compressed length too", {bigWord(0xFFFFFFFF)}, "", "closed"},
    };
    for (const ReceiveCase& c : cases) {
        // Each case needs its own connection, as the oversize cases end theirs and a leftover part
        // of a frame would spoil the next case.
        LoopbackServer server;
        CClientSocket client;
        open(client, server);
        run("events, messages = {}, {}");
        for (const std::string& chunk : c.chunks) {
            server.sendAll(chunk);
            // Stepping after each chunk makes the client read the pieces separately. Sending all
            // of them first could join them into one read and test no split at all.
            step(client);
        }
        step(client);
        if (c.messages) {
            EXPECT_EQ(messages(), c.messages) << c.name;
        } else {
            EXPECT_EQ(messages(), "1004:cafe0001" + hex(std::string(1000, 'z'))) << c.name;
        }
        EXPECT_EQ(events(), c.events) << c.name;
    }
}

TEST_F(ClientSocketTest, FrameArrivingByteByByteIsReassembled) {
    LoopbackServer server;
    CClientSocket client;
    open(client, server);
    const std::string frames = plainFrame("abc") + compressedFrame("HEAD" + std::string(300, 'q'));
    // One step per byte means that both the length word and the zlib body have to survive many
    // reads. The second message is 4 + 300 = 304 bytes.
    for (char byte : frames) {
        server.sendAll(std::string(1, byte));
        step(client);
    }
    EXPECT_EQ(messages(), "3:616263 304:48454144" + hex(std::string(300, 'q')));
    EXPECT_EQ(client.state(), ConnectionState::Open);
}

TEST_F(ClientSocketTest, LargeFramesGrowTheBlocks) {
    LoopbackServer server;
    CClientSocket client;
    open(client, server);
    // This handler reports only the length and the first int, which is enough to tell the two
    // messages apart without building megabytes of hex text.
    run("function check(p) local s = CNetStream:GetObjByPointer(p) "
        "messages[#messages+1] = s:getLenth() .. ':' .. s:readInt() end");
    run("events = {}");
    // The client is already open, so this second connect() replaces both its connection and its
    // callbacks. The connected and timeout handlers are left empty, so `events` stays empty unless
    // a closed report arrives, and replacing the old connection must not cause one.
    ASSERT_EQ(
        client.connect("127.0.0.1", server.port(), 5,
                       lua_IClientSocket_callbacks(
                           {}, {}, handler("function() events[#events+1] = 'closed' end"), handler("check"))),
        1);
    ASSERT_TRUE(server.accept());
    // 300 KB plain (larger than the receive block), then 1 MB inflated
    // (larger than the inflate block).
    const std::string plain = bigWord(11) + bytesFrom(300000, 3);
    const std::string inflated = bigWord(22) + std::string(1 << 20, 'i');
    server.sendAll(plainFrame(plain) + compressedFrame(inflated));
    // Frames this large take many reads, so the steps go on until both messages are in. eval()
    // gives text, hence the comparison with "2".
    for (int i = 0; i < 200 && eval("return #messages") != "2"; ++i) step(client);
    EXPECT_EQ(messages(), "300004:11 1048580:22");
    EXPECT_GE(client.inflateCapacity(), (1u << 20) + 4);
    EXPECT_EQ(events(), "");
    run("check = nil");
}

TEST_F(ClientSocketTest, PeerClosingMidFrameIsReportedAndNothingDelivered) {
    LoopbackServer server;
    CClientSocket client;
    open(client, server);
    run("events = {}");
    // Six bytes of the second frame are its length word and "pa", so it can never be completed.
    // The whole frame before it must still be delivered although the close follows right behind.
    server.sendAll(plainFrame("whole") + plainFrame("partial").substr(0, 6));
    server.closePeer();
    for (int i = 0; i < 5; ++i) step(client);
    EXPECT_EQ(messages(), "5:77686f6c65");
    EXPECT_EQ(events(), "closed");
    EXPECT_EQ(client.state(), ConnectionState::Closed);
}

TEST_F(ClientSocketTest, PartialSendResumesWithoutRepeatingBytes) {
    LoopbackServer server;
    CClientSocket client;
    open(client, server);
    // Far more than the socket buffers hold: send takes it a bit at a time.
    CNetStream stream;
    std::string payload = bytesFrom(4 << 20, 5);
    for (char& byte : payload) byte |= 1;  // no zero: it goes in as one text
    // writeString() puts a 4-byte length word before the text and takes a C string, which a zero
    // byte would cut short. `payload` then gets the same word in front, so that it equals the
    // bytes on the wire.
    stream.writeString(payload.c_str());
    payload = bigWord(uint32_t(payload.size())) + payload;
    stream.writeByte(1);
    ASSERT_EQ(client.sendStream(&stream), 1);
    stream.writeByte(2);
    ASSERT_EQ(client.sendStream(&stream), 1);

    // Each frame has 8 header bytes; the first ends with one extra byte and the second with two,
    // because the stream keeps the 1 when the 2 is added.
    const size_t first = 8 + payload.size() + 1, total = first + 8 + payload.size() + 2;
    std::string received;
    int steps = 0;
    for (; steps < 100000 && received.size() < total; ++steps) {
        // Stepping and receiving take turns: the client can send more only once the server has
        // emptied the socket buffers.
        step(client);
        received += server.receiveWaiting();
    }
    ASSERT_EQ(received.size(), total);
    // Two packets sent whole would need just two steps, so a higher count proves that a send was
    // resumed.
    EXPECT_GT(steps, 2) << "the first packet went out in one go";
    // The length word counts the check word, the payload and the extra byte: 4 + 4194308 + 1 =
    // 4194313. With sequence 0 and no key the check word is the same number; the second packet's
    // is its own length ^ 1.
    EXPECT_EQ(hex(received.substr(0, 8)),
              hex(bigWord(uint32_t(payload.size() + 5)) + bigWord(uint32_t(payload.size() + 5))));
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of bytes.
    EXPECT_TRUE(received.substr(8, payload.size()) == payload);
    EXPECT_EQ(received[first - 1], 1);
    EXPECT_EQ(hex(received.substr(first, 8)),
              hex(bigWord(uint32_t(payload.size() + 6)) + bigWord(1 ^ uint32_t(payload.size() + 6))));
    EXPECT_TRUE(received.substr(first + 8, payload.size()) == payload);
    EXPECT_EQ(received.substr(total - 2), std::string("\x01\x02", 2));
}

TEST_F(ClientSocketTest, SendingToAGonePeerDoesNotKillTheProcess) {
    // The default action of SIGPIPE would end this test process.
    ASSERT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_DFL);
    LoopbackServer server;
    CClientSocket client;
    open(client, server);
    run("events = {}");
    server.closePeer();
    CNetStream stream;
    stream.writeInt(1);
    // A send to a closed peer can succeed at first and fail only once the peer's reset has
    // arrived, so one round would not be enough. The result of sendStream() is not checked, as the
    // connection may be closed by then.
    for (int i = 0; i < 20; ++i) {
        client.sendStream(&stream);
        step(client);
    }
    EXPECT_EQ(events(), "closed");
}

// The search goes on behind each match, so matches do not overlap: "aa" counts twice in "aaaa".
// `part` must not be empty, or the search would stay where it is.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST_F(ClientSocketTest, AStalledSendLogsOnceUntilAPacketGoesThrough) {
    // This is compared with the printed text letter by letter, so its spelling has to follow the
    // client's.
    const std::string line = "send err ,data is to larage!>>>>>>";
    LoopbackServer server;
    CClientSocket client;
    open(client, server);
    CNetStream stream;
    stream.writeString(std::string(65000, 's').c_str());
    // Far more than the socket buffers on both ends hold.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(client.sendStream(&stream), 1);

    // The line comes when a send blocks, and again only after a packet has
    // gone through: never more often than one more than the packets sent.
    // (The kernel may still move a little data between the two buffers
    // while the peer reads nothing, so a packet can go through late.)
    auto stepAndCount = [&](size_t& sent) {
        // Nothing is queued while the steps run, so the drop in queue length is the number of
        // packets that went through. At one packet per step, 400 steps could empty the whole queue
        // of 256 if nothing blocked.
        const size_t before = client.queuedPackets();
        testing::internal::CaptureStdout();
        for (int i = 0; i < 400; ++i) step(client);
        const std::string out = testing::internal::GetCapturedStdout();
        sent = before - client.queuedPackets();
        return countOf(out, line);
    };

    // The server reads nothing: the queue stalls, and says so.
    size_t sent = 0;
    size_t lines = stepAndCount(sent);
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, sent + 1) << sent << " packets went through";
    // A line logged at every blocked step would come to hundreds over 400 steps, which this bound
    // catches even if some packets trickle through.
    EXPECT_LT(lines, 10u);
    const size_t stalledAt = client.queuedPackets();
    // An empty queue here would mean that nothing stalled, and the second half would then prove
    // nothing.
    ASSERT_GT(stalledAt, 0u);

    // The server reads what is waiting once: packets go through, the send
    // blocks again, and that is said again.
    server.receiveWaiting();
    lines = stepAndCount(sent);
    EXPECT_LT(client.queuedPackets(), stalledAt);
    ASSERT_GT(client.queuedPackets(), 0u);
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, sent + 1) << sent << " packets went through";
    EXPECT_LT(lines, 10u);
    // A full socket buffer is not a failure: the connection stays up and no closed report is made.
    EXPECT_EQ(events(), "connected");
}

}  // namespace
