#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/HttpsRedirectGuard.h"

namespace veng::network {

// A response body as it arrives. Past its first block it grows by whole
// blocks instead of moving into ever larger buffers, so a long body is
// copied once, when it is taken, and nothing is freed while it grows.
class ReceivedBody {
public:
    void append(const char* data, size_t count) {
        while (count > 0) {
            if (_blocks.empty() || _blocks.back().size() == kBlockSize) {
                _blocks.emplace_back();
                if (_blocks.size() > 1) _blocks.back().reserve(kBlockSize);
            }
            std::vector<char>& block = _blocks.back();
            const size_t piece = std::min(count, kBlockSize - block.size());
            block.insert(block.end(), data, data + piece);
            data += piece;
            count -= piece;
            _size += piece;
        }
    }

    void drop() {
        std::vector<std::vector<char>>().swap(_blocks);
        _size = 0;
    }

    // The whole body in one buffer; the blocks are let go of as they are
    // copied.
    std::vector<char> take() {
        std::vector<char> whole;
        if (_blocks.size() == 1) whole = std::move(_blocks.front());
        if (_blocks.size() > 1) {
            whole.reserve(_size);
            for (std::vector<char>& block : _blocks) {
                whole.insert(whole.end(), block.begin(), block.end());
                std::vector<char>().swap(block);
            }
        }
        drop();
        return whole;
    }

private:
    // Small enough that the room a block holds unfilled stays small beside
    // the bound, many transfers at once.
    static constexpr size_t kBlockSize = 256u << 10;
    std::vector<std::vector<char>> _blocks;
    size_t _size = 0;
};

// A body's part of the client's bound: the bytes it counts from their
// arrival until it is given back (at the latest when it ends).
class BodyShare {
public:
    explicit BodyShare(std::shared_ptr<std::atomic<size_t>> held) : _held(std::move(held)) {}
    ~BodyShare() { giveBack(); }
    BodyShare(BodyShare&& other) noexcept : _held(std::move(other._held)), _bytes(other._bytes) {
        other._bytes = 0;
    }
    BodyShare& operator=(BodyShare&&) = delete;

    // Counts `bytes` more unless the total of every body would pass `bound`.
    bool take(size_t bytes, size_t bound) {
        size_t total = _held->load();
        do {
            if (bytes > bound || total > bound - bytes) return false;
        } while (!_held->compare_exchange_weak(total, total + bytes));
        _bytes += bytes;
        return true;
    }

    void giveBack() {
        if (_held) *_held -= _bytes;
        _bytes = 0;
    }

private:
    std::shared_ptr<std::atomic<size_t>> _held;
    size_t _bytes = 0;
};

namespace {

const long kConnectTimeoutSeconds = 30;
const long kLowSpeedLimitBytes = 1;
const long kLowSpeedTimeSeconds = 60;
const long kMaxRedirects = 10;
const int kWaitSliceMs = 1000;

HttpClient* s_client = nullptr;

bool holdsLineBreak(const std::string& line) { return line.find_first_of("\r\n") != std::string::npos; }

}  // namespace

// One request on its way. The client's reference to the request is taken
// and let go of on the main thread only (by the delivery, or by
// destroyInstance): the worker only moves it on, which counts nothing.
struct HttpClient::Transfer {
    RefPtr<HttpRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> body;  // what is sent
    std::vector<char> responseHeader;
    ReceivedBody responseData;
    BodyShare responseShare;
    size_t maxResponseSize = 0;
    bool bodyTooLong = false;
    HttpsRedirectGuard redirects;

    explicit Transfer(std::shared_ptr<std::atomic<size_t>> bodyBytesHeld)
        : responseShare(std::move(bodyBytesHeld)) {}

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    // A body that would take the bodies held past the bound is dropped at
    // once; taking less than was handed over stops the transfer.
    static size_t onData(char* data, size_t size, size_t count, void* userdata) {
        auto* transfer = static_cast<Transfer*>(userdata);
        const size_t bytes = size * count;
        if (!transfer->responseShare.take(bytes, transfer->maxResponseSize)) {
            transfer->bodyTooLong = true;
            transfer->responseData.drop();
            transfer->responseShare.giveBack();
            return 0;
        }
        transfer->responseData.append(data, bytes);
        return bytes;
    }

    // Header lines come one per call. A status line starts a new response
    // (after a redirect or an interim 100 Continue): only the last one's
    // lines are kept.
    static size_t onHeader(char* data, size_t size, size_t count, void* userdata) {
        auto* transfer = static_cast<Transfer*>(userdata);
        const size_t bytes = size * count;
        if (bytes >= 5 && std::equal(data, data + 5, "HTTP/")) transfer->responseHeader.clear();
        transfer->responseHeader.insert(transfer->responseHeader.end(), data, data + bytes);
        return bytes;
    }

