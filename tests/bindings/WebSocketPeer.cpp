#include "tests/bindings/WebSocketPeer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "tests/bindings/RawWebSocketServer.h"

namespace bindings_test {

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

WebSocketPeer::WebSocketPeer(Plan plan, int receiveBuffer) : _listener(1) {
    _thread = std::thread(&WebSocketPeer::run, this, std::move(plan), receiveBuffer);
}

WebSocketPeer::~WebSocketPeer() {
    finish();
    join();
}

void WebSocketPeer::join() {
    if (_thread.joinable()) _thread.join();
}

std::string WebSocketPeer::url() const { return "ws://127.0.0.1:" + std::to_string(_listener.port()) + "/"; }

std::string WebSocketPeer::frame(unsigned char firstByte, const std::string& payload) {
    return serverFrameHeader(firstByte, payload.size()) + payload;
}

std::string WebSocketPeer::closeFrame(int code) {
    return frame(0x88, std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
}

void WebSocketPeer::run(const Plan& plan, int receiveBuffer) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    _socket = _listener.accept(millisecondsUntil(deadline));
    if (_socket < 0) return;
    if (receiveBuffer > 0) setsockopt(_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (acceptWebSocketRequest(_socket, deadline)) plan(*this);
    close(_socket);
}

bool WebSocketPeer::send(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t sent = ::send(_socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent < 0) return false;
        at += static_cast<size_t>(sent);
    }
    return true;
}

size_t WebSocketPeer::read(size_t most, int waitMs) {
    pollfd ready{_socket, POLLIN, 0};
    if (_end != End::NotSeen || poll(&ready, 1, waitMs) != 1) return 0;
    unsigned char buffer[16384];
    const ssize_t got = recv(_socket, buffer, std::min(most, sizeof buffer), MSG_DONTWAIT);
    noteReceived(buffer, got);
    return got > 0 ? static_cast<size_t>(got) : 0;
}

void WebSocketPeer::noteReceived(const unsigned char* bytes, ssize_t got) {
    if (got > 0) {
        follow(bytes, static_cast<size_t>(got));
    } else if (got == 0) {
        _end = End::Fin;
    } else if (errno == ECONNRESET || errno == EPIPE) {
        _end = End::Reset;
    }
}

bool WebSocketPeer::readUntilClose(int limitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    do {
        read(SIZE_MAX, std::min(millisecondsUntil(deadline), 50));
    } while (!_closeSeen && _end == End::NotSeen && Clock::now() < deadline);
    return _closeSeen;
}

void WebSocketPeer::endWriting() { shutdown(_socket, SHUT_WR); }

WebSocketPeer::End WebSocketPeer::endStream(int limitMs) {
    endWriting();
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    if (readUntilEnd(limitMs) != End::Fin) return _end;
    // Once both ends are in, the socket closes as its own end is taken, or
    // as a reset comes, which leaves its error.
    for (;;) {
        tcp_info info{};
        socklen_t length = sizeof info;
        if (getsockopt(_socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return _end = End::Reset;
        if (info.tcpi_state == TCP_CLOSE) break;
        if (Clock::now() > deadline) return _end = End::NotSeen;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(_socket, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) _end = End::Reset;
    return _end;
}

WebSocketPeer::End WebSocketPeer::readUntilEnd(int limitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (_end == End::NotSeen && Clock::now() < deadline)
        read(SIZE_MAX, std::min(millisecondsUntil(deadline), 50));
    return _end;
}

int WebSocketPeer::closeCode() {
    join();
    return _closeCode;
}

WebSocketPeer::End WebSocketPeer::end() {
    join();
    return _end;
}

// A client's frame: two bytes, 2 or 8 more of length, 4 of mask, then the
// payload; only a close frame's is kept.
void WebSocketPeer::follow(const unsigned char* bytes, size_t length) {
    while (length > 0) {
        if (!_inPayload) {
            _header[_headerHave++] = *bytes++;
            --length;
            if (_headerHave < 2) continue;
            const unsigned lengthCode = _header[1] & 0x7F;
            const size_t lengthBytes = lengthCode == 126 ? 2 : lengthCode == 127 ? 8 : 0;
            if (_headerHave < 2 + lengthBytes + 4) continue;
            _payloadLeft = lengthCode;
            if (lengthBytes > 0) {
                _payloadLeft = 0;
                for (size_t i = 2; i < 2 + lengthBytes; ++i) _payloadLeft = (_payloadLeft << 8) | _header[i];
            }
            _closing = (_header[0] & 0x0F) == 8;
            _closePayload.clear();
            _inPayload = true;
        } else {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(length, _payloadLeft));
            if (_closing) _closePayload.append(reinterpret_cast<const char*>(bytes), take);
            bytes += take;
            length -= take;
            _payloadLeft -= take;
        }
        if (_inPayload && _payloadLeft == 0) frameEnded();
    }
}

void WebSocketPeer::frameEnded() {
    const unsigned char* key = _header + _headerHave - 4;
    _inPayload = false;
    _headerHave = 0;
    if (!_closing || _closeSeen) return;
    _closeSeen = true;
    if (_closePayload.size() >= 2)
        _closeCode = ((static_cast<unsigned char>(_closePayload[0]) ^ key[0]) << 8) |
                     (static_cast<unsigned char>(_closePayload[1]) ^ key[1]);
}

void PrintTo(WebSocketPeer::End end, std::ostream* out) {
    static const char* const kNames[] = {"not seen", "FIN", "reset"};
    *out << kNames[static_cast<int>(end)];
}

}  // namespace bindings_test
