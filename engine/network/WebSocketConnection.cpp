#include "engine/network/WebSocketConnection.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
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

using Clock = std::chrono::steady_clock;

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

// The most one turn writes before the loop serves the other connections.
constexpr size_t kWriteTurn = 256u << 10;

// How often a closing connection looks whether its close frame has left the
// socket's send queue, and what its peer has taken: the kernel tells it no
// other way.
constexpr std::chrono::microseconds kClosingLook{100000};

// The most of a message framed, masked and (on wss://) encrypted at once: a
// slice is made as the socket has taken the last, so what waits framed stays
// small and a turn costs what it writes, however large the message.
constexpr size_t kFrameSlice = 64u << 10;

// When a socket being let go hears its timer, if nothing else of its own
// came first.
constexpr lws_usec_t kDropAfterMicroseconds = 1000;

// The most read and let go as the socket is closed: what has arrived by then,
// not what a peer still sending keeps sending.
constexpr size_t kDrainAtMost = 1u << 20;

WebSocketInbox& inbox() { return WebSocketInbox::instance(); }

}  // namespace

WebSocketConnection::WebSocketConnection() : _state(kConnecting) {}

// The main thread's side.

WebSocketConnection::Send WebSocketConnection::queue(std::string bytes, bool binary) {
    if (_state != kOpen || _sendRefused) return Send::NotOpen;
    Send sent = Send::Queued;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Checked again with the lock that the end's telling takes, so a
        // message is either counted before it or not taken.
        if (_state != kOpen) return Send::NotOpen;
        ++_sendsQueued;
        // Its framing counts with its bytes, so empty messages fill the bound
        // too; what the connection holds is what it holds now.
        const size_t cost = bytes.size() + WebSocketFrameWriter::headerSize(bytes.size()) + outgoingSlot();
        _outgoing.push_back({std::move(bytes), binary});
        if (inbox().sendQueued(this, _outgoingBytes + _unsentBytes, cost)) {
            _outgoingBytes += cost;
        } else {
            // Refused: nothing more is taken, and the loop fails the
            // connection, so the script hears the error and the close.
            _outgoing.pop_back();
            _sendRefused = true;
            sent = Send::Refused;
        }
    }
    wake();
    return sent;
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

// The moves.

WebSocketConnection::Phase WebSocketConnection::next(Event event) const {
    const Phase at = _phase;
    if (at == Phase::Ended) return at;
    switch (event) {
        case Event::Start:
            if (at != Phase::Waiting) return at;
            // An address with the TLS set-up made (or none needed) connects at
            // once; a name, or the first wss://, waits for the resolver.
            return numericAddress(_endpoint.address) && (!_endpoint.tls || WebSocketTls::prepared())
                       ? Phase::Dialling
                       : Phase::LookingUp;
        case Event::Prepared:
            if (at != Phase::LookingUp) return at;
            return _nextAddress < _addresses.size() ? Phase::Dialling : Phase::Ended;
        case Event::Dial:
            return at == Phase::Dialling ? Phase::Connecting : at;
        case Event::Connected:
            if (at != Phase::Connecting) return at;
            return _endpoint.tls ? Phase::TlsHandshake : Phase::Opening;
        case Event::TlsDone:
            return at == Phase::TlsHandshake ? Phase::Opening : at;
        case Event::Accepted:
            return at == Phase::Opening ? Phase::Open : at;
        case Event::Refused:
            return at == Phase::TlsHandshake || at == Phase::Opening ? Phase::Dropping : at;
        case Event::ServerClosed:
            // It closed first unless the client's close is on its way.
            if (at == Phase::Open || at == Phase::ClosingAsked) return Phase::Answering;
            return readsFrames(at) ? Phase::Finishing : at;
        case Event::Fault:
        case Event::CloseAsked:
            switch (at) {
                case Phase::Waiting:
                case Phase::LookingUp:
                case Phase::Dialling:
                    return Phase::Ended;
                case Phase::Connecting:
                case Phase::TlsHandshake:
                case Phase::Opening:
                    return Phase::Dropping;
                case Phase::Open:
                    return event == Event::Fault ? Phase::Failed : Phase::ClosingAsked;
                case Phase::ClosingAsked:
                    return event == Event::Fault ? Phase::Failed : at;
                case Phase::ClosingSent:
                case Phase::ClosingTimed:
                    // Nothing more is said after the client's close: a fault
                    // ends the reading of frames as the server's close would.
                    return event == Event::Fault ? Phase::Finishing : at;
                case Phase::Answering:
                case Phase::Failed:
                case Phase::Finishing:
                    // Nothing more to say (or only a close after the frame
                    // begun), and its socket has gone: nobody is left to
                    // tell, and it lets its socket go at once.
                    return event == Event::CloseAsked && _abandoned ? Phase::Dropping : at;
                default:
                    return at;
            }
        case Event::CloseQueued:
            return at == Phase::ClosingAsked ? Phase::ClosingSent : at;
        case Event::CloseLeft:
            return at == Phase::ClosingSent ? Phase::ClosingTimed : at;
        case Event::Broken:
            return at >= Phase::Connecting && at <= Phase::Finishing ? Phase::Dropping : at;
        case Event::TimeUp:
            return isClosing(at) ? Phase::Dropping : at;
        case Event::StreamEnded:
            // A refused address gives way to the next, unless the whole
            // connection is being given up.
            if (at == Phase::Connecting && _nextAddress < _addresses.size() && !_closeRequested &&
                !WebSocketService::instance().stopping())
                return Phase::Dialling;
            return Phase::Ended;
        case Event::LoopEnded:
            return Phase::Ended;
    }
    return at;
}

