/*
 * Plays the server's end of one WebSocket connection on a thread of its own, over plain TCP or
 * TLS. The thread accepts a client, shakes hands if it has a certificate, answers the upgrade
 * request and then hands itself to the plan, which calls the sending, reading and ending methods.
 * Received bytes pass from read() through noteReceived(), plain() and follow() to frameEnded(),
 * which leave behind the messages, the close code and how the stream ended. closeCode(), end() and
 * messages() join the thread before they look at these records.
 */
#include "tests/bindings/WebSocketPeer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "tests/bindings/RawWebSocketServer.h"

namespace bindings_test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative timeout as a wait without end.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

// A server's TLS session over memory buffers: the socket's bytes go in, and
// what the session sends comes out to be written.
struct WebSocketPeer::Tls {
    // A PEM file that can't be loaded leaves `session` null, which shakeHands() reports as a
    // failed handshake.
    explicit Tls(const std::string& pem) : context(SSL_CTX_new(TLS_server_method())) {
        if (!context || SSL_CTX_use_certificate_chain_file(context, pem.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, pem.c_str(), SSL_FILETYPE_PEM) != 1)
            return;
        session = SSL_new(context);
        if (!session) return;
        in = BIO_new(BIO_s_mem());
        out = BIO_new(BIO_s_mem());
        // The session owns both buffers from here on, so the destructor frees the session and not
        // `in` or `out`.
        SSL_set_bio(session, in, out);
        SSL_set_accept_state(session);
    }
    ~Tls() {
        if (session) SSL_free(session);
        if (context) SSL_CTX_free(context);
    }
    SSL_CTX* context = nullptr;
    SSL* session = nullptr;
    BIO* in = nullptr;
    BIO* out = nullptr;
};

WebSocketPeer::WebSocketPeer(Plan plan, int receiveBuffer, const std::string& tlsPem)
    : _listener(1, receiveBuffer), _tls(tlsPem.empty() ? nullptr : std::make_unique<Tls>(tlsPem)) {
    // Started in the body, once the listener and the TLS session that run() uses are built.
    _thread = std::thread(&WebSocketPeer::run, this, std::move(plan));
}

WebSocketPeer::~WebSocketPeer() {
    // Comes before the join, since a plan may sit in readAtPace(), which has no time limit and
    // watches _finish.
    finish();
    join();
}

void WebSocketPeer::join() {
    // A client that has not connected by now never will.
    _awaited = true;
    // The accessors each call join(), so a second call has to find the thread already joined and
    // pass.
    if (_thread.joinable()) _thread.join();
}

std::string WebSocketPeer::url() const {
    return (_tls ? "wss://127.0.0.1:" : "ws://127.0.0.1:") + std::to_string(_listener.port()) + "/";
}

// The first byte holds the final-frame bit and the opcode, so 0x81 is a whole text message. The
// payload goes out unmasked, as a server's frames do.
std::string WebSocketPeer::frame(unsigned char firstByte, const std::string& payload) {
    return serverFrameHeader(firstByte, payload.size()) + payload;
}

// Takes the same step per byte as follow() does on unmasked payload, so a long message can be
// checked by its digest without being kept.
uint64_t WebSocketPeer::digestOf(const std::string& payload) {
    uint64_t digest = kDigestStart;
    for (const char byte : payload) digest = digested(digest, static_cast<unsigned char>(byte));
    return digest;
}

