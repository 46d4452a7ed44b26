#include "engine/network/WebSocket.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/WebSocketInbox.h"
#include "engine/network/WebSocketLibrary.h"
#include "engine/network/WebSocketMemory.h"

namespace veng::network {

namespace {

// The system's CA bundle, which wss checks servers against.
const char* const kCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// A connection uses a handful of descriptors (its socket, the wake pipe);
// without a limit the library sizes its tables to the process's limit.
constexpr unsigned kDescriptorsPerSocket = 8;

// The sockets whose service thread may run, and whether the client has
// ended. Never destroyed: the end runs as the process exits.
struct Registry {
    std::mutex mutex;
    std::vector<WebSocket*> sockets;
    bool ended = false;
};

Registry& registry() {
    static auto* sockets = new Registry();
    return *sockets;
}

// Once the library is there, on the main thread: quiets its log, and has
// the sockets stopped as the process exits. The TLS library cleans up from
// an exit handler of its own, registered as it starts; starting it here,
// before the handler that stops the sockets is registered, makes that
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

}  // namespace

// The library's callback, shared by every protocol name a socket offers.
struct WebSocketService {
    static int callback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in, size_t len) {
        auto* socket =
            static_cast<WebSocket*>(websockets().lws_context_user(websockets().lws_get_context(wsi)));
        return socket ? socket->handleEvent(wsi, reason, in, len) : 0;
    }
};

WebSocket::WebSocket() : _incoming(&webSocketMemory()) {}

WebSocket::~WebSocket() {
    {
        Registry& sockets = registry();
        std::lock_guard<std::mutex> lock(sockets.mutex);
        sockets.sockets.erase(std::remove(sockets.sockets.begin(), sockets.sockets.end(), this),
                              sockets.sockets.end());
    }
    _stopRequested = true;
    wakeServiceLoop();
    if (_thread.joinable()) _thread.join();
    WebSocketInbox::instance().forget(this);
    safeRelease(_scheduler);
}

size_t WebSocket::heldBytesOfAll() { return WebSocketInbox::instance().heldBytes(); }

void WebSocket::stopAll() {
    Registry& sockets = registry();
    std::lock_guard<std::mutex> lock(sockets.mutex);
    sockets.ended = true;
    // All are asked first, so their loops wind down together.
    for (WebSocket* socket : sockets.sockets) {
        socket->_stopRequested = true;
        socket->wakeServiceLoop();
    }
    for (WebSocket* socket : sockets.sockets)
        if (socket->_thread.joinable()) socket->_thread.join();
    sockets.sockets.clear();
}

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols) {
    if (_delegate) return false;
    _delegate = &delegate;
    _scheduler = Director::getInstance()->getScheduler();
    if (!_scheduler) {
        _state = static_cast<int>(State::CLOSED);
        _readyState = static_cast<int>(State::CLOSED);
        return false;
    }
    _scheduler->retain();
    WebSocketInbox::instance().enrol(this, _scheduler);
    if (protocols) _protocols = *protocols;
    // Without the library no connection can be made: the socket fails as one
    // whose server cannot be reached.
    if (!loadWebSocketLibrary()) {
        deliverFailure(ErrorCode::CONNECTION_FAILURE);
        return false;
    }

    Endpoint endpoint;
    std::string cut = url;  // lws_parse_uri cuts its buffer into pieces
    const char* scheme = nullptr;
    const char* address = nullptr;
    const char* path = nullptr;
    int port = 0;
    const bool parsed = url.find("://") != std::string::npos &&
                        websockets().lws_parse_uri(cut.data(), &scheme, &address, &port, &path) == 0 &&
                        scheme && address;
    if (parsed) {
        endpoint.tls = std::strcmp(scheme, "wss") == 0;
        endpoint.address = address;
        endpoint.path = std::string("/") + (path ? path : "");
        endpoint.port = port;
    }
    if (!parsed || (!endpoint.tls && std::strcmp(scheme, "ws") != 0) || endpoint.address.empty() ||
        endpoint.port <= 0 || endpoint.port > 65535) {
        deliverFailure(ErrorCode::CONNECTION_FAILURE);
        return false;
    }
    prepareLibrary();
    Registry& sockets = registry();
    std::lock_guard<std::mutex> lock(sockets.mutex);
    // Once the client has ended, no connection is made.
    if (sockets.ended) {
        deliverFailure(ErrorCode::CONNECTION_FAILURE);
        return false;
    }
    sockets.sockets.push_back(this);
    _thread = std::thread(&WebSocket::serviceLoop, this, std::move(endpoint));
    return true;
}

void WebSocket::send(const std::string& message) { queue({message, false}); }

void WebSocket::send(const unsigned char* binary, unsigned int length) {
    if (!binary && length) return;
    queue({std::string(reinterpret_cast<const char*>(binary), length), true});
}

