// "cc.XMLHttpRequest" from Lua: the class's counts, properties and texts, and
// whole exchanges with the loopback HTTP server, the ready-state handler being
// called from the main loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

extern "C" {
#include "lua.h"
}

#include "bindings/lua_module_entries.h"
#include "bindings/manual/LuaMinXmlHttpRequest.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "script/LuaEngine.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Files.h"
#include "tests/support/Frames.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/TempDir.h"

namespace {

using veng::network::HttpRequest;

// Every test's handler records what it saw into `calls`, one table per call.
const char* const kXMLHttpRequestPrelude =
    "local function watch(x)\n"
    "  calls = calls or {}\n"
    "  x:registerScriptHandler(function(arg)\n"
    "    local bytes = x.response\n"
    "    if type(bytes) == 'table' then bytes = table.concat(bytes, ' ') end\n"
    "    calls[#calls + 1] = {arg = arg, status = x.status, ready = x.readyState, text = x.statusText,\n"
    "                         body = x.responseText, response = bytes, all = x:getAllResponseHeaders()}\n"
    "  end)\n"
    "  return x\n"
    "end\n";

size_t occurrences(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

class XMLHttpRequestTest : public bindings_test::LuaCallTest {
protected:
    XMLHttpRequestTest() : LuaCallTest(kXMLHttpRequestPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_network_open(L);
        _server = new test_support::HttpTestServer(_served.path());
    }

    void TearDown() override {
        veng::network::HttpClient::destroyInstance();
        veng::Director::getInstance()->getScheduler()->removeAllFunctionsToBePerformedInEngineThread();
        run("calls = nil");
        LuaCallTest::TearDown();
        delete _server;
    }

    // "'<url>'" for a path on the server, as a Lua literal.
    std::string url(const std::string& path) const { return "'" + _server->url(path) + "'"; }

    // Drives frames until `done` holds (false after 20 s); the Lua stack is
    // checked to be empty after every frame.
    bool pumpUntil(const std::function<bool()>& done) {
        return test_support::runFramesUntil(L, done, std::chrono::seconds(20));
    }
    bool pumpUntilCalls(int count) {
        return pumpUntil([&] { return run("return #(calls or {})") == std::to_string(count); });
    }
    // A few more frames, for what should not happen.
    void pumpFrames(int frames) { test_support::runFrames(frames); }

    // Gets `path` with response type 4 and tells what the handler saw: the
    // number of calls, status, whether the status text and the body were
    // empty, the ready state, the length of "response" and the error flag.
    // The body is kept in _lastBody.
    std::string getOutcome(const std::string& path) {
        run("calls = nil x = watch(cc.XMLHttpRequest:new()) x:retain() x.responseType = 4 x:open('GET', " +
            url(path) + ") x:send()");
        auto* x = global<LuaMinXmlHttpRequest>("x");
        std::string outcome = "no reply";
        if (pumpUntilCalls(1)) {
            pumpFrames(5);
            outcome =
                run("local c = calls[1] return #calls, c.status, c.text == '', c.ready, c.body == '', "
                    "c.response and #c.response");
            outcome += x->errorFlag() ? ", error" : ", no error";
            _lastBody = x->responseData();
        }
        run("x:release()");
        return outcome;
    }
    // What getOutcome tells of a request that got no reply.
    static constexpr const char* kFailedOutcome = "1, 0, true, 1, true, nil, error";
    std::string _lastBody;

    // Serves `reply` (the whole reply, status line included) at /raw/<name>.
    std::string rawReply(const std::string& name, const std::string& reply) {
        test_support::writeFile(_served.path() + name, reply);
        return url("/raw/" + name);
    }
    // What /record/<name> received, or "" before it did.
    std::string recorded(const std::string& name) const {
        return test_support::readFile(_served.path() + name);
    }

    test_support::TempDir _served;
    test_support::HttpTestServer* _server = nullptr;
};

TEST_F(XMLHttpRequestTest, TheClassIsRegisteredWithItsPropertiesAndFunctions) {
    EXPECT_EQ(luaTypeByRttiName(L).count(typeid(LuaMinXmlHttpRequest).name()), 0u);
    EXPECT_EQ(luaTypeByClassName(L).count("XMLHttpRequest"), 0u);
    expectTable({
        {"local r = debug.getregistry() return r.tolua_super[r['cc.XMLHttpRequest']]['cc.Ref']", "true"},
        {"local mt, n, m = debug.getregistry()['cc.XMLHttpRequest'], 0, 0\n"
         "for _ in pairs(mt['.get']) do n = n + 1 end\n"
         "for _ in pairs(mt['.set']) do m = m + 1 end\n"
         "return n, m, type(mt['.collector'])",
         "8, 3, function"},
        {"local mt, names = debug.getregistry()['cc.XMLHttpRequest'], {}\n"
         "for _, f in ipairs({'new', 'open', 'send', 'abort', 'setRequestHeader', 'getAllResponseHeaders',\n"
         "                    'getResponseHeader', 'registerScriptHandler', 'unregisterScriptHandler'}) do\n"
         "  names[#names + 1] = type(rawget(mt, f))\n"
         "end\n"
         "return table.concat(names, ' ')",
         "function function function function function function function function function"},
        {"local x = cc.XMLHttpRequest:new() return tolua.type(x), x:getReferenceCount()",
         "cc.XMLHttpRequest, 1"},
    });
}

TEST_F(XMLHttpRequestTest, CountsPropertiesAndTexts) {
    run("x = cc.XMLHttpRequest:new() x:retain()");
    expectTable({
        {"return err(cc.XMLHttpRequest.new, cc.XMLHttpRequest, 1)",
         "XMLHttpRequest has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(cc.XMLHttpRequest.new)",
         "XMLHttpRequest has wrong number of arguments: -1, was expecting 0 \n"},
        {"return err(x.open, x, 'GET')",
         "'open' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
        {"return err(x.setRequestHeader, x, 'a')",
         "'setRequestHeader' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
        {"return err(x.getAllResponseHeaders, x, 1)",
         "'getAllResponseHeaders' function of XMLHttpRequest wrong number of arguments: 1, was expecting "
         "0\n"},
        {"return err(x.getResponseHeader, x)",
         "'getResponseHeader' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
        {"return err(x.registerScriptHandler, x)",
         "'registerScriptHandler' function of XMLHttpRequest wrong number of arguments: 0, was expecting "
         "1\n"},
        {"return err(x.unregisterScriptHandler, x, 1)",
         "'unregisterScriptHandler' function of XMLHttpRequest wrong number of arguments: 1, was expecting "
         "0\n"},
        {"return err(getmetatable(x)['.set'].timeout, x)",
         "'setTimeout' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
        {"return err(getmetatable(x)['.set'].responseType, x, 1, 2)",
         "'setResponseType' function of XMLHttpRequest wrong number of arguments: 2, was expecting 1\n"},
        {"return err(getmetatable(x)['.set'].withCredentials, x)",
         "'setWithCredentials' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
        // Before anything is opened.
        {"return x.readyState, x.status, x.statusText == '', x.responseText == '', x.response == '', "
         "x.responseType, x.timeout, x.withCredentials",
         "0, 0, true, true, true, 0, 0, true"},
        {"x.timeout = 2.9 x.responseType = 1.5 x.withCredentials = nil return x.timeout, x.responseType, "
         "x.withCredentials",
         "2, 1, false"},
        {"x.timeout = -1 x.responseType = -2.5 return x.timeout, x.responseType", "4294967295, -2"},
        {"x.responseType = 4 return x.response", "nil"},
        {"x.responseType = 1 return x.response", "nil"},
        {"x.responseType = 0 return x:getAllResponseHeaders() == '', x:getResponseHeader('A')", "true, nil"},
        // ".json" ends a URL of more than five bytes, in exactly that case.
        {"x.responseType = 0 x:open('GET', 'http://h/data.json') return x.responseType, x.readyState",
         "4, 1"},
        {"x.responseType = 0 x:open('GET', 'http://h/data.JSON') return x.responseType", "0"},
        {"x:open('GET', '.json') return x.responseType", "0"},
        // send and abort never raise about counts; abort with a value does nothing.
        {"x:open('GET', 'u') x:abort(1) return x.readyState, err(x.abort, nil, 1)", "1, no error"},
        {"x:abort() return x.readyState", "0"},
        // Self is tested, also for the properties.
        {"return err(x.open, nil, 'GET', 'u')", "invalid 'self' in function 'open'"},
        {"return err(x.send, 'x')", "invalid 'self' in function 'send'"},
        {"return err(x.abort)", "invalid 'self' in function 'abort'"},
        {"return err(getmetatable(x)['.get'].status, nil)", "invalid 'self' in function 'getStatus'"},
        // The class's collector leaves a reference-counted object alone.
        {"getmetatable(x)['.collector'](x) return x.readyState", "0"},
    });
    run("x:release()");
}

TEST_F(XMLHttpRequestTest, OpenStoresMethodTypeUrlAndAsync) {
    run("x = cc.XMLHttpRequest:new()");
    auto* x = global<LuaMinXmlHttpRequest>("x");
    ASSERT_NE(x, nullptr);
    const struct {
        const char* call;
        HttpRequest::Type type;
        const char* method;
        bool async;
    } cases[] = {
        {"x:open('POST', 'http://h/a')", HttpRequest::Type::POST, "POST", true},
        {"x:open('get', 'http://h/a', false)", HttpRequest::Type::GET, "get", false},
        {"x:open('Get', 'http://h/a', 1, 'more')", HttpRequest::Type::UNKNOWN, "Get", true},
        {"x:open('put', 'http://h/a', nil)", HttpRequest::Type::PUT, "put", false},
        {"x:open('DELETE', 'http://h/a')", HttpRequest::Type::DELETE, "DELETE", true},
        {"x:open(nil, 'http://h/a')", HttpRequest::Type::UNKNOWN, "", true},
        {"x:open('GET', {})", HttpRequest::Type::GET, "GET", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(run(c.call), "");
        EXPECT_EQ(x->request()->getRequestType(), c.type);
        EXPECT_EQ(x->method(), c.method);
        EXPECT_EQ(x->isAsync(), c.async);
        EXPECT_EQ(x->readyState(), LuaMinXmlHttpRequest::kOpened);
    }
    EXPECT_EQ(x->url(), "");
    EXPECT_STREQ(x->request()->getUrl(), "");
}

TEST_F(XMLHttpRequestTest, RequestHeadersJoinAndRefuseLineBreaks) {
    run("x = cc.XMLHttpRequest:new()");
    run("x:setRequestHeader('Accept', 'a') x:setRequestHeader('Accept', 'b') x:setRequestHeader('accept', "
        "'c')");
    run("x:setRequestHeader('X-Bad', 'v\\r\\nInjected: 1') x:setRequestHeader('X\\nY', 'v')");
    run("x:setRequestHeader('X-Nul', 'v\\0w') x:setRequestHeader('Accept', 'd\\r')");
    run("x:setRequestHeader(nil, {}) x:setRequestHeader(7, 8)");
    auto* x = global<LuaMinXmlHttpRequest>("x");
    ASSERT_NE(x, nullptr);
    const std::map<std::string, std::string> expected{
        {"", ""}, {"7", "8"}, {"Accept", "a,b"}, {"accept", "c"}};
    EXPECT_EQ(x->requestHeaders(), expected);
}

// What the server receives: method, joined and refused headers, and a body
// only for POST and PUT with a non-zero length (zero bytes kept).
TEST_F(XMLHttpRequestTest, TheServerReceivesTheMethodHeadersAndBody) {
    const struct {
        const char* method;
        std::string body;
        const char* requestLine;  // recorded method
        std::string received;     // recorded body
        bool setsData;            // HttpRequest::setRequestData called
    } cases[] = {
        {"POST", std::string("a\0b", 3), "POST", std::string("a\0b", 3), true},
        {"put", "x", "PUT", "x", true},
        {"GET", "body", "GET", "", false},
        {"DELETE", "x", "DELETE", "", false},
        {"Get", "x", "GET", "", false},
        {"POST", "", "POST", "", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.body);
        const std::string name = "request" + std::to_string(++n);
        veng::CallRecorder::clear();
        lua_pushlstring(L, c.body.data(), c.body.size());
        lua_setglobal(L, "body");
        EXPECT_EQ(run("calls = nil\n"
                      "local x = watch(cc.XMLHttpRequest:new())\n"
                      "x:open('" +
                      std::string(c.method) + "', " + url("/record/" + name) +
                      ")\n"
                      "x:setRequestHeader('Accept', 'a') x:setRequestHeader('Accept', 'b')\n"
                      "x:setRequestHeader('X-Bad', 'v\\r\\nInjected: 1')\n"
                      "x:send(body)"),
                  "");
        ASSERT_TRUE(pumpUntilCalls(1));
        EXPECT_EQ(run("return calls[1].status, calls[1].body"), "200, ok");
        const std::string request = recorded(name);
        EXPECT_EQ(request.rfind(std::string(c.requestLine) + " /record/" + name + "\n", 0), 0u) << request;
        const size_t headEnd = request.find("\n\n");
        ASSERT_NE(headEnd, std::string::npos);
        const std::string head = request.substr(0, headEnd + 1);
        EXPECT_NE(head.find("\nAccept: a,b\n"), std::string::npos) << head;
        EXPECT_EQ(occurrences(head, "\nAccept:"), 1u) << head;
        EXPECT_EQ(head.find("Injected"), std::string::npos) << head;
        EXPECT_EQ(head.find("X-Bad"), std::string::npos) << head;
        EXPECT_EQ(request.substr(headEnd + 2), c.received);
        const auto& calls = veng::CallRecorder::calls();
        const bool setsData = std::any_of(calls.begin(), calls.end(), [](const std::string& line) {
            return line.rfind("HttpRequest::setRequestData", 0) == 0;
        });
        EXPECT_EQ(setsData, c.setsData);
    }
}

TEST_F(XMLHttpRequestTest, AByteReplyReadsAsATableOfBytes) {
    const std::string reply = rawReply("bytes", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nA\xFF");
    run("local x = watch(cc.XMLHttpRequest:new()) x.responseType = 1 x:open('GET', " + reply + ") x:send()");
    ASSERT_TRUE(pumpUntilCalls(1));
    expectTable({
        {"local c = calls[1] return c.arg == '', c.status, c.ready, c.text, c.response, #c.body, "
         "c.body:byte(2)",
         "true, 200, 4, 200 OK, 65 255, 2, 255"},
        {"return calls[1].all", "Content-Type:  text/plain\n"},
    });
}

TEST_F(XMLHttpRequestTest, ResponseHeadersAreKeptByNameInNameOrder) {
    const std::string reply = rawReply("headers", "HTTP/1.1 200 OK\r\nB: 2\r\nA: 1\r\nA2:x:y\r\n\r\n");
    run("x = watch(cc.XMLHttpRequest:new()) x:retain() x:open('GET', " + reply + ") x:send()");
    ASSERT_TRUE(pumpUntilCalls(1));
    expectTable({
        {"return calls[1].text, calls[1].all", "200 OK, A:  1\nA2: x:y\nB:  2\n"},
        {"return x:getResponseHeader('A'), x:getResponseHeader('A2'), x:getResponseHeader('a')",
         " 1, x:y, nil"},
    });
    run("x:release()");
}

// Whatever the code, a complete reply is an outcome: status, status text,
// ready state 4 and the body.
// Redirects are followed; the headers are the final reply's.
TEST_F(XMLHttpRequestTest, AnyCompletedReplySetsItsStatusAndBody) {
    run("local x = watch(cc.XMLHttpRequest:new()) x:open('GET', " + url("/redirect/2/status/404") +
        ") x:send()");
    ASSERT_TRUE(pumpUntilCalls(1));
    EXPECT_EQ(run("local c = calls[1] return c.status, c.ready, c.text, c.body, c.all:find('Location')"),
              "404, 4, 404 Not Found, status page, nil");
}

TEST(XMLHttpRequestHeaderLines, StatusLinesAndHeaderLinesAreParsed) {
    const struct {
        const char* line;
        const char* statusText;
        std::map<std::string, std::string> headers;
    } cases[] = {
        {"HTTP/1.1 404 Not Found", "404 Not Found", {}},
        {"HTTP/2 200", "200", {}},
        {"HTTP/1.1  500   Server  Error", "500 Server  Error", {}},
        {"HTTP/1.1", "", {}},
        {"", "old", {}},
        {"no token here", "old", {}},
        {"Content-Type: text/plain", "old", {{"Content-Type", " text/plain"}}},
        {"Link:<a>; rel=b:c", "old", {{"Link", "<a>; rel=b:c"}}},
        {":v", "old", {{"", "v"}}},
        {"X:", "old", {{"X", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto* x = new LuaMinXmlHttpRequest();
        x->parseHeaderLine("HTTP/1.1 old");
        x->parseHeaderLine(c.line);
        EXPECT_EQ(x->statusText(), c.statusText);
        EXPECT_EQ(x->responseHeaders(), c.headers);
        x->release();
    }
}

// No HTTP reply: the handler runs once with status 0, an empty status text and
// the error flag set, and nothing is read from a scheme other than http(s).
TEST_F(XMLHttpRequestTest, AFailedTransferReportsNoStatusOnce) {
    test_support::writeFile(_served.path() + "secret", "secret");
    const std::string urls[] = {
        "'http://127.0.0.1:" + std::to_string(test_support::closedLoopbackPort()) + "/'",
        "'file://" + _served.path() + "secret'",
        "'ftp://" + _server->url("/x").substr(7) + "'",
        url("/tofile"),
    };
    for (const std::string& target : urls) {
        SCOPED_TRACE(target);
        run("calls = nil x = watch(cc.XMLHttpRequest:new()) x:retain() x.responseType = 4 x:open('GET', " +
            target + ") x:send()");
        auto* x = global<LuaMinXmlHttpRequest>("x");
        ASSERT_TRUE(pumpUntilCalls(1));
        pumpFrames(20);
        EXPECT_EQ(run("local c = calls[1] return #calls, c.status, c.text == '', c.ready, c.body == '', "
                      "c.response"),
                  "1, 0, true, 1, true, nil");
        EXPECT_TRUE(x->errorFlag());
        run("x:release()");
    }
    const auto requests = _server->requests();
    EXPECT_EQ(requests, std::vector<std::string>{"/tofile"});
}

// A body that never ends, or one announced longer than the client's bound,
// fails the request as no reply at all does.
TEST_F(XMLHttpRequestTest, AnEndlessBodyFailsTheRequest) {
    const size_t bound = veng::network::HttpClient::DefaultMaxResponseSize;
    EXPECT_EQ(veng::network::HttpClient::getInstance()->getMaxResponseSize(), bound);
    for (const std::string& path :
         {"/endless/" + std::to_string(4 * bound), "/announce/" + std::to_string(bound + 1) + "/65536/1"})
        EXPECT_EQ(getOutcome(path), kFailedOutcome) << path;
}

// A body of exactly the client's bound is a reply, whole and in order; one
// byte more is not, whether its length was announced or not.
TEST_F(XMLHttpRequestTest, ABodyOfTheBoundIsAReplyAndOneByteMoreIsNot) {
    for (size_t bound : {size_t{100000}, size_t{(5u << 19) + 3}}) {
        veng::network::HttpClient::getInstance()->setMaxResponseSize(bound);
        const std::string whole = "1, 200, false, 4, false, " + std::to_string(bound) + ", no error";
        for (const char* route : {"/stream/", "/bytes/"}) {
            SCOPED_TRACE(route + std::to_string(bound));
            EXPECT_EQ(getOutcome(route + std::to_string(bound)), whole);
            EXPECT_TRUE(_lastBody == test_support::patternBytes(bound));
            EXPECT_EQ(getOutcome(route + std::to_string(bound + 1)), kFailedOutcome);
        }
    }
}

// Bodies in flight share the client's bound. Eight requests whose bodies of
// half the bound stop short of their end and wait: two of them hold the bound
// between them, and the six others fail as a request past the bound does.
TEST_F(XMLHttpRequestTest, BodiesInFlightShareTheClientsBound) {
    const size_t bound = 1u << 20;
    veng::network::HttpClient::getInstance()->setMaxResponseSize(bound);
    run("calls = nil held = {}\n"
        "for i = 1, 8 do\n"
        "  local x = watch(cc.XMLHttpRequest:new()) x:retain() x.responseType = 4\n"
        "  x:open('GET', " +
        url("/hold/" + std::to_string(bound / 2)) +
        ") x:send() held[i] = x\n"
        "end");
    ASSERT_TRUE(pumpUntilCalls(6)) << run("return #(calls or {})");
    pumpFrames(20);
    expectTable({
        {"return #calls", "6"},
        {"local failed = 0\n"
         "for _, c in ipairs(calls) do\n"
         "  if c.status == 0 and c.ready == 1 and c.text == '' and c.body == '' then\n"
         "    failed = failed + 1\n"
         "  end\n"
         "end\n"
         "return failed",
         "6"},
    });
    run("for _, x in ipairs(held) do x:release() end held = nil");
}

// The error flag hides a stored JSON reply from "response", not from
// "responseText".
TEST_F(XMLHttpRequestTest, TheErrorFlagHidesAJsonResponse) {
    run("x = watch(cc.XMLHttpRequest:new()) x:retain() x:open('GET', 'http://h/data.json')");
    auto* x = global<LuaMinXmlHttpRequest>("x");
    auto deliver = [&](bool succeed, long code, const std::string& body) {
        auto* response = new veng::network::HttpResponse(nullptr);
        response->setSucceed(succeed);
        response->setResponseCode(code);
        const std::string header = "HTTP/1.1 200 OK\r\n\r\n";
        response->setResponseHeader(std::vector<char>(header.begin(), header.end()));
        response->setResponseData(std::vector<char>(body.begin(), body.end()));
        x->retain();  // the reference a send holds, dropped by the reply
        x->receiveResponse(nullptr, response, 1);
        response->release();
    };
    deliver(true, 200, "{}");
    EXPECT_EQ(run("return x.response, x.readyState"), "{}, 4");
    deliver(false, 0, "");
    expectTable({
        {"return x.response, x.responseText, x.status, x.statusText == '', x.readyState",
         "nil, {}, 0, true, 4"},
        {"return #calls", "2"},
    });
    run("x:release()");
}

TEST_F(XMLHttpRequestTest, AnAbortedRequestIgnoresItsReplyAndIsFreedByIt) {
    // The reply takes about 4 s, so that the checks before it arrives hold on a loaded machine too.
    run("x = watch(cc.XMLHttpRequest:new()) x:open('GET', " + url("/slow/4/400") + ") x:send() x:abort()");
    EXPECT_EQ(run("return x.readyState"), "0");
    pumpFrames(3);  // the frame's pool has let go of the object: the send holds it
    EXPECT_EQ(run("return x.readyState"), "0");
    ASSERT_TRUE(
        pumpUntil([&] { return run("return (pcall(function() return x.readyState end))") == "false"; }));
    EXPECT_EQ(run("return #(calls or {}), err(function() return x.status end)"),
              "0, invalid 'self' in function 'getStatus'");
}

TEST_F(XMLHttpRequestTest, AnObjectNeverSentIsFreedWithTheFramesPool) {
    run("x = cc.XMLHttpRequest:new() x:open('POST', 'http://h/') x:setRequestHeader('A', 'b')");
    veng::Director::getInstance()->mainLoop();
    EXPECT_EQ(run("return err(x.open, x, 'GET', 'u')"), "invalid 'self' in function 'open'");
}

// Only the replies of earlier sends are ignored after an abort: opening and
// sending again gets its own reply.
TEST_F(XMLHttpRequestTest, AReplyToASendBeforeTheAbortIsNotTakenForALaterOne) {
    run("x = watch(cc.XMLHttpRequest:new()) x:retain() x:open('GET', " + url("/slow/4/150") +
        ") x:send() x:abort() x:open('GET', " + url("/status/404") + ") x:send()");
    ASSERT_TRUE(pumpUntilCalls(1));
    auto* x = global<LuaMinXmlHttpRequest>("x");
    ASSERT_TRUE(pumpUntil([&] { return x->getReferenceCount() == 1; }));  // both replies are in
    EXPECT_EQ(run("return #calls, calls[1].status, x.status"), "1, 404, 404");
    run("x:release()");
}

// A request still running when the state closes or the client stops: its
// object is released when the reply comes or the client lets go, and no
// handler of the closed state runs.
TEST_F(XMLHttpRequestTest, ARequestOutlivesItsStateAndTheClient) {
    for (const char* path : {"/slow/4/150", "/silent"}) {
        SCOPED_TRACE(path);
        run("x = watch(cc.XMLHttpRequest:new()) x:open('GET', " + url(path) + ") x:send()");
        auto* x = global<LuaMinXmlHttpRequest>("x");
        x->retain();
        ASSERT_TRUE(_server->waitForRequest(path, std::chrono::seconds(5)));
        LuaEngine::destroyInstance();
        L = bindings_test::openState();
        lua_veng_network_open(L);
        EXPECT_EQ(x->getReferenceCount(), 3u);  // the test's, the send's and the frame's pool
        if (std::string(path) == "/silent")
            veng::network::HttpClient::destroyInstance();
        else
            ASSERT_TRUE(pumpUntil([&] { return x->getReferenceCount() == 1; }));
        bindings_test::drainPool();
        EXPECT_EQ(x->getReferenceCount(), 1u);
        x->release();
    }
}

}  // namespace
