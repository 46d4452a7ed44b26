// The engine's HTTP client: one worker thread runs every transfer with
// libcurl's multi interface, and each response reaches its request's callback
// on the main thread (through the director's scheduler).
//
// Scripts choose the URLs, so only http and https are spoken, also across
// redirects (at most 10); any other scheme fails as a refused connection does,
// with code 0 and nothing read or sent. Server certificates are verified. A
// connection must be made within 30 s, and a transfer that moves less than 1
// byte per second for 60 s fails, so no request hangs for ever.
//
// Response bodies share one bound (64 MiB unless set otherwise): a body
// counts against it from its first byte until its response has been
// delivered, and every transfer's body counts together. A transfer whose body
// would take the total past the bound (or whose announced length alone
// passes it) fails as a refused connection does: it stops there, and nothing
// of its body is kept. So parallel requests are held to what one may take.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"

typedef void CURLM;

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
    // The bytes of response bodies the client holds at most, all transfers
    // together; a transfer is held to the bound set when it was sent. Main
    // thread.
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

    RefPtr<Scheduler> _scheduler;  // where responses are delivered
    size_t _maxResponseSize = DefaultMaxResponseSize;
    // The bytes of every body received and not yet delivered; deliveries
    // still queued when the client goes keep it.
    std::shared_ptr<std::atomic<size_t>> _bodyBytesHeld = std::make_shared<std::atomic<size_t>>(0);
    CURLM* _multi = nullptr;
    std::thread _worker;
    std::mutex _mutex;
    std::vector<std::unique_ptr<Transfer>> _incoming;  // guarded by _mutex
    bool _stopping = false;                            // guarded by _mutex
    std::vector<std::unique_ptr<Transfer>> _running;   // the worker's (the main thread's once joined)
};

}  // namespace veng::network
