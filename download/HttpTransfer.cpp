/*
 * Fetches one URL by driving a libcurl easy handle inside a multi handle on the calling thread.
 * fetchToFile supplies a writer for a temporary file and renames that file over the target only
 * after success. During fetch, libcurl calls onBody and onProgress with the object itself as
 * context, and the loop alternates between performing work and waiting. The cancel test is asked
 * both in the loop and in onProgress.
 */
#include "download/HttpTransfer.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>

#include "download/DownloadPaths.h"
#include "platform/MonotonicClock.h"

namespace download {

namespace {
const long connectTimeoutSeconds = 5;
const long lowSpeedLimitBytes = 1;
const long lowSpeedTimeSeconds = 5;
const long maxRedirects = 10;
// Longest single wait, so a cancellation without a wake is still noticed after about a second.
const int waitSliceMs = 1000;
}  // namespace

HttpTransfer::HttpTransfer(std::string url) : _url(std::move(url)) {
    _easy = curl_easy_init();
    // If either handle is missing, fetch answers SetupFailed.
    _multi = _easy ? curl_multi_init() : nullptr;
}

HttpTransfer::~HttpTransfer() {
    if (_multi) curl_multi_cleanup(_multi);
    if (_easy) curl_easy_cleanup(_easy);
}

// This only ends the wait; the loop then asks the cancel test. The caller must therefore make that
// test true before waking, or the loop may wait another slice.
void HttpTransfer::wake() {
    if (_multi) curl_multi_wakeup(_multi);
}

HttpTransfer::Outcome HttpTransfer::fetchToFile(const std::string& target) {
    // Temporaries that a killed client left in the target's folder go first.
    removeStaleTemporaries(target);
    std::string partial;
    FILE* output = openTemporaryBeside(target, partial);
    if (!output) return Outcome::LocalFileFailed;

    // A short write ends the transfer as failed.
    Outcome outcome =
        fetch([output](const char* data, size_t size) { return fwrite(data, 1, size, output) == size; });
    // fclose writes out buffered bytes, so a full disk may show only here. Its result decides
    // whether the file may replace the target.
    const bool closed = fclose(output) == 0;
    if (outcome == Outcome::Done && (!closed || rename(partial.c_str(), target.c_str()) != 0))
        outcome = Outcome::LocalFileFailed;
    if (outcome != Outcome::Done) unlink(partial.c_str());
    return outcome;
}

HttpTransfer::Outcome HttpTransfer::fetch(const BodyWriter& write) {
    if (!_easy || !_multi) return Outcome::SetupFailed;
    // Points at the caller's writer, which is valid only during this call; it is cleared at the
    // end.
    _writer = &write;
    _received = 0;
    _expected = -1;
    _reportedProgress = false;

    CURL* curl = _easy;
    curl_easy_setopt(curl, CURLOPT_URL, _url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // libcurl leaves the progress callback off by default, and onProgress needs it for reports and
    // cancellation.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Without this, the body of an error page would be saved as the file and count as Done.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    // Keeps libcurl from using signals, which are unsuited to a threaded program.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, lowSpeedLimitBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedTimeSeconds);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    _redirects.attach(curl, _url.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);

    curl_multi_add_handle(_multi, curl);
    // Stays in force when the loop ends without a completion message, so that case counts as
    // failed.
    CURLcode result = CURLE_RECV_ERROR;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(_multi, &running) != CURLM_OK) break;
        bool finished = false;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        // Tested before the cancellation, so a transfer that has already finished keeps its own
        // result.
        if (finished || running == 0) break;
        if (isCancelled()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns early on socket activity or a wake.
        curl_multi_poll(_multi, nullptr, 0, waitSliceMs, nullptr);
    }
    curl_off_t received = 0;
    curl_off_t expected = -1;
    // Read before the handle is detached, and also after a failure, so the counts describe a
    // partial transfer too.
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    _received = received;
    _expected = expected;
    curl_multi_remove_handle(_multi, curl);
    _writer = nullptr;
    return result == CURLE_OK ? Outcome::Done : Outcome::Failed;
}

size_t HttpTransfer::onBody(char* data, size_t size, size_t count, void* transfer) {
    auto* self = static_cast<HttpTransfer*>(transfer);
    const size_t bytes = size * count;
    // Returning fewer bytes than were offered makes libcurl end the transfer with a write error.
    return (*self->_writer)(data, bytes) ? bytes : 0;
}

int HttpTransfer::onProgress(void* transfer, int64_t expected, int64_t received, int64_t, int64_t) {
    auto* self = static_cast<HttpTransfer*>(transfer);
    // A nonzero return makes libcurl abort the transfer.
    if (self->isCancelled()) return 1;
    // The throttle is asked last because a yes restarts its interval; asking without a report to
    // send would waste it.
    if (self->_report && self->_throttle && self->_throttle->due(platform::monotonicMilliseconds())) {
        self->_reportedProgress = true;
        self->_report(expected, received);
    }
    return 0;
}

}  // namespace download