    // Copies what the worker needs out of the request, on the main thread.
    bool prepare(size_t maxBody) {
        maxResponseSize = maxBody;
        easy = curl_easy_init();
        if (!easy) return false;
        for (const std::string& line : request->getHeaders())
            // A line break would smuggle a header or a request of its own.
            if (!holdsLineBreak(line)) headers = curl_slist_append(headers, line.c_str());
        const HttpRequest::Type type = request->getRequestType();
        if (type == HttpRequest::Type::POST || type == HttpRequest::Type::PUT)
            body.assign(request->getRequestData(), request->getRequestData() + request->getRequestDataSize());

        curl_easy_setopt(easy, CURLOPT_URL, request->getUrl());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        redirects.attach(easy, request->getUrl());
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimitBytes);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // A body announced longer than the bound is refused before it comes.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        switch (type) {
            case HttpRequest::Type::POST:
            case HttpRequest::Type::PUT:
                if (type == HttpRequest::Type::PUT) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
                break;
            case HttpRequest::Type::DELETE:
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
            case HttpRequest::Type::GET:
            case HttpRequest::Type::UNKNOWN:
                // Another method text is sent as the plain GET it asks no change to.
                curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                break;
        }
        return true;
    }
};

namespace {

// A finished transfer on its way to the main thread. Whether it is delivered
// or dropped unrun (its scheduler cleared), the request is released there.
struct Delivery {
    RefPtr<HttpRequest> request;
    bool succeed = false;
    long code = 0;
    std::vector<char> header;
    std::vector<char> data;
    BodyShare dataShare;  // the body counts until the callback has had it
    std::string error;

    explicit Delivery(BodyShare share) : dataShare(std::move(share)) {}

    void run() {
        const RefPtr<HttpRequest> held = std::move(request);
        auto* response = new HttpResponse(held);
        response->setSucceed(succeed);
        response->setResponseCode(code);
        response->setResponseHeader(std::move(header));
        response->setResponseData(std::move(data));
        response->setErrorBuffer(error);
        const ccHttpRequestCallback& callback = held->getCallback();
        if (callback) callback(s_client, response);
        response->release();
        dataShare.giveBack();
    }
};

}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!s_client) s_client = new HttpClient();
    return s_client;
}

void HttpClient::destroyInstance() {
    HttpClient* client = s_client;
    s_client = nullptr;
    delete client;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _scheduler = Director::getInstance()->getScheduler();
    _multi = curl_multi_init();
    if (_multi) _worker = std::thread(&HttpClient::work, this);
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    if (_multi) curl_multi_wakeup(_multi);
    if (_worker.joinable()) _worker.join();
    // The worker is gone: what it held is the main thread's to release.
    for (auto* list : {&_running, &_incoming}) {
        for (auto& transfer : *list) {
            if (transfer->easy && _multi) curl_multi_remove_handle(_multi, transfer->easy);
            transfer->request = nullptr;
        }
        list->clear();
    }
    if (_multi) curl_multi_cleanup(_multi);
    _scheduler = nullptr;
    curl_global_cleanup();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (!request) return;
    if (!_scheduler) return;  // no main loop to deliver to: the request is not taken
    auto transfer = std::make_unique<Transfer>(_bodyBytesHeld);
    transfer->request = request;
    if (!_multi || !transfer->prepare(_maxResponseSize)) {
        finish(*transfer, CURLE_FAILED_INIT);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _incoming.push_back(std::move(transfer));
    }
    curl_multi_wakeup(_multi);
}

void HttpClient::work() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) return;
            for (auto& transfer : _incoming) {
                curl_multi_add_handle(_multi, transfer->easy);
                _running.push_back(std::move(transfer));
            }
            _incoming.clear();
        }
        int active = 0;
        curl_multi_perform(_multi, &active);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(_multi, easy);
            auto done = std::find_if(_running.begin(), _running.end(),
                                     [easy](const std::unique_ptr<Transfer>& t) { return t->easy == easy; });
            if (done == _running.end()) continue;
            finish(**done, result);
            _running.erase(done);
        }
        curl_multi_poll(_multi, nullptr, 0, kWaitSliceMs, nullptr);
    }
}

// Hands the outcome to the main thread; the transfer gives its request
// reference to the delivery.
void HttpClient::finish(Transfer& transfer, int result) {
    // A hop from https to http is refused as a redirect to another scheme is.
    if (transfer.redirects.refused()) result = CURLE_UNSUPPORTED_PROTOCOL;
    auto delivery = std::make_shared<Delivery>(std::move(transfer.responseShare));
    delivery->request = std::move(transfer.request);
    delivery->succeed = result == CURLE_OK;
    long code = 0;
    if (transfer.easy) curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
    // A refused scheme (a redirect to file: or ftp:, or from https to http)
    // or a body past the bound is reported as no connection at all, whatever
    // the code was.
    const bool tooLong = transfer.bodyTooLong || result == CURLE_FILESIZE_EXCEEDED;
    if (result == CURLE_UNSUPPORTED_PROTOCOL || tooLong) code = 0;
    delivery->code = code;
    delivery->header = std::move(transfer.responseHeader);
    delivery->data = transfer.responseData.take();
    delivery->error = tooLong ? "response bodies past the client's bound of " +
                                    std::to_string(transfer.maxResponseSize) + " bytes"
                              : curl_easy_strerror(static_cast<CURLcode>(result));
    _scheduler->performFunctionInEngineThread([delivery = std::move(delivery)] { delivery->run(); });
}

}  // namespace veng::network
