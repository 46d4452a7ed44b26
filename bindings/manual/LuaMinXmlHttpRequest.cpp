#include "bindings/manual/LuaMinXmlHttpRequest.h"

#include <memory>
#include <vector>

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "script/ScriptHandlerMgr.h"
#include "script/HandlerKinds.h"

using veng::network::HttpRequest;

namespace {

HttpRequest::Type requestTypeOf(const std::string& method) {
    if (method == "post" || method == "POST") return HttpRequest::Type::POST;
    if (method == "get" || method == "GET") return HttpRequest::Type::GET;
    if (method == "put" || method == "PUT") return HttpRequest::Type::PUT;
    if (method == "delete" || method == "DELETE") return HttpRequest::Type::DELETE;
    return HttpRequest::Type::UNKNOWN;
}

bool takesBody(const std::string& method) {
    return method == "post" || method == "POST" || method == "put" || method == "PUT";
}

bool breaksHeaderLine(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The reference a send keeps on the object until its reply has been handled.
// A reply that never comes (the client stopped at exit) still drops it, when
// the client lets go of the request and with it this callback's state.
class PendingReply {
public:
    PendingReply(LuaMinXmlHttpRequest* object, unsigned sendNumber)
        : _object(object), _sendNumber(sendNumber) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    // Hands the reply, and the reference with it, to the object, which drops
    // the reference once it has handled the reply.
    void deliver(veng::network::HttpClient* client, veng::network::HttpResponse* response) {
        if (!_object) return;
        _object.detach()->receiveResponse(client, response, _sendNumber);
    }

private:
    veng::RefPtr<LuaMinXmlHttpRequest> _object;
    unsigned _sendNumber;
};

}  // namespace

LuaMinXmlHttpRequest::LuaMinXmlHttpRequest()
    : _request(veng::RefPtr<HttpRequest>::adopt(new HttpRequest())) {}

LuaMinXmlHttpRequest::~LuaMinXmlHttpRequest() = default;

void LuaMinXmlHttpRequest::open(const std::string& method, const std::string& url, bool async) {
    _url = url;
    _method = method;
    _async = async;
    static const char kJsonSuffix[] = ".json";
    const size_t suffixLength = sizeof kJsonSuffix - 1;
    if (url.size() > suffixLength && url.compare(url.size() - suffixLength, suffixLength, kJsonSuffix) == 0)
        _responseType = kResponseTypeJson;
    if (_request) {
        _request->setRequestType(requestTypeOf(method));
        _request->setUrl(url);
    }
    _readyState = kOpened;
    _status = 0;
    _aborted = false;
}

bool LuaMinXmlHttpRequest::storeRequestHeader(const std::string& name, const std::string& value) {
    if (breaksHeaderLine(name) || breaksHeaderLine(value)) return false;
    auto entry = _requestHeaders.find(name);
    if (entry == _requestHeaders.end())
        _requestHeaders.emplace(name, value);
    else
        entry->second += "," + value;
    return true;
}

void LuaMinXmlHttpRequest::send(const char* body, size_t length) {
    _errorFlag = false;
    if (body && length > 0 && takesBody(_method) && _request) _request->setRequestData(body, length);
    applyRequestHeaders();
    dispatchRequest();
}

void LuaMinXmlHttpRequest::applyRequestHeaders() {
    if (!_request || _requestHeaders.empty()) return;
    std::vector<std::string> lines;
    lines.reserve(_requestHeaders.size());
    for (const auto& header : _requestHeaders) lines.push_back(header.first + ": " + header.second);
    _request->setHeaders(lines);
}

void LuaMinXmlHttpRequest::dispatchRequest() {
    if (!_request) return;
    // The object lives until the reply has been handled.
    auto pending = std::make_shared<PendingReply>(this, ++_sendCount);
    _request->setResponseCallback(
        [pending](veng::network::HttpClient* client, veng::network::HttpResponse* response) {
            pending->deliver(client, response);
        });
    const veng::RefPtr<HttpRequest> sent = std::move(_request);
    veng::network::HttpClient::getInstance()->sendImmediate(sent);
    // The client holds the sent request now; the next send starts from a
    // request of the object's own, aimed where this one was.
    _request = veng::RefPtr<HttpRequest>::adopt(new HttpRequest());
    _request->setRequestType(sent->getRequestType());
    _request->setUrl(sent->getUrl());
}

void LuaMinXmlHttpRequest::abort() {
    _aborted = true;
    _readyState = kUnsent;
    _abortedThrough = _sendCount;
}

void LuaMinXmlHttpRequest::receiveResponse(veng::network::HttpClient* /*client*/,
                                           veng::network::HttpResponse* response, unsigned sendNumber) {
    // The send's reference: let go of once the reply is handled, after which
    // the object may be gone.
    const auto sendsReference = veng::RefPtr<LuaMinXmlHttpRequest>::adopt(this);
    if (!_aborted && sendNumber > _abortedThrough && response) {
        const long code = response->getResponseCode();
        const int status = code >= INT32_MIN && code <= INT32_MAX ? static_cast<int>(code) : 0;
        if (!response->isSucceed()) {
            if (status == 0) {
                _errorFlag = true;
                _status = 0;
                _statusText.clear();
            }
        } else {
            const std::vector<char>& header = *response->getResponseHeader();
            const std::string text(header.begin(), header.end());
            for (size_t start = 0; start < text.size();) {
                size_t end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                std::string line = text.substr(start, end - start);
                // Lines end in "\r\n" on the wire; values and the status text
                // carry no carriage return.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                parseHeaderLine(line);
                start = end + 1;
            }
            // Every completed response is an outcome the script can read,
            // whatever its code: a 404 is not a request still running.
            const std::vector<char>& data = *response->getResponseData();
            _status = status;
            _readyState = kDone;
            _responseData.assign(data.begin(), data.end());
            _dataSize = static_cast<std::uint32_t>(_responseData.size());
        }
        notifyReadyState();
    }
}

void LuaMinXmlHttpRequest::notifyReadyState() {
    ScriptHandlerMgr::notifyEngineHandler(this, veng::HANDLER_XHR_READY_STATE);
}

void LuaMinXmlHttpRequest::parseHeaderLine(const std::string& line) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.back() == '\n') value.pop_back();
        _responseHeaders[line.substr(0, colon)] = value;
        return;
    }
    // A status line: the text after its "HTTP" token ("HTTP/1.1 404 Not
    // Found" gives "404 Not Found", "HTTP/2 200" gives "200"). A line
    // without such a token (the empty line ending the headers) changes
    // nothing.
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        const size_t tokenStart = pos;
        while (pos < line.size() && !isBlank(line[pos])) ++pos;
        if (line.substr(tokenStart, pos - tokenStart).find("HTTP") != std::string::npos) {
            while (pos < line.size() && isBlank(line[pos])) ++pos;
            const size_t codeStart = pos;
            while (pos < line.size() && !isBlank(line[pos])) ++pos;
            std::string text = line.substr(codeStart, pos - codeStart);
            while (pos < line.size() && isBlank(line[pos])) ++pos;
            if (pos < line.size()) text += " " + line.substr(pos);
            _statusText = text;
            return;
        }
    }
}
