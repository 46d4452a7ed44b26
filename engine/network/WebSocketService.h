// The one service loop of every WebSocket of the client: one library
// context and one thread, started with the first socket. The loop does no
// blocking work: host names are looked up, and TLS is set up (the CA bundle
// read once, for the first wss:// connection), by the resolver on threads
// of its own (WebSocketResolver.h). Connections are added to the running loop and
// taken from it; a connection costs its socket and buffers, not a thread or
// a context. The client's end stops the resolver and the loop and joins
// their threads, whatever they are doing; the connections still open are
// dropped and report their close, and none is made afterwards.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

struct lws;
struct lws_context;

namespace veng::network {

class WebSocketConnection;

// The protocol every connection binds.
const char* webSocketProtocolName();

class WebSocketService {
public:
    static WebSocketService& instance();

    // Main thread: hands the connection to the loop, which starts it; false
    // when the loop cannot run (no thread to be had) or the client has ended.
    bool add(const std::shared_ptr<WebSocketConnection>& connection);
    // Any thread: has the loop look at the connection. Never allocates.
    void wake(WebSocketConnection* connection);
    // Main thread: stops the loop and joins its thread; nothing is added
    // afterwards.
    void stopAll();
    // Whether the client's end has begun stopping the loop.
    bool stopping() const { return _stop; }

    // The library's callback for every connection.
    static int callback(lws* wsi, int reason, void* user, void* in, size_t len);

private:
    WebSocketService() = default;
    void run();
    void pushWokenLocked(WebSocketConnection* connection);
    // Takes the connections woken so far, in the order they were woken.
    WebSocketConnection* takeWokenLocked();
    void serviceWakes();
    // Looks at each of the woken connections in turn, with the running
    // loop's context, or tells each that the loop has ended (null).
    static void lookAtEach(WebSocketConnection* woken, lws_context* context);

    std::mutex _mutex;
    lws_context* _context = nullptr;        // guarded by _mutex; the loop makes and destroys it
    WebSocketConnection* _woken = nullptr;  // guarded by _mutex; newest first
    bool _running = false;                  // guarded by _mutex
    bool _ended = false;                    // guarded by _mutex
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

}  // namespace veng::network