std::string WebSocketPeer::closeFrame(int code) {
    // The code travels high byte first: 1000 is 0x03E8 and goes out as 0x03, 0xE8.
    return frame(0x88, std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
}

void WebSocketPeer::run(const Plan& plan) {
    _socket = _listener.acceptUnless([this] { return _finish || _awaited; });
    if (_socket < 0) return;
    // One deadline covers the handshake and the request together; the plan that follows sets its
    // own limits.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    if ((!_tls || shakeHands(deadline)) && acceptRequest(deadline)) plan(*this);
    // resetStream() may have closed the socket within the plan, and then left -1 here.
    if (_socket >= 0) close(_socket);
}

bool WebSocketPeer::shakeHands(Clock::time_point deadline) {
    if (!_tls->session) return false;
    for (;;) {
        const int done = SSL_do_handshake(_tls->session);
        // Sent before the result is looked at: the server's last handshake bytes, or the alert
        // that tells the client why it failed, are still in the buffer when the handshake is over.
        if (!sendRaw(tlsOutput())) return false;
        if (done == 1) return true;
        // With memory buffers, wanting to read just means that the input has run out and the
        // socket must supply more. Other errors end the handshake.
        if (SSL_get_error(_tls->session, done) != SSL_ERROR_WANT_READ) return false;
        pollfd ready{_socket, POLLIN, 0};
        unsigned char buffer[16384];
        if (poll(&ready, 1, millisecondsUntil(deadline)) != 1) return false;
        const ssize_t got = recv(_socket, buffer, sizeof buffer, 0);
        if (got <= 0 || BIO_write(_tls->in, buffer, static_cast<int>(got)) != got) return false;
    }
}

bool WebSocketPeer::acceptRequest(Clock::time_point deadline) {
    // Over TLS, the request may have come with the end of the handshake.
    std::string request = plain(nullptr, 0);
    // The request may come in several pieces, so they are gathered until the blank line that ends
    // its headers.
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd ready{_socket, POLLIN, 0};
        unsigned char buffer[4096];
        if (poll(&ready, 1, millisecondsUntil(deadline)) != 1) return false;
        const ssize_t got = recv(_socket, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        request += plain(buffer, static_cast<size_t>(got));
    }
    const std::string reply = webSocketAcceptance(request);
    return !reply.empty() && send(reply);
}

bool WebSocketPeer::send(const std::string& bytes) {
    if (!_tls) return sendRaw(bytes);
    // SSL_write() has no defined result for zero bytes, so an empty string skips it.
    if (!bytes.empty() && SSL_write(_tls->session, bytes.data(), static_cast<int>(bytes.size())) <= 0)
        return false;
    return sendRaw(tlsOutput());
}

// The kernel may take part of the bytes: if 60 of 100 go out, the next turn sends the 40 from
// offset 60. MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE
// would end the whole test process. With no bytes it succeeds at once, which callers rely on when
// the TLS session has nothing to say.
bool WebSocketPeer::sendRaw(const std::string& bytes, int flags) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t sent = ::send(_socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | flags);
        if (sent < 0) return false;
        at += static_cast<size_t>(sent);
    }
    return true;
}

std::string WebSocketPeer::tlsOutput() {
    std::string output;
    char buffer[16384];
    for (int got; (got = BIO_read(_tls->out, buffer, sizeof buffer)) > 0;) output.append(buffer, got);
    return output;
}

// Over TLS the result need not match the bytes put in: part of a record yields nothing until the
// rest has come, and a call with no bytes still returns what the session had left to read.
std::string WebSocketPeer::plain(const unsigned char* bytes, size_t length) {
    if (!_tls) return length > 0 ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
    std::string decrypted;
    if (length > 0 && BIO_write(_tls->in, bytes, static_cast<int>(length)) != static_cast<int>(length))
        return decrypted;
    char buffer[16384];
    for (int got; (got = SSL_read(_tls->session, buffer, sizeof buffer)) > 0;) decrypted.append(buffer, got);
    // What the session answers as it reads (its tickets, a key update).
    sendRaw(tlsOutput());
    return decrypted;
}

// Both `most` and the result count bytes as they came off the socket, so encrypted ones over TLS,
// and one call takes 16 KiB at most. A result of 0 may mean a timeout, the stream's end or an
// error; _end tells whether it is over.
size_t WebSocketPeer::read(size_t most, int waitMs) {
    // Nothing asked reads nothing: a receive of no bytes would read as the
    // stream's end.
    pollfd ready{_socket, POLLIN, 0};
    if (most == 0 || _socket < 0 || _end != End::NotSeen || poll(&ready, 1, waitMs) != 1) return 0;
    unsigned char buffer[16384];
    const ssize_t got = recv(_socket, buffer, std::min(most, sizeof buffer), MSG_DONTWAIT);
    noteReceived(buffer, got);
    return got > 0 ? static_cast<size_t>(got) : 0;
}