void WebSocketConnection::move(Event event) {
    const Phase from = _phase;
    const Phase to = next(event);
    if (to != from) enter(from, to);
}

void WebSocketConnection::enter(Phase from, Phase to) {
    _phase = to;
    if (from == Phase::Waiting && to != Phase::Ended) _loopHold = shared_from_this();
    if (from == Phase::LookingUp) leaveLookup();
    if (from == Phase::Connecting && (to == Phase::TlsHandshake || to == Phase::Opening))
        websockets().lws_set_timeout(_wsi, PENDING_TIMEOUT_AWAITING_SERVER_RESPONSE, kHandshakeSeconds);
    switch (to) {
        case Phase::Waiting:
        case Phase::Connecting:  // connect() makes the call
            return;
        case Phase::LookingUp:
            if (!WebSocketResolver::instance().add(shared_from_this(), _endpoint.address, _endpoint.tls))
                fail(kConnectionFailure, 0);
            return;
        case Phase::Dialling:
            if (from == Phase::Waiting) {
                try {
                    _addresses.push_back(_endpoint.address);
                } catch (const std::bad_alloc&) {
                    fail(kConnectionFailure, 0);
                    return;
                }
            }
            // The next address is tried once the loop looks at it again, not
            // inside the library's report of the last one's end.
            if (from == Phase::Connecting) wake();
            return;
        case Phase::TlsHandshake:
            _tls = std::make_unique<WebSocketTls>();
            if (!_tls->start(_endpoint.address)) {
                move(Event::Refused);
                return;
            }
            queueTlsOutput();
            return;
        case Phase::Opening: {
            const std::string request = _handshake.request(hostHeader(), _endpoint.path, _endpoint.offered);
            queueBytes(std::vector<unsigned char>(request.begin(), request.end()));
            return;
        }
        case Phase::Open: {
            websockets().lws_set_timeout(_wsi, NO_PENDING_TIMEOUT, 0);
            int connecting = kConnecting;
            // A close asked for while connecting closes it now, unopened.
            if (!_state.compare_exchange_strong(connecting, kOpen)) {
                move(Event::CloseAsked);
                return;
            }
            inbox().postOpen(this);
            askToWrite();
            return;
        }
        case Phase::ClosingAsked:
            stopReadingMessages();
            // What its peer owed as it held unsent bytes while open it owes
            // on, now on the monotonic clock: the closing ends however full
            // the bound is. What the script sent before its close goes out
            // first, and its close after it (frameNext).
            _closingTaking = inbox().takingOf(this, takenBytes());
            _closingLookedAt = Clock::now();
            armClosingLook(std::chrono::milliseconds(1));
            askToWrite();
            return;
        case Phase::ClosingSent:
            // Its close's leaving shows only in the kernel's count: looked for
            // from now on.
            armClosingLook(std::chrono::milliseconds(1));
            return;
        case Phase::ClosingTimed:
            // A reader at the floor has the time to read what its kernel took.
            startClosingTime(_floorReader.timeLeft(Clock::now()));
            return;
        case Phase::Failed:
            // While open the failure is the script's news; once it has
            // closed, only what it sent and was not read is.
            if (endSends() || from == Phase::Open) inbox().postError(this, _failError);
            [[fallthrough]];
        case Phase::Answering:
            stopReadingMessages();
            startClosingTime();
            dropOutgoing();
            // The frame begun goes on to its end, then the close (frameNext).
            // Written at once, so the end of the server's stream coming with
            // its close does not let the socket go unanswered.
            if (_frameLeft == 0) queueClose(answerCode());
            writeSocket();
            return;
        case Phase::Finishing:
            stopReadingMessages();
            startClosingTime();
            dropOutgoing();
            writeSocket();
            return;
        case Phase::Dropping:
            // What the socket takes now of what is queued (the answer to the
            // server's close among it) goes before the socket is let go.
            if (isClosing(from)) writeLast(from);
            reportEnd(from);
            drainSocket();
            // The library lets the socket go at its next look. A connect still
            // under way may set a timeout of its own over that one as it
            // completes or gives way to a retry, so the socket's next event of
            // its own, or its timer, lets it go too.
            websockets().lws_set_timeout(_wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
            websockets().lws_set_timer_usecs(_wsi, kDropAfterMicroseconds);
            return;
        case Phase::Ended:
            finish(from);
            return;
    }
}

void WebSocketConnection::leaveLookup() {
    // Closed or collected while being prepared, its lookup is abandoned; one
    // the resolver has told, or let go at the client's end, it no longer holds.
    WebSocketResolver::instance().cancel(this);
}

void WebSocketConnection::reportEnd(Phase from) {
    if (_closeDelivered) return;
    // One that was being made failed, unless the script gave it up.
    if (isBeingMade(from) && !_closeRequested) {
        deliverFailure(_failError ? _failError : kConnectionFailure);
        return;
    }
    if (_phase != Phase::Ended) return;
    // A message of the script's that was not read is told as an error: the
    // stream ended or broke first (the closing time's running out told it).
    if (endSends()) inbox().postError(this, kConnectionFailure);
    deliverClose();
}

bool WebSocketConnection::endSends() {
    std::lock_guard<std::mutex> lock(_mutex);
    _state = kClosed;
    const bool unread = _sendsSettled != _sendsQueued;
    _sendsSettled = _sendsQueued;
    return unread;
}

void WebSocketConnection::finish(Phase from) {
    _wsi = nullptr;
    _tls.reset();
    _unsent.clear();
    _unsentOffset = 0;
    _unsentBytes = 0;
    // Nothing more is written: the frame begun is let go with the rest.
    _frameLeft = 0;
    dropOutgoing();
    noteUnsent();
    dropIncoming();
    inbox().ended(this);
    reportEnd(from);
    // The last of it the loop touches: it may go with this.
    std::shared_ptr<WebSocketConnection> hold = std::move(_loopHold);
}

void WebSocketConnection::fail(int error, int closeCode) {
    _failError = error;
    _failCode = closeCode;
    move(Event::Fault);
}

// The loop's events.

void WebSocketConnection::loopEnded() { move(Event::LoopEnded); }

void WebSocketConnection::serviceWake(lws_context* context) {
    _context = context;
    if (_phase == Phase::Ended) return;
    // A socket gone before its connection started leaves nothing to drop.
    if (_phase == Phase::Waiting) move(_closeRequested ? Event::CloseAsked : Event::Start);
    // A send past the bound of unsent bytes fails it.
    if (_sendRefused && _phase == Phase::Open) fail(kConnectionFailure, LWS_CLOSE_STATUS_POLICY_VIOLATION);
    if (_closeRequested) move(Event::CloseAsked);
    if (_phase == Phase::LookingUp && _prepared) move(Event::Prepared);
    if (_phase == Phase::Dialling) connect();
    // What was sent once it no longer sends is let go (the script hears an
    // error at the end), and so is what the script sent before its close
    // once the socket has gone; the account no longer counts it.
    if (_phase > Phase::Open && (_phase != Phase::ClosingAsked || _abandoned)) dropOutgoing();
    if (!_wsi) return;
    try {
        if (_phase == Phase::Open && _readingPaused) follow(_wsi, inbox().mayResume(this));
        if (_phase == Phase::Open) {
            // Its peer's progress in taking counts from what it has taken now.
            inbox().peerTook(this, takenBytes());
            watchPeer(_wsi);
        }
        // What the reader kept as reading paused goes first.
        if (!_readingPaused && _reader.kept() && readsFrames(_phase)) readProtocol(nullptr, 0);
        // What the TLS session holds decrypted, kept while reading was paused.
        if (_tls && !_readingPaused && _phase >= Phase::Open && _phase <= Phase::Finishing) readTls();
    } catch (...) {
        fail(kUnknown, LWS_CLOSE_STATUS_UNEXPECTED_CONDITION);
    }
    askToWrite();
}

void WebSocketConnection::connect() {
    const std::string& address = _addresses[_nextAddress++];
    lws_client_connect_info info;
    std::memset(&info, 0, sizeof info);
    info.context = _context;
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
    move(Event::Dial);
    lws* wsi = websockets().lws_client_connect_via_info(&info);
    // The library may have connected the wsi, or given it up, inside the call
    // (handleEvent takes it then).
    if (_phase != Phase::Connecting || _wsi) return;
    if (wsi)
        _wsi = wsi;
    else
        move(Event::StreamEnded);
}

int WebSocketConnection::handleEvent(lws* wsi, int reason, void* in, size_t len) noexcept {
    // The wsi the library reports on inside the connecting call is the one
    // being made.
    if (!_wsi && _phase == Phase::Connecting) _wsi = wsi;
    if (wsi != _wsi) return 0;
    if (reason == LWS_CALLBACK_WSI_DESTROY) {
        _wsi = nullptr;
        move(Event::StreamEnded);
        return 0;
    }
    try {
        return handle(wsi, reason, in, len);
    } catch (...) {
        // Memory ran out for this connection: it fails, and the others go on.
        fail(kUnknown, LWS_CLOSE_STATUS_UNEXPECTED_CONDITION);
        return 0;
    }
}

int WebSocketConnection::handle(lws* wsi, int reason, void* in, size_t len) {
    // A socket being let go closes at its first event: nothing more is read
    // or written.
    if (_phase == Phase::Dropping && (reason == LWS_CALLBACK_RAW_CONNECTED || reason == LWS_CALLBACK_RAW_RX ||
                                      reason == LWS_CALLBACK_RAW_WRITEABLE || reason == LWS_CALLBACK_TIMER))
        return -1;
    switch (reason) {
        case LWS_CALLBACK_RAW_CONNECTED:
            move(Event::Connected);
            return 0;
        case LWS_CALLBACK_RAW_RX:
            readSocket(static_cast<const char*>(in), len);
            return 0;
        case LWS_CALLBACK_RAW_WRITEABLE:
            socketHasRoom();
            writeSocket();
            return 0;
        case LWS_CALLBACK_RAW_CLOSE:
            // The library lets the socket go (its stream ended): what it
            // takes of what is queued, the answer to a close among it, goes
            // first.
            if (isClosing(_phase)) writeLast(_phase);
            return 0;
        case LWS_CALLBACK_TIMER:
            _timerArmed = false;
            if (isClosing(_phase))
                closingTimer();
            else if (_phase == Phase::Open)
                stallTimer(wsi);
            return 0;
        default:
            // A connection the library could not make is reported as its
            // wsi goes.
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

// Reading.

void WebSocketConnection::readSocket(const char* bytes, size_t length) {
    if (_phase < Phase::TlsHandshake || _phase > Phase::Finishing) return;
    // After the server's close, or a failure, what comes is let go; a wss://
    // session is still read, for its end.
    if (!_tls) {
        readProtocol(bytes, length);
        return;
    }
    if (!_tls->received(bytes, length)) {
        fail(kUnknown, LWS_CLOSE_STATUS_UNEXPECTED_CONDITION);
        return;
    }
    if (_phase == Phase::TlsHandshake) {
        const WebSocketTls::Handshake step = _tls->handshake();
        queueTlsOutput();
        if (step == WebSocketTls::Handshake::Failed) move(Event::Refused);
        if (step != WebSocketTls::Handshake::Done) return;
        move(Event::TlsDone);
    }
    readTls();
}

void WebSocketConnection::readTls() {
    char piece[kTlsPiece];
    while (!_readingPaused && _phase >= Phase::Opening && _phase <= Phase::Finishing) {
        const long got = _tls->read(piece, sizeof piece);
        // The server ended the session (nothing more comes), or it broke.
        if (got < 0) {
            move(Event::Broken);
            return;
        }
        if (got == 0) break;
        readProtocol(piece, static_cast<size_t>(got));
    }
    queueTlsOutput();
}

void WebSocketConnection::readProtocol(const char* bytes, size_t length) {
    if (_phase == Phase::Opening) {
        std::string rest;
        const WebSocketHandshake::Answer answer = _handshake.take(bytes, length, rest);
        if (answer == WebSocketHandshake::Answer::Incomplete) return;
        if (answer == WebSocketHandshake::Answer::Refused) {
            move(Event::Refused);
            return;
        }
        move(Event::Accepted);
        if (!rest.empty()) readProtocol(rest.data(), rest.size());
        return;
    }
    if (!readsFrames(_phase)) return;
    if (_reader.read(bytes, length, *this)) return;
    // A frame no server may send; the reading also stops at the server's
    // close and at a message past the bound, which have made their moves.
    if (readsFrames(_phase)) fail(kConnectionFailure, LWS_CLOSE_STATUS_PROTOCOL_ERR);
}

bool WebSocketConnection::payload(const char* bytes, size_t length, uint64_t rest, bool finalFrame,
                                  bool binary) {
    // Once the client's close is queued, what comes before the server's is
    // read and let go.
    if (_phase != Phase::Open) return true;
    if (receive(_wsi, bytes, length, rest, finalFrame, binary)) return true;
    fail(kConnectionFailure, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE);
    return false;
}

void WebSocketConnection::messageBegins(uint64_t frameLength, bool finalFrame) {
    // A message of many frames is read piece by piece, its size unknown,
    // and a small one with the piece that brings it.
    if (_phase != Phase::Open || _closeRequested || !finalFrame ||
        frameLength <= WebSocketInbox::SmallMessageBytes)
        return;
    // Its peer is watched either way: the inbox times a reservation that
    // holds back a connection waiting to begin.
    const WebSocketInbox::Reading reading = inbox().messageBegins(this, frameLength);
    if (reading == WebSocketInbox::Reading::Stop)
        follow(_wsi, reading);
    else
        watchPeer(_wsi);
}

bool WebSocketConnection::control(int opcode, const char* bytes, size_t length) {
    if (opcode == 9) {
        // Answered while open; after the client's close nothing more is sent.
        if (_phase == Phase::Open) {
            _pong.assign(bytes, length);
            _pongDue = true;
            askToWrite();
        }
        return true;
    }
    if (opcode != 8) return true;  // a pong asks for nothing
    // The server closes first and hears its code back, or answers the
    // client's close. Nothing it sends afterwards is read.
    _closeCode = length >= 2
                     ? (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1])
                     : LWS_CLOSE_STATUS_NORMAL;
    noteSendsRead();
    move(Event::ServerClosed);
    return false;
}

void WebSocketConnection::stopReadingMessages() {
    dropIncoming();
    inbox().ended(this);
    if (_readingPaused && _wsi) {
        _readingPaused = false;
        websockets().lws_rx_flow_control(_wsi, 1);
        // What the reader kept is read as the loop looks at it next.
        if (_reader.kept()) wake();
    }
}

void WebSocketConnection::drainSocket() {
    const int fd = _wsi ? websockets().lws_get_socket_fd(_wsi) : -1;
    if (fd < 0) return;
    char buffer[4096];
    for (size_t drained = 0; drained < kDrainAtMost;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) return;
        drained += static_cast<size_t>(got);
    }
}

void WebSocketConnection::startClosingTime(Clock::duration more) {
    _closingDeadline = Clock::now() + ClosingTime + more;
    armClosingLook(std::chrono::duration_cast<std::chrono::microseconds>(_closingDeadline - Clock::now()));
}

void WebSocketConnection::armClosingLook(std::chrono::microseconds in) {
    if (_wsi) websockets().lws_set_timer_usecs(_wsi, std::max<lws_usec_t>(in.count(), 1000));
}

void WebSocketConnection::closingTimer() {
    const auto now = Clock::now();
    if (isTimed(_phase)) {
        if (now >= _closingDeadline) {
            closingRanOut();
            return;
        }
        armClosingLook(std::chrono::duration_cast<std::chrono::microseconds>(_closingDeadline - now));
        return;
    }
    // Until the script's close has left the socket's send queue, its peer is
    // failed as it would be while open, once it owes too much.
    _closingTaking.look(now - _closingLookedAt, takenBytes());
    _closingLookedAt = now;
    if (_phase == Phase::ClosingSent && tookUpTo(_sendsEnd)) {
        move(Event::CloseLeft);
        return;
    }
    if (_closingTaking.stalled()) {
        closingRanOut();
        return;
    }
    // The close frame's leaving, and its peer's takes, show only in the
    // kernel's count: a take counts from within a look of when it came.
    armClosingLook(std::min(std::chrono::duration_cast<std::chrono::microseconds>(_closingTaking.untilStalled()),
                            kClosingLook));
}

void WebSocketConnection::closingRanOut() {
    if (endSends()) inbox().postError(this, kTimeOut);
    move(Event::TimeUp);
}

void WebSocketConnection::FloorReader::took(uint64_t bytes, Clock::time_point now) {
    const double read = static_cast<double>(WebSocketTaking::FloorBytesPerSecond) *
                        std::chrono::duration<double>(now - at).count();
    unread = std::max(unread - std::max(read, 0.0), 0.0) + static_cast<double>(bytes);
    at = now;
}

Clock::duration WebSocketConnection::FloorReader::timeLeft(Clock::time_point now) const {
    FloorReader then = *this;
    then.took(0, now);
    const double bytes = std::min(then.unread, static_cast<double>(WebSocketTaking::MostCredit));
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(bytes / static_cast<double>(WebSocketTaking::FloorBytesPerSecond)));
}

