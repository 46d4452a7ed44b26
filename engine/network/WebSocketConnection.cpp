#include "engine/network/WebSocketConnection.h"

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketLibrary.h"
#include "engine/network/WebSocketMemory.h"
#include "engine/network/WebSocketService.h"

namespace veng::network {

namespace {

constexpr int kConnecting = static_cast<int>(WebSocket::State::CONNECTING);
constexpr int kOpen = static_cast<int>(WebSocket::State::OPEN);
constexpr int kClosing = static_cast<int>(WebSocket::State::CLOSING);
constexpr int kClosed = static_cast<int>(WebSocket::State::CLOSED);

constexpr int kConnectionFailure = static_cast<int>(WebSocket::ErrorCode::CONNECTION_FAILURE);
constexpr int kTimeOut = static_cast<int>(WebSocket::ErrorCode::TIME_OUT);
constexpr int kUnknown = static_cast<int>(WebSocket::ErrorCode::UNKNOWN);

// How long a server may take to answer a plain connection's opening request.
constexpr int kHandshakeSeconds = 20;

WebSocketInbox& inbox() { return WebSocketInbox::instance(); }

}  // namespace

WebSocketConnection::WebSocketConnection() : _state(kConnecting), _incoming(&webSocketMemory()) {}

bool WebSocketConnection::queue(std::string bytes, bool binary) {
    if (_state != kOpen) return false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _outgoing.push_back({std::move(bytes), binary});
    }
    wake();
    return true;
}

bool WebSocketConnection::requestClose() {
    int state = kOpen;
    if (!_state.compare_exchange_strong(state, kClosing)) {
        state = kConnecting;
        if (!_state.compare_exchange_strong(state, kClosing)) return false;
    }
    _closeRequested = true;
    wake();
    return true;
}

void WebSocketConnection::abandon() {
    _abandoned = true;
    _closeRequested = true;
    if (_added) wake();
}

void WebSocketConnection::wake() { WebSocketService::instance().wake(this); }

void WebSocketConnection::deliverFailure(int error) {
    _state = kClosed;
    inbox().postError(this, error);
    deliverClose();
}

void WebSocketConnection::deliverClose() {
    _state = kClosed;
    _closeDelivered = true;
    inbox().postClose(this);
}

void WebSocketConnection::loopEnded() {
    if (!_started && !_closeDelivered) deliverClose();
}

