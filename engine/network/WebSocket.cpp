#include "engine/network/WebSocket.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "engine/director/Director.h"
#include "engine/network/WebSocketConnection.h"
#include "engine/network/WebSocketInbox.h"
#include "engine/network/WebSocketLibrary.h"
#include "engine/network/WebSocketService.h"

namespace veng::network {

namespace {

// Once the library is there, on the main thread: quiets its log, and has
// the loop stopped as the process exits. The TLS library cleans up from
// an exit handler of its own, registered as it starts; starting it here,
// before the handler that stops the loop is registered, makes that
// handler run first, whichever way the process exits (a script's os.exit,
// the end of main).
void prepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        websockets().lws_set_log_level(LLL_ERR, nullptr);
        websockets().OPENSSL_init_ssl(0, nullptr);
        std::atexit([] { WebSocket::stopAll(); });
    });
}

// Whether `text` holds a control character (CR and LF among them), which
// would end a line of the opening request early.
bool holdsControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The URL's parts; false when it is no usable ws:// or wss:// URL.
bool parseUrl(const std::string& url, WebSocketConnection::Endpoint& endpoint) {
    std::string cut = url;  // lws_parse_uri cuts its buffer into pieces
    const char* scheme = nullptr;
    const char* address = nullptr;
    const char* path = nullptr;
    int port = 0;
    if (url.find("://") == std::string::npos || holdsControlCharacter(url) ||
        websockets().lws_parse_uri(cut.data(), &scheme, &address, &port, &path) != 0 || !scheme || !address)
        return false;
    endpoint.tls = std::strcmp(scheme, "wss") == 0;
    endpoint.address = address;
    endpoint.path = std::string("/") + (path ? path : "");
    endpoint.port = port;
    return (endpoint.tls || std::strcmp(scheme, "ws") == 0) && !endpoint.address.empty() &&
           endpoint.port > 0 && endpoint.port <= 65535;
}

}  // namespace

WebSocket::WebSocket() : _connection(std::make_shared<WebSocketConnection>()) {}

WebSocket::~WebSocket() {
    // Nothing more reaches the delegate; the loop drops the connection.
    if (_enrolled) WebSocketInbox::instance().forget(_connection.get());
    _connection->abandon();
}

size_t WebSocket::heldBytesOfAll() { return WebSocketInbox::instance().heldBytes(); }

void WebSocket::stopAll() { WebSocketService::instance().stopAll(); }

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols) {
    if (_delegate) return false;
    _delegate = &delegate;
    // No main loop to report to, or no memory to report with: nothing more
    // can be told.
    if (!Director::getInstance()->getScheduler() ||
        !WebSocketInbox::instance().enrol(_connection.get(), this)) {
        _readyState = static_cast<int>(State::CLOSED);
        return false;
    }
    _enrolled = true;
    try {
        // Without the library no connection can be made: the socket fails as
        // one whose server cannot be reached.
        WebSocketConnection::Endpoint endpoint;
        if (!loadWebSocketLibrary() || !parseUrl(url, endpoint)) {
            fail(ErrorCode::CONNECTION_FAILURE);
            return false;
        }
        if (protocols)
            for (const std::string& name : *protocols) {
                if (holdsControlCharacter(name)) {
                    fail(ErrorCode::CONNECTION_FAILURE);
                    return false;
                }
                endpoint.offered += (endpoint.offered.empty() ? "" : ",") + name;
            }
        prepareLibrary();
        _connection->setEndpoint(std::move(endpoint));
        // Once the client has ended, or with no thread for the loop, no
        // connection is made.
        if (!WebSocketService::instance().add(_connection)) {
            fail(ErrorCode::CONNECTION_FAILURE);
            return false;
        }
    } catch (const std::bad_alloc&) {
        fail(ErrorCode::UNKNOWN);
        return false;
    }
    return true;
}

void WebSocket::fail(ErrorCode error) { _connection->deliverFailure(static_cast<int>(error)); }

void WebSocket::send(const std::string& message) { queue(message, false); }

void WebSocket::send(std::string&& message) { queue(std::move(message), false); }

void WebSocket::send(const unsigned char* binary, unsigned int length) {
    if (!binary && length) return;
    queue(std::string(reinterpret_cast<const char*>(binary), length), true);
}

void WebSocket::queue(std::string bytes, bool binary) {
    if (getReadyState() != State::OPEN) return;
    switch (_connection->queue(std::move(bytes), binary)) {
        case WebSocketConnection::Send::Queued:
            return;
        case WebSocketConnection::Send::Refused:
            // A refused message fails the socket: it closes from then on.
            _readyState = static_cast<int>(State::CLOSING);
            return;
        case WebSocketConnection::Send::NotOpen:
            // The connection has ended, and the script has not heard it yet:
            // the message is not read, and the script hears so before the
            // close.
            WebSocketInbox::instance().postError(_connection.get(),
                                                 static_cast<int>(ErrorCode::CONNECTION_FAILURE));
            return;
    }
}

void WebSocket::close() {
    if (_closeRequested || getReadyState() == State::CLOSED) return;
    // False once the connection has ended on the loop's side: its end waits
    // for the delegate, which hears it after the script's close as it would
    // have without it, and no message before it.
    _connection->requestClose();
    _readyState = static_cast<int>(State::CLOSING);
    _closeRequested = true;
    // The script is done with the messages: none that waits reaches it.
    WebSocketInbox::instance().scriptClosed(_connection.get());
}

void WebSocket::dispatch(WebSocketEvent& event) {
    switch (event.kind) {
        case WebSocketEvent::Kind::Open: {
            int connecting = static_cast<int>(State::CONNECTING);
            _readyState.compare_exchange_strong(connecting, static_cast<int>(State::OPEN));
            _delegate->notifyOpen(this);
            return;
        }
        case WebSocketEvent::Kind::Message: {
            // A message that came as the script closed the socket is not its.
            if (_closeRequested) return;
            Data data;
            data.bytes = event.bytes.data();
            data.len = static_cast<ssize_t>(event.bytes.size());
            data.isBinary = event.binary;
            _delegate->notifyMessage(this, data);
            return;
        }
        case WebSocketEvent::Kind::Error:
            _readyState = static_cast<int>(State::CLOSED);
            _delegate->notifyError(this, static_cast<ErrorCode>(event.error));
            return;
        case WebSocketEvent::Kind::Close:
            _readyState = static_cast<int>(State::CLOSED);
            _delegate->notifyClose(this);
            return;
    }
}

}  // namespace veng::network