// The receive path's accounting.

bool WebSocketConnection::receive(lws* wsi, const char* bytes, size_t length, uint64_t rest, bool finalFrame,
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
    // The message's room grows with what has arrived of it, whatever the
    // header announced; but a block the memory keeps for the announced size,
    // resident already, serves at once while the bound has room for it.
    const size_t announced = length + static_cast<size_t>(rest);
    if (held == 0 && finalFrame && announced > webSocketMemoryLayout::LargestBlock &&
        inbox().hasRoomFor(2 * announced))
        _incoming.expect(announced);
    _incoming.append(bytes, length);
    // A message whole in one piece waits at once: the account takes it in
    // one step.
    if (finalFrame && rest == 0) {
        WebSocketInbox::Reading reading = WebSocketInbox::Reading::Go;
        if (held) reading = inbox().pieceArrived(this, length, rest, finalFrame, _incoming.cost());
        _incoming.fit();
        const WebSocketInbox::Reading assembled =
            inbox().messageAssembled(this, std::move(_incoming), binary);
        follow(wsi, reading == WebSocketInbox::Reading::Stop ? reading : assembled);
        return true;
    }
    follow(wsi, inbox().pieceArrived(this, length, rest, finalFrame, _incoming.cost()));
    return true;
}

void WebSocketConnection::follow(lws* wsi, WebSocketInbox::Reading reading) {
    if (reading == WebSocketInbox::Reading::Stop) {
        if (!_readingPaused) {
            _readingPaused = true;
            websockets().lws_rx_flow_control(wsi, 0);
        }
        watchPeer(wsi);
        return;
    }
    if (_readingPaused) {
        _readingPaused = false;
        websockets().lws_rx_flow_control(wsi, 1);
    }
    watchPeer(wsi);
}