// Has to follow the recv() directly, as it reads that call's errno. Errors other than the two
// named, such as EAGAIN, leave the stream open.
void WebSocketPeer::noteReceived(const unsigned char* bytes, ssize_t got) {
    if (got > 0) {
        _bytesRead += static_cast<size_t>(got);
        const std::string text = plain(bytes, static_cast<size_t>(got));
        follow(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    } else if (got == 0) {
        _end = End::Fin;
    } else if (errno == ECONNRESET || errno == EPIPE) {
        _end = End::Reset;
    }
}

bool WebSocketPeer::readUntilClose(int limitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    // Reads at least once, so a limit of 0 still takes what has already come.
    do {
        read(SIZE_MAX, std::min(millisecondsUntil(deadline), 50));
    } while (!_closeSeen && _end == End::NotSeen && Clock::now() < deadline);
    return _closeSeen;
}

// The count runs from the start of the connection, not from this call: after three whole messages,
// waiting for two more takes a count of 5. If enough are already in, nothing is read.
bool WebSocketPeer::readMessages(size_t count, int limitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (_messagesWhole < count && !_closeSeen && _end == End::NotSeen && Clock::now() < deadline)
        read(SIZE_MAX, std::min(millisecondsUntil(deadline), 50));
    return _messagesWhole >= count;
}

// What is owed is worked out from the start and not per turn, so a late wake-up is made good
// later. At 100000 bytes a second, 250 ms in, 25000 are owed; with 16384 read, the next read asks
// for 8616.
bool WebSocketPeer::readAtPace(size_t bytesPerSecond) {
    const auto start = Clock::now();
    const size_t before = _bytesRead;
    while (!_closeSeen && _end == End::NotSeen && !_finish) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        const size_t owed = static_cast<size_t>(static_cast<double>(bytesPerSecond) * elapsed.count() / 1e6);
        const size_t done = _bytesRead - before;
        // While behind the pace and still getting bytes, it goes on without sleeping.
        if (owed > done && read(owed - done, 0) > 0) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return _closeSeen;
}

// Ends this side only, so the client's bytes can still be read. The TLS closing alert has to be
// written before the shutdown, after which the socket sends nothing more.
void WebSocketPeer::endWriting() {
    if (_tls) {
        SSL_shutdown(_tls->session);
        sendRaw(tlsOutput());
    }
    shutdown(_socket, SHUT_WR);
}

bool WebSocketPeer::sendAndEnd(const std::string& bytes) {
    std::string raw = bytes;
    if (_tls) {
        if (SSL_write(_tls->session, bytes.data(), static_cast<int>(bytes.size())) <= 0) return false;
        SSL_shutdown(_tls->session);
        // Drained once after both calls, so the data and the closing alert go out in one write.
        raw = tlsOutput();
    }
    // Held back by MSG_MORE, the bytes leave with the FIN the shutdown adds.
    const bool sent = sendRaw(raw, MSG_MORE);
    shutdown(_socket, SHUT_WR);
    return sent;
}

// Counts what waits in the kernel's receive buffer, still encrypted over TLS. A failed query
// counts as 0.
size_t WebSocketPeer::unread() const {
    int held = 0;
    return ioctl(_socket, FIONREAD, &held) == 0 && held > 0 ? static_cast<size_t>(held) : 0;
}

void WebSocketPeer::resetStream() {
    // Lingering for zero seconds makes close() send a reset in place of a FIN and drop what was
    // not yet sent.
    const linger now{1, 0};
    setsockopt(_socket, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(_socket);
    // Keeps run() from closing the descriptor again, and makes a later read() return 0.
    _socket = -1;
}

// Fin is returned only if the client's FIN was read and this side's own end then went through
// without an error. If that takes past the limit, the result goes back to NotSeen although the FIN
// had come.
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
    // The closed state looks the same after an orderly end and after a reset; the pending socket
    // error tells them apart.
    getsockopt(_socket, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) _end = End::Reset;
    return _end;
}

// Goes on past a close frame, unlike readUntilClose(), and still records the messages that come on
// the way.
WebSocketPeer::End WebSocketPeer::readUntilEnd(int limitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    while (_end == End::NotSeen && Clock::now() < deadline)
        read(SIZE_MAX, std::min(millisecondsUntil(deadline), 50));
    return _end;
}

// For the test's thread, not for the plan: the plan runs on the thread that is joined here, and a
// thread can't join itself.
int WebSocketPeer::closeCode() {
    join();
    return _closeCode;
}

WebSocketPeer::End WebSocketPeer::end() {
    join();
    return _end;
}

std::vector<WebSocketPeer::Message> WebSocketPeer::messages() {
    join();
    return _messages;
}

// A client's frame: two bytes, 2 or 8 more of length, 4 of mask, then the
// payload; a close frame's is kept, and a data message's length, first
// bytes and digest until the close.
void WebSocketPeer::follow(const unsigned char* bytes, size_t length) {
    // Reads may cut a frame anywhere, even within its header, so the position is kept in members
    // and the next call goes on from there.
    while (length > 0) {
        if (!_inPayload) {
            _header[_headerHave++] = *bytes++;
            --length;
            if (_headerHave < 2) continue;
            const unsigned lengthCode = _header[1] & 0x7F;
            const size_t lengthBytes = lengthCode == 126 ? 2 : lengthCode == 127 ? 8 : 0;
            // A payload of 300 bytes has length code 126 and the bytes 0x01, 0x2C, so its header
            // takes 2 + 2 + 4 = 8 bytes, and the loop below gets 1 * 256 + 44 = 300.
            if (_headerHave < 2 + lengthBytes + 4) continue;
            _payloadLeft = lengthCode;
            if (lengthBytes > 0) {
                _payloadLeft = 0;
                for (size_t i = 2; i < 2 + lengthBytes; ++i) _payloadLeft = (_payloadLeft << 8) | _header[i];
            }
            const int opcode = _header[0] & 0x0F;
            _closing = opcode == 8;
            _closePayload.clear();
            _payloadAt = 0;
            // Text and binary frames open a new message, while a continuation frame adds to the
            // last one. Once a close has been seen, nothing more is recorded.
            if (!_closeSeen && (opcode == 1 || opcode == 2)) _messages.emplace_back();
            // The announced length is added before the payload arrives, so a message cut short
            // still shows its full length; _messagesWhole tells how many were completed.
            if (!_closeSeen && opcode <= 2 && !_messages.empty()) _messages.back().length += _payloadLeft;
            _inPayload = true;
        } else {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(length, _payloadLeft));
            // The mask is the header's last four bytes, wherever the length put them.
            const unsigned char* key = _header + _headerHave - 4;
            if (_closing) _closePayload.append(reinterpret_cast<const char*>(bytes), take);
            const bool data = (_header[0] & 0x0F) <= 2;
            if (data && !_closeSeen && !_messages.empty()) {
                Message& message = _messages.back();
                for (size_t i = 0; i < take; ++i) {
                    // The mask goes by the place in the frame and not in this read: if 5 bytes
                    // came before, the next one is unmasked with key[1].
                    const auto byte = static_cast<unsigned char>(bytes[i] ^ key[(_payloadAt + i) % 4]);
                    message.digest = digested(message.digest, byte);
                    if (message.head.size() < 16) message.head += static_cast<char>(byte);
                }
            }
            _payloadAt += take;
            bytes += take;
            length -= take;
            _payloadLeft -= take;
        }
        // Checked right after the header as well, so a frame without payload ends here and doesn't
        // wait for bytes that belong to the next one.
        if (_inPayload && _payloadLeft == 0) frameEnded();
    }
}

