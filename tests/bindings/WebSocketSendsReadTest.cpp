// Whether the server read what a socket's script sent, as the socket's end
// tells the script: a clean close only when the server's close came after
// all of it (and, once the script closed, after the client's own close had
// reached the server), any other end the error before the close, TIME_OUT
// when the closing time ran out, CONNECTION_FAILURE otherwise. The script
// here is the engine socket's delegate, which hears the error's code.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketConnection.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"

namespace {

using bindings_test::numberedInOrder;
using bindings_test::WebSocketPeer;
using Peer = WebSocketPeer;
using veng::network::WebSocket;
using veng::network::WebSocketConnection;
using Clock = std::chrono::steady_clock;

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

// As its socket opens, sends `count` messages "1:sss…", "2:sss…" of `size`
// bytes, then closes the socket when `closes`; notes what it hears, as
// "open error TIME_OUT close".
class SendingScript : public WebSocket::Delegate {
public:
    SendingScript(int count, size_t size, bool closes) : _count(count), _size(size), _closes(closes) {}

    void open(const std::string& url) { _socket.init(*this, url); }
    WebSocket& socket() { return _socket; }
    bool ended() const { return heard.size() >= 5 && heard.compare(heard.size() - 5, 5, "close") == 0; }

    void notifyOpen(WebSocket* socket) override {
        heard += "open";
        for (int i = 1; i <= _count; ++i) {
            std::string message = std::to_string(i) + ":";
            message.resize(_size, 's');
            socket->send(message);
        }
        if (!_closes) return;
        socket->close();
        closedAt = Clock::now();
        closed = true;
    }
    void notifyMessage(WebSocket*, const WebSocket::Data&) override { heard += " message"; }
    void notifyClose(WebSocket*) override { heard += " close"; }
    void notifyError(WebSocket*, WebSocket::ErrorCode error) override {
        heard += error == WebSocket::ErrorCode::TIME_OUT             ? " error TIME_OUT"
                 : error == WebSocket::ErrorCode::CONNECTION_FAILURE ? " error CONNECTION_FAILURE"
                                                                     : " error UNKNOWN";
    }

