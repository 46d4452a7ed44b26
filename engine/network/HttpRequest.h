// One HTTP request as a script's wrapper sets it up for HttpClient: method,
// URL, header lines, body and the callback that takes the response on the
// main thread. The client keeps the request alive (retained) until the
// callback has run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace veng::network {

class HttpClient;
class HttpResponse;

using ccHttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
public:
    enum class Type : int {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        UNKNOWN = 4,
    };

    HttpRequest() = default;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const char* getUrl() const { return _url.c_str(); }

    // Copies `length` bytes of `data` (zero bytes included) as the body.
    void setRequestData(const char* data, size_t length);
    const char* getRequestData() const { return _requestData.data(); }
    ssize_t getRequestDataSize() const { return static_cast<ssize_t>(_requestData.size()); }

    // Whole header lines, "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
    const ccHttpRequestCallback& getCallback() const { return _callback; }

private:
    Type _requestType = Type::GET;
    std::string _url;
    std::vector<char> _requestData;
    std::vector<std::string> _headers;
    ccHttpRequestCallback _callback;
};

}  // namespace veng::network