void WebSocketConnection::watchPeer(lws* wsi) {
    // The inbox answers once the connection holds nothing to watch, and
    // when to look next. One that holds unsent bytes is looked at a
    // RoomLook on, however long the look set before it held them was: its
    // peer's takes count from the look that sees them.
    bool sending = _unsentBytes != 0;
    if (!sending) {
        std::lock_guard<std::mutex> lock(_mutex);
        sending = !_outgoing.empty();
    }
    const auto in = std::chrono::duration_cast<std::chrono::microseconds>(
        sending ? std::chrono::milliseconds(WebSocketInbox::RoomLook) : WebSocketInbox::StallPatience);
    if (!_timerArmed || (sending && _timerDue > Clock::now() + in)) armStallTimer(wsi, in.count());
}

void WebSocketConnection::armStallTimer(lws* wsi, long long microseconds) {
    _timerArmed = true;
    _timerDue = Clock::now() + std::chrono::microseconds(microseconds);
    websockets().lws_set_timer_usecs(wsi, static_cast<lws_usec_t>(microseconds));
}

void WebSocketConnection::stallTimer(lws* wsi) {
    // The peer's progress is weighed, whether the connection reads or the
    // inbox stopped it.
    std::chrono::microseconds recheckIn{0};
    switch (inbox().watch(this, Clock::now(), unreadBytes(wsi), takenBytes(), recheckIn)) {
        case WebSocketInbox::Watch::Stalled:
            fail(kTimeOut, LWS_CLOSE_STATUS_POLICY_VIOLATION);
            break;
        case WebSocketInbox::Watch::Watching:
            armStallTimer(wsi, recheckIn.count());
            break;
        case WebSocketInbox::Watch::Idle:
            break;
    }
}

