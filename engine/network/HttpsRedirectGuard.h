// Keeps a libcurl transfer that has reached https on https. A redirect never
// takes it from https back to http: whoever sits on the path could otherwise
// answer in place of the server the transfer was asked of.
//
// Once attached, a transfer that starts on https follows redirects to https
// only, so a redirect to http is refused as one to any other scheme is (the
// transfer ends with CURLE_UNSUPPORTED_PROTOCOL before it connects). A
// transfer that starts on http and is redirected to https is held to https
// from that hop on: an http hop after it ends the transfer before its request
// is sent (CURLE_ABORTED_BY_CALLBACK, and refused() tells).
#pragma once

typedef void CURL;

namespace veng::network {

class HttpsRedirectGuard {
public:
    // Sets the transfer's redirect protocols (http and https are the most it
    // allows) and watches each hop. `url` is the address the transfer starts
    // from. The guard must live as long as the transfer and not move.
    void attach(CURL* easy, const char* url);

    // True when the last transfer ended because a hop would have left https.
    bool refused() const { return _refused; }

private:
    static int onRequest(void* guard, char* remoteAddress, char* localAddress, int remotePort, int localPort);

    CURL* _easy = nullptr;
    bool _secure = false;
    bool _refused = false;
};

}  // namespace veng::network
