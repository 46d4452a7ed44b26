#include "engine/network/WebSocketTls.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

#include "engine/network/WebSocketLibrary.h"
#include "engine/network/WebSocketResolver.h"

namespace veng::network {

namespace {

// The system's CA bundle, which wss checks servers against.
const char* const kCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// The set-up every session is made from; made under s_setUpMutex, read by
// the loop without it once made.
std::mutex s_setUpMutex;
std::atomic<SSL_CTX*> s_context{nullptr};
std::vector<std::string> s_trustedForTests;  // guarded by s_setUpMutex

// The largest piece handed to the TLS library in one call.
constexpr size_t kLargestCall = INT_MAX;

}  // namespace

bool WebSocketTls::prepare() {
    std::lock_guard<std::mutex> lock(s_setUpMutex);
    if (s_context) return true;
    const WebSocketFunctions& tls = websockets();
    tls.ERR_clear_error();
    SSL_CTX* context = tls.SSL_CTX_new(tls.TLS_client_method());
    if (!context) return false;
    tls.SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (tls.SSL_CTX_load_verify_locations(context, kCaBundle, nullptr) != 1) {
        tls.SSL_CTX_free(context);
        tls.ERR_clear_error();
        return false;
    }
    for (const std::string& file : s_trustedForTests)
        tls.SSL_CTX_load_verify_locations(context, file.c_str(), nullptr);
    tls.ERR_clear_error();
    s_context = context;
    return true;
}

bool WebSocketTls::prepared() { return s_context.load() != nullptr; }

void WebSocketTls::release() {
    std::lock_guard<std::mutex> lock(s_setUpMutex);
    if (SSL_CTX* context = s_context.exchange(nullptr)) websockets().SSL_CTX_free(context);
}

void WebSocketTls::trustForTests(const std::string& pemFile) {
    std::lock_guard<std::mutex> lock(s_setUpMutex);
    s_trustedForTests.push_back(pemFile);
    // The certificates go into the store the sessions share, which locks
    // itself.
    if (SSL_CTX* context = s_context.load()) {
        websockets().SSL_CTX_load_verify_locations(context, pemFile.c_str(), nullptr);
        websockets().ERR_clear_error();
    }
}

WebSocketTls::~WebSocketTls() {
    const WebSocketFunctions& tls = websockets();
    if (_ssl) {
        tls.SSL_free(_ssl);  // and the buffers it was given
        return;
    }
    if (_in) tls.BIO_free(_in);
    if (_out) tls.BIO_free(_out);
}

bool WebSocketTls::start(const std::string& host) {
    const WebSocketFunctions& tls = websockets();
    SSL_CTX* context = s_context.load();
    if (!context || _ssl) return false;
    tls.ERR_clear_error();
    _in = tls.BIO_new(tls.BIO_s_mem());
    _out = tls.BIO_new(tls.BIO_s_mem());
    if (!_in || !_out) return false;
    _ssl = tls.SSL_new(context);
    if (!_ssl) return false;
    tls.SSL_set_bio(_ssl, _in, _out);
    tls.SSL_set_connect_state(_ssl);
    // A name is told to the server; an address is not one to tell.
    if (!numericAddress(host) && tls.SSL_ctrl(_ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                                              const_cast<char*>(host.c_str())) != 1)
        return false;
    // The certificate must be for this name, or for this address.
    if (tls.SSL_set1_host(_ssl, host.c_str()) != 1) return false;
    return handshake() != Handshake::Failed;
}

bool WebSocketTls::received(const char* bytes, size_t length) {
    while (length > 0) {
        const int piece = static_cast<int>(std::min(length, kLargestCall));
        if (websockets().BIO_write(_in, bytes, piece) != piece) return false;
        bytes += piece;
        length -= static_cast<size_t>(piece);
    }
    return true;
}

WebSocketTls::Handshake WebSocketTls::handshake() {
    if (_established) return Handshake::Done;
    const WebSocketFunctions& tls = websockets();
    tls.ERR_clear_error();
    const int result = tls.SSL_do_handshake(_ssl);
    if (result == 1) {
        _established = true;
        return Handshake::Done;
    }
    // Over memory buffers the session only ever waits for bytes to read.
    return tls.SSL_get_error(_ssl, result) == SSL_ERROR_WANT_READ ? Handshake::Pending : Handshake::Failed;
}

long WebSocketTls::read(char* into, size_t capacity) {
    const WebSocketFunctions& tls = websockets();
    tls.ERR_clear_error();
    const int got = tls.SSL_read(_ssl, into, static_cast<int>(std::min(capacity, kLargestCall)));
    if (got > 0) return got;
    return tls.SSL_get_error(_ssl, got) == SSL_ERROR_WANT_READ ? 0 : -1;
}

bool WebSocketTls::write(const unsigned char* bytes, size_t length) {
    const WebSocketFunctions& tls = websockets();
    while (length > 0) {
        const int piece = static_cast<int>(std::min(length, kLargestCall));
        tls.ERR_clear_error();
        // The output buffer grows to take it all.
        if (tls.SSL_write(_ssl, bytes, piece) != piece) return false;
        bytes += piece;
        length -= static_cast<size_t>(piece);
    }
    return true;
}

size_t WebSocketTls::unreadBytes() const {
    if (!_ssl) return 0;
    const WebSocketFunctions& tls = websockets();
    return tls.BIO_ctrl_pending(_in) + static_cast<size_t>(std::max(0, tls.SSL_pending(_ssl)));
}

bool WebSocketTls::hasOutput() const { return _out && websockets().BIO_ctrl_pending(_out) > 0; }

void WebSocketTls::takeOutput(std::vector<unsigned char>& into) {
    const WebSocketFunctions& tls = websockets();
    for (size_t pending = tls.BIO_ctrl_pending(_out); pending > 0; pending = tls.BIO_ctrl_pending(_out)) {
        const size_t at = into.size();
        const int piece = static_cast<int>(std::min(pending, kLargestCall));
        into.resize(at + static_cast<size_t>(piece));
        const int got = tls.BIO_read(_out, into.data() + at, piece);
        into.resize(at + static_cast<size_t>(std::max(got, 0)));
        if (got <= 0) return;
    }
}

}  // namespace veng::network
