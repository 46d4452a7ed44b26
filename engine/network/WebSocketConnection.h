// One WebSocket's connection, as the service loop (WebSocketService) runs it:
// the library's events for it, the message being assembled, the sends
// waiting to be written, and the states the socket reads.
//
// Every connection is a plain socket of the library's over which the loop
// speaks the protocol itself (WebSocketFrames.h), so every frame a server
// sends is checked as the protocol requires; a wss:// connection runs its
// TLS over that socket (WebSocketTls.h). A host name is looked up, and the
// TLS set-up made, off the loop (WebSocketResolver.h); a name's addresses
// are tried in turn until one takes the connection.
//
// The socket holds it, and so does the loop while it is being prepared,
// connects, is connected or is asked to look at it: a socket deleted while
// its connection lives leaves it to the loop, which drops the connection and
// lets it go. The loop's callbacks never let an exception out: a failed
// allocation fails the connection (error, then close), and the others go on.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/network/WebSocketFrames.h"
#include "engine/network/WebSocketInbox.h"
#include "engine/network/WebSocketTls.h"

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
    // The resolver's: the addresses to try (none when the lookup or the TLS
    // set-up failed); wakes it.
    void prepared(std::vector<std::string> addresses);

    // The loop's side.
    // Looks at it after a wake: starts connecting, resumes reading, writes.
    void serviceWake(lws_context* context);
    // One of the library's events for this connection's wsi.
    int handleEvent(lws* wsi, int reason, void* in, size_t len) noexcept;
    // The loop has ended (or, for one the resolver still held, the client):
    // a connection not yet ended reports it.
    void loopEnded();

private:
    friend class WebSocketService;

    struct Outgoing {
        std::string bytes;
        bool binary;
    };

    int handle(lws* wsi, int reason, void* in, size_t len);
    void start(lws_context* context);
    // Connects to the next address to try; ends as failed when none is left.
    void connect(lws_context* context);
    void established(lws* wsi);
    // The loop is done with it: it no longer reads, reports its end and lets
    // the loop's hold go.
    void finish();
    // The connection's end: a close, or a failure if it never opened.
    void ended();
    // Writes the next frame; -1 once the connection is to be dropped.
    int write(lws* wsi);
    // Sends `frame` (laid out after LWS_PRE bytes); false when the TLS broke.
    bool send(lws* wsi, std::vector<unsigned char>& frame);
    // Writes what the TLS session has to send.
    void flushTls(lws* wsi);
    // Reads the protocol's bytes; -1 once the connection is to be dropped.
    int readPlain(lws* wsi, const char* bytes, size_t length);
    // Reads what the TLS session can decrypt, unless reading is paused; -1
    // once the connection is to be dropped.
    int readTls(lws* wsi);
    bool payload(const char* bytes, size_t length, uint64_t rest, bool finalFrame, bool binary) override;
    void control(int opcode, const char* bytes, size_t length) override;
    bool paused() const override { return _readingPaused; }
    bool writeNext(lws* wsi);
    // Takes one piece of a message, `rest` bytes of its frame still to come
    // (its last frame when `finalFrame`); false when the message outgrows the
    // bound.
    bool receive(lws* wsi, const char* bytes, size_t length, uint64_t rest, bool finalFrame, bool binary);
    // Follows the inbox's answer after a piece or a wake: stops reading, or
    // reads what the reader kept and reads on.
    void follow(lws* wsi, WebSocketInbox::Reading reading);
    // Has the timer weigh the peer's progress, unless it is set: every
    // connection that holds part of a message or unsent bytes is watched.
    void watchPeer(lws* wsi);
    void armStallTimer(lws* wsi, long long microseconds);
    // The bytes that wait for it unread: in its socket, its TLS session and
    // its reader.
    size_t unreadBytes(lws* wsi) const;
    // Fails the connection: drops what it assembled, reports the error, and
    // tells the server `closeCode` on the next write.
    void fail(lws* wsi, int error, int closeCode);
    void dropIncoming();
    void deliverClose();
    std::string hostHeader() const;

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

    // Until the resolver has told them (_prepared), guarded by _mutex; then
    // the loop's.
    std::vector<std::string> _addresses;
    std::atomic<bool> _prepared{false};

    // The loop's only.
    std::shared_ptr<WebSocketConnection> _loopHold;  // from its start until it ends
    lws* _wsi = nullptr;
    WebSocketBytes _incoming;  // the message being assembled
    bool _started = false;
    bool _preparing = false;  // with the resolver
    bool _finished = false;
    size_t _nextAddress = 0;      // in _addresses
    bool _connectFailed = false;  // the library could not connect the wsi
    bool _connectAgain = false;   // to the next address, once woken
    bool _inConnectCall = false;
    bool _destroyedInCall = false;
    bool _connected = false;  // the socket is connected
    bool _readingPaused = false;
    bool _timerArmed = false;
    bool _established = false;
    int _failCode = 0;  // the close code to tell the server once failed
    bool _closeDelivered = false;
    // The protocol.
    std::unique_ptr<WebSocketTls> _tls;  // a wss:// connection's, once connected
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
