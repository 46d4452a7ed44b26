// The native object behind the Lua class "cc.XMLHttpRequest": it collects
// what a script sets up (method, URL, request headers, body) into an engine
// HttpRequest, sends it through the engine's HttpClient, and when the reply
// comes stores the outcome and calls the script's ready-state handler (kind
// HANDLER_XHR_READY_STATE), which reads the outcome from the object.
//
// Each send hands the client a request of its own and starts a fresh one for
// the object, so nothing the script does afterwards touches a request the
// client holds. The object keeps itself alive (retained) from send until the
// reply has been handled; abort makes it ignore the replies of every send so
// far.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "script/HandlerKinds.h"

namespace veng::network {
class HttpClient;
class HttpRequest;
class HttpResponse;
}  // namespace veng::network

class LuaMinXmlHttpRequest : public veng::Ref {
public:
    // How the "response" property reads the body; any other value is text.
    static constexpr int kResponseTypeArrayBuffer = 1;
    static constexpr int kResponseTypeJson = 4;
    // Ready states; no other value is ever set.
    static constexpr int kUnsent = 0;
    static constexpr int kOpened = 1;
    static constexpr int kDone = 4;

    LuaMinXmlHttpRequest();
    ~LuaMinXmlHttpRequest() override;

    // Method texts are taken exactly: "post"/"POST", "get"/"GET",
    // "put"/"PUT", "delete"/"DELETE"; any other text is request type 4.
    void open(const std::string& method, const std::string& url, bool async);
    // A name already stored gets ",value" appended. A name or value holding
    // CR, LF or NUL would inject header lines: it is refused (false) and
    // nothing is stored.
    bool storeRequestHeader(const std::string& name, const std::string& value);
    // Sends the request; `body` (null for none) goes only with POST and PUT
    // methods and a non-zero length.
    void send(const char* body, size_t length);
    void abort();

    // The response callback: `sendNumber` is the send the reply belongs to.
    // It takes over the reference the send holds on the object and lets it
    // go once the reply is handled.
    void receiveResponse(veng::network::HttpClient* client, veng::network::HttpResponse* response,
                         unsigned sendNumber);
    // One header line without its line end: "Name: value" or a status line.
    void parseHeaderLine(const std::string& line);

    const std::string& url() const { return _url; }
    const std::string& method() const { return _method; }
    const std::string& responseData() const { return _responseData; }
    std::uint32_t dataSize() const { return _dataSize; }
    int readyState() const { return _readyState; }
    int status() const { return _status; }
    const std::string& statusText() const { return _statusText; }
    int responseType() const { return _responseType; }
    void setResponseType(int type) { _responseType = type; }
    std::uint32_t timeout() const { return _timeout; }
    void setTimeout(std::uint32_t timeout) { _timeout = timeout; }
    bool isAsync() const { return _async; }
    bool withCredentials() const { return _withCredentials; }
    void setWithCredentials(bool with) { _withCredentials = with; }
    const std::map<std::string, std::string>& responseHeaders() const { return _responseHeaders; }
    const std::map<std::string, std::string>& requestHeaders() const { return _requestHeaders; }
    bool errorFlag() const { return _errorFlag; }
    bool isAborted() const { return _aborted; }
    // The request the next send hands over.
    veng::network::HttpRequest* request() const { return _request; }

private:
    void applyRequestHeaders();
    void dispatchRequest();
    void notifyReadyState();

    std::string _url;
    std::string _method;
    std::string _responseData;
    std::uint32_t _dataSize = 0;
    int _readyState = kUnsent;
    int _status = 0;
    std::string _statusText;
    int _responseType = 0;
    std::uint32_t _timeout = 0;
    bool _async = false;
    veng::RefPtr<veng::network::HttpRequest> _request;
    bool _withCredentials = true;
    std::map<std::string, std::string> _responseHeaders;
    std::map<std::string, std::string> _requestHeaders;
    bool _errorFlag = false;
    bool _aborted = false;
    unsigned _sendCount = 0;       // sends so far
    unsigned _abortedThrough = 0;  // replies of sends up to this one are ignored
};