void WebSocketConnection::serviceWake(lws_context* context) {
    if (!_started) {
        // A socket gone before its connection started leaves nothing to drop.
        if (_abandoned || !context) {
            if (!_closeDelivered) deliverClose();
            return;
        }
        start(context);
        return;
    }
    if (!_wsi) return;
    if (_abandoned) {
        websockets().lws_set_timeout(_wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
        return;
    }
    try {
        if (_readingPaused) follow(_wsi, inbox().mayResume(this));
    } catch (...) {
        fail(_wsi, kUnknown, LWS_CLOSE_STATUS_UNEXPECTED_CONDITION);
    }
    if (_established)
        websockets().lws_callback_on_writable(_wsi);
    else if (_closeRequested)
        websockets().lws_set_timeout(_wsi, PENDING_TIMEOUT_USER_OK,
                                     LWS_TO_KILL_ASYNC);  // abandons the handshake
}

void WebSocketConnection::start(lws_context* context) {
    _started = true;
    _loopHold = shared_from_this();
    lws_client_connect_info connect;
    std::memset(&connect, 0, sizeof connect);
    connect.context = context;
    // The wss connections share the TLS set-up, made with the first of them.
    connect.vhost = _endpoint.tls ? WebSocketService::instance().tlsVhost() : nullptr;
    connect.address = _endpoint.address.c_str();
    connect.port = _endpoint.port;
    connect.path = _endpoint.path.c_str();
    connect.host = _endpoint.address.c_str();
    connect.origin = _endpoint.address.c_str();
    // No flag relaxes the checks: the certificate chain and the host name
    // must both hold.
    connect.ssl_connection = _endpoint.tls ? LCCSCF_USE_SSL : 0;
    // A plain connection's protocol is the loop's own.
    if (!_endpoint.tls) connect.method = "RAW";
    connect.protocol = _endpoint.offered.empty() || !_endpoint.tls ? nullptr : _endpoint.offered.c_str();
    connect.local_protocol_name = webSocketProtocolName();
    connect.ietf_version_or_minus_one = -1;
    connect.opaque_user_data = this;
    _wsi = !_endpoint.tls || connect.vhost ? websockets().lws_client_connect_via_info(&connect) : nullptr;
    if (_wsi) return;
    // Failed at once (or no TLS set-up to be had); the library may have
    // reported it already.
    if (!_closeDelivered) deliverFailure(kConnectionFailure);
    inbox().ended(this);
    _loopHold.reset();  // the caller holds it still
}

int WebSocketConnection::handleEvent(lws* wsi, int reason, void* in, size_t len) noexcept {
    if (reason == LWS_CALLBACK_WSI_DESTROY) {
        if (wsi != _wsi && _wsi) return 0;
        _wsi = nullptr;
        dropIncoming();
        inbox().ended(this);
        ended();
        // The last of it the loop touches: it may go with this.
        std::shared_ptr<WebSocketConnection> hold = std::move(_loopHold);
        return 0;
    }
    try {
        return handle(wsi, reason, in, len);
    } catch (...) {
        // Memory ran out for this connection: it fails, and the others go on.
        fail(wsi, kUnknown, LWS_CLOSE_STATUS_UNEXPECTED_CONDITION);
        return 0;
    }
}

int WebSocketConnection::handle(lws* wsi, int reason, void* in, size_t len) {
    switch (reason) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED:
            established(wsi);
            return 0;
        case LWS_CALLBACK_RAW_CONNECTED: {
            _handshaking = true;
            const std::string host =
                _endpoint.address + (_endpoint.port == 80 ? "" : ":" + std::to_string(_endpoint.port));
            _request = _handshake.request(host, _endpoint.path, _endpoint.offered);
            websockets().lws_set_timeout(wsi, PENDING_TIMEOUT_AWAITING_SERVER_RESPONSE, kHandshakeSeconds);
            websockets().lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_RAW_RX:
            return readPlain(wsi, static_cast<const char*>(in), len);
        case LWS_CALLBACK_RAW_WRITEABLE:
            return writePlain(wsi);
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            if (!_closeDelivered) deliverFailure(kConnectionFailure);
            return 0;
        case LWS_CALLBACK_CLIENT_RECEIVE:
            // The rest of a failed connection's message is dropped as it comes.
            if (_failCode || receive(wsi, static_cast<const char*>(in), len,
                                     websockets().lws_remaining_packet_payload(wsi),
                                     websockets().lws_is_final_fragment(wsi) &&
                                         websockets().lws_remaining_packet_payload(wsi) == 0,
                                     websockets().lws_frame_is_binary(wsi) != 0))
                return 0;
            // A message past the bound: the server is told why.
            fail(wsi, kConnectionFailure, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE);
            return 0;
        case LWS_CALLBACK_CLIENT_WRITEABLE:
            if (_failCode) {
                websockets().lws_close_reason(wsi, static_cast<lws_close_status>(_failCode), nullptr, 0);
                return -1;
            }
            if (_closeRequested) {
                websockets().lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
                return -1;
            }
            writeNext(wsi);
            return 0;
        case LWS_CALLBACK_TIMER: {
            // The peer's silence in the middle of a message is weighed.
            _timerArmed = false;
            if (_incoming.empty() || _readingPaused || _failCode) return 0;
            std::chrono::microseconds recheckIn{0};
            if (inbox().stalled(this, std::chrono::steady_clock::now(), recheckIn))
                fail(wsi, kTimeOut, LWS_CLOSE_STATUS_POLICY_VIOLATION);
            else
                armStallTimer(wsi, recheckIn.count());
            return 0;
        }
        case LWS_CALLBACK_CLIENT_CLOSED:
        case LWS_CALLBACK_RAW_CLOSE:
            dropIncoming();
            inbox().ended(this);
            ended();
            return 0;
        default:
            return 0;
    }
}

void WebSocketConnection::fail(lws* wsi, int error, int closeCode) {
    _failCode = closeCode;
    dropIncoming();
    inbox().ended(this);
    _state = kClosed;
    inbox().postError(this, error);
    // The close follows once the library has let the connection go.
    if (wsi) websockets().lws_callback_on_writable(wsi);
}

void WebSocketConnection::established(lws* wsi) {
    _established = true;
    int connecting = kConnecting;
    // A close asked for while connecting keeps the state closing, and the
    // next write sends the close.
    if (_state.compare_exchange_strong(connecting, kOpen)) inbox().postOpen(this);
    websockets().lws_callback_on_writable(wsi);
}

void WebSocketConnection::ended() {
    if (_closeDelivered) return;
    // One that never opened failed, unless the script gave it up.
    if (!_established && !_closeRequested)
        deliverFailure(kConnectionFailure);
    else
        deliverClose();
}

int WebSocketConnection::readPlain(lws* wsi, const char* bytes, size_t length) {
    if (_handshaking) {
        std::string rest;
        const WebSocketHandshake::Answer answer = _handshake.take(bytes, length, rest);
        if (answer == WebSocketHandshake::Answer::Incomplete) return 0;
        if (answer == WebSocketHandshake::Answer::Refused) {
            deliverFailure(kConnectionFailure);
            return -1;
        }
        _handshaking = false;
        websockets().lws_set_timeout(wsi, NO_PENDING_TIMEOUT, 0);
        established(wsi);
        return rest.empty() ? 0 : readPlain(wsi, rest.data(), rest.size());
    }
    if (_failCode || _dropNow) return _dropNow ? -1 : 0;
    if (_reader.read(bytes, length, *this)) return _dropNow ? -1 : 0;
    // A frame no server may send, or a message past the bound.
    fail(wsi, kConnectionFailure,
         _tooLarge ? LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE : LWS_CLOSE_STATUS_PROTOCOL_ERR);
    return 0;
}

bool WebSocketConnection::payload(const char* bytes, size_t length, uint64_t rest, bool finalFrame,
                                  bool binary) {
    if (receive(_wsi, bytes, length, rest, finalFrame && rest == 0, binary)) return true;
    _tooLarge = true;
    return false;
}

void WebSocketConnection::control(int opcode, const char* bytes, size_t length) {
    if (opcode == 9) {
        _pong.assign(bytes, length);
        _pongDue = true;
    } else if (opcode == 8) {
        // The server answers the client's close, or closes first and hears
        // its code back (1002 for one no endpoint may send).
        if (_closeSent) {
            _dropNow = true;
            return;
        }
        int code = LWS_CLOSE_STATUS_NORMAL;
        if (length >= 2) {
            code = (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]);
            const bool sendable =
                (code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006) ||
                (code >= 3000 && code <= 4999);
            if (!sendable) code = LWS_CLOSE_STATUS_PROTOCOL_ERR;
        }
        if (!_closeCode) _closeCode = code;
    } else {
        return;  // a pong asks for nothing
    }
    websockets().lws_callback_on_writable(_wsi);
}

