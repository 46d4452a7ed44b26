#include "engine/network/WebSocket.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/WebSocketInbox.h"
#include "engine/network/WebSocketLibrary.h"

namespace veng::network {

namespace {

// The system's CA bundle, which wss checks servers against.
const char* const kCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// A connection uses a handful of descriptors (its socket, the wake pipe);
// without a limit the library sizes its tables to the process's limit.
constexpr unsigned kDescriptorsPerSocket = 8;

void quietLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { websockets().lws_set_log_level(LLL_ERR, nullptr); });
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

WebSocket::WebSocket() = default;

WebSocket::~WebSocket() {
    _stopRequested = true;
    wakeServiceLoop();
    if (_thread.joinable()) _thread.join();
    WebSocketInbox::instance().forget(this);
    safeRelease(_scheduler);
}

size_t WebSocket::heldBytesOfAll() { return WebSocketInbox::instance().heldBytes(); }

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
    quietLibraryLog();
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
    wakeServiceLoop();
}

void WebSocket::wakeServiceLoop() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_context) websockets().lws_cancel_service(_context);
}

void WebSocket::deliver(std::function<void()> event) {
    WebSocketInbox::instance().post(this, _scheduler, std::move(event));
}

void WebSocket::deliverFailure(ErrorCode error) {
    _state = static_cast<int>(State::CLOSED);
    deliverError(error);
    deliverClose();
}

void WebSocket::deliverError(ErrorCode error) {
    deliver([this, error] {
        _readyState = static_cast<int>(State::CLOSED);
        _delegate->notifyError(this, error);
    });
}

void WebSocket::deliverClose() {
    _state = static_cast<int>(State::CLOSED);
    _closeDelivered = true;
    deliver([this] {
        _readyState = static_cast<int>(State::CLOSED);
        _delegate->notifyClose(this);
    });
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
}

int WebSocket::handleEvent(lws* wsi, int reason, void* in, size_t len) {
    switch (reason) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED: {
            _established = true;
            int connecting = static_cast<int>(State::CONNECTING);
            // A close asked for while connecting keeps the state closing, and
            // the next write sends the close.
            if (_state.compare_exchange_strong(connecting, static_cast<int>(State::OPEN)))
                deliver([this] {
                    int connecting = static_cast<int>(State::CONNECTING);
                    _readyState.compare_exchange_strong(connecting, static_cast<int>(State::OPEN));
                    _delegate->notifyOpen(this);
                });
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
            resumeReadingWhenDrained();
            if (_established)
                websockets().lws_callback_on_writable(_wsi);
            else if (_closeRequested)
                websockets().lws_set_timeout(_wsi, PENDING_TIMEOUT_USER_OK,
                                             LWS_TO_KILL_ASYNC);  // abandons the handshake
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
    auto& inbox = WebSocketInbox::instance();
    // All sockets' bound may stop the reading at any piece, this socket's own
    // at the end of a message.
    bool full = !inbox.pieceArrived(this, length, rest);
    // A message in one frame that is read on takes the room its header
    // announces, not the double a growing string would; one that waits takes
    // no more than it holds.
    if (held == 0 && rest && !full) _incoming.reserve(length + rest);
    if (bytes && length) _incoming.append(bytes, length);
    if (websockets().lws_is_final_fragment(wsi) && rest == 0) {
        const bool binary = websockets().lws_frame_is_binary(wsi) != 0;
        const size_t size = _incoming.size();
        ++_waitingMessages;
        _waitingBytes += size;
        auto delivery = [this, message = std::move(_incoming), binary]() mutable {
            // The bytes leave the queue now, so they are gone as the delivery
            // ends; and they are counted off before the delegate runs, which
            // may delete the socket.
            const std::string held = std::move(message);
            messageTaken(held.size());
            Data data;
            data.bytes = held.data();
            data.len = static_cast<ssize_t>(held.size());
            data.isBinary = binary;
            _delegate->notifyMessage(this, data);
        };
        const bool readOn = inbox.messageAssembled(this, _scheduler, size, std::move(delivery));
        _incoming.clear();
        full = !readOn || waitingPastBound();
    }
    if (full) pauseReading(wsi);
    return true;
}

void WebSocket::dropIncoming() {
    std::string().swap(_incoming);
    WebSocketInbox::instance().assemblyDropped(this);
}

bool WebSocket::waitingPastBound() const {
    return _waitingMessages >= MaxWaitingMessages || _waitingBytes >= MaxWaitingBytes;
}

// Half of both bounds: reading does not stop and start again for every
// message taken.
bool WebSocket::waitingDrained() const {
    return _waitingMessages <= MaxWaitingMessages / 2 && _waitingBytes <= MaxWaitingBytes / 2;
}

void WebSocket::messageTaken(size_t length) {
    --_waitingMessages;
    _waitingBytes -= length;
    if (_readingPaused && waitingDrained()) wakeServiceLoop();
}

void WebSocket::pauseReading(lws* wsi) {
    if (_readingPaused) return;
    _readingPaused = true;
    websockets().lws_rx_flow_control(wsi, 0);
    // The main thread may have drained the messages before it could see the
    // pause, and then it wakes nobody: look again.
    resumeReadingWhenDrained();
}

void WebSocket::resumeReadingWhenDrained() {
    if (!_readingPaused || !waitingDrained() || !_wsi) return;
    if (!WebSocketInbox::instance().mayResume(this)) return;
    _readingPaused = false;
    websockets().lws_rx_flow_control(_wsi, 1);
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
