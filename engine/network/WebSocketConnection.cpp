#include "engine/network/WebSocketConnection.h"

#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketLibrary.h"
#include "engine/network/WebSocketMemory.h"
#include "engine/network/WebSocketResolver.h"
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

// How long a server may take to answer a connection's opening: its TLS
// handshake, if any, and its answer to the opening request.
constexpr int kHandshakeSeconds = 20;

// The most a wss:// connection decrypts at once: reading pauses between
// pieces, so what it holds past the bound is a read buffer, as on ws://.
constexpr size_t kTlsPiece = 4096;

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

void WebSocketConnection::prepared(std::vector<std::string> addresses) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _addresses = std::move(addresses);
    }
    _prepared = true;
    wake();
}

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
    if (!_started) {
        if (!_closeDelivered) deliverClose();
        return;
    }
    if (!_finished) finish();
}

void WebSocketConnection::serviceWake(lws_context* context) {
    if (!_started) {
        // A socket gone before its connection started leaves nothing to drop.
        if (_abandoned) {
            if (!_closeDelivered) deliverClose();
            return;
        }
        start(context);
        return;
    }
    if (_finished) return;
    if (!_wsi) {
        // Being prepared, or between two addresses: a close asked for
        // meanwhile ends it, as one asked for while connecting does.
        if (_closeRequested) {
            // Closed or collected while being prepared: its lookup is abandoned.
            if (_preparing) WebSocketResolver::instance().cancel(this);
            finish();
        } else if (_preparing) {
            if (!_prepared) return;  // the resolver has not told it yet
            _preparing = false;
            connect(context);
        } else if (_connectAgain) {
            _connectAgain = false;
            connect(context);
        }
        return;
    }
    if (_abandoned) {
        websockets().lws_set_timeout(_wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
        return;
    }
    try {
        if (_readingPaused) follow(_wsi, inbox().mayResume(this));
        // What the TLS session holds decrypted, kept while reading was paused.
        if (_tls && _tls->established() && !_readingPaused && readTls(_wsi) < 0) {
            websockets().lws_set_timeout(_wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
            return;
        }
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
    // Closed before it began: it ends as one closed while connecting.
    if (_closeRequested) {
        finish();
        return;
    }
    // An address with the TLS set-up made (or none needed) connects at once;
    // a name, or the first wss://, waits for the resolver.
    if (numericAddress(_endpoint.address) && (!_endpoint.tls || WebSocketTls::prepared())) {
        try {
            _addresses.push_back(_endpoint.address);
        } catch (const std::bad_alloc&) {
            finish();
            return;
        }
        _prepared = true;
        connect(context);
        return;
    }
    _preparing = true;
    if (!WebSocketResolver::instance().add(shared_from_this(), _endpoint.address, _endpoint.tls)) finish();
}

void WebSocketConnection::connect(lws_context* context) {
    while (_nextAddress < _addresses.size()) {
        const std::string& address = _addresses[_nextAddress++];
        lws_client_connect_info info;
        std::memset(&info, 0, sizeof info);
        info.context = context;
        info.address = address.c_str();
        info.port = _endpoint.port;
        info.path = _endpoint.path.c_str();
        info.host = _endpoint.address.c_str();
        info.origin = _endpoint.address.c_str();
        // The connection's protocol, TLS included, is the loop's own.
        info.method = "RAW";
        info.local_protocol_name = webSocketProtocolName();
        info.ietf_version_or_minus_one = -1;
        info.opaque_user_data = this;
        _connectFailed = false;
        _destroyedInCall = false;
        _inConnectCall = true;
        lws* wsi = websockets().lws_client_connect_via_info(&info);
        _inConnectCall = false;
        if (wsi && !_destroyedInCall) {
            _wsi = wsi;
            return;
        }
        // Failed at once: the next address.
    }
    finish();
}

void WebSocketConnection::finish() {
    _finished = true;
    _wsi = nullptr;
    _tls.reset();
    dropIncoming();
    inbox().ended(this);
    ended();
    // The last of it the loop touches: it may go with this.
    std::shared_ptr<WebSocketConnection> hold = std::move(_loopHold);
}

int WebSocketConnection::handleEvent(lws* wsi, int reason, void* in, size_t len) noexcept {
    if (reason == LWS_CALLBACK_WSI_DESTROY) {
        // A wsi the library gives up inside the connecting call is not kept.
        if (_inConnectCall) {
            _destroyedInCall = true;
            return 0;
        }
        if (wsi != _wsi && _wsi) return 0;
        _wsi = nullptr;
        _tls.reset();
        // A name's next address is tried when this one refused the connection.
        if (_connectFailed && !_connected && _nextAddress < _addresses.size() && !_closeRequested &&
            !WebSocketService::instance().stopping()) {
            _connectAgain = true;
            wake();
            return 0;
        }
        finish();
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
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            // Reported once no address is left (the wsi's end follows).
            _connectFailed = true;
            return 0;
        case LWS_CALLBACK_RAW_CONNECTED:
            _connected = true;
            _handshaking = true;
            _request = _handshake.request(hostHeader(), _endpoint.path, _endpoint.offered);
            websockets().lws_set_timeout(wsi, PENDING_TIMEOUT_AWAITING_SERVER_RESPONSE, kHandshakeSeconds);
            if (_endpoint.tls) {
                _tls = std::make_unique<WebSocketTls>();
                if (!_tls->start(_endpoint.address)) return -1;
            }
            websockets().lws_callback_on_writable(wsi);
            return 0;
        case LWS_CALLBACK_RAW_RX:
            if (!_tls) return readPlain(wsi, static_cast<const char*>(in), len);
            if (!_tls->received(static_cast<const char*>(in), len)) return -1;
            return readTls(wsi);
        case LWS_CALLBACK_RAW_WRITEABLE:
            if (_tls && _tls->hasOutput()) {
                // What the session has to send goes first, a write at a time.
                flushTls(wsi);
                websockets().lws_callback_on_writable(wsi);
                return 0;
            }
            if (_tls && !_tls->established()) return 0;
            return write(wsi);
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
        default:
            return 0;
    }
}

std::string WebSocketConnection::hostHeader() const {
    // An IPv6 address is bracketed; the scheme's own port goes unsaid.
    std::string host =
        _endpoint.address.find(':') == std::string::npos ? _endpoint.address : "[" + _endpoint.address + "]";
    if (_endpoint.port != (_endpoint.tls ? 443 : 80)) host += ":" + std::to_string(_endpoint.port);
    return host;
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

int WebSocketConnection::readTls(lws* wsi) {
    if (!_tls->established()) {
        const WebSocketTls::Handshake step = _tls->handshake();
        if (_tls->hasOutput()) websockets().lws_callback_on_writable(wsi);
        if (step == WebSocketTls::Handshake::Failed) return -1;
        if (step == WebSocketTls::Handshake::Pending) return 0;
        // The opening request goes out now.
        websockets().lws_callback_on_writable(wsi);
    }
    char piece[kTlsPiece];
    while (!_readingPaused && !_failCode) {
        const long got = _tls->read(piece, sizeof piece);
        // The server ended the session, or it broke: the connection goes.
        if (got < 0) return -1;
        if (got == 0) break;
        const int result = readPlain(wsi, piece, static_cast<size_t>(got));
        if (result != 0) return result;
    }
    if (_tls->hasOutput()) websockets().lws_callback_on_writable(wsi);
    return 0;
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

int WebSocketConnection::write(lws* wsi) {
    if (!_request.empty()) {
        std::vector<unsigned char> request(LWS_PRE + _request.size());
        std::memcpy(request.data() + LWS_PRE, _request.data(), _request.size());
        _request.clear();
        return send(wsi, request) ? 0 : -1;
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
        std::vector<unsigned char> frame = clientFrame(8, status, sizeof status, LWS_PRE);
        _closeSent = true;
        websockets().lws_callback_on_writable(wsi);
        return send(wsi, frame) ? 0 : -1;
    }
    if (_pongDue) {
        _pongDue = false;
        std::vector<unsigned char> frame = clientFrame(10, _pong.data(), _pong.size(), LWS_PRE);
        websockets().lws_callback_on_writable(wsi);
        return send(wsi, frame) ? 0 : -1;
    }
    return writeNext(wsi) ? 0 : -1;
}

bool WebSocketConnection::send(lws* wsi, std::vector<unsigned char>& frame) {
    if (!_tls) {
        websockets().lws_write(wsi, frame.data() + LWS_PRE, frame.size() - LWS_PRE, LWS_WRITE_RAW);
        return true;
    }
    if (!_tls->write(frame.data() + LWS_PRE, frame.size() - LWS_PRE)) return false;
    // The frame's bytes are let go before its encrypted copy is made.
    std::vector<unsigned char>().swap(frame);
    flushTls(wsi);
    return true;
}

void WebSocketConnection::flushTls(lws* wsi) {
    std::vector<unsigned char> encrypted(LWS_PRE);
    _tls->takeOutput(encrypted);
    if (encrypted.size() > LWS_PRE)
        websockets().lws_write(wsi, encrypted.data() + LWS_PRE, encrypted.size() - LWS_PRE, LWS_WRITE_RAW);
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

bool WebSocketConnection::writeNext(lws* wsi) {
    Outgoing message;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_outgoing.empty()) return true;
        message = std::move(_outgoing.front());
        _outgoing.pop_front();
        more = !_outgoing.empty();
    }
    std::vector<unsigned char> frame =
        clientFrame(message.binary ? 2 : 1, message.bytes.data(), message.bytes.size(), LWS_PRE);
    std::string().swap(message.bytes);
    if (more) websockets().lws_callback_on_writable(wsi);
    return send(wsi, frame);
}

}  // namespace veng::network