int WebSocketConnection::writePlain(lws* wsi) {
    const auto write = [wsi](const std::vector<unsigned char>& frame) {
        websockets().lws_write(wsi, const_cast<unsigned char*>(frame.data()) + LWS_PRE,
                               frame.size() - LWS_PRE, LWS_WRITE_RAW);
    };
    if (!_request.empty()) {
        std::vector<unsigned char> request(LWS_PRE);
        request.insert(request.end(), _request.begin(), _request.end());
        _request.clear();
        write(request);
        return 0;
    }
    if (_handshaking) return 0;
    // The close went out whole: the connection goes.
    if (_closeSent) return -1;
    const int code = _failCode         ? _failCode
                     : _closeCode      ? _closeCode
                     : _closeRequested ? LWS_CLOSE_STATUS_NORMAL
                                       : 0;
    if (code) {
        const char status[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        write(clientFrame(8, status, sizeof status, LWS_PRE));
        _closeSent = true;
        websockets().lws_callback_on_writable(wsi);
        return 0;
    }
    if (_pongDue) {
        _pongDue = false;
        write(clientFrame(10, _pong.data(), _pong.size(), LWS_PRE));
        websockets().lws_callback_on_writable(wsi);
        return 0;
    }
    writeNext(wsi);
    return 0;
}

bool WebSocketConnection::receive(lws* wsi, const char* bytes, size_t length, uint64_t rest, bool complete,
                                  bool binary) {
    constexpr size_t kMax = WebSocket::MaxMessageSize;
    // The frame's header tells how much of it is still to come, so a frame
    // announcing more than the bound is refused on its first piece.
    const size_t held = _incoming.size();
    if (length > kMax - held || rest > kMax - held - length) return false;
    // Once the script has closed the socket, what still comes before the
    // server's answer is read and let go.
    if (_closeRequested) {
        if (held) dropIncoming();
        return true;
    }
    // A message in one frame takes the room its header announces at once, not
    // the double a growing buffer would; the pages that nothing has arrived
    // for yet cost no memory.
    if (held == 0 && rest) _incoming.reserve(length + static_cast<size_t>(rest));
    if (bytes && length) _incoming.append(bytes, length);
    WebSocketInbox::Reading reading = inbox().pieceArrived(this, length);
    if (complete) {
        std::pmr::string message(&webSocketMemory());
        message.swap(_incoming);
        reading = inbox().messageAssembled(this, std::move(message), binary);
    }
    follow(wsi, reading);
    return true;
}

void WebSocketConnection::follow(lws* wsi, WebSocketInbox::Reading reading) {
    if (reading == WebSocketInbox::Reading::Stop) {
        if (!_readingPaused) {
            _readingPaused = true;
            websockets().lws_rx_flow_control(wsi, 0);
        }
        return;
    }
    if (_readingPaused) {
        _readingPaused = false;
        websockets().lws_rx_flow_control(wsi, 1);
    }
    // While it reads in the middle of a message its peer's silence is watched.
    if (!_incoming.empty() && !_timerArmed)
        armStallTimer(
            wsi,
            std::chrono::duration_cast<std::chrono::microseconds>(WebSocketInbox::StallPatience).count());
}

void WebSocketConnection::armStallTimer(lws* wsi, long long microseconds) {
    _timerArmed = true;
    websockets().lws_set_timer_usecs(wsi, static_cast<lws_usec_t>(microseconds));
}

void WebSocketConnection::dropIncoming() {
    _incoming.clear();
    _incoming.shrink_to_fit();
    inbox().assemblyDropped(this);
}

void WebSocketConnection::writeNext(lws* wsi) {
    Outgoing message;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_outgoing.empty()) return;
        message = std::move(_outgoing.front());
        _outgoing.pop_front();
        more = !_outgoing.empty();
    }
    if (_endpoint.tls) {
        std::vector<unsigned char> frame(LWS_PRE + message.bytes.size());
        std::memcpy(frame.data() + LWS_PRE, message.bytes.data(), message.bytes.size());
        websockets().lws_write(wsi, frame.data() + LWS_PRE, message.bytes.size(),
                               message.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT);
    } else {
        std::vector<unsigned char> frame =
            clientFrame(message.binary ? 2 : 1, message.bytes.data(), message.bytes.size(), LWS_PRE);
        websockets().lws_write(wsi, frame.data() + LWS_PRE, frame.size() - LWS_PRE, LWS_WRITE_RAW);
    }
    if (more) websockets().lws_callback_on_writable(wsi);
}

}  // namespace veng::network
