// One WebSocket's connection, as the service loop (WebSocketService) runs it:
// the library's events for it, the message being assembled, the sends
// waiting to be written, and the states the socket reads.
//
// A wss:// connection is the library's WebSocket client. On a plain ws://
// connection the loop reads and writes the protocol itself over the library's
// socket (WebSocketFrames.h), so every frame the server sends is checked as
// the protocol requires: the library would take a masked frame from a server.
//
// The socket holds it, and so does the loop while it connects, is connected
// or is asked to look at it: a socket deleted while its connection lives
// leaves it to the loop, which drops the connection and lets it go. The
// loop's callbacks never let an exception out: a failed allocation fails the
// connection (error, then close), and the others go on.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>

#include "engine/network/WebSocketFrames.h"
#include "engine/network/WebSocketInbox.h"

struct lws;
struct lws_context;

namespace veng::network {

class WebSocketConnection : public std::enable_shared_from_this<WebSocketConnection>,
                            private WebSocketFrameReader::Sink {
public:
    struct Endpoint {
        std::string address;
        std::string path;
        int port = 0;
        bool tls = false;
        std::string offered;  // the protocol names offered, comma-separated
    };

    WebSocketConnection();
    WebSocketConnection(const WebSocketConnection&) = delete;
    WebSocketConnection& operator=(const WebSocketConnection&) = delete;

    // Main thread, before the connection is handed to the loop.
    void setEndpoint(Endpoint endpoint) { _endpoint = std::move(endpoint); }

    // The connection's state (WebSocket::State), ahead of the socket's.
    int state() const { return _state.load(); }
    // Main thread: queues a message; false unless the connection is open.
    bool queue(std::string bytes, bool binary);
    // Main thread: starts the closing handshake (or abandons a connection
    // being made); false when it is neither open nor connecting.
    bool requestClose();
    // Main thread, as the socket goes: the loop drops the connection.
    void abandon();
    // Reports a connection that will not be made: the error, then the close.
    // Any thread; never throws.
    void deliverFailure(int error);

    // Any thread: has the loop look at it (a send, a close, room to read).
    void wake();

    // The loop's side.
    // Looks at it after a wake: starts connecting, resumes reading, writes.
    void serviceWake(lws_context* context);
    // One of the library's events for this connection's wsi.
    int handleEvent(lws* wsi, int reason, void* in, size_t len) noexcept;
    // The loop has ended: a connection never started reports its close.
    void loopEnded();

private:
    friend class WebSocketService;

    struct Outgoing {
        std::string bytes;
        bool binary;
    };

    int handle(lws* wsi, int reason, void* in, size_t len);
    void start(lws_context* context);
    void established(lws* wsi);
    // The connection's end: a close, or a failure if it never opened.
    void ended();
    // Writes the next frame of a plain connection; -1 once it is to be dropped.
    int writePlain(lws* wsi);
    // Reads a plain connection's bytes; -1 once it is to be dropped.
    int readPlain(lws* wsi, const char* bytes, size_t length);
    bool payload(const char* bytes, size_t length, uint64_t rest, bool finalFrame, bool binary) override;
    void control(int opcode, const char* bytes, size_t length) override;
    void writeNext(lws* wsi);
    // Takes one piece of a message, `rest` bytes of its frame still to come;
    // false when the message outgrows the bound.
    bool receive(lws* wsi, const char* bytes, size_t length, uint64_t rest, bool complete, bool binary);
    // Follows the inbox's answer after a piece or a wake.
    void follow(lws* wsi, WebSocketInbox::Reading reading);
    void armStallTimer(lws* wsi, long long microseconds);
    // Fails the connection: drops what it assembled, reports the error, and
    // tells the server `closeCode` on the next write.
    void fail(lws* wsi, int error, int closeCode);
    void dropIncoming();
    void deliverClose();

    Endpoint _endpoint;
    std::atomic<int> _state;
    std::atomic<bool> _closeRequested{false};
    std::atomic<bool> _abandoned{false};
    std::atomic<bool> _added{false};

    std::mutex _mutex;
    std::deque<Outgoing> _outgoing;  // guarded by _mutex

    // The wake list's (WebSocketService's lock).
    std::atomic<bool> _woken{false};
    std::shared_ptr<WebSocketConnection> _wakeHold;
    WebSocketConnection* _nextWoken = nullptr;

    // The loop's only.
    std::shared_ptr<WebSocketConnection> _loopHold;  // while it has a wsi or is being started
    lws* _wsi = nullptr;
    std::pmr::string _incoming;  // in the memory all sockets share
    bool _started = false;
    bool _readingPaused = false;
    bool _timerArmed = false;
    bool _established = false;
    int _failCode = 0;  // the close code to tell the server once failed
    bool _closeDelivered = false;
    // A plain connection's protocol.
    WebSocketHandshake _handshake;
    WebSocketFrameReader _reader;
    std::string _request;  // the opening request, until written
    bool _handshaking = false;
    bool _tooLarge = false;  // the reader stopped at a message past the bound
    bool _pongDue = false;
    std::string _pong;   // the last ping's payload
    int _closeCode = 0;  // the close frame to send (0: none)
    bool _closeSent = false;
    bool _dropNow = false;  // the server's close came after the client's
};

}  // namespace veng::network