void WebSocket::queue(Outgoing message) {
    if (getReadyState() != State::OPEN || _state != static_cast<int>(State::OPEN)) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _outgoing.push_back(std::move(message));
    }
    wakeServiceLoop();
}

void WebSocket::close() {
    int state = static_cast<int>(State::OPEN);
    if (!_state.compare_exchange_strong(state, static_cast<int>(State::CLOSING))) {
        state = static_cast<int>(State::CONNECTING);
        if (!_state.compare_exchange_strong(state, static_cast<int>(State::CLOSING))) return;
    }
    _readyState = static_cast<int>(State::CLOSING);
    _closeRequested = true;
    // The script is done with the messages: none that waits reaches it.
    WebSocketInbox::instance().scriptClosed(this);
    wakeServiceLoop();
}

void WebSocket::wakeServiceLoop() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_context) websockets().lws_cancel_service(_context);
}

void WebSocket::deliver(WebSocketEvent::Kind kind, ErrorCode error) {
    WebSocketEvent event;
    event.kind = kind;
    event.error = static_cast<int>(error);
    WebSocketInbox::instance().post(this, std::move(event));
}

void WebSocket::deliverFailure(ErrorCode error) {
    _state = static_cast<int>(State::CLOSED);
    deliverError(error);
    deliverClose();
}

void WebSocket::deliverError(ErrorCode error) { deliver(WebSocketEvent::Kind::Error, error); }

void WebSocket::deliverClose() {
    _state = static_cast<int>(State::CLOSED);
    _closeDelivered = true;
    deliver(WebSocketEvent::Kind::Close);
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

void WebSocket::serviceLoop(Endpoint endpoint) {
    // Every offered name is a protocol of the context: the library accepts
    // the server's choice only among them. With none offered, one unnamed
    // entry serves the connection.
    std::vector<lws_protocols> table;
    std::string offered;
    for (const std::string& name : _protocols) {
        table.push_back({name.c_str(), WebSocketService::callback, 0, 0, 0, nullptr, 0});
        offered += (offered.empty() ? "" : ",") + name;
    }
    if (table.empty()) table.push_back({"veltrine-ws", WebSocketService::callback, 0, 0, 0, nullptr, 0});
    table.push_back({nullptr, nullptr, 0, 0, 0, nullptr, 0});

    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = table.data();
    info.gid = -1;
    info.uid = -1;
    info.user = this;
    info.fd_limit_per_thread = kDescriptorsPerSocket;
    if (endpoint.tls) {
        info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        info.client_ssl_ca_filepath = kCaBundle;
    }
    lws_context* context = websockets().lws_create_context(&info);
    if (!context) {
        deliverFailure(ErrorCode::UNKNOWN);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _context = context;
    }
    // A stop asked for while the context was made found no loop to wake; it
    // is seen here, and no connection is started.
    if (_stopRequested) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _context = nullptr;
        }
        websockets().lws_context_destroy(context);
        if (!_closeDelivered) deliverClose();
        return;
    }

    lws_client_connect_info connect;
    std::memset(&connect, 0, sizeof connect);
    connect.context = context;
    connect.address = endpoint.address.c_str();
    connect.port = endpoint.port;
    connect.path = endpoint.path.c_str();
    connect.host = endpoint.address.c_str();
    connect.origin = endpoint.address.c_str();
    // No flag relaxes the checks: the certificate chain and the host name
    // must both hold.
    connect.ssl_connection = endpoint.tls ? LCCSCF_USE_SSL : 0;
    connect.protocol = offered.empty() ? nullptr : offered.c_str();
    connect.local_protocol_name = table.front().name;
    connect.ietf_version_or_minus_one = -1;
    connect.pwsi = &_wsi;
    if (!websockets().lws_client_connect_via_info(&connect) && !_closeDelivered)
        deliverFailure(ErrorCode::CONNECTION_FAILURE);

    while (!_stopRequested && !_closeDelivered) websockets().lws_service(context, 0);

    {
        std::lock_guard<std::mutex> lock(_mutex);
        _context = nullptr;
    }
    websockets().lws_context_destroy(context);  // drops a connection still open
    if (!_closeDelivered) deliverClose();
}

