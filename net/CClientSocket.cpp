#include "net/CClientSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "net/CNetStream.h"

namespace {

int g_socketEnvironmentCount = 0;

bool isDottedAddress(const char* host) {
    for (const char* c = host; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == '.')) return false;
    return true;
}

// The first IPv4 address of `name` in dotted form; empty when unknown.
std::string resolveHost(const char* name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return {};
    char dotted[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted, sizeof dotted);
    freeaddrinfo(found);
    return dotted;
}

bool wouldBlock(int error) { return error == EWOULDBLOCK || error == EAGAIN || error == EINTR; }

// "<prefix><value>\n" on standard output. The receive path prints a line per
// frame; formatting by hand keeps that off the profile.
template <size_t N>
void printLine(const char (&prefix)[N], int value) {
    char line[N + 16];
    std::memcpy(line, prefix, N - 1);
    char* end = std::to_chars(line + N - 1, line + sizeof line - 1, value).ptr;
    *end++ = '\n';
    std::fwrite(line, 1, static_cast<size_t>(end - line), stdout);
}

// Sets the flag for the duration of a scope.
struct StepScope {
    explicit StepScope(bool& flag) : flag(flag) { flag = true; }
    ~StepScope() { flag = false; }
    bool& flag;
};

}  // namespace

int initSocketEnvironment() {
    // BSD sockets need no start-up; the count is kept for the callers.
    ++g_socketEnvironmentCount;
    return 1;
}

void releaseSocketEnvironment() { --g_socketEnvironmentCount; }

int socketEnvironmentCount() { return g_socketEnvironmentCount; }

uint32_t CClientSocket::frameKeyFromEnvironment() {
    const char* text = std::getenv("VELTRINE_FRAME_KEY");
    if (!text || !*text) return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long key = std::strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0' || key > UINT32_MAX || text[0] == '-') {
        std::fprintf(stderr, "VELTRINE_FRAME_KEY is not a 32-bit number: %s; using 0\n", text);
        return 0;
    }
    return static_cast<uint32_t>(key);
}

CClientSocket::CClientSocket() {
    _stream = new CNetStream();
    CNetStream::registerConnectionStream(_stream);
    _frameKey = frameKeyFromEnvironment();
}

CClientSocket::~CClientSocket() {
    _callbacks.reset();
    closeSocket();
    _stream->detachData();
    delete _stream;
}

void CClientSocket::closeSocket() {
    if (_socket >= 0) ::close(_socket);
    _socket = -1;
    _decoder.discard();
    ++_generation;
}

void CClientSocket::reset() {
    _callbacks.reset();
    closeSocket();
    _port = 0;
    _address = 0;
    _timeout = 20;
    _decoder.wipeReadArea();
    _state = ConnectionState::Failed;
    _queue.clear();
    _headSent = 0;
    _sendBlockReported = false;
    // Every connection numbers its packets from 0.
    _sequence = 0;
}

int CClientSocket::connect(const char* host, uint16_t port, int timeoutSeconds, ConnectionCallbacks callbacks) {
    reset();
    _callbacks = std::make_shared<const ConnectionCallbacks>(std::move(callbacks));

    std::string text = host ? host : "";
    if (!isDottedAddress(text.c_str())) text = resolveHost(text.c_str());
    const in_addr_t address = inet_addr(text.c_str());
    _port = port;
    _timeout = timeoutSeconds;
    _address = address;
    if (text.empty() || text.size() > 15 || address == INADDR_NONE) {
        _state = ConnectionState::Failed;
        _sequence = 0;
        return -1;
    }
    _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (_socket < 0 || fcntl(_socket, F_SETFL, fcntl(_socket, F_GETFL) | O_NONBLOCK) != 0) {
        _state = ConnectionState::Failed;
        _sequence = 0;
        return -1;
    }
    _state = ConnectionState::Connecting;
    waitConnected();
    return 1;
}

