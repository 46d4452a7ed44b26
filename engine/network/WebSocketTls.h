// The TLS of a wss:// connection, run by the client itself over the service
// loop's plain socket: the bytes the socket reads go into the session, the
// bytes the session has to send come out to be written, and what it
// decrypts goes to the same protocol reader as a ws:// connection's bytes,
// so a wss:// server's frames are checked as a ws:// server's are.
//
// The client set-up (the TLS library's context and the system's CA bundle)
// is made once, for the first wss:// connection, off the service loop
// (WebSocketResolver.h), and serves every session. Each session checks the
// server's certificate chain against it and the certificate's host name or
// address against the URL's, and names the host to the server (SNI); no
// setting relaxes either check.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ssl_st;
struct bio_st;

namespace veng::network {

class WebSocketTls {
public:
    // Makes the client set-up on the first call (it reads the CA bundle, so
    // it blocks: not on the loop) and answers at once afterwards; false when
    // it cannot be made, which the next call tries again. Any thread.
    static bool prepare();
    // Whether the set-up is made. Any thread.
    static bool prepared();
    // Lets the set-up go at the client's end, after the threads that use it
    // have been joined.
    static void release();
    // For tests: the certificates in `pemFile` are trusted besides the
    // system's, by the set-up made now or later.
    static void trustForTests(const std::string& pemFile);

    WebSocketTls() = default;
    ~WebSocketTls();
    WebSocketTls(const WebSocketTls&) = delete;
    WebSocketTls& operator=(const WebSocketTls&) = delete;

    // Begins a session with `host` (a name or an address) and its first
    // handshake message; false when there is no set-up or no memory.
    bool start(const std::string& host);
    // Takes the bytes the socket read; false when memory runs out.
    bool received(const char* bytes, size_t length);

    enum class Handshake { Pending, Done, Failed };
    // Goes on with the handshake as far as the bytes received allow; Failed
    // when the server or its certificate is refused.
    Handshake handshake();
    bool established() const { return _established; }

    // Decrypts into `into`: the number of bytes given, 0 when more must be
    // received first, -1 when the server ended the session or it broke.
    long read(char* into, size_t capacity);
    // Encrypts `bytes` for sending; false when the session broke.
    bool write(const unsigned char* bytes, size_t length);
    // The bytes received and not yet read: those not yet decrypted, and
    // those decrypted and not yet taken.
    size_t unreadBytes() const;

    // Whether the session has bytes to send, and takes them (appended to
    // what `into` holds).
    bool hasOutput() const;
    void takeOutput(std::vector<unsigned char>& into);

private:
    ssl_st* _ssl = nullptr;
    bio_st* _in = nullptr;   // what the socket read; the session's once it has begun
    bio_st* _out = nullptr;  // what is to be sent; likewise
    bool _established = false;
};

}  // namespace veng::network