size_t WebSocketConnection::unreadBytes(lws* wsi) const {
    int inSocket = 0;
    if (ioctl(websockets().lws_get_socket_fd(wsi), FIONREAD, &inSocket) != 0) inSocket = 0;
    return static_cast<size_t>(inSocket) + (_tls ? _tls->unreadBytes() : 0) + _reader.kept();
}

uint64_t WebSocketConnection::takenBytes() {
    // What the kernel holds of what was written: not yet sent, or sent and
    // not yet acknowledged. When it cannot tell, what it told last stands:
    // nothing more counts as taken, so nothing counts as read for it.
    int held = 0;
    if (_wsi && ioctl(websockets().lws_get_socket_fd(_wsi), SIOCOUTQ, &held) == 0 && held >= 0) {
        const uint64_t taken =
            std::max(_taken, _written - std::min<uint64_t>(static_cast<uint64_t>(held), _written));
        const Clock::time_point now = Clock::now();
        _floorReader.took(taken - _taken, now);
        // Published for the main thread, the look's time last.
        if (taken > _taken) _tookAt.store(now.time_since_epoch().count());
        _taken = taken;
        _takenSeen.store(taken);
        _lookedAt.store(now.time_since_epoch().count());
    }
    return _taken;
}

void WebSocketConnection::noteSendsRead() {
    // A server reads the stream in order: a close it sends once it has read
    // the client's tells that it read every message before that. Such a
    // close comes with, or after, its kernel's acknowledgement of the
    // client's close, and the client's kernel takes an acknowledgement before
    // the bytes that come with it; so while the socket's send queue holds any
    // of the client's close as the server's is read, the server sent its
    // close before it had the client's (it closed first, or both did at
    // once), and that close says nothing of what it read. Nor does the
    // acknowledgement alone: a kernel acknowledges what its server may never
    // read. Before the script has closed, there is no close to answer: a
    // server's close that comes once its kernel has taken all the script
    // sent counts, as near as the client can know (a server closing on a
    // request it read is the usual case), and one that comes sooner does not.
    if (_phase != Phase::Open && _phase != Phase::ClosingSent && _phase != Phase::ClosingTimed) return;
    if (_sendRefused || !tookUpTo(_sendsEnd)) return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (_outgoing.empty()) _sendsSettled = _sendsQueued;
}