    std::string heard;  // main thread
    Clock::time_point closedAt{};
    std::atomic<bool> closed{false};

private:
    int _count;
    size_t _size;
    bool _closes;
    WebSocket _socket;
};

using WebSocketSendsReadTest = bindings_test::WebSocketLuaTest;

const char* const kFailure = "open error CONNECTION_FAILURE close";
const char* const kTimedOut = "open error TIME_OUT close";

// Eight messages of 1 MiB, then close(), more than the kernel's buffers take
// before the server reads: the server sends its close (4001) as the script
// has closed, before it reads anything or after it has read a megabyte, with
// its FIN or without it, and reads on or not, on ws:// and wss://. The
// messages not yet written are let go, the server reads a part of them in
// order and hears its code back if it reads on, and the script hears the
// error before its close: TIME_OUT when nothing ended the stream within the
// closing time. A server that reads all, the client's close included, and
// then closes has read the eight: the script hears a clean close. (The
// script heard a clean close every time, the server having read none of the
// messages or three of the eight.)
TEST_F(WebSocketSendsReadTest, AServersCloseBeforeItReadTheSendsIsAnError) {
    constexpr int kMessages = 8;
    constexpr size_t kSize = 1u << 20;
    // The server's receive buffer: fixed, so however fast it reads its
    // megabyte, the client's close stays megabytes behind what it has read.
    constexpr int kReceiveBuffer = 256 << 10;
    enum class Closes { BeforeReading, AfterAMegabyte, AfterReadingAll };
    const struct {
        const char* what;
        Closes closes;
        bool fin;
        bool readsOn;
        bool onWss;
        const char* heard;
    } cases[] = {
        {"before reading, with its FIN, reading nothing", Closes::BeforeReading, true, false, true, kFailure},
        {"before reading, without its FIN, reading nothing", Closes::BeforeReading, false, false, false,
         kTimedOut},
        {"before reading, with its FIN, then reading", Closes::BeforeReading, true, true, true, kFailure},
        {"before reading, without its FIN, then reading", Closes::BeforeReading, false, true, true, kFailure},
        {"after reading a megabyte, with its FIN", Closes::AfterAMegabyte, true, true, true, kFailure},
        {"after reading a megabyte, without its FIN", Closes::AfterAMegabyte, false, true, true, kFailure},
        {"after reading the client's close, with its FIN", Closes::AfterReadingAll, true, true, true,
         "open close"},
        {"after reading the client's close, without its FIN", Closes::AfterReadingAll, false, true, true,
         "open close"},
    };
    for (bool tls : {false, true}) {
        for (const auto& c : cases) {
            if (tls && !c.onWss) continue;
            SCOPED_TRACE(std::string("the server closes ") + c.what + (tls ? ", wss" : ", ws"));
            SendingScript script(kMessages, kSize, true);
            const bool answers = c.closes == Closes::AfterReadingAll;
            // When the server sent what ends the client's closing: its close
            // with its FIN, its answer, or its FIN after its close.
            Clock::time_point endedAt = Clock::time_point::max();
            Peer peer(
                [&](Peer& p) {
                    while (!script.closed && !p.finishing()) pause();
                    if (c.closes == Closes::AfterAMegabyte)
                        for (size_t got = 0; got < kSize && !p.finishing();) got += p.read(kSize - got, 50);
                    if (answers && !p.readUntilClose(20000)) return;
                    const std::string close = Peer::closeFrame(answers ? 1000 : 4001);
                    if (c.fin || answers) endedAt = Clock::now();
                    if (c.fin)
                        p.sendAndEnd(close);
                    else
                        p.send(close);
                    if (!c.readsOn) {
                        while (!p.finishing()) pause();
                    } else if (c.fin) {
                        p.readUntilEnd(20000);
                    } else {
                        p.readUntilClose(20000);
                        if (!answers) endedAt = Clock::now();
                        p.endStream(20000);
                    }
                },
                kReceiveBuffer, tls ? bindings_test::testCertificates().trusted : "");
            script.open(peer.url());
            EXPECT_TRUE(pumpUntil([&] { return script.ended(); })) << script.heard;
            peer.finish();
            pumpFrames(3);
            const auto read = peer.messages();
            // A machine slow enough may let the closing time run out first:
            // TIME_OUT is then what the script is to hear.
            const bool mayHaveRunOut =
                endedAt - script.closedAt > WebSocketConnection::ClosingTime - std::chrono::seconds(1);
            if (mayHaveRunOut && script.heard != c.heard && script.heard == kTimedOut) continue;
            EXPECT_EQ(c.heard, script.heard);
            if (answers) {
                EXPECT_TRUE(numberedInOrder(read, kMessages, kSize, false));
                EXPECT_EQ(1000, peer.closeCode());
            } else {
                EXPECT_TRUE(numberedInOrder(read, kMessages - 1, kSize, true));
                if (!c.readsOn) {
                    EXPECT_EQ(0u, read.size());
                } else if (!c.fin) {
                    EXPECT_EQ(4001, peer.closeCode());
                }
            }
        }
    }
}

// Twenty messages of 10 bytes, then close(), to a server that never reads
// them (its kernel takes them), that resets the stream once its kernel has
// acknowledged them all, or ends it without a close once they are in its
// socket, unread, or that reads them and
// answers: only the answer is a clean close; the others give the error
// before the close, TIME_OUT when the closing time ran out. (What had left
// the client's socket counted as read: each was a clean close.)
TEST_F(WebSocketSendsReadTest, SendsCountAsReadOnlyWhenTheServersCloseAnswersTheClients) {
    constexpr int kMessages = 20;
    constexpr size_t kSize = 10;
    // The client's frames as they reach the server: each message's header
    // and mask, and its close.
    constexpr size_t kAllSent = kMessages * (kSize + 6) + 8;
    const auto holdingAll = [](Peer& p) {
        while (p.unread() < kAllSent && !p.finishing()) pause();
    };
    // Past the longest a kernel delays its acknowledgement (200 ms): the
    // client's socket then holds none of what it sent.
    constexpr std::chrono::milliseconds kAcknowledged{300};
    const auto waiting = [](Peer& p) {
        while (!p.finishing()) pause();
    };
    const struct {
        const char* what;
        Peer::Plan plan;
        const char* heard;
        int read;
    } cases[] = {
        {"never reads", waiting, kTimedOut, 0},
        {"resets the stream",
         [&](Peer& p) {
             holdingAll(p);
             std::this_thread::sleep_for(kAcknowledged);
             p.resetStream();
         },
         kFailure, 0},
        {"ends its stream without a close",
         [&](Peer& p) {
             holdingAll(p);
             p.endWriting();
             waiting(p);
         },
         kFailure, 0},
        {"reads them and answers",
         [](Peer& p) {
             if (p.readUntilClose(20000)) p.send(Peer::closeFrame(1000));
             p.endStream(20000);
         },
         "open close", kMessages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("the server ") + c.what);
        SendingScript script(kMessages, kSize, true);
        Peer peer(c.plan);
        script.open(peer.url());
        EXPECT_TRUE(pumpUntil([&] { return script.ended(); })) << script.heard;
        peer.finish();
        pumpFrames(3);
        EXPECT_EQ(c.heard, script.heard);
        EXPECT_TRUE(numberedInOrder(peer.messages(), c.read, kSize, false));
    }
}

// A message the script sends once the server's close has come and been
// answered, the socket still reading open to the script as the server has
// not ended its stream: it is never written, and the script hears the error
// before the close. (It was let go, and the script heard a clean close.)
TEST_F(WebSocketSendsReadTest, AMessageSentAfterTheServersCloseCameIsAnError) {
    SendingScript script(0, 0, false);
    std::atomic<bool> answered{false}, sent{false};
    Peer peer([&](Peer& p) {
        p.send(Peer::closeFrame(4001));
        answered = p.readUntilClose(20000);
        while (!sent && !p.finishing()) pause();
        p.endStream(20000);
    });
    script.open(peer.url());
    ASSERT_TRUE(pumpUntil([&] { return answered && script.heard == "open"; })) << script.heard;
    script.socket().send("late");
    EXPECT_EQ(WebSocket::State::OPEN, script.socket().getReadyState());
    sent = true;
    EXPECT_TRUE(pumpUntil([&] { return script.ended(); })) << script.heard;
    pumpFrames(3);
    EXPECT_EQ(kFailure, script.heard);
    EXPECT_EQ(4001, peer.closeCode());
    EXPECT_TRUE(peer.messages().empty());
}

}  // namespace
