// The engine's HTTP client: one worker thread runs every transfer with
// libcurl's multi interface, and each response reaches its request's callback
// on the main thread (through the director's scheduler).
//
// Scripts choose the URLs, so only http and https are spoken, also across
// redirects (at most 10); any other scheme fails as a refused connection does,
// with code 0 and nothing read or sent. Server certificates are verified. A
// connection must be made within 30 s, and a transfer that moves less than 1
// byte per second for 60 s fails, so no request hangs for ever. A response
// body longer than the client's bound (64 MiB unless set otherwise) fails as
// a refused connection does: the transfer stops as the body passes the bound
// (or as its announced length does), and nothing of the body is kept.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

typedef void CURLM;

namespace veng {
class Scheduler;
}

namespace veng::network {

class HttpRequest;

class HttpClient {
public:
    // The client, made on first use. Main thread.
    static HttpClient* getInstance();
    // Aborts the running transfers, joins the worker and releases the
    // requests it still holds, whose callbacks are never called. Main thread;
    // does nothing when there is no client.
    static void destroyInstance();

    // Starts the transfer now. The client retains the request until its
    // callback has run. A null request is ignored. Main thread.
    void sendImmediate(HttpRequest* request);

    static constexpr size_t DefaultMaxResponseSize = 64u << 20;
    // The longest response body a transfer takes; it holds for the
    // transfers sent after the change. Main thread.
    void setMaxResponseSize(size_t bytes) { _maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return _maxResponseSize; }

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Transfer;

    HttpClient();
    ~HttpClient();
    void work();
    void finish(Transfer& transfer, int result);

    Scheduler* _scheduler = nullptr;  // retained: where responses are delivered
    size_t _maxResponseSize = DefaultMaxResponseSize;
    CURLM* _multi = nullptr;
    std::thread _worker;
    std::mutex _mutex;
    std::vector<std::unique_ptr<Transfer>> _incoming;  // guarded by _mutex
    bool _stopping = false;                            // guarded by _mutex
    std::vector<std::unique_ptr<Transfer>> _running;   // the worker's (the main thread's once joined)
};

}  // namespace veng::network
