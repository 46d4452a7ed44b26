// A WebSocket server on 127.0.0.1 for one client, whose every step a test
// writes. It waits for its client for as long as the test does (until it
// asks the plan to finish or for its outcome), and counts the time the
// client has for its opening request from its connection on. Once it has
// accepted the client's opening request, the test's plan
// runs on a thread of its own and sends frames, reads at its own pace (or not
// at all), and closes and ends its stream as the peer it plays would. It
// follows the client's frames as it reads them, so it knows the client's
// messages and the code of its close frame, and it tells how the client's
// stream ended: in order (FIN), or with a reset. Over TLS (wss://) it runs
// the session itself on the accepted socket, so its pace is the pace at
// which it reads the socket, as over ws://.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/LoopbackListener.h"

namespace bindings_test {

class WebSocketPeer {
public:
    using Plan = std::function<void(WebSocketPeer&)>;
    enum class End { NotSeen, Fin, Reset };
    // A data message of the client's: its length, its first bytes (at most
    // 16) and the digest of all its bytes, unmasked.
    struct Message {
        size_t length = 0;
        std::string head;
        uint64_t digest = kDigestStart;
    };
    // The digest (FNV-1a) of a payload, a byte at a time from kDigestStart.
    static constexpr uint64_t kDigestStart = 14695981039346656037ull;
    static uint64_t digested(uint64_t digest, unsigned char byte) {
        return (digest ^ byte) * 1099511628211ull;
    }
    static uint64_t digestOf(const std::string& payload);

    // `receiveBuffer`: the size of the accepted socket's receive buffer, for
    // a peer that reads little (0: the system's), offered to the client as
    // it connects; `tlsPem`: a key and its certificate, to speak wss:// with
    // (empty: ws://).
    explicit WebSocketPeer(Plan plan, int receiveBuffer = 0, const std::string& tlsPem = {});
    // Asks the plan to finish and waits for it; then closes the socket.
    ~WebSocketPeer();
    WebSocketPeer(const WebSocketPeer&) = delete;
    WebSocketPeer& operator=(const WebSocketPeer&) = delete;

    // "ws://127.0.0.1:<port>/", or wss://.
    std::string url() const;
    int port() const { return _listener.port(); }

    // Frames a server sends: whole, unmasked.
    static std::string frame(unsigned char firstByte, const std::string& payload);
    static std::string text(const std::string& payload) { return frame(0x81, payload); }
    static std::string closeFrame(int code);

    // The plan's steps, on its thread.
    // Sends `bytes` whole; false once the client is gone.
    bool send(const std::string& bytes);
    // Reads what has come, at most `most` bytes of the socket's, waiting up
    // to `waitMs` for the first of them: the number read (0 when none came,
    // or the stream ended).
    size_t read(size_t most, int waitMs);
    // Reads until the client's close frame has come: false when the stream
    // ended or `limitMs` passed first (what has come is read whatever the
    // limit).
    bool readUntilClose(int limitMs);
    // Reads until `count` of the client's data messages have come whole:
    // false when the stream ended, the client's close came or `limitMs`
    // passed first.
    bool readMessages(size_t count, int limitMs);
    // Reads `bytesPerSecond` on average from the call on (a pause leaves the
    // bytes it owes to be read at once as it ends) until the client's close
    // frame has come; false when the stream ended or the test asked it to
    // finish first. At 0 it reads nothing.
    bool readAtPace(size_t bytesPerSecond);
    // Ends its side of the stream (FIN; over TLS, the session's end first).
    void endWriting();
    // Sends `bytes` and ends its side with the last of them, in one segment.
    bool sendAndEnd(const std::string& bytes);
    // Reads until the client's end, or `limitMs`.
    End readUntilEnd(int limitMs);
    // The bytes of the client's that its socket holds unread (over TLS,
    // encrypted).
    size_t unread() const;
    // Ends the stream with a reset, whatever its socket holds; nothing more is
    // read or sent.
    void resetStream();
    // Ends its side and reads until the client's end, or `limitMs`; Fin only
    // when no reset followed (as one does when the client had closed while
    // bytes were still on their way to it).
    End endStream(int limitMs);
    // Whether the test asked it to finish.
    bool finishing() const { return _finish; }

    // The test's side, at any time: the plan is to end; the bytes read so
    // far.
    void finish() { _finish = true; }
    size_t bytesRead() const { return _bytesRead; }

    // Once the plan has run (they wait for it): the code of the client's
    // close frame (0: none came), and how the client's stream ended.
    int closeCode();
    End end();
    // Once the plan has run: the client's data messages that came before its
    // close frame, in order.
    std::vector<Message> messages();

private:
    struct Tls;

    void run(const Plan& plan);
    // Over TLS: makes the session's handshake; false when it fails or the
    // deadline passes.
    bool shakeHands(std::chrono::steady_clock::time_point deadline);
    // Reads the client's opening request and accepts it.
    bool acceptRequest(std::chrono::steady_clock::time_point deadline);
    // Sends the socket's bytes whole (`flags` on the last send).
    bool sendRaw(const std::string& bytes, int flags = 0);
    // What the session has to send.
    std::string tlsOutput();
    // What the client sent (decrypted over TLS) in `length` bytes of the
    // socket's.
    std::string plain(const unsigned char* bytes, size_t length);
    void join();
    // Follows the client's frames through `length` more bytes.
    void follow(const unsigned char* bytes, size_t length);
    void frameEnded();
    // Takes a result of recv.
    void noteReceived(const unsigned char* bytes, ssize_t got);

    test_support::LoopbackListener _listener;
    std::unique_ptr<Tls> _tls;
    int _socket = -1;
    std::atomic<bool> _finish{false};
    std::atomic<bool> _awaited{false};  // the test asked for the outcome
    std::atomic<size_t> _bytesRead{0};
    // The plan's thread's until it is joined.
    End _end = End::NotSeen;
    int _closeCode = 0;
    bool _closeSeen = false;
    // Where the client's frames stand.
    unsigned char _header[14] = {};
    size_t _headerHave = 0;
    uint64_t _payloadLeft = 0;
    bool _inPayload = false;
    bool _closing = false;  // the payload being read is a close frame's
    std::string _closePayload;
    uint64_t _payloadAt = 0;  // in the frame being read
    std::vector<Message> _messages;
    size_t _messagesWhole = 0;
    std::thread _thread;
};

// Whether the client's messages are "1:", "2:", ... in order, each `size`
// bytes long; `count` of them, or any number up to it for `prefix`.
testing::AssertionResult numberedInOrder(const std::vector<WebSocketPeer::Message>& messages, int count,
                                         size_t size, bool prefix);
// The same for messages of the sizes listed, in order.
testing::AssertionResult numberedInOrder(const std::vector<WebSocketPeer::Message>& messages,
                                         const std::vector<size_t>& sizes, bool prefix);

// For test messages: the name of an end.
void PrintTo(WebSocketPeer::End end, std::ostream* out);

}  // namespace bindings_test