bool WebSocketConnection::tookUpTo(uint64_t end) { return takenBytes() >= end; }

void WebSocketConnection::dropIncoming() {
    _incoming.clear();
    inbox().assemblyDropped(this);
}

// Writing.

void WebSocketConnection::queueBytes(std::vector<unsigned char> bytes) {
    if (_tls) {
        if (!_tls->write(bytes.data(), bytes.size())) {
            move(Event::Broken);
            return;
        }
        // The plain bytes are let go before their encrypted copy is made.
        std::vector<unsigned char>().swap(bytes);
        queueTlsOutput();
        return;
    }
    _unsentBytes += bytes.size();
    _unsent.push_back(std::move(bytes));
    askToWrite();
}

void WebSocketConnection::queueClose(int code) {
    const char status[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    try {
        queueBytes(clientFrame(8, status, sizeof status));
    } catch (const std::bad_alloc&) {
        // No close goes out: the socket goes at the closing's end.
    }
}

void WebSocketConnection::queueTlsOutput() {
    if (!_tls || !_tls->hasOutput()) return;
    std::vector<unsigned char> encrypted;
    _tls->takeOutput(encrypted);
    _unsentBytes += encrypted.size();
    _unsent.push_back(std::move(encrypted));
    askToWrite();
}

bool WebSocketConnection::frameNext() {
    // A frame begun goes on to its end, whatever the phase.
    if (_frameLeft != 0) {
        frameOn(closesAfterFrame(_phase));
        return !_unsent.empty();
    }
    if (_phase != Phase::Open && _phase != Phase::ClosingAsked) return false;
    if (_phase == Phase::Open && _pongDue) {
        _pongDue = false;
        queueBytes(clientFrame(10, _pong.data(), _pong.size()));
        return !_unsent.empty();
    }
    bool waiting = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        waiting = !_outgoing.empty();
    }
    if (!waiting) {
        if (_phase != Phase::ClosingAsked) return false;
        // The script's messages are all framed: its close follows them.
        queueClose(LWS_CLOSE_STATUS_NORMAL);
        _sendsEnd = _written + _unsentBytes;
        move(Event::CloseQueued);
        return !_unsent.empty();
    }
    frameSlice();
    return !_unsent.empty();
}

