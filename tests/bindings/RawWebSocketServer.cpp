/*
 * Plays the server side of one WebSocket connection over a plain socket, with the handshake answer
 * and the frame headers built by hand. The constructor starts a thread in serve(), which accepts a
 * client, answers its request through acceptWebSocketRequest, then sends what nextPiece builds
 * while closeCodeIn looks through what has arrived. The results that thread writes have no lock:
 * closeCode() and payloadSent() first call finish(), which joins it. finish() sets _awaited before
 * joining, so a thread still waiting for a client gives up.
 */
#include "tests/bindings/RawWebSocketServer.h"

#include <libwebsockets.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <thread>
#include <utility>

namespace bindings_test {

namespace {

// Payload bytes per fragment, or per write of the huge frame's payload.
constexpr size_t kPieceSize = 65535;

// Changes bytes one for one, so an offset found in the lowered text also holds in the original;
// webSocketAcceptance relies on that. The lambda takes unsigned char because std::tolower is
// undefined for negative values.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The Sec-WebSocket-Accept value for a client's key.
std::string acceptFor(const std::string& key) {
    const std::string keyed = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[20];
    lws_SHA1(reinterpret_cast<const unsigned char*>(keyed.data()), keyed.size(), digest);
    // The 20 digest bytes become 28 base64 characters and a terminating NUL, well within 64.
    char encoded[64];
    lws_b64_encode_string(reinterpret_cast<const char*>(digest), sizeof digest, encoded, sizeof encoded);
    return encoded;
}

}  // namespace

std::string serverFrameHeader(unsigned char firstByte, uint64_t length) {
    std::string header(1, static_cast<char>(firstByte));
    if (length < 126) return header + static_cast<char>(length);
    // Lengths up to 125 sit in the second byte itself; 126 there announces two length bytes and
    // 127 eight. A length of 300 (0x012C) gives 126, 0x01, 0x2C, high byte first; 65536 is the
    // first to need eight.
    const int lengthBytes = length > 0xFFFF ? 8 : 2;
    header += static_cast<char>(lengthBytes == 8 ? 127 : 126);
    for (int i = lengthBytes - 1; i >= 0; --i) header += static_cast<char>((length >> (8 * i)) & 0xFF);
    return header;
}

bool acceptWebSocketRequest(int peer, std::chrono::steady_clock::time_point deadline,
                            const std::string& extraHeaders, size_t firstWrite) {
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{peer, POLLIN, 0};
        char buffer[1024];
        // Clamped at 0 because poll takes a negative timeout as no limit, so a deadline already
        // past would wait forever.
        if (poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count()))) != 1) return false;
        const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        request.append(buffer, static_cast<size_t>(got));
    }
    const std::string reply = webSocketAcceptance(request, extraHeaders);
    if (reply.empty()) return false;
    const size_t first = std::min(firstWrite, reply.size());
    // MSG_NOSIGNAL makes a vanished client a failed send instead of a SIGPIPE that would end the
    // test process. A short write counts as failure too.
    if (send(peer, reply.data(), first, MSG_NOSIGNAL) != static_cast<ssize_t>(first)) return false;
    if (first == reply.size()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t rest = reply.size() - first;
    return send(peer, reply.data() + first, rest, MSG_NOSIGNAL) == static_cast<ssize_t>(rest);
}

std::string webSocketAcceptance(const std::string& request, const std::string& extraHeaders) {
    // The leading CRLF ties the name to the start of a header line. The search runs on lowered
    // text as header names ignore case, but the key is cut from the original, where case matters.
    const std::string name = "\r\nsec-websocket-key:";
    const size_t at = lowered(request).find(name);
    if (at == std::string::npos) return {};
    const size_t start = request.find_first_not_of(' ', at + name.size());
    const std::string key = request.substr(start, request.find("\r\n", start) - start);
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           acceptFor(key) + "\r\n" + extraHeaders + "\r\n";
}

// For HalfAFrame with a payload of 1000, a partSent of 0 gives a limit of 500, 300 gives 300, and
// 5000 is cut to 1000.
RawWebSocketServer::RawWebSocketServer(Message message, size_t payload, std::chrono::seconds timeCap,
                                       size_t partSent, std::string given)
    : _message(message),
      _given(std::move(given)),
      _payload(payload),
      _sendLimit(message != Message::HalfAFrame ? payload
                 : partSent                     ? std::min(partSent, payload)
                                                : payload / 2),
      _timeCap(timeCap),
      _listener(1) {
    // Started in the body, not the initializer list, because members declared after _thread must
    // be initialized before serve() uses them.
    _thread = std::thread(&RawWebSocketServer::serve, this);
}

RawWebSocketServer::~RawWebSocketServer() { finish(); }

