// Connection set-up, the per-frame step and the socket environment. The
// frames themselves are handled in CClientSocketFraming.cpp.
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
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "net/CNetStream.h"
#include "script/LuaEngine.h"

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
    _stack = LuaEngine::instance()->luaStack();
}

CClientSocket::~CClientSocket() {
    releaseHandlers();
    closeSocket();
    _stream->detachData();
    delete _stream;
}

void CClientSocket::releaseHandlers() {
    // Ids a connection drops are released, so replaced handlers do not pile
    // up in the function table.
    for (LuaHandler* handler : {&_onConnected, &_onTimeout, &_onClosed, &_onMessage}) handler->reset();
}

void CClientSocket::closeSocket() {
    if (_socket >= 0) ::close(_socket);
    _socket = -1;
    _decoder.discard();
    ++_generation;
}

void CClientSocket::reset() {
    releaseHandlers();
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

int CClientSocket::connect(const char* host, uint16_t port, int timeoutSeconds, int onConnected,
                           int onTimeout, int onClosed, int onMessage) {
    return connect(host, port, timeoutSeconds, LuaHandler::adopt(onConnected), LuaHandler::adopt(onTimeout),
                   LuaHandler::adopt(onClosed), LuaHandler::adopt(onMessage));
}

int CClientSocket::connect(const char* host, uint16_t port, int timeoutSeconds, LuaHandler onConnected,
                           LuaHandler onTimeout, LuaHandler onClosed, LuaHandler onMessage) {
    reset();
    _onConnected = std::move(onConnected);
    _onTimeout = std::move(onTimeout);
    _onClosed = std::move(onClosed);
    _onMessage = std::move(onMessage);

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
    releaseHandlers();
    const bool wasOpen = _socket >= 0;
    closeSocket();
    return wasOpen ? 0 : -1;
}

void CClientSocket::callStatusHandler(const LuaHandler& handler) {
    if (!_stack || !handler) return;
    handler.call(0);
}

void CClientSocket::process() {
    // A handler that steps its own socket again gets nothing: the outer step
    // is still running.
    if (_inStep) return;
    StepScope scope(_inStep);
    const uint32_t generation = _generation;

    if (_state == ConnectionState::ConnectedPending) {
        _state = ConnectionState::Open;
        callStatusHandler(_onConnected);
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
            // Report, then close, unless the handler has already connected
            // again or closed: the connection it made is left as it is.
            const LuaHandler& handler = _state == ConnectionState::TimedOut ? _onTimeout : _onClosed;
            _sequence = 0;
            _state = ConnectionState::Closed;
            callStatusHandler(handler);
            if (generation == _generation) close();
            break;
        }
        default:
            break;
    }
}