void WebSocketConnection::frameOn(bool closes) {
    frameSlice();
    // Nothing may come inside a frame: the close follows the one begun.
    if (_frameLeft == 0 && closes) queueClose(answerCode());
}

void WebSocketConnection::frameSlice() {
    // The first message stays where it is as the script queues more (only
    // the loop takes messages out), so its bytes are read without the lock.
    const Outgoing* message = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        message = &_outgoing.front();
    }
    const size_t length = message->bytes.size();
    std::vector<unsigned char> slice;
    const bool first = _frameLeft == 0;
    if (first) _frameLeft = length;
    const size_t take = std::min(_frameLeft, kFrameSlice);
    const size_t header = first ? WebSocketFrameWriter::headerSize(length) : 0;
    slice.reserve(14 + take);
    if (first) _framer.begin(message->binary ? 2 : 1, length, slice);
    _framer.mask(message->bytes.data() + (length - _frameLeft), take, slice);
    _frameLeft -= take;
    const bool last = _frameLeft == 0;
    Outgoing letGo;  // after the lock
    {
        // Counted as waiting to be framed until now (the header, the bytes
        // and, with the last of them, the slot), and as framed from now on.
        std::lock_guard<std::mutex> lock(_mutex);
        _outgoingBytes -= header + take + (last ? outgoingSlot() : 0);
        if (last) {
            letGo = std::move(_outgoing.front());
            _outgoing.pop_front();
        }
    }
    queueBytes(std::move(slice));
    if (last) _sendsEnd = _written + _unsentBytes;
}