std::string RawWebSocketServer::url() const {
    return "ws://127.0.0.1:" + std::to_string(_listener.port()) + "/";
}

void RawWebSocketServer::finish() {
    _awaited = true;
    // The joinable() test lets both getters and the destructor call this in turn; only the first
    // call waits.
    if (_thread.joinable()) _thread.join();
}

int RawWebSocketServer::closeCode() {
    finish();
    return _closeCode;
}

size_t RawWebSocketServer::payloadSent() {
    finish();
    return _payloadSent;
}

int RawWebSocketServer::millisecondsLeft() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(_deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

void RawWebSocketServer::serve() {
    const int peer = _listener.acceptUnless([this] { return _awaited.load(); });
    if (peer < 0) return;
    _deadline = std::chrono::steady_clock::now() + _timeCap;
    if (acceptWebSocketRequest(peer, _deadline)) {
        std::string received;
        std::string pending;
        size_t offset = 0;
        // Sends and reads until the client closes or the time is up; once
        // the payload is out it only reads.
        while (_closeCode == 0) {
            // A new piece is built only once the last has gone out whole. With a limit of 0
            // nothing is sent, not even a header.
            if (offset == pending.size() && _payloadSent < _sendLimit) {
                nextPiece(pending);
                offset = 0;
            }
            const bool sending = offset < pending.size();
            // POLLOUT is asked for only with bytes pending; an idle socket is nearly always
            // writable, and the loop would spin.
            pollfd ready{peer, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
            const int left = millisecondsLeft();
            if (left == 0 || poll(&ready, 1, std::min(left, 100)) < 0) break;
            if (ready.revents & POLLIN) {
                char buffer[4096];
                const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                received.append(buffer, static_cast<size_t>(got));
                // Passes everything received so far, so a close frame split over several reads is
                // still recognized.
                _closeCode = closeCodeIn(received);
            } else if (ready.revents & (POLLERR | POLLHUP)) {
                break;
            }
            if (sending && (ready.revents & POLLOUT)) {
                const ssize_t sent =
                    send(peer, pending.data() + offset, pending.size() - offset, MSG_NOSIGNAL);
                if (sent < 0) {
                    // The client has gone, maybe between the poll and the
                    // send: its close frame may still wait to be read, so
                    // sending stops and reading goes on to the end.
                    pending.clear();
                    offset = 0;
                    // Lowering the limit to what was already taken up keeps nextPiece from being
                    // called again.
                    _sendLimit = _payloadSent;
                    continue;
                }
                offset += static_cast<size_t>(sent);
            }
        }
    }
    close(peer);
}

void RawWebSocketServer::nextPiece(std::string& piece) {
    const bool first = !_headerSent;
    _headerSent = true;
    const bool whole = _message == Message::WholeText || _message == Message::Given;
    const size_t length = whole ? _payload : std::min(kPieceSize, _sendLimit - _payloadSent);
    // Counts the piece when it is built, before its bytes leave. A limit of 100000 is taken up as
    // 65535 and then 34465.
    _payloadSent += length;
    // Written over the last piece, so the server allocates nothing as it goes.
    piece.clear();
    if (_message == Message::Given) {
        piece = _given;
        return;
    }
    if (_message == Message::WholeText)
        piece = serverFrameHeader(0x81, length);
    else if (_message == Message::HugeFrame && first)
        piece = serverFrameHeader(0x82, uint64_t{1} << 62);
    else if (_message == Message::HalfAFrame && first)
        piece = serverFrameHeader(0x82, _payload);
    else if (_message == Message::NeverFinalFragments)
        // A binary message's first fragment, then continuations, none final.
        piece = serverFrameHeader(first ? 0x02 : 0x00, length);
    // After their first piece, HugeFrame and HalfAFrame reach this with no header: the bytes carry
    // on the frame already announced.
    piece.append(length, _message == Message::WholeText ? 'm' : 'x');
}

// The client sends nothing but its close: opcode 8 and a masked payload whose
// first two bytes are the status code.
int RawWebSocketServer::closeCodeIn(const std::string& received) {
    // Two header bytes, four mask bytes and two status bytes.
    if (received.size() < 8) return 0;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(received[i]); };
    if ((byte(0) & 0x0F) != 0x08 || (byte(1) & 0x7F) < 2 || !(byte(1) & 0x80)) return 0;
    // The mask starts at byte 2 and the payload at byte 6. Status 1000 (0x03E8) under mask bytes
    // 0x11, 0x22 arrives as 0x12, 0xCA, and the XOR restores it.
    return ((byte(6) ^ byte(2)) << 8) | (byte(7) ^ byte(3));
}

}  // namespace bindings_test