void WebSocketPeer::frameEnded() {
    // Taken before _headerHave is cleared, as the mask is found by it. The header's bytes
    // themselves stay until the next frame overwrites them.
    const unsigned char* key = _header + _headerHave - 4;
    _inPayload = false;
    _headerHave = 0;
    // The client sends each message as one frame.
    if ((_header[0] & 0x0F) <= 2 && (_header[0] & 0x80) && !_closeSeen) ++_messagesWhole;
    if (!_closing || _closeSeen) return;
    _closeSeen = true;
    // The payload was kept masked and is unmasked here. A close frame without a code leaves
    // _closeCode as it was.
    if (_closePayload.size() >= 2)
        _closeCode = ((static_cast<unsigned char>(_closePayload[0]) ^ key[0]) << 8) |
                     (static_cast<unsigned char>(_closePayload[1]) ^ key[1]);
}

testing::AssertionResult numberedInOrder(const std::vector<WebSocketPeer::Message>& messages, int count,
                                         size_t size, bool prefix) {
    return numberedInOrder(messages, std::vector<size_t>(static_cast<size_t>(count), size), prefix);
}

// Message i, counted from 1, has to begin with its number and a colon, such as "3:" for the third,
// and have the i-th size. With `prefix`, messages may be missing at the end, even all of them, but
// not in between.
testing::AssertionResult numberedInOrder(const std::vector<WebSocketPeer::Message>& messages,
                                         const std::vector<size_t>& sizes, bool prefix) {
    if (prefix ? messages.size() > sizes.size() : messages.size() != sizes.size())
        return testing::AssertionFailure() << messages.size() << " messages";
    for (size_t i = 0; i < messages.size(); ++i) {
        const std::string number = std::to_string(i + 1) + ":";
        if (messages[i].head.compare(0, number.size(), number) != 0 || messages[i].length != sizes[i])
            return testing::AssertionFailure()
                   << "message " << i + 1 << " is \"" << messages[i].head << "\", " << messages[i].length;
    }
    return testing::AssertionSuccess();
}

void PrintTo(WebSocketPeer::End end, std::ostream* out) {
    // Indexed by the enum's value, so the names have to keep its order.
    static const char* const kNames[] = {"not seen", "FIN", "reset"};
    *out << kNames[static_cast<int>(end)];
}

}  // namespace bindings_test