void WebSocketConnection::writeSocket() {
    if (_phase < Phase::TlsHandshake || _phase > Phase::Finishing) return;
    const size_t before = _written;
    bool full = false;
    while (_written - before < kWriteTurn && _phase <= Phase::Finishing &&
           (!_unsent.empty() || frameNext())) {
        const Sent sent = sendFirst();
        if (sent == Sent::Broken) {
            // The peer is gone.
            move(Event::Broken);
            return;
        }
        full = sent == Sent::Full;
        if (full) break;
    }
    noteUnsent();
    askToWrite();
}

void WebSocketConnection::writeLast(Phase from) {
    // What is queued: the frame begun runs on, and a close that waited for
    // it follows.
    while (!_unsent.empty() || _frameLeft != 0) {
        if (_unsent.empty()) frameOn(closesAfterFrame(from));
        if (_unsent.empty() || sendFirst() != Sent::Whole) break;
    }
    noteUnsent();
}

WebSocketConnection::Sent WebSocketConnection::sendFirst() {
    std::vector<unsigned char>& first = _unsent.front();
    const ssize_t sent = ::send(websockets().lws_get_socket_fd(_wsi), first.data() + _unsentOffset,
                                first.size() - _unsentOffset, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Sent::Full : Sent::Broken;
    _written += static_cast<size_t>(sent);
    _unsentOffset += static_cast<size_t>(sent);
    _unsentBytes -= static_cast<size_t>(sent);
    if (_unsentOffset < first.size()) return Sent::Full;
    _unsent.pop_front();
    _unsentOffset = 0;
    return Sent::Whole;
}

void WebSocketConnection::waitForRoom() {
    if (_heldBackSince.load() == 0) _heldBackSince.store(Clock::now().time_since_epoch().count());
}

void WebSocketConnection::socketHasRoom() {
    const int64_t since = _heldBackSince.load();
    if (since == 0) return;
    _heldBackBefore.fetch_add(Clock::now().time_since_epoch().count() - since);
    _heldBackSince.store(0);
}

WebSocketInbox::HeldBack WebSocketConnection::heldBack() const {
    // Read in the order the loop does not write them: a stretch that ends
    // meanwhile may be missed, never counted twice, and a look that comes
    // meanwhile shows the peer taking sooner or more, never less.
    const int64_t looked = _lookedAt.load();
    const int64_t before = _heldBackBefore.load();
    const int64_t since = _heldBackSince.load();
    const int64_t took = _tookAt.load();
    WebSocketInbox::HeldBack held;
    held.inAll = Clock::duration(before);
    held.taken = _takenSeen.load();
    // The stretch going on counts up to the loop's last look, so a loop
    // that runs late makes the peer seem to hold it back for less, never
    // more.
    if (since == 0 || looked <= since) return held;
    held.now = Clock::duration(looked - since);
    held.inAll += held.now;
    held.untaken = Clock::duration(std::max<int64_t>(looked - std::max(since, took), 0));
    return held;
}

bool WebSocketConnection::writeDue() {
    if (!_unsent.empty() || _frameLeft != 0 || _phase == Phase::ClosingAsked) return true;
    if (_phase != Phase::Open) return false;
    if (_pongDue) return true;
    std::lock_guard<std::mutex> lock(_mutex);
    return !_outgoing.empty();
}

void WebSocketConnection::askToWrite() {
    if (_wsi && _phase >= Phase::TlsHandshake && _phase <= Phase::Finishing && writeDue()) {
        websockets().lws_callback_on_writable(_wsi);
        waitForRoom();
    }
}

void WebSocketConnection::dropOutgoing() {
    std::deque<Outgoing> dropped;  // let go after the lock
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_frameLeft == 0) {
            if (_outgoing.empty()) return;
            dropped.swap(_outgoing);
            _outgoingBytes = 0;
        } else {
            // A message whose frame has begun is framed to its end.
            if (_outgoing.size() == 1) return;
            _outgoing.erase(_outgoing.begin() + 1, _outgoing.end());
            _outgoingBytes = _frameLeft + outgoingSlot();
        }
    }
    noteUnsent();
}

size_t WebSocketConnection::outgoingSlot() {
    static const size_t slot = dequeSlotCost(sizeof(Outgoing), [](size_t bytes) { return bytes; });
    return slot;
}

void WebSocketConnection::noteUnsent() {
    std::lock_guard<std::mutex> lock(_mutex);
    inbox().unsentHeld(this, _outgoingBytes + _unsentBytes);
}

}  // namespace veng::network
