#include "engine/network/WebSocketService.h"

#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketConnection.h"
#include "engine/network/WebSocketLibrary.h"
#include "engine/network/WebSocketResolver.h"
#include "engine/network/WebSocketTls.h"

namespace veng::network {

namespace {

int serviceCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    return WebSocketService::callback(wsi, reason, user, in, len);
}

// Every connection binds this one protocol; the names a socket offers go in
// its request, and the library takes the server's choice only among them.
lws_protocols kProtocols[] = {
    {"veltrine-ws", serviceCallback, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

const char* webSocketProtocolName() { return kProtocols[0].name; }

// Never destroyed: the end runs as the process exits.
WebSocketService& WebSocketService::instance() {
    static auto* service = new WebSocketService();
    return *service;
}

bool WebSocketService::add(const std::shared_ptr<WebSocketConnection>& connection) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_ended) return false;
    if (!_running) {
        // A loop whose context could not be made has ended; a new one tries again.
        if (_thread.joinable()) _thread.join();
        _stop = false;
        try {
            _thread = std::thread(&WebSocketService::run, this);
        } catch (const std::system_error&) {
            return false;
        }
        _running = true;
    }
    connection->_added = true;
    if (!connection->_woken.exchange(true)) pushWokenLocked(connection.get());
    return true;
}

void WebSocketService::wake(WebSocketConnection* connection) {
    if (connection->_woken.exchange(true)) return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_running) {
        // No loop to look at it: a connection is added only while one runs.
        connection->_woken = false;
        return;
    }
    pushWokenLocked(connection);
}

void WebSocketService::pushWokenLocked(WebSocketConnection* connection) {
    connection->_wakeHold = connection->shared_from_this();
    connection->_nextWoken = _woken;
    _woken = connection;
    if (_context) websockets().lws_cancel_service(_context);
}

WebSocketConnection* WebSocketService::takeWokenLocked() {
    WebSocketConnection* reversed = nullptr;
    while (_woken) {
        WebSocketConnection* next = _woken->_nextWoken;
        _woken->_nextWoken = reversed;
        reversed = _woken;
        _woken = next;
    }
    return reversed;
}

void WebSocketService::stopAll() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _ended = true;
    }
    // The resolver first, while the loop runs: what it finishes meanwhile
    // still reaches the loop, and what it had not is ended below.
    std::vector<std::shared_ptr<WebSocketConnection>> unresolved = WebSocketResolver::instance().stop();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
        if (_context) websockets().lws_cancel_service(_context);
    }
    if (_thread.joinable()) _thread.join();
    for (const std::shared_ptr<WebSocketConnection>& connection : unresolved) connection->loopEnded();
    WebSocketTls::release();
}

int WebSocketService::callback(lws* wsi, int reason, void* /*user*/, void* in, size_t len) {
    if (reason == LWS_CALLBACK_EVENT_WAIT_CANCELLED) {
        instance().serviceWakes();
        return 0;
    }
    auto* connection =
        static_cast<WebSocketConnection*>(wsi ? websockets().lws_get_opaque_user_data(wsi) : nullptr);
    return connection ? connection->handleEvent(wsi, reason, in, len) : 0;
}

void WebSocketService::serviceWakes() {
    lws_context* context = nullptr;
    WebSocketConnection* woken = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        context = _context;
        woken = takeWokenLocked();
    }
    lookAtEach(woken, context);
}

void WebSocketService::lookAtEach(WebSocketConnection* woken, lws_context* context) {
    while (woken) {
        WebSocketConnection* connection = woken;
        woken = connection->_nextWoken;
        connection->_nextWoken = nullptr;
        // Held while it is looked at: the loop may let it go meanwhile.
        std::shared_ptr<WebSocketConnection> hold = std::move(connection->_wakeHold);
        connection->_woken = false;
        if (context)
            connection->serviceWake(context);
        else
            connection->loopEnded();
    }
}

void WebSocketService::run() {
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = kProtocols;
    info.gid = -1;
    info.uid = -1;
    // The library does no TLS: the wss connections' is the client's own
    // (WebSocketTls.h), so making the context reads no CA bundle.
    info.options = 0;
    lws_context* context = _stop ? nullptr : websockets().lws_create_context(&info);
    if (context) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _context = context;
        }
        // What was added while the context was made.
        serviceWakes();
        while (!_stop) websockets().lws_service(context, 0);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _context = nullptr;
        }
        // Drops every connection still open; each reports its close.
        websockets().lws_context_destroy(context);
    }
    WebSocketConnection* left = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        left = takeWokenLocked();
        _running = false;
    }
    lookAtEach(left, nullptr);
}

}  // namespace veng::network