void CClientSocket::waitConnected() {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(_port);
    peer.sin_addr.s_addr = _address;
    auto fail = [this](ConnectionState state) {
        _state = state;
        _sequence = 0;
    };
    if (::connect(_socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) return fail(ConnectionState::Failed);
        // A negative wait is an error, as it is for select; never wait forever.
        if (_timeout < 0) return fail(ConnectionState::Failed);
        const int waitMs = _timeout > INT_MAX / 1000 ? INT_MAX : _timeout * 1000;
        pollfd watch{_socket, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&watch, 1, waitMs);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) return fail(ConnectionState::Failed);
        if (ready == 0) return fail(ConnectionState::TimedOut);
        int error = 0;
        socklen_t length = sizeof error;
        if ((watch.revents & (POLLERR | POLLHUP)) ||
            getsockopt(_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return fail(ConnectionState::Failed);
    }
    // No SO_LINGER: with a linger time, close() would block the main thread
    // while the peer is slow to take the last bytes; a plain close still
    // delivers them in the background.
    const int receiveSize = ReceiveSize, sendSize = SendSize;
    setsockopt(_socket, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize);
    setsockopt(_socket, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize);
    _state = ConnectionState::ConnectedPending;
}

void CClientSocket::checkAlive() {
    switch (_state) {
        case ConnectionState::Connecting:
        case ConnectionState::TimedOut:
            return;
        case ConnectionState::Closed:
            _sequence = 0;
            return;
        default:
            break;
    }
    if (_socket < 0 || _state == ConnectionState::Failed) {
        _state = ConnectionState::Failed;
        _sequence = 0;
        return;
    }
    char byte;
    const ssize_t peeked = recv(_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked == 0 || (peeked < 0 && !wouldBlock(errno)))
        _state = ConnectionState::Failed;
    else
        _state = ConnectionState::Open;
}

int CClientSocket::close() {
    _callbacks.reset();
    const bool wasOpen = _socket >= 0;
    closeSocket();
    return wasOpen ? 0 : -1;
}

void CClientSocket::report(std::function<void()> ConnectionCallbacks::*which) {
    // Dropped callbacks (a reconnect or close from inside this one) are
    // freed once it has returned.
    const std::shared_ptr<const ConnectionCallbacks> callbacks = _callbacks;
    if (callbacks && (*callbacks).*which) ((*callbacks).*which)();
}

void CClientSocket::process() {
    // A callback that steps its own socket again gets nothing: the outer step
    // is still running.
    if (_inStep) return;
    StepScope scope(_inStep);
    const uint32_t generation = _generation;

    if (_state == ConnectionState::ConnectedPending) {
        _state = ConnectionState::Open;
        report(&ConnectionCallbacks::connected);
        if (generation != _generation) return;
    }
    receive();
    if (generation != _generation) return;
    checkAlive();

    switch (_state) {
        case ConnectionState::Open:
            sendOne();
            break;
        case ConnectionState::Closed:
            _sequence = 0;
            break;
        case ConnectionState::TimedOut:
        case ConnectionState::Failed: {
            // Report, then close, unless the callback has already connected
            // again or closed: the connection it made is left as it is.
            const auto which =
                _state == ConnectionState::TimedOut ? &ConnectionCallbacks::timedOut : &ConnectionCallbacks::closed;
            _sequence = 0;
            _state = ConnectionState::Closed;
            report(which);
            if (generation == _generation) close();
            break;
        }
        default:
            break;
    }
}

// The wire framing: the send queue (one frame per step, resumed when the
// socket takes only part of it) and the receive path (each read handed to the
// frame decoder, each message it yields lent to the message stream for one
// message callback).

int CClientSocket::sendStream(const CNetStream* stream) {
    if (!stream) return -1;
    return enqueuePacket(static_cast<int>(stream->getLenth()), stream->getData());
}

int CClientSocket::enqueuePacket(int length, const void* payload) {
    if (length < 1 || !payload) return -1;
    SendPacket packet = ClientFrame::encode(_sequence, _frameKey, payload, static_cast<uint32_t>(length));
    if (!packet.data) return -1;
    _queue.push_back(std::move(packet));
    ++_sequence;
    return 1;
}

int CClientSocket::sendOne() {
    if (_queue.empty()) return 1;
    SendPacket& head = _queue.front();
    const uint32_t rest = head.length - _headSent;
    // MSG_NOSIGNAL: a peer that has gone away must not kill the client.
    const ssize_t sent = send(_socket, head.data.get() + _headSent, rest, MSG_NOSIGNAL);
    if (sent < static_cast<ssize_t>(rest)) {
        // The rest goes out at the next step, without repeating what left.
        if (sent > 0) _headSent += static_cast<uint32_t>(sent);
        // A peer that stops reading blocks every step: one line says so.
        if (!_sendBlockReported) std::fputs("send err ,data is to larage!>>>>>>", stdout);
        _sendBlockReported = true;
        return -1;
    }
    _queue.pop_front();
    _headSent = 0;
    _sendBlockReported = false;
    return 1;
}

int CClientSocket::receive() {
    if (_state != ConnectionState::Open) return -1;
    uint32_t room;
    unsigned char* space = _decoder.readSpace(room);
    if (!space) return -1;
    const ssize_t got = recv(_socket, space, room, 0);
    if (got == 0) {
        _state = ConnectionState::Failed;
        return -1;
    }
    if (got < 0) return (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR) ? 1 : -1;
    printLine("[receive from server] data length = ", static_cast<int>(got));
    _decoder.commit(static_cast<uint32_t>(got));
    return deliverFrames();
}

int CClientSocket::deliverFrames() {
    const uint32_t generation = _generation;
    FrameDecoder::Frame frame;
    for (;;) {
        switch (_decoder.next(frame)) {
            case FrameDecoder::Result::NeedMore:
                return 1;
            case FrameDecoder::Result::Oversize:
                std::printf(
                    "compress [message data error], read length = %d, data length = %d, [ c++ error ]\n",
                    static_cast<int>(frame.size), static_cast<int>(frame.size - 4));
                _decoder.discard();
                _state = ConnectionState::Failed;
                return -1;
            case FrameDecoder::Result::OutOfMemory:
                std::printf("malloc buffer error\n");
                _state = ConnectionState::Failed;
                return -1;
            case FrameDecoder::Result::NoInflateBlock:
                printLine("read data length = ", static_cast<int>(frame.size));
                std::printf("malloc buffer error\n");
                break;
            case FrameDecoder::Result::InflateFailed:
                printLine("read data length = ", static_cast<int>(frame.size));
                std::printf("uncompress data error!\n");
                break;
            case FrameDecoder::Result::Message:
                if (frame.compressed)
                    printLine("read data length = ", static_cast<int>(frame.size));
                else
                    printLine("read length = ", static_cast<int>(frame.size));
                deliver(frame.message, frame.capacity, frame.length);
                // A callback that reconnected or closed owns the connection now;
                // the rest of this read belongs to the old one.
                if (generation != _generation) return -1;
                break;
        }
    }
}

void CClientSocket::deliver(const unsigned char* message, uint32_t capacity, uint32_t length) {
    // Kept alive through the call, whatever the callback does to the connection.
    const std::shared_ptr<const ConnectionCallbacks> callbacks = _callbacks;
    if (!callbacks || !callbacks->message) return;
    _stream->attachData(message, capacity, length);
    callbacks->message(_stream);
    // Takes the block back; a copy made by a write in the callback is freed.
    _stream->detachData();
}