int WebSocket::handleEvent(lws* wsi, int reason, void* in, size_t len) {
    switch (reason) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED: {
            _established = true;
            int connecting = static_cast<int>(State::CONNECTING);
            // A close asked for while connecting keeps the state closing, and
            // the next write sends the close.
            if (_state.compare_exchange_strong(connecting, static_cast<int>(State::OPEN)))
                deliver(WebSocketEvent::Kind::Open);
            websockets().lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            if (!_closeDelivered) deliverFailure(ErrorCode::CONNECTION_FAILURE);
            return 0;
        case LWS_CALLBACK_CLIENT_RECEIVE:
            // The rest of a refused message is dropped as it comes.
            if (_refused || receive(wsi, static_cast<const char*>(in), len)) return 0;
            // A message past the bound: drop what it holds and report a
            // failed connection; the next write tells the server why, and
            // the close follows once the library has let the connection go.
            _refused = true;
            dropIncoming();
            _state = static_cast<int>(State::CLOSED);
            deliverError(ErrorCode::CONNECTION_FAILURE);
            websockets().lws_callback_on_writable(wsi);
            return 0;
        case LWS_CALLBACK_CLIENT_WRITEABLE:
            if (_refused) {
                websockets().lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
                return -1;
            }
            if (_closeRequested) {
                websockets().lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
                return -1;
            }
            writeNext(wsi);
            return 0;
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            // A send, a close, the destructor or the main thread's taking of
            // waiting messages woke the loop.
            if (!_wsi) return 0;
            if (_readingPaused) follow(_wsi, WebSocketInbox::instance().mayResume(this));
            if (_established)
                websockets().lws_callback_on_writable(_wsi);
            else if (_closeRequested)
                websockets().lws_set_timeout(_wsi, PENDING_TIMEOUT_USER_OK,
                                             LWS_TO_KILL_ASYNC);  // abandons the handshake
            return 0;
        case LWS_CALLBACK_TIMER:
            // The peer sent nothing for the allowance's patience.
            if (!_onAllowance) return 0;
            _onAllowance = false;
            WebSocketInbox::instance().allowanceStalled(this);
            return 0;
        case LWS_CALLBACK_CLIENT_CLOSED:
            dropIncoming();
            if (!_closeDelivered) deliverClose();
            return 0;
        case LWS_CALLBACK_WSI_DESTROY:
            if (wsi != _wsi) return 0;
            _wsi = nullptr;
            dropIncoming();
            if (!_closeDelivered) deliverClose();
            return 0;
        default:
            return 0;
    }
}

bool WebSocket::receive(lws* wsi, const char* bytes, size_t length) {
    // The frame's header tells how much of it is still to come, so a frame
    // announcing more than the bound is refused on its first piece.
    const size_t held = _incoming.size();
    const size_t rest = websockets().lws_remaining_packet_payload(wsi);
    if (length > MaxMessageSize - held || rest > MaxMessageSize - held - length) return false;
    // Once the script has closed the socket, what still comes before the
    // server's answer is read and let go.
    if (_closeRequested) {
        if (held) dropIncoming();
        return true;
    }
    auto& inbox = WebSocketInbox::instance();
    WebSocketInbox::Reading reading = inbox.pieceArrived(this, length);
    // A message in one frame takes the room its header announces at once, not
    // the double a growing buffer would; the pages that nothing has arrived
    // for yet cost no memory.
    if (held == 0 && rest) _incoming.reserve(length + rest);
    if (bytes && length) _incoming.append(bytes, length);
    if (websockets().lws_is_final_fragment(wsi) && rest == 0) {
        const bool binary = websockets().lws_frame_is_binary(wsi) != 0;
        reading = inbox.messageAssembled(this, std::move(_incoming), binary);
        _incoming.clear();
    }
    follow(wsi, reading);
    return true;
}

void WebSocket::follow(lws* wsi, WebSocketInbox::Reading reading) {
    if (reading == WebSocketInbox::Reading::Stop) {
        if (!_readingPaused) {
            _readingPaused = true;
            websockets().lws_rx_flow_control(wsi, 0);
        }
    } else if (_readingPaused) {
        _readingPaused = false;
        websockets().lws_rx_flow_control(wsi, 1);
    }
    // Reading past the bound, the socket holds its turn while its peer sends.
    const bool onAllowance = reading == WebSocketInbox::Reading::GoOnAllowance;
    if (onAllowance)
        websockets().lws_set_timer_usecs(
            wsi, std::chrono::duration_cast<std::chrono::microseconds>(WebSocketInbox::AllowancePatience).count());
    else if (_onAllowance)
        websockets().lws_set_timer_usecs(wsi, LWS_SET_TIMER_USEC_CANCEL);
    _onAllowance = onAllowance;
}

void WebSocket::dropIncoming() {
    _incoming.clear();
    _incoming.shrink_to_fit();
    WebSocketInbox::instance().assemblyDropped(this);
}

void WebSocket::writeNext(lws* wsi) {
    Outgoing message;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_outgoing.empty()) return;
        message = std::move(_outgoing.front());
        _outgoing.pop_front();
        more = !_outgoing.empty();
    }
    std::vector<unsigned char> frame(LWS_PRE + message.bytes.size());
    std::memcpy(frame.data() + LWS_PRE, message.bytes.data(), message.bytes.size());
    websockets().lws_write(wsi, frame.data() + LWS_PRE, message.bytes.size(),
                           message.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT);
    if (more) websockets().lws_callback_on_writable(wsi);
}

}  // namespace veng::network
