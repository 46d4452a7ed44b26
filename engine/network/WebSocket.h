// The engine's WebSocket client (libwebsockets). Each socket runs the
// library's service loop on a thread of its own; sends go through a locked
// queue that the loop drains, and every event (open, message, close, error)
// reaches the delegate on the main thread, through the director's scheduler.
//
// The ready state moves 0 connecting -> 1 open -> 2 closing -> 3 closed (a
// failed connection goes straight to 3). A failure is reported as an error
// followed by a close, so a delegate always sees a close last.
//
// A message longer than MaxMessageSize fails the connection: the socket tells
// the server why (close code 1009) and the delegate gets the error and the
// close. Nothing of such a message is kept past the bound, and a frame whose
// header announces more is refused as its first bytes arrive.
//
// Received messages wait for the main thread in bounded number and bytes
// (MaxWaitingMessages, MaxWaitingBytes), and all sockets together within the
// bound of all (WebSocketInbox, which keeps the one account and decides when
// a socket stops reading and when it reads again). A stopped socket's further
// messages wait in the connection. Nothing is dropped and each socket's order
// is kept: a peer that sends faster than the delegate takes its messages is
// slowed down, not buffered for. A socket that does not read answers no ping
// meanwhile. After the script's own close() no message reaches the delegate,
// and every socket's delegate hears its close once.
//
// Deleting a socket is safe at any moment (main thread): the destructor
// stops the loop, which drops the connection, joins the thread and drops
// every event still queued for the delegate. The client's end stops every
// socket's loop and joins its thread before the libraries the loops use are
// torn down (stopAll).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/WebSocketInbox.h"

struct lws;
struct lws_context;

namespace veng {
class Scheduler;
}

namespace veng::network {

class WebSocket {
public:
    enum class State : int { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };
    enum class ErrorCode : int { TIME_OUT = 0, CONNECTION_FAILURE = 1, UNKNOWN = 2 };

    // The longest message taken, the same bound as a game-server frame's.
    static constexpr size_t MaxMessageSize = 16u << 20;
    // Received messages waiting for the main thread before the socket stops
    // reading: their number (small ones cost more than their bytes) and the
    // bytes they hold. One message of MaxMessageSize always gets through.
    static constexpr size_t MaxWaitingMessages = 1024;
    static constexpr size_t MaxWaitingBytes = 16u << 20;

    // A received message: its bytes (valid during the call) and whether it
    // came as a binary message.
    struct Data {
        const char* bytes = nullptr;
        ssize_t len = 0;
        bool isBinary = false;
    };

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void notifyOpen(WebSocket* socket) = 0;
        virtual void notifyMessage(WebSocket* socket, const Data& data) = 0;
        virtual void notifyClose(WebSocket* socket) = 0;
        virtual void notifyError(WebSocket* socket, ErrorCode error) = 0;
    };

    WebSocket();
    virtual ~WebSocket();

    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts connecting to a "ws://" or "wss://" URL, offering `protocols`
    // (none when null or empty). wss verifies the server's certificate. A URL
    // that cannot be used, a second init, or no main loop to report to gives
    // false; the delegate (when there is a main loop) then gets the error and
    // the close. Main thread.
    bool init(Delegate& delegate, const std::string& url,
              const std::vector<std::string>* protocols = nullptr);

    // Queues a text or a binary message; ignored unless the socket is open.
    void send(const std::string& message);
    void send(const unsigned char* binary, unsigned int length);
    // Starts the closing handshake (or abandons a connection being made).
    void close();

    // The state as the delegate has been told it: open once the open event
    // is delivered, closed once the error or the close is, closing from a
    // close asked for. The connection's own state runs ahead of it on the
    // service thread.
    State getReadyState() const { return static_cast<State>(_readyState.load()); }

    // The bytes all sockets hold for the main thread now: received messages
    // not yet delivered and messages being assembled.
    static size_t heldBytesOfAll();

    // The client's end (main thread): stops every socket's loop, which drops
    // its connection, and joins its thread, whatever the socket is doing
    // (loading the CA bundle, connecting, reading); sockets made afterwards
    // do not connect. Runs by itself when the process exits, before the TLS
    // library's own clean-up.
    static void stopAll();

private:
    struct Outgoing {
        std::string bytes;
        bool binary;
    };

    struct Endpoint {
        std::string address;
        std::string path;
        int port = 0;
        bool tls = false;
    };
    friend struct WebSocketService;
    friend class WebSocketInbox;

    int handleEvent(lws* wsi, int reason, void* in, size_t len);
    void serviceLoop(Endpoint endpoint);
    void writeNext(lws* wsi);
    void wakeServiceLoop();
    void queue(Outgoing message);
    // Main thread: hands one event to the delegate (the inbox's drain).
    void dispatch(WebSocketEvent& event);
    // Hands an event to the main thread; it is dropped once the socket is
    // gone. These run only once init has the scheduler.
    void deliver(WebSocketEvent::Kind kind, ErrorCode error = ErrorCode::UNKNOWN);
    void deliverFailure(ErrorCode error);
    void deliverError(ErrorCode error);
    void deliverClose();
    // Takes one piece of a message; false when the message outgrows the bound.
    bool receive(lws* wsi, const char* bytes, size_t length);
    // Service thread: follows the inbox's answer after a piece or a wake.
    void follow(lws* wsi, WebSocketInbox::Reading reading);
    // Service thread: what a message being assembled held is let go.
    void dropIncoming();

    Delegate* _delegate = nullptr;
    Scheduler* _scheduler = nullptr;                               // retained: where events are delivered
    std::atomic<int> _state{static_cast<int>(State::CONNECTING)};  // the connection's
    std::atomic<int> _readyState{static_cast<int>(State::CONNECTING)};  // the delegate's
    std::atomic<bool> _stopRequested{false};
    std::atomic<bool> _closeRequested{false};
    std::vector<std::string> _protocols;  // offered names, in order
    std::thread _thread;

    std::mutex _mutex;
    lws_context* _context = nullptr;  // guarded by _mutex; the service thread makes and destroys it
    std::deque<Outgoing> _outgoing;   // guarded by _mutex

    // Service thread only.
    lws* _wsi = nullptr;
    std::pmr::string _incoming;  // in the memory all sockets share
    bool _readingPaused = false;
    bool _onAllowance = false;  // its patience timer runs
    bool _established = false;
    bool _refused = false;  // a message passed the bound: the connection is being dropped
    bool _closeDelivered = false;
};

}  // namespace veng::network
