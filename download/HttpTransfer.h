#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "download/ProgressThrottle.h"
#include "engine/network/HttpsRedirectGuard.h"

typedef void CURL;
typedef void CURLM;

namespace download {

// One HTTP(S) fetch with libcurl, run on the calling thread.
//
// A script chooses the URL, so only http and https are spoken, redirects are
// followed at most 10 times (only to http and https, and never from https
// back to http), and the server's certificate is verified. A connection must
// be made within 5 s, and a transfer that receives less than 1 byte per
// second for 5 s fails; there is no overall time limit. HTTP statuses of 400
// and more fail.
//
// The fetch waits inside a multi handle, so `wake` (from any thread) ends a
// wait at once: a cancellation is noticed even while a silent server keeps
// the transfer waiting.
//
// libcurl's global set-up (curl_global_init) is the owner's business.
class HttpTransfer {
public:
    enum class Outcome {
        Done,
        LocalFileFailed,  // the file cannot be made, written or put in place
        SetupFailed,      // libcurl cannot set up a transfer
        Failed,           // the transfer failed or was cancelled
    };
    // Takes one piece of the body; false ends the transfer as failed.
    using BodyWriter = std::function<bool(const char* data, size_t size)>;
    // Polled during the transfer; true aborts it.
    using CancelTest = std::function<bool()>;
    // Bytes expected (-1 or 0 when unknown) and received so far.
    using ProgressReport = std::function<void(int64_t expected, int64_t received)>;

    explicit HttpTransfer(std::string url);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    void setCancelTest(CancelTest test) { _cancelled = std::move(test); }
    // Reports through `report` whenever `throttle` lets a report through.
    void setProgress(ProgressThrottle* throttle, ProgressReport report) {
        _throttle = throttle;
        _report = std::move(report);
    }

    // Fetches the body into a new temporary file beside `target`, which
    // replaces the target only when the transfer succeeded: a failure never
    // destroys a good file, and leaves no partial one.
    Outcome fetchToFile(const std::string& target);
    // Fetches the body into `write`.
    Outcome fetch(const BodyWriter& write);

    // Ends the fetch's current wait at once. Any thread, while the transfer exists.
    void wake();

    // After a fetch: bytes received, and expected (-1 when not announced).
    int64_t received() const { return _received; }
    int64_t expected() const { return _expected; }
    // True when a progress report went out during the last fetch.
    bool reportedProgress() const { return _reportedProgress; }

private:
    static size_t onBody(char* data, size_t size, size_t count, void* transfer);
    static int onProgress(void* transfer, int64_t expected, int64_t received, int64_t, int64_t);
    bool isCancelled() const { return _cancelled && _cancelled(); }

    std::string _url;
    CURL* _easy = nullptr;
    CURLM* _multi = nullptr;
    const BodyWriter* _writer = nullptr;
    CancelTest _cancelled;
    ProgressThrottle* _throttle = nullptr;
    ProgressReport _report;
    veng::network::HttpsRedirectGuard _redirects;
    int64_t _received = 0;
    int64_t _expected = -1;
    bool _reportedProgress = false;
};

}  // namespace download
