// "cc.WebSocket" from Lua: the class, its argument tests, the handler
// registry, and whole exchanges with a loopback WebSocket echo server, the
// handlers being called from the main loop.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "bindings/lua_module_entries.h"
#include "bindings/manual/LuaWebSocket.h"
#include "engine/base/Scheduler.h"
#include "engine/deprecated/Array.h"
#include "engine/deprecated/Numbers.h"
#include "engine/deprecated/String.h"
#include "engine/director/Director.h"
#include "engine/network/WebSocket.h"
#include "engine/network/WebSocketConnection.h"
#include "engine/network/WebSocketInbox.h"
#include "engine/network/WebSocketMemory.h"
#include "engine/network/WebSocketResolver.h"
#include "engine/network/WebSocketTaking.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/RawWebSocketCrowd.h"
#include "tests/bindings/RawWebSocketServer.h"
#include "tests/bindings/WebSocketLuaTest.h"
#include "tests/bindings/WebSocketPeer.h"
#include "tests/support/LoopbackNameServer.h"
#include "tests/support/LoopbackServerProcess.h"
#include "tests/support/WebSocketEchoServer.h"

namespace {

using bindings_test::testCertificates;

class WebSocketTest : public bindings_test::WebSocketLuaTest {
protected:
    // Makes the global `name` a "CCArray" of the given objects; the array
    // lives until the case ends.
    void pushArray(const char* name, std::initializer_list<veng::Ref*> objects) {
        tolua_usertype(L, "CCArray");
        auto* array = veng::__Array::create();
        for (veng::Ref* object : objects) array->addObject(object);
        array->retain();
        _arrays.push_back(array);
        tolua_pushusertype(L, array, "CCArray");
        lua_setglobal(L, name);
    }
    void releaseArrays() {
        run("protocols = nil");
        for (veng::__Array* array : _arrays) array->release();
        _arrays.clear();
    }
    ~WebSocketTest() override {
        for (veng::__Array* array : _arrays) array->release();
    }

    // Each frame no server may send, from a raw server (behind a TLS relay
    // for `tls`): the script hears the open, the error and the close, and
    // the server hears 1002.
    void expectEachForbiddenFrameFails(bool tls) {
        using Server = bindings_test::RawWebSocketServer;
        const std::string after = std::string("\x81\x05", 2) + "after";
        struct Case {
            std::string what;
            std::string frames;
        };
        std::vector<Case> cases = {
            {"a masked text frame", std::string("\x81\x85\x11\x22\x33\x44", 6) + "\x7c\x4f\x5e\x29\x7c"},
            {"a reserved bit", std::string("\xc1\x02", 2) + "hi"},
            {"an unknown opcode", std::string("\x83\x02", 2) + "hi"},
            {"a fragmented ping", std::string("\x09\x02", 2) + "hi"},
            {"a ping of 126 bytes", std::string("\x89\x7e\x00\x7e", 4) + std::string(126, 'p')},
            {"a continuation of nothing", std::string("\x80\x02", 2) + "hi"},
            {"a new message inside a fragmented one",
             std::string("\x01\x02", 2) + "he" + std::string("\x81\x02", 2) + "hi"},
            {"a close with a one-byte payload", std::string("\x88\x01\x03", 3)},
        };
        // Close codes no endpoint may send: reserved, not to be sent, or out
        // of every range.
        for (int code : {0, 999, 1004, 1005, 1006, 1015, 1016, 2999, 5000, 65535})
            cases.push_back(
                {"a close with code " + std::to_string(code),
                 std::string("\x88\x02", 2) + static_cast<char>(code >> 8) + static_cast<char>(code & 0xFF)});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            Server server(c.frames + after);
            std::unique_ptr<test_support::LoopbackServerProcess> relay;
            std::string url = server.url();
            if (tls) {
                relay = std::make_unique<test_support::LoopbackServerProcess>(
                    "tls_relay.py",
                    std::vector<std::string>{testCertificates().trusted, std::to_string(server.port())});
                url = "wss://127.0.0.1:" + std::to_string(relay->port()) + "/";
            }
            run("events = nil ws = watch(cc.WebSocket:create(" + quoted(url) + "))");
            ASSERT_TRUE(pumpUntilEvents(3)) << events();
            pumpFrames(3);
            EXPECT_EQ("open 1 \"\" | error 1 \"\" | close 1 \"\"", events());
            EXPECT_EQ(server.closeCode(), 1002);
            run("ws = nil collectgarbage()");
        }
    }

    test_support::WebSocketEchoServer _server;

private:
    std::vector<veng::__Array*> _arrays;
};

TEST_F(WebSocketTest, TheClassHasItsEightFunctionsNoBaseAndNoTypeNames) {
    EXPECT_EQ(luaTypeByRttiName(L).count(typeid(LuaWebSocket).name()), 0u);
    EXPECT_EQ(luaTypeByClassName(L).count("WebSocket"), 0u);
    expectTable({
        {"local mt, kinds = debug.getregistry()['cc.WebSocket'], {}\n"
         "for _, f in ipairs({'create', 'createByAProtocol', 'createByProtocolArray', 'getReadyState', "
         "'close',\n"
         "                    'sendString', 'registerScriptHandler', 'unregisterScriptHandler'}) do\n"
         "  kinds[#kinds + 1] = type(rawget(mt, f))\n"
         "end\n"
         "return table.concat(kinds, ' '), rawequal(mt, cc.WebSocket), type(mt['.collector'])",
         "function function function function function function function function, true, function"},
        {"local r, bases = debug.getregistry(), {}\n"
         "for name in pairs(r.tolua_super[r['cc.WebSocket']] or {}) do bases[#bases + 1] = name end\n"
         "table.sort(bases) return string.format('%q', table.concat(bases, '|'))",
         "\"|const cc.WebSocket\""},  // the empty base name and tolua's const twin, no class
        {"local ws = cc.WebSocket:create('ws://127.0.0.1:1/') return tolua.type(ws), ws.getReferenceCount",
         "cc.WebSocket, nil"},
    });
}

TEST_F(WebSocketTest, ArgumentTestsRaiseTheFunctionsMessage) {
    run("ws = cc.WebSocket:create(" + quoted(refusedUrl()) + ")");
    expectTable({
        {"return err(cc.WebSocket.create, 'ws://127.0.0.1:1/')",
         "error in function 'create'.\n     argument #1 is 'string'; 'cc.WebSocket' expected.\n"},
        {"return err(cc.WebSocket.create, cc.WebSocket, {})",
         "error in function 'create'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"return err(cc.WebSocket.create, cc.WebSocket, 'u', 1)",
         "error in function 'create'.\n     argument #3 is 'number'; '[no object]' expected.\n"},
        {"return err(cc.WebSocket.createByAProtocol, cc.WebSocket, 'u')",
         "error in function 'createByAProtocol'.\n     argument #3 is '[no object]'; 'string' expected.\n"},
        {"return err(cc.WebSocket.createByProtocolArray, cc.WebSocket, 'u', {})",
         "error in function 'createByProtocolArray'.\n     argument #3 is 'table'; 'CCArray' expected.\n"},
        {"return err(ws.getReadyState, {})",
         "error in function 'getReadyState'.\n     argument #1 is 'table'; 'cc.WebSocket' expected.\n"},
        {"return err(ws.close, ws, 1)",
         "error in function 'close'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"return err(ws.sendString, ws, {})",
         "error in function 'sendString'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"return err(ws.registerScriptHandler, ws, 1, 0)",
         "error in function 'registerScriptHandler'.\n     argument #2 is 'number'; '[not function]' "
         "expected.\n"},
        {"return err(ws.registerScriptHandler, ws, print, 'x')",
         "error in function 'registerScriptHandler'.\n     argument #3 is 'string'; 'number' expected.\n"},
        {"return err(ws.unregisterScriptHandler, ws)",
         "error in function 'unregisterScriptHandler'.\n     argument #2 is '[no object]'; 'number' "
         "expected.\n"},
    });
}

TEST_F(WebSocketTest, ANilSelfDoesNothing) {
    expectTable({
        {"local before = ids()\n"
         "local W = cc.WebSocket\n"
         "return W.getReadyState(nil), err(W.close, nil), err(W.sendString, nil, 'x'),\n"
         "       err(W.registerScriptHandler, nil, print, 0), err(W.unregisterScriptHandler, nil, 0), ids() "
         "- before",
         "-1, no error, no error, no error, no error, 0"},
    });
}

TEST_F(WebSocketTest, HandlerKindsAreReplacedIgnoredOutOfRangeAndReleasedWithTheSocket) {
    EXPECT_EQ(
        "1, false, false, true, 1, 1, 3, 0",
        run("local before = ids()\n"
            "local ws = cc.WebSocket:create(" +
            quoted(refusedUrl()) +
            ")\n"
            "local f, g, h = function() end, function() end, function() end\n"
            "ws:registerScriptHandler(f, 1) ws:registerScriptHandler(g, 1) ws:registerScriptHandler(h, 1.7)\n"
            "local replaced = ids() - before\n"
            "local keptF, keptG, keptH = holds(f), holds(g), holds(h)\n"
            "ws:registerScriptHandler(f, 4) ws:registerScriptHandler(f, -1) ws:registerScriptHandler(f, "
            "0/0)\n"
            "local outOfRange = ids() - before\n"
            "ws:unregisterScriptHandler(2) ws:unregisterScriptHandler(4)\n"
            "local neverFiled = ids() - before\n"
            "ws:registerScriptHandler(f, 0) ws:registerScriptHandler(g, 3)\n"
            "local three = ids() - before\n"
            "ws = nil collectgarbage() collectgarbage()\n"
            "return replaced, keptF, keptG, keptH, outOfRange, neverFiled, three, ids() - before"));
}

TEST_F(WebSocketTest, ExchangesTextAndBinaryMessagesWithTheEchoServer) {
    run("ws = watch(cc.WebSocket:create(" + quoted(_server.url()) + "))");
    EXPECT_EQ("0", run("return ws:getReadyState()"));
    ASSERT_TRUE(pumpUntilEvents(1)) << events();
    EXPECT_EQ("open 1 \"\"", events());
    EXPECT_EQ("1", run("return ws:getReadyState()"));

    run("ws:sendString('abc') ws:sendString('a\\0b') ws:sendString('\\0\\255\\1') ws:sendString('')\n"
        "ws:sendString(nil) ws:sendString('?empty-binary')");
    ASSERT_TRUE(pumpUntilEvents(6)) << events();
    EXPECT_EQ(
        "open 1 \"\" | message 1 \"abc\" | message 1 {97,0,98} | message 1 {0,255,1} | message 1 \"\" | "
        "message 1 {}",
        events());

    run("ws:close()");  // closing (2) until the server's answer, which may come at once
    ASSERT_TRUE(pumpUntilEvents(7)) << events();
    EXPECT_EQ("close 1 \"\"", run("return events[7]"));
    EXPECT_EQ("3", run("return ws:getReadyState()"));
    pumpFrames(10);
    EXPECT_EQ(7, eventCount()) << events();
}

// The ready state a script reads follows the events it has been handed:
// a connection made meanwhile on the service thread leaves it connecting
// until the open handler runs, which reads it open.
TEST_F(WebSocketTest, TheReadyStateFollowsTheDeliveredEvents) {
    run("states = {} ws = cc.WebSocket:create(" + quoted(_server.url()) +
        ")\n"
        "ws:registerScriptHandler(function() states[#states + 1] = ws:getReadyState() end, 0)");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the handshake, on its thread
    EXPECT_EQ("0", run("return ws:getReadyState()"));
    ASSERT_TRUE(pumpUntil([&] { return run("return #states") == "1"; }));
    EXPECT_EQ("1, 1", run("return states[1], ws:getReadyState()"));
    run("ws:close()");
    EXPECT_EQ("2", run("return ws:getReadyState()"));
    run("states = nil");
}

TEST_F(WebSocketTest, AServerCloseReachesTheCloseHandler) {
    run("ws = watch(cc.WebSocket:create(" + quoted(_server.url()) + "))");
    ASSERT_TRUE(pumpUntilEvents(1)) << events();
    run("ws:sendString('?close')");
    ASSERT_TRUE(pumpUntilEvents(2)) << events();
    EXPECT_EQ("open 1 \"\" | close 1 \"\"", events());
    EXPECT_EQ("3", run("return ws:getReadyState()"));
}

TEST_F(WebSocketTest, OffersTheProtocolsOfItsCreatorInOrder) {
    auto* bool_ = veng::__Bool::create(true);
    pushArray("protocols", {veng::__String::create("chat"), bool_, veng::__String::create("superchat")});
    pushArray("empty", {});
    const std::string url = quoted(_server.url());
    const struct {
        std::string creator;
        const char* offered;
    } cases[] = {
        {"cc.WebSocket:createByProtocolArray(" + url + ", protocols)", "\"chat,superchat\""},
        {"cc.WebSocket:createByProtocolArray(" + url + ", empty)", "\"\""},
        {"cc.WebSocket:createByProtocolArray(" + url + ", nil)", "\"\""},
        {"cc.WebSocket:createByAProtocol(" + url + ", 'one')", "\"one\""},
        {"cc.WebSocket:create(" + url + ")", "\"\""},
    };
    for (const auto& c : cases) {
        run("events = nil ws = watch(" + c.creator + ")");
        ASSERT_TRUE(pumpUntilEvents(1)) << c.creator << ": " << events();
        run("ws:sendString('?protocols')");
        ASSERT_TRUE(pumpUntilEvents(2)) << c.creator << ": " << events();
        EXPECT_EQ(std::string("message 1 ") + c.offered, run("return events[2]")) << c.creator;
        run("ws = nil collectgarbage()");
    }
    releaseArrays();
    run("empty = nil");
}

TEST_F(WebSocketTest, AConnectionThatCannotBeMadeReportsTheErrorThenTheClose) {
    const std::string creators[] = {
        "cc.WebSocket:create(" + quoted(refusedUrl()) + ")",
        "cc.WebSocket:create('http://127.0.0.1:1/')",
        "cc.WebSocket:create('not a url')",
        "cc.WebSocket:create(nil)",
        "cc.WebSocket:createByAProtocol(" + quoted(_server.url()) + ", nil)",
    };
    for (const std::string& creator : creators) {
        run("events = nil ws = watch(" + creator + ")");
        ASSERT_TRUE(pumpUntilEvents(2)) << creator << ": " << events();
        pumpFrames(3);
        EXPECT_EQ("error 1 \"\" | close 1 \"\"", events()) << creator;
        EXPECT_EQ("3", run("return ws:getReadyState()")) << creator;
        run("ws = nil collectgarbage()");
    }
}

// Events go through the scheduler the director runs. A socket's events
// posted to a scheduler that a script then replaced (and still holds) leave
// a drain there that never runs; they still reach the script, and so do the
// events of a socket made under the new one.
TEST_F(WebSocketTest, ADrainLeftInAReplacedSchedulerHoldsBackNoOtherSocket) {
    run("events = nil old = cc.Director:getInstance():getScheduler() old:retain()\n"
        "early = watch(cc.WebSocket:create(" +
        quoted(refusedUrl()) + "))");
    // The early socket's failure queues its events and posts their drain to
    // the scheduler it was made under, which is then replaced.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run("cc.Director:getInstance():setScheduler(cc.Scheduler:new())\n"
        "late = watch(cc.WebSocket:create(" +
        quoted(refusedUrl()) + "))");
    EXPECT_TRUE(pumpUntilEvents(4)) << events();
    run("cc.Director:getInstance():setScheduler(old) old:release() old, early, late = nil, nil, nil");
}

TEST_F(WebSocketTest, WssRefusesAServerWhoseCertificateIsNotTrusted) {
    test_support::WebSocketEchoServer tls(VELTRINE_SOURCE_DIR
                                          "/tests/download/fixtures/self_signed_127.0.0.1.pem");
    run("ws = watch(cc.WebSocket:create(" + quoted(tls.url()) + "))");
    ASSERT_TRUE(pumpUntilEvents(2)) << events();
    EXPECT_EQ("error 1 \"\" | close 1 \"\"", events());
}

// wss:// over the loop's own TLS: a server whose certificate a trusted CA
// issued for the URL's host exchanges text and binary messages with the
// script, by address or by name (told to the server, and checked against
// the certificate), and a flood of more than a socket may hold for the main
// thread arrives whole and in order while the socket holds within its bound
// and a read buffer.
TEST_F(WebSocketTest, WssExchangesMessagesWithATrustedServer) {
    using veng::network::WebSocket;
    test_support::WebSocketEchoServer tls(testCertificates().trusted);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        const std::string url = std::string("wss://") + host + ":" + std::to_string(tls.port()) + "/";
        run("events = nil ws = watch(cc.WebSocket:create(" + quoted(url) + "))");
        ASSERT_TRUE(pumpUntilEvents(1)) << events();
        EXPECT_EQ("open 1 \"\"", events());
        run("ws:sendString('?server-name') ws:sendString('abc') ws:sendString('a\\0b')\n"
            "ws:sendString('\\0\\255\\1') ws:sendString('') ws:sendString('?empty-binary')");
        ASSERT_TRUE(pumpUntilEvents(7)) << events();
        // An address is not named to the server; a name is.
        EXPECT_EQ("open 1 \"\" | message 1 \"" + std::string(host == std::string("localhost") ? host : "") +
                      "\" | message 1 \"abc\" | message 1 {97,0,98} | message 1 {0,255,1} | message 1 \"\" | "
                      "message 1 {}",
                  events());

        const int count = 24;
        const size_t size = 1u << 20;
        run("received, misplaced = 0, 0\n"
            "ws:registerScriptHandler(function(m)\n"
            "  received = received + 1\n"
            "  if tonumber(m:match('^%d+')) ~= received or #m ~= " +
            std::to_string(size) +
            " then misplaced = misplaced + 1 end\n"
            "end, 1)\n"
            "ws:sendString('?flood " +
            std::to_string(count) + " " + std::to_string(size) + "')");
        size_t mostHeld = 0;
        EXPECT_TRUE(pumpUntil([&] {
            // Frames far apart, so the messages pile up as far as the socket
            // lets them.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            mostHeld = std::max(mostHeld, WebSocket::heldBytesOfAll());
            return run("return received") == std::to_string(count);
        })) << run("return received");
        EXPECT_EQ("0", run("return misplaced"));
        EXPECT_LE(mostHeld, WebSocket::MaxWaitingBytes + (8u << 10));
        run("ws:close()");
        EXPECT_TRUE(pumpUntil([&] { return run("return ws:getReadyState()") == "3"; }));
        run("ws = nil received, misplaced = nil collectgarbage()");
    }
}

// A wss:// server is refused unless its certificate comes from a trusted CA
// and is for the URL's host: the script hears the error and the close.
TEST_F(WebSocketTest, WssRefusesACertificateForAnotherHostOrFromAnUntrustedAuthority) {
    const struct {
        const char* what;
        std::string pem;
        const char* host;
    } cases[] = {
        {"for another host, asked by address", testCertificates().otherHost, "127.0.0.1"},
        {"for another host, asked by name", testCertificates().otherHost, "localhost"},
        {"from a CA nobody trusts", testCertificates().untrusted, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::WebSocketEchoServer tls(c.pem);
        run("events = nil ws = watch(cc.WebSocket:create('wss://" + std::string(c.host) + ":" +
            std::to_string(tls.port()) + "/'))");
        ASSERT_TRUE(pumpUntilEvents(2)) << events();
        pumpFrames(3);
        EXPECT_EQ("error 1 \"\" | close 1 \"\"", events());
        run("ws = nil collectgarbage()");
    }
}

// An endless message fails the connection: the client tells the server why
// (1009) and stops reading long before the server's cap, and the script sees
// the error and then the close.
TEST_F(WebSocketTest, AnEndlessMessageFailsTheConnection) {
    using Server = bindings_test::RawWebSocketServer;
    const size_t bound = veng::network::WebSocket::MaxMessageSize;
    for (Server::Message message : {Server::Message::NeverFinalFragments, Server::Message::HugeFrame}) {
        SCOPED_TRACE(message == Server::Message::HugeFrame ? "a frame announcing 2^62 bytes" : "fragments");
        Server server(message, 4 * bound);
        run("events = nil ws = watch(cc.WebSocket:create(" + quoted(server.url()) + "))");
        ASSERT_TRUE(pumpUntilEvents(3)) << events();
        pumpFrames(3);
        EXPECT_EQ("open 1 \"\" | error 1 \"\" | close 1 \"\"", events());
        EXPECT_EQ("3", run("return ws:getReadyState()"));
        EXPECT_EQ(server.closeCode(), 1009);
        EXPECT_LT(server.payloadSent(), 2 * bound);
        run("ws = nil collectgarbage()");
    }
}

// A message of exactly the bound is delivered; one byte more fails the
// connection as an endless one does.
TEST_F(WebSocketTest, AMessageOfTheBoundIsDeliveredAndOneByteMoreIsNot) {
    using Server = bindings_test::RawWebSocketServer;
    const size_t bound = veng::network::WebSocket::MaxMessageSize;
    for (size_t length : {bound, bound + 1}) {
        SCOPED_TRACE(length);
        Server server(Server::Message::WholeText, length);
        run("events = nil ws = watch(cc.WebSocket:create(" + quoted(server.url()) +
            "))\n"
            "ws:registerScriptHandler(function(m) events[#events + 1] = 'message ' .. #m end, 1)");
        ASSERT_TRUE(pumpUntilEvents(length == bound ? 2 : 3)) << events();
        if (length == bound) {
            EXPECT_EQ("open 1 \"\" | message " + std::to_string(bound), events());
            run("ws:close()");
            EXPECT_EQ(server.closeCode(), 1000);
        } else {
            EXPECT_EQ("open 1 \"\" | error 1 \"\" | close 1 \"\"", events());
            EXPECT_EQ(server.closeCode(), 1009);
        }
        run("ws = nil collectgarbage()");
    }
}

// A server that sends faster than the script takes its messages: no more
// than the socket's bounds wait for the main thread at any time (the rest
// waits in the connection), every message arrives, in order, and the Lua heap
// does not grow with what the script let go of. Each frame
// delivers at most what waited when it began, so no frame's share may pass a bound by
// more than the message that crossed it and what the library had already read
// when the socket stopped reading (a buffer of 4 KiB, 3 bytes a message).
TEST_F(WebSocketTest, AFloodWaitsInTheConnectionAndArrivesWholeAndInOrder) {
    using veng::network::WebSocket;
    const struct {
        int count;
        size_t size;
        int pauseMs;  // between frames: long enough for a bound's worth to come
    } floods[] = {{20000, 1, 100}, {40, 1u << 20, 400}};
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.size);
        run("events = nil ws = watch(cc.WebSocket:create(" + quoted(_server.url()) + "))");
        ASSERT_TRUE(pumpUntilEvents(1)) << events();
        run("collectgarbage() heapBefore, heapMost = collectgarbage('count'), 0\n"
            "received, bytes, expected, misplaced = 0, 0, 1, 0\n"
            "ws:registerScriptHandler(function(m)\n"
            "  if tonumber(m:match('^%d+')) ~= expected then misplaced = misplaced + 1 end\n"
            "  expected, received, bytes = expected + 1, received + 1, bytes + #m\n"
            "  heapMost = math.max(heapMost, collectgarbage('count') - heapBefore)\n"
            "end, 1)\n"
            "ws:sendString('?flood " +
            std::to_string(flood.count) + " " + std::to_string(flood.size) + "')");
        size_t mostMessages = 0, mostBytes = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (size_t received = 0; received < static_cast<size_t>(flood.count);) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << received << " received";
            // No frame runs for a while, so the messages pile up as far as the
            // socket lets them.
            std::this_thread::sleep_for(std::chrono::milliseconds(flood.pauseMs));
            const size_t bytesBefore = std::stoul(run("return bytes"));
            veng::Director::getInstance()->mainLoop();
            const size_t now = std::stoul(run("return received"));
            mostMessages = std::max(mostMessages, now - received);
            mostBytes = std::max(mostBytes, std::stoul(run("return bytes")) - bytesBefore);
            received = now;
        }
        EXPECT_EQ("0, " + std::to_string(flood.count + 1), run("return misplaced, expected"));
        EXPECT_LE(mostMessages, WebSocket::MaxWaitingMessages + 4096 / 3);
        EXPECT_LE(mostBytes, WebSocket::MaxWaitingBytes + flood.size + 4096);
        // Each message's string is garbage once its handler returns, and the
        // collector keeps up with them.
        EXPECT_LE(std::stod(run("return heapMost")), (4.0 * flood.size + (4 << 20)) / 1024);
        run("ws = nil collectgarbage()");
    }
    run("received, bytes, expected, misplaced, heapBefore, heapMost = nil");
}

// Many sockets flooded at once: what they hold for the main thread together
// stays within the bound of all sockets, past which each stops reading (the
// bound, the frame one socket may be let through with when nothing else is on
// its way, and what the library had already read when each stopped), and each
// frame delivers no more than its share and the message that crossed it. Every
// message still arrives, whole, and in order on its socket.
TEST_F(WebSocketTest, FloodsOfManySocketsArriveWholeAndInOrderWithinTheBoundOfAll) {
    using veng::network::WebSocket;
    using veng::network::WebSocketInbox;
    const struct {
        int sockets;
        int count;  // messages per socket
        size_t size;
        bool binary;
        int handlerMs;  // each message's handler runs this long
        int pauseMs;    // between frames: long enough for messages to pile up
    } floods[] = {
        {1, 3000, 10, false, 0, 20},     {1, 8, 1u << 20, true, 0, 20},   {8, 500, 1000, true, 0, 20},
        {8, 2, 3u << 20, false, 0, 20},  {8, 5, 1u << 20, true, 0, 20},   {64, 100, 100, false, 0, 20},
        {64, 1, 1u << 20, false, 0, 20}, {64, 4, 64u << 10, true, 0, 20}, {8, 25, 64u << 10, false, 2, 1},
    };
    for (const auto& flood : floods) {
        SCOPED_TRACE(std::to_string(flood.sockets) + " sockets, " + std::to_string(flood.count) + " x " +
                     std::to_string(flood.size) + (flood.binary ? " binary" : " text") + ", handler " +
                     std::to_string(flood.handlerMs) + " ms");
        run("opened, delivered, sockets, floods = 0, 0, {}, {}\n"
            "for s = 1, " +
            std::to_string(flood.sockets) +
            " do\n"
            "  local ws, flood = cc.WebSocket:create(" +
            quoted(_server.url()) +
            "), {expected = 1, misplaced = 0}\n"
            "  sockets[s], floods[s] = ws, flood\n"
            "  ws:registerScriptHandler(function() opened = opened + 1 end, 0)\n"
            "  ws:registerScriptHandler(function(m)\n"
            "    local n, length = 0, #m\n"
            "    if type(m) == 'string' then n = tonumber(m:match('^%d+'))\n"
            "    else for i = 1, length do if m[i] == 46 then break end n = n * 10 + m[i] - 48 end end\n"
            "    if n ~= flood.expected or length ~= " +
            std::to_string(flood.size) +
            " then\n"
            "      flood.misplaced = flood.misplaced + 1\n"
            "    end\n"
            "    flood.expected, delivered = flood.expected + 1, delivered + length\n"
            "    spendFrameTime(" +
            std::to_string(flood.handlerMs) +
            ")\n"
            "  end, 1)\n"
            "end");
        ASSERT_TRUE(pumpUntil([&] { return run("return opened") == std::to_string(flood.sockets); }));
        run("for _, ws in ipairs(sockets) do ws:sendString('?flood " + std::to_string(flood.count) + " " +
            std::to_string(flood.size) + (flood.binary ? " binary" : "") + "') end");
        const size_t total = flood.size * flood.count * flood.sockets;
        size_t mostHeld = 0, mostInAFrame = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (size_t delivered = 0; delivered < total;) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << delivered << " bytes delivered";
            std::this_thread::sleep_for(std::chrono::milliseconds(flood.pauseMs));
            mostHeld = std::max(mostHeld, WebSocket::heldBytesOfAll());
            veng::Director::getInstance()->mainLoop();
            const size_t now = std::stoul(run("return delivered"));
            mostInAFrame = std::max(mostInAFrame, now - delivered);
            delivered = now;
        }
        EXPECT_EQ(total, std::stoul(run("return delivered")));
        EXPECT_EQ("0", run("local bad = 0\n"
                           "for _, flood in ipairs(floods) do\n"
                           "  if flood.misplaced > 0 or flood.expected ~= " +
                           std::to_string(flood.count + 1) +
                           " then bad = bad + 1 end\n"
                           "end\n"
                           "return bad"));
        EXPECT_LE(mostHeld, WebSocketInbox::MaxHeldBytes + flood.size + flood.sockets * (8u << 10));
        EXPECT_LE(mostInAFrame, WebSocketInbox::FrameShareBytes + flood.size);
        run("sockets, floods = nil collectgarbage()");
        pumpFrames(2);
        EXPECT_EQ(0u, WebSocket::heldBytesOfAll());
    }
    run("opened, delivered = nil");
}

// Sockets for the cases below, which drive the frames themselves and count
// them in `frame`. flooded(url, count, size, handlerMs) asks the echo server
// for `count` texts of `size` bytes once started, checks that they come whole
// and in order, spends handlerMs of the frame's clock on each, and keeps in `gap` the most frames
// it went without a message before its last one. quiet(url, count) sends one
// small text at a time and sends the next as the echo comes; `wait` is the
// most frames an echo took.
const char* const kSocketKinds =
    "frame = 0\n"
    "function flooded(url, count, size, handlerMs)\n"
    "  local f = {count = count, received = 0, misplaced = 0, opened = false, gap = 0}\n"
    "  f.ws = cc.WebSocket:create(url)\n"
    "  f.ws:registerScriptHandler(function() f.opened = true end, 0)\n"
    "  f.ws:registerScriptHandler(function(m)\n"
    "    f.received = f.received + 1\n"
    "    if tonumber(m:match('^%d+')) ~= f.received or #m ~= size then f.misplaced = f.misplaced + 1 end\n"
    "    f.gap, f.last = math.max(f.gap, frame - f.last), frame\n"
    "    spendFrameTime(handlerMs)\n"
    "  end, 1)\n"
    "  function f.start() f.last = frame f.ws:sendString('?flood ' .. count .. ' ' .. size) end\n"
    "  function f.done() return f.received == count end\n"
    "  return f\n"
    "end\n"
    "function quiet(url, count)\n"
    "  local q = {count = count, received = 0, misplaced = 0, opened = false, wait = 0, sent = 0}\n"
    "  q.ws = cc.WebSocket:create(url)\n"
    "  q.ws:registerScriptHandler(function() q.opened = true end, 0)\n"
    "  function q.start() q.sent, q.sentAt = q.sent + 1, frame q.ws:sendString('quiet ' .. q.sent) end\n"
    "  q.ws:registerScriptHandler(function(m)\n"
    "    q.received = q.received + 1\n"
    "    if m ~= 'quiet ' .. q.received then q.misplaced = q.misplaced + 1 end\n"
    "    q.wait = math.max(q.wait, frame - q.sentAt)\n"
    "    if q.received < count then q.start() end\n"
    "  end, 1)\n"
    "  function q.done() return q.received == count end\n"
    "  return q\n"
    "end\n"
    "function all(list, what)\n"
    "  for _, s in ipairs(list) do if not s[what]() then return false end end\n"
    "  return true\n"
    "end\n"
    "function opened(list)\n"
    "  for _, s in ipairs(list) do if not s.opened then return false end end\n"
    "  return true\n"
    "end\n";

// The cases that count frames: one frame, then the count.
class WebSocketFramesTest : public WebSocketTest {
protected:
    void SetUp() override {
        WebSocketTest::SetUp();
        run(kSocketKinds);
    }
    void TearDown() override {
        run("sockets, floods, stallers, q = nil");
        WebSocketTest::TearDown();
    }

    // Frames `pauseMs` apart until `done` (a Lua expression) holds; false
    // after `limit`. `watch` runs before each frame.
    bool framesUntil(const std::string& done, int pauseMs, std::chrono::seconds limit,
                     const std::function<void()>& watch = {}) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (run("return " + done) != "true") {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            if (watch) watch();
            veng::Director::getInstance()->mainLoop();
            EXPECT_EQ(0, lua_gettop(L)) << "after a frame";
            run("frame = frame + 1");
        }
        return true;
    }

    // The socket the Lua expression names.
    const veng::network::WebSocket* socketOf(const std::string& expression) {
        EXPECT_EQ(0, luaL_dostring(L, ("return " + expression).c_str()));
        const auto* socket = static_cast<const LuaWebSocket*>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        return socket;
    }

    // The quiet socket's own server, so no flood of the other can keep it
    // from answering.
    test_support::WebSocketEchoServer _quietServer;
};

// A peer that sends half of a frame and then waits holds only the bytes it
// sent: flooded sockets and a quiet one beside it are all served to the end,
// whole and in order, and what all sockets hold stays within the bound and
// one message per socket past it. Four such peers fill the bound by
// themselves; the others then read past it one message at a time, in turn.
TEST_F(WebSocketFramesTest, APeerStalledInTheMiddleOfAFrameHoldsBackNoOtherSocket) {
    using Server = bindings_test::RawWebSocketServer;
    using veng::network::WebSocket;
    using veng::network::WebSocketInbox;
    const struct {
        const char* what;
        std::vector<size_t> announced;  // by each stalled peer's frame
        int floodMessages;
    } cases[] = {
        {"one peer announcing 16 MiB", {16u << 20}, 16},
        {"two peers announcing 9 MiB", {9u << 20, 9u << 20}, 16},
        {"four peers announcing 16 MiB", {16u << 20, 16u << 20, 16u << 20, 16u << 20}, 6},
    };
    const size_t size = 1u << 20;
    const int floods = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<Server>> servers;
        size_t halves = 0;
        run("stallers = {}");
        for (size_t announced : c.announced) {
            servers.push_back(std::make_unique<Server>(Server::Message::HalfAFrame, announced));
            halves += announced / 2;
            run("stallers[#stallers + 1] = cc.WebSocket:create(" + quoted(servers.back()->url()) + ")");
        }
        // The halves are in before the others start, as far as the bound
        // takes them at what they cost.
        ASSERT_TRUE(pumpUntil([&] {
            return WebSocket::heldBytesOfAll() >= halves ||
                   WebSocketInbox::instance().accountedBytes() >= WebSocketInbox::MaxHeldBytes;
        })) << WebSocket::heldBytesOfAll();
        run("floods, sockets = {}, {}\n"
            "for s = 1, " +
            std::to_string(floods) + " do floods[s] = flooded(" + quoted(_server.url()) + ", " +
            std::to_string(c.floodMessages) + ", " + std::to_string(size) +
            ", 0) sockets[s] = floods[s] end\n"
            "q = quiet(" +
            quoted(_quietServer.url()) + ", 10) sockets[#sockets + 1] = q");
        ASSERT_TRUE(framesUntil("opened(sockets)", 2, std::chrono::seconds(20)));
        run("for _, f in ipairs(floods) do f.start() end q.start()");
        size_t mostHeld = 0;
        EXPECT_TRUE(framesUntil("all(sockets, 'done')", 2, std::chrono::seconds(60),
                                [&] { mostHeld = std::max(mostHeld, WebSocket::heldBytesOfAll()); }))
            << run("local got = {} for _, s in ipairs(sockets) do got[#got + 1] = s.received end "
                   "return table.concat(got, ' ')");
        EXPECT_EQ("0",
                  run("local bad = 0 for _, s in ipairs(sockets) do bad = bad + s.misplaced end return bad"));
        // With the bound full of halves, each socket that takes its turn may
        // keep the one message it began past the bound while its peer pauses
        // (the bound's allowance of one message per socket), and no more.
        EXPECT_LE(mostHeld, WebSocketInbox::MaxHeldBytes + (floods + 1) * size +
                                (floods + 1 + c.announced.size()) * (8u << 10));
        run("stallers, floods, sockets, q = nil collectgarbage()");
    }
}

// Handlers slow enough that a frame delivers one or two messages: the frames
// go round the sockets, so none waits more than about a round of them for
// its first or next message, whichever filled the queues first.
TEST_F(WebSocketFramesTest, WithSlowHandlersEverySocketIsServedWithinARoundOfFrames) {
    const int sockets = 16;
    run("floods = {}\n"
        "for s = 1, " +
        std::to_string(sockets) + " do floods[s] = flooded(" + quoted(_server.url()) +
        ", 12, 1000, 5 + (s % 4) * 5) end");
    ASSERT_TRUE(framesUntil("opened(floods)", 2, std::chrono::seconds(20)));
    run("for _, f in ipairs(floods) do f.start() end");
    // Every message is in before the frames run, so the first of each waits
    // its turn as the others do, whichever socket's came first.
    const size_t all = sockets * 12 * 1000;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (veng::network::WebSocket::heldBytesOfAll() < all && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(veng::network::WebSocket::heldBytesOfAll(), all);
    run("for _, f in ipairs(floods) do f.last = frame end");
    ASSERT_TRUE(framesUntil("all(floods, 'done')", 1, std::chrono::seconds(60)))
        << run("local got = {} for _, f in ipairs(floods) do got[#got + 1] = f.received end "
               "return table.concat(got, ' ')");
    EXPECT_EQ("0", run("local bad = 0 for _, f in ipairs(floods) do bad = bad + f.misplaced end return bad"));
    const int mostGap =
        std::stoi(run("local most = 0 for _, f in ipairs(floods) do most = math.max(most, f.gap) end "
                      "return most"));
    EXPECT_LE(mostGap, 2 * sockets) << "frames without a message";
}

// A socket that gets a small message now and then, beside floods whose
// handlers are slow: each of its messages, in order, goes ahead of what the
// floods have waiting, a frame or two after it came (with an arrival order
// queue it waited behind the floods for over a thousand frames).
TEST_F(WebSocketFramesTest, AQuietSocketsMessagesGoAheadOfTheFloods) {
    run("floods = {flooded(" + quoted(_server.url()) + ", 2000, 16384, 10), flooded(" +
        quoted(_server.url()) +
        ", 2000, 16384, 10)}\n"
        "q = quiet(" +
        quoted(_quietServer.url()) + ", 20) sockets = {q, floods[1], floods[2]}");
    ASSERT_TRUE(framesUntil("opened(sockets)", 2, std::chrono::seconds(20)));
    run("for _, f in ipairs(floods) do f.start() end");
    // The floods fill what the sockets may hold before the quiet one starts.
    ASSERT_TRUE(framesUntil("floods[1].received + floods[2].received >= 20", 1, std::chrono::seconds(20)));
    run("q.start()");
    // While an echo is on its way no frame runs, so the echo server's time on
    // a busy machine counts no frame: the frames an echo takes are those it
    // waits in the client.
    const veng::network::WebSocket* quietSocket = socketOf("q.ws");
    const auto echoArrived = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (run("return q.sent > q.received") == "true" &&
               veng::network::WebSocketInbox::instance().waitingMessagesFor(quietSocket) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(framesUntil("q.done()", 1, std::chrono::seconds(60), echoArrived))
        << run("return q.received");
    EXPECT_EQ("0, false, false", run("return q.misplaced, floods[1].done(), floods[2].done()"));
    // A frame lasts a flood's handler at least; the bound leaves the echo
    // server a busy machine's time to answer.
    EXPECT_LE(std::stoi(run("return q.wait")), 20) << "frames an echo took";
}

// After the script's own close() its handler hears no message, however many
// were waiting or still come before the server's answer, and the close once.
TEST_F(WebSocketFramesTest, AfterTheScriptsCloseNoMessageReachesTheHandler) {
    const struct {
        const char* what;
        const char* handler;  // runs after each message is counted
        const char* between;  // runs between frames
    } cases[] = {
        {"closed from the message handler", "if f.received == 10 then f.ws:close() closedAt = f.received end",
         ""},
        {"closed between frames", "",
         "if f.received >= 10 and not closedAt then f.ws:close() closedAt = f.received end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run("closedAt, closes, afterClose = nil, 0, 0\n"
            "f = flooded(" +
            quoted(_server.url()) +
            ", 5000, 1000, 0)\n"
            "local counted = f.ws\n"
            "f.ws:registerScriptHandler(function(m)\n"
            "  if closedAt then afterClose = afterClose + 1 end\n"
            "  f.received = f.received + 1\n" +
            c.handler +
            "\nend, 1)\n"
            "f.ws:registerScriptHandler(function() closes = closes + 1 end, 2)");
        ASSERT_TRUE(framesUntil("f.opened", 2, std::chrono::seconds(20)));
        run("f.start()");
        ASSERT_TRUE(framesUntil(std::string("closes > 0"), 1, std::chrono::seconds(30), [&] {
            if (*c.between) run(c.between);
        })) << run("return f.received");
        pumpFrames(10);
        EXPECT_EQ("true, 0, 1, 3", run("return closedAt >= 10, afterClose, closes, f.ws:getReadyState()"));
        run("f = nil collectgarbage()");
    }
    run("closedAt, closes, afterClose = nil");
}

TEST_F(WebSocketTest, CollectingAConnectedSocketWithMessagesInFlightRunsNoHandlerAfterwards) {
    run("ws = watch(cc.WebSocket:create(" + quoted(_server.url()) + "))");
    ASSERT_TRUE(pumpUntilEvents(1)) << events();
    run("for i = 1, 300 do ws:sendString(string.rep('m', i)) end");
    ASSERT_TRUE(pumpUntilEvents(3)) << events();
    run("ws = nil collectgarbage() collectgarbage() seen = #events");
    pumpFrames(40);
    EXPECT_EQ(run("return seen"), std::to_string(eventCount()));
    run("seen = nil");
}

// Frames no server may send fail the connection: the script hears the error
// and the close and no message of them (nor of what follows), and the server
// hears why (1002). A text frame follows each, which must not arrive.
TEST_F(WebSocketTest, AFrameNoServerMaySendFailsTheConnection) { expectEachForbiddenFrameFails(false); }

// The same frames from a wss:// server, whose TLS the loop runs itself over
// the same socket: each fails the connection with 1002 as on ws://.
TEST_F(WebSocketTest, AFrameNoServerMaySendFailsAWssConnection) { expectEachForbiddenFrameFails(true); }

// The threads of this process now.
size_t threadCount() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// The bytes the process's allocator has handed out and not taken back.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
size_t allocatedBytes() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Many peers that each announce a 16 MiB frame, send 15 MiB of it and then
// wait: the sockets hold no more than the bound, one message past it and a
// read buffer each, at any time. Each peer that stalls while the bound is
// full is failed after the patience (error, then close), which lets go of
// what it held; the others keep theirs, within the bound.
TEST_F(WebSocketFramesTest, ManyPeersStalledBeyondTheBoundAreFailedAndTheBoundHolds) {
    using Server = bindings_test::RawWebSocketServer;
    using veng::network::WebSocket;
    using veng::network::WebSocketInbox;
    const int peers = 8;
    const size_t announced = 16u << 20, sent = 15u << 20;
    std::vector<std::unique_ptr<Server>> servers;
    run("stallers, failed, closed = {}, 0, 0");
    for (int i = 0; i < peers; ++i) {
        servers.push_back(std::make_unique<Server>(Server::Message::HalfAFrame, announced,
                                                   std::chrono::seconds(120), sent));
        run("local ws = cc.WebSocket:create(" + quoted(servers.back()->url()) +
            ")\n"
            "ws:registerScriptHandler(function() failed = failed + 1 end, 3)\n"
            "ws:registerScriptHandler(function() closed = closed + 1 end, 2)\n"
            "stallers[#stallers + 1] = ws");
    }
    // Those whose halves fit in the bound together stay; all others fail.
    const int mustFail = peers - static_cast<int>(WebSocketInbox::MaxHeldBytes / sent);
    size_t mostHeld = 0;
    EXPECT_TRUE(framesUntil("failed >= " + std::to_string(mustFail), 5, std::chrono::seconds(120),
                            [&] { mostHeld = std::max(mostHeld, WebSocket::heldBytesOfAll()); }))
        << run("return failed") << " failed";
    // Long enough for another stalled turn to end, were one still going.
    const auto settle = std::chrono::steady_clock::now() + 2 * WebSocketInbox::StallPatience;
    while (std::chrono::steady_clock::now() < settle) {
        mostHeld = std::max(mostHeld, WebSocket::heldBytesOfAll());
        framesUntil("true", 5, std::chrono::seconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        veng::Director::getInstance()->mainLoop();
    }
    EXPECT_LE(mostHeld, WebSocketInbox::MaxHeldBytes + WebSocket::MaxMessageSize + peers * (8u << 10));
    EXPECT_LT(WebSocket::heldBytesOfAll(), WebSocketInbox::MaxHeldBytes);
    const int failed = std::stoi(run("return failed"));
    EXPECT_GE(failed, mustFail);
    EXPECT_EQ(std::to_string(failed), run("return closed"));
    // The failed ones are closed; the others still open.
    EXPECT_EQ(std::to_string(peers - failed), run("local open = 0 for _, ws in ipairs(stallers) do if "
                                                  "ws:getReadyState() == 1 then open = open + 1 end "
                                                  "end return open"));
    run("stallers, failed, closed = nil collectgarbage()");
}

// What the process's status tells of its memory, in bytes ("VmRSS": what is
// resident, "VmSize": its address space).
size_t processMemory(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    size_t kilobytes = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kilobytes = std::strtoull(line + length + 1, nullptr, 10);
    std::fclose(status);
    return kilobytes * 1024;
}

// Under the sanitizers the allocator keeps what is let go for a while, so
// the resident memory tells nothing of the client's own.
bool residentMemoryTells() { return __sanitizer_get_current_allocated_bytes == nullptr; }

// Lua that opens `count` sockets to `url` into the global `sockets`, counting
// their opens in `opened`, with `onMessage` (a Lua function, or nil) as each
// one's message handler.
std::string openSockets(const std::string& url, int count, const std::string& onMessage = "nil") {
    return "opened, sockets = 0, {}\n"
           "for i = 1, " +
           std::to_string(count) + " do\n  local ws = cc.WebSocket:create('" + url +
           "')\n"
           "  ws:registerScriptHandler(function() opened = opened + 1 end, 0)\n"
           "  if " +
           onMessage + " then ws:registerScriptHandler(" + onMessage +
           ", 1) end\n"
           "  sockets[i] = ws\n"
           "end";
}

// Peers that fill the bound with parts of 16 MiB frames and then send a byte
// every 150 ms, or nothing. Two floods beside them get their first messages
// at once: the turn past the bound goes to the one nearest the end of its
// message, and passes to it from a peer that announced more. And while the
// bound is full every one of those peers is watched at once, a trickle being
// no progress, so within a patience or two enough of them have failed for the
// bound to have room. (A trickle kept the turn for good, and silent peers had
// the turn and failed one after the other, 3 s each.) The patience runs on
// the monotonic clock, so this case does too.
TEST_F(WebSocketFramesTest, FloodsBesideTricklingOrSilentPeersAreServedAndThePeersFailedAtOnce) {
    using Crowd = bindings_test::RawWebSocketCrowd;
    using veng::network::WebSocketInbox;
    using Clock = std::chrono::steady_clock;
    const struct {
        const char* what;
        int peers;
        size_t sent;  // of each 16 MiB frame, at once
        std::chrono::milliseconds trickleEvery;
    } cases[] = {
        {"three trickling peers", 3, 11u << 20, std::chrono::milliseconds(150)},
        {"eight silent peers", 8, 9u << 19, std::chrono::milliseconds(0)},
    };
    const auto full = [] {
        return WebSocketInbox::instance().accountedBytes() >= WebSocketInbox::MaxHeldBytes;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Crowd crowd({bindings_test::serverFrameHeader(0x82, 16u << 20) + std::string(c.sent, 'x'), "",
                     c.trickleEvery});
        run("floods = {flooded(" + quoted(_server.url()) + ", 4, 1048576, 0), flooded(" +
            quoted(_server.url()) + ", 4, 1048576, 0)} sockets = floods");
        ASSERT_TRUE(framesUntil("opened(floods)", 2, std::chrono::seconds(20)));
        run("stallers, failed = {}, 0\n"
            "for i = 1, " +
            std::to_string(c.peers) + " do\n  stallers[i] = cc.WebSocket:create(" + quoted(crowd.url()) +
            ")\n"
            "  stallers[i]:registerScriptHandler(function() failed = failed + 1 end, 3)\n"
            "end");
        // The peers' parts fill the bound before the floods ask for anything.
        ASSERT_TRUE(pumpUntil(full)) << WebSocketInbox::instance().accountedBytes();
        const auto filled = Clock::now();
        run("for _, f in ipairs(floods) do f.start() end");
        EXPECT_TRUE(
            framesUntil("floods[1].received > 0 and floods[2].received > 0", 2, std::chrono::seconds(30)))
            << run("return floods[1].received, floods[2].received");
        const auto served = Clock::now() - filled;
        EXPECT_LT(served, WebSocketInbox::StallPatience + bindings_test::kLoadedLateness)
            << std::chrono::duration_cast<std::chrono::milliseconds>(served).count() << " ms";
        EXPECT_TRUE(framesUntil("all(floods, 'done')", 2, std::chrono::seconds(60)))
            << run("return floods[1].received, floods[2].received");
        EXPECT_EQ("0, 0", run("return floods[1].misplaced, floods[2].misplaced"));
        // Failed together, not one after the other: the peers whose parts
        // wait unread when the bound fills are watched as they read them.
        EXPECT_TRUE(pumpUntil([&] { return !full(); })) << WebSocketInbox::instance().accountedBytes();
        const auto room = Clock::now() - filled;
        EXPECT_LT(room, 2 * WebSocketInbox::StallPatience + bindings_test::kLoadedLateness)
            << std::chrono::duration_cast<std::chrono::milliseconds>(room).count() << " ms";
        EXPECT_TRUE(pumpUntil([&] { return run("return failed") != "0"; }));
        run("for _, ws in ipairs(stallers) do ws:close() end for _, f in ipairs(floods) do f.ws:close() end\n"
            "stallers, floods, sockets, failed = nil collectgarbage()");
    }
}

// A peer that takes none of what the script sends it, while what waits
// unsent fills its bound: it is still heard (its own unsent bytes never stop
// its reading), and after the span its taking is judged over it is failed
// (error, then close), which lets its bytes go, so the bound has room again;
// a flood beside it is served meanwhile. (Unsent bytes kept the bound full
// for good.) The span runs on the monotonic clock, so this case does too.
TEST_F(WebSocketFramesTest, APeerThatTakesNothingOfWhatFillsTheBoundIsFailedAfterThePatience) {
    using Peer = bindings_test::WebSocketPeer;
    using veng::network::WebSocketInbox;
    using veng::network::WebSocketTaking;
    using Clock = std::chrono::steady_clock;
    const auto full = [] { return unsentBoundFull(); };
    Peer deaf(
        [](Peer& p) {
            p.send(Peer::text("hello"));
            while (!p.finishing()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        64 << 10);
    run("events = nil ws = watch(cc.WebSocket:create(" + quoted(deaf.url()) +
        "))\n"
        "f = flooded(" +
        quoted(_server.url()) + ", 8, 1048576, 0) sockets = {f}");
    ASSERT_TRUE(framesUntil("#(events or {}) >= 2 and f.opened", 2, std::chrono::seconds(20))) << events();
    // Far more than the socket and the peer's buffers take.
    ASSERT_TRUE(fillUnsentBound("ws")) << WebSocketInbox::instance().accountedBytes();
    ASSERT_TRUE(pumpUntil(full)) << WebSocketInbox::instance().accountedBytes();
    const auto filled = Clock::now();
    run("f.start()");
    EXPECT_TRUE(pumpUntil([&] { return eventCount() >= 4; })) << events();
    const auto failed = Clock::now() - filled;
    EXPECT_EQ("open 1 \"\" | message 1 \"hello\" | error 1 \"\" | close 1 \"\"", events());
    // Its error within the longest a stopped peer lasts, its close within
    // the closing time of that, and a loaded machine's lateness.
    EXPECT_LT(failed, WebSocketTaking::LongestStall + veng::network::WebSocketConnection::ClosingTime +
                          bindings_test::kLoadedLateness)
        << std::chrono::duration_cast<std::chrono::milliseconds>(failed).count() << " ms";
    EXPECT_TRUE(pumpUntil([&] { return !full(); })) << WebSocketInbox::instance().accountedBytes();
    EXPECT_TRUE(framesUntil("f.done()", 2, std::chrono::seconds(60))) << run("return f.received");
    EXPECT_EQ("0", run("return f.misplaced"));
    deaf.finish();
    run("f.ws:close() ws, f, sockets = nil collectgarbage()");
}

// A thousand peers sending empty messages without end, to a handler that
// spends 2 ms of the frame's time on each: the account counts what each
// waiting message costs, so it fills with them, and what the sockets add to
// the client's memory stays within the bound, one largest message and a read
// buffer a socket. (Counting only their payload, the account stayed empty
// while they took 97 kB a socket.)
TEST_F(WebSocketFramesTest, EmptyMessagesFromAThousandSocketsStayWithinTheBound) {
    using veng::network::WebSocket;
    using veng::network::WebSocketInbox;
    const int sockets = 1000;
    std::string emptyMessages;
    for (int i = 0; i < 32768; ++i) emptyMessages += std::string("\x81\x00", 2);
    bindings_test::RawWebSocketCrowd crowd({"", emptyMessages, {}, true});
    run("received = 0");
    run(openSockets(crowd.url(), sockets, "function() received = received + 1 spendFrameTime(2) end"));
    ASSERT_TRUE(pumpUntil([&] { return run("return opened") == std::to_string(sockets); }))
        << run("return opened");
    run("collectgarbage()");
    const size_t residentBefore = processMemory("VmRSS");
    crowd.start();
    size_t mostAccounted = 0, mostResident = 0;
    const auto sample = [&] {
        mostAccounted = std::max(mostAccounted, WebSocketInbox::instance().accountedBytes());
        mostResident = std::max(mostResident, processMemory("VmRSS"));
    };
    // Until the bound is full, then a while longer.
    ASSERT_TRUE(framesUntil("received > 0", 2, std::chrono::seconds(20), sample));
    ASSERT_TRUE(pumpUntil([&] {
        sample();
        return mostAccounted >= WebSocketInbox::MaxHeldBytes;
    })) << mostAccounted;
    framesUntil("received >= 4000", 2, std::chrono::seconds(20), sample);
    const size_t allowed = WebSocketInbox::MaxHeldBytes + WebSocket::MaxMessageSize + sockets * 4096;
    EXPECT_LE(mostAccounted, allowed);
    if (residentMemoryTells()) {
        EXPECT_LE(mostResident - residentBefore, allowed) << residentBefore;
    }
    run("for _, ws in ipairs(sockets) do ws:close() end sockets, opened, received = nil collectgarbage()");
}

// Floods of sizes from 60,000 bytes down to 800, each filling the bound, then
// delivered and collected: what the memory took for each size goes back once
// nothing of that size is held, but for a few empty slabs it keeps for any.
// (A pool of blocks kept every chunk it grew for each size: the client grew
// from 50 MB to 138.)
TEST_F(WebSocketFramesTest, TheMemoryTakenForASizeGoesBackOnceNoMessageOfItIsHeld) {
    using veng::network::WebSocketInbox;
    const int sockets = 48;
    const size_t sizes[] = {60000, 24000, 9000, 3000, 800};
    // One socket's exchange first, so the client's own set-up is not counted.
    run("events = nil ws = watch(cc.WebSocket:create(" + quoted(_server.url()) + "))");
    ASSERT_TRUE(pumpUntilEvents(1)) << events();
    run("ws:sendString('hello')");
    ASSERT_TRUE(pumpUntilEvents(2)) << events();
    run("ws:close() ws = nil collectgarbage()");
    pumpFrames(3);
    const size_t residentBefore = processMemory("VmRSS");
    const size_t mappedBefore = veng::network::webSocketMappedBytes();
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        // Each socket's share of twice the bound, at least one message.
        const size_t count = std::max<size_t>(1, 2 * WebSocketInbox::MaxHeldBytes / size / sockets);
        std::string messages;
        for (size_t i = 0; i < count; ++i)
            messages += bindings_test::serverFrameHeader(0x81, size) + std::string(size, 'm');
        bindings_test::RawWebSocketCrowd crowd({messages, "", {}, true});
        run("received, wrong = 0, 0");
        run(openSockets(crowd.url(), sockets,
                        "function(m) received = received + 1 if #m ~= " + std::to_string(size) +
                            " then wrong = wrong + 1 end end"));
        ASSERT_TRUE(pumpUntil([&] { return run("return opened") == std::to_string(sockets); }));
        crowd.start();
        // No frame runs until the bound is full, so the memory holds a
        // bound's worth of this size.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (WebSocketInbox::instance().accountedBytes() < WebSocketInbox::MaxHeldBytes &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(WebSocketInbox::instance().accountedBytes(), WebSocketInbox::MaxHeldBytes);
        EXPECT_TRUE(pumpUntil([&] { return run("return received") == std::to_string(count * sockets); }))
            << run("return received");
        EXPECT_EQ("0", run("return wrong"));
        run("for _, ws in ipairs(sockets) do ws:close() end sockets = nil collectgarbage()");
        pumpFrames(3);
    }
    run("opened, received, wrong = nil");
    EXPECT_LE(veng::network::webSocketMappedBytes(),
              mappedBefore + 4 * veng::network::webSocketMemoryLayout::SlabBytes);
    if (residentMemoryTells()) {
        EXPECT_LE(processMemory("VmRSS"), residentBefore + (20u << 20)) << residentBefore;
    }
}

// Three hundred peers that each announce a 16 MiB frame and send 1 KiB of it:
// the memory maps about what the sockets hold, not what the headers
// announce, and the client's address space grows by no more. (Each reserved
// the 16 MiB it announced: 4.8 GB, past which, under a cap, sockets failed
// and the script's own strings too.)
TEST_F(WebSocketFramesTest, FramesAnnouncedAndNotSentReserveNothing) {
    using veng::network::WebSocket;
    const int peers = 300;
    bindings_test::RawWebSocketCrowd crowd(
        {bindings_test::serverFrameHeader(0x82, 16u << 20) + std::string(1024, 'x'), "", {}});
    const size_t mappedBefore = veng::network::webSocketMappedBytes();
    const size_t addressSpaceBefore = processMemory("VmSize");
    run(openSockets(crowd.url(), peers));
    ASSERT_TRUE(pumpUntil([&] { return WebSocket::heldBytesOfAll() == peers * 1024u; }))
        << WebSocket::heldBytesOfAll();
    const size_t held = veng::network::WebSocketInbox::instance().accountedBytes();
    EXPECT_EQ(peers * 1024u, held);
    // Besides what they hold, each socket's queue, and the slabs these fill.
    EXPECT_LE(veng::network::webSocketMappedBytes() - mappedBefore, 2 * held + (1u << 20));
    EXPECT_LE(processMemory("VmSize") - addressSpaceBefore, 256u << 20);
    // The bytes are counted as the network thread takes them; the opens
    // reach the script with the frames, which may not have run yet.
    EXPECT_TRUE(pumpUntil([&] { return run("return opened") == std::to_string(peers); }))
        << run("return opened");
    run("for _, ws in ipairs(sockets) do ws:close() end sockets, opened = nil collectgarbage()");
}

// Holds the lookups of names for the length of a case, or until released.
class HeldLookups {
public:
    HeldLookups() { veng::network::WebSocketResolver::holdLookupsForTests(true); }
    ~HeldLookups() { release(); }
    HeldLookups(const HeldLookups&) = delete;
    HeldLookups& operator=(const HeldLookups&) = delete;
    void release() { veng::network::WebSocketResolver::holdLookupsForTests(false); }
    // Waits until a lookup waits on the hold (false after 30 s).
    static bool waitForALookup() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!veng::network::WebSocketResolver::holdingLookupForTests()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

// A socket by name, whose lookup waits, holds back no other socket: a flood
// beside it is served to the end meanwhile. Once the lookup returns, the
// socket opens and exchanges messages.
TEST_F(WebSocketFramesTest, ALookupThatWaitsHoldsBackOnlyItsOwnSocket) {
    HeldLookups held;
    run("events = nil ws = watch(cc.WebSocket:create('ws://localhost:" + std::to_string(_server.port()) +
        "/'))\n"
        "f = flooded(" +
        quoted(_server.url()) + ", 300, 1000, 0) sockets = {f}");
    ASSERT_TRUE(framesUntil("opened(sockets)", 2, std::chrono::seconds(20)));
    run("f.start()");
    ASSERT_TRUE(framesUntil("f.done()", 2, std::chrono::seconds(30))) << run("return f.received");
    EXPECT_EQ("0, 0", run("return f.misplaced, ws:getReadyState()"));
    EXPECT_EQ("", events());
    held.release();
    ASSERT_TRUE(pumpUntilEvents(1)) << events();
    run("ws:sendString('by name')");
    ASSERT_TRUE(pumpUntilEvents(2)) << events();
    EXPECT_EQ("open 1 \"\" | message 1 \"by name\"", events());
}

// Sockets closed or collected while their names are looked up end as they
// would while connecting: the closed one hears its close alone, the
// collected one nothing. Once the lookups return, nothing more comes, and a
// socket by name connects as before.
TEST_F(WebSocketTest, ASocketClosedOrCollectedWhileItsNameIsLookedUpEnds) {
    const std::string url = quoted("ws://localhost:" + std::to_string(_server.port()) + "/");
    HeldLookups held;
    run("events = nil ws = watch(cc.WebSocket:create(" + url +
        "))\n"
        "collected = watch(cc.WebSocket:create(" +
        url + "))");
    // The first lookup waits; the second waits behind it.
    ASSERT_TRUE(HeldLookups::waitForALookup());
    run("ws:close() collected = nil collectgarbage() collectgarbage()");
    ASSERT_TRUE(pumpUntilEvents(1)) << events();
    held.release();
    pumpFrames(20);
    EXPECT_EQ("close 1 \"\"", events());
    EXPECT_EQ("3", run("return ws:getReadyState()"));
    run("events = nil ws = watch(cc.WebSocket:create(" + url + "))");
    ASSERT_TRUE(pumpUntilEvents(1)) << events();
    EXPECT_EQ("open 1 \"\"", events());
}

// What a lookup answers for tests: addresses that refuse the connection or
// cannot be reached, then the echo server's; or nothing.
std::vector<std::string> refusingAddressesFirst(const std::string&) {
    return {"127.0.0.2", "::1", "127.0.0.1"};
}
std::vector<std::string> noAddress(const std::string&) { return {}; }

// A name's addresses are tried in turn until one takes the connection; a
// name with no address fails as a refused connection does.
TEST_F(WebSocketTest, ANamesAddressesAreTriedInTurn) {
    using veng::network::WebSocketResolver;
    const struct {
        WebSocketResolver::Lookup lookUp;
        const char* expected;
    } cases[] = {
        {refusingAddressesFirst, "open 1 \"\" | message 1 \"echo\""},
        {noAddress, "error 1 \"\" | close 1 \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        WebSocketResolver::answerLookupsForTests(c.lookUp);
        run("events = nil ws = watch(cc.WebSocket:create('ws://echo.test:" + std::to_string(_server.port()) +
            "/'))\n"
            "ws:registerScriptHandler(function() events[#events + 1] = 'open 1 \"\"' ws:sendString('echo') "
            "end, "
            "0)");
        EXPECT_TRUE(pumpUntilEvents(2)) << events();
        WebSocketResolver::answerLookupsForTests(nullptr);
        EXPECT_EQ(c.expected, events());
        run("ws = nil collectgarbage()");
    }
}

// Sockets by name, their names looked up by a loopback name server instead
// of the system's: "fast.test" is answered at once, "slow.test" after a
// second, "late.test" after three seconds, and "silent.test" never; each
// names 127.0.0.1, where the echo server listens. byName(key, host) makes a
// socket that notes `key` in `opened` as it opens; the sockets in `named`
// are closed as the case ends.
class WebSocketNameTest : public WebSocketTest {
protected:
    void SetUp() override {
        WebSocketTest::SetUp();
        veng::network::WebSocketResolver::useNameServersForTests(_names.address());
        run("named, opened = {}, {}\n"
            "function byName(key, host)\n"
            "  local ws = cc.WebSocket:create('ws://' .. host .. ':" +
            std::to_string(_server.port()) +
            "/')\n"
            "  ws:registerScriptHandler(function() opened[#opened + 1] = key end, 0)\n"
            "  return ws\n"
            "end\n");
    }
    void TearDown() override {
        closeNamed();
        WebSocketTest::TearDown();
        veng::network::WebSocketResolver::useNameServersForTests("");
    }

    void closeNamed() {
        run("for _, ws in pairs(named) do ws:close() end named, opened = {}, {} collectgarbage()");
    }
    // How many times the name server has been asked `name`.
    int asked(const std::string& name) {
        int count = 0;
        const std::string notes = _names.notes(), line = "asked " + name + "\n";
        for (size_t at = notes.find(line); at != std::string::npos; at = notes.find(line, at + 1)) ++count;
        return count;
    }
    // Waits until the resolver holds `count` connections (false after 20 s).
    static bool waitUntilHeld(size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (veng::network::WebSocketResolver::connectionsHeldForTests() != count) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    test_support::LoopbackNameServer _names{
        {"fast.test=127.0.0.1", "slow.test=127.0.0.1@1", "late.test=127.0.0.1@3", "silent.test=silent"}};
};

// Names are looked up side by side: a name that its server answers late,
// or never, holds back no other name's lookup.
TEST_F(WebSocketNameTest, ASlowNameHoldsBackNoOtherName) {
    const struct {
        const char* name;
        bool answered;
    } cases[] = {{"silent.test", false}, {"late.test", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Its lookup is under way before the other one starts. The questions
        // are counted before it starts: one that came before the count would
        // leave the wait for a question that never comes.
        const int asks = asked(c.name);
        run("named.first = byName('first', '" + std::string(c.name) + "')");
        ASSERT_TRUE(_names.waitForNote(std::string("asked ") + c.name, asks + 1, std::chrono::seconds(20)));
        run("named.second = byName('second', 'fast.test')");
        ASSERT_TRUE(pumpUntil([&] { return run("return #opened") == "1"; }));
        EXPECT_EQ("second, 0", run("return opened[1], named.first:getReadyState()"));
        if (c.answered) {
            ASSERT_TRUE(pumpUntil([&] { return run("return #opened") == "2"; }));
            EXPECT_EQ("first", run("return opened[2]"));
        }
        closeNamed();
    }
}

// A socket to an address, or to a name in the hosts file, opens at once
// whatever lookups wait before it: twenty sockets' lookups, left waiting or
// abandoned as their sockets are closed or collected. An abandoned lookup
// is let go at once, though its name server never answers.
TEST_F(WebSocketNameTest, AnAddressOrAHostsFileNameOpensWhateverLookupsWaitBeforeIt) {
    const struct {
        const char* what;
        const char* name;
        const char* end;  // what the script does with each socket `ws` once its lookup is under way
        size_t held;      // the connections the resolver holds afterwards
    } cases[] = {
        {"left waiting for a silent name server", "silent.test", "", 20},
        {"closed while a silent name server is asked", "silent.test", "ws:close()", 0},
        {"collected while a silent name server is asked", "silent.test", "named[key] = nil", 0},
        {"closed while their names take a second each", "slow.test", "ws:close()", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A and AAAA: two questions a lookup.
        const int questions = asked(c.name) + 2 * 20;
        run("for i = 1, 20 do named['early' .. i] = byName('early', '" + std::string(c.name) + "') end");
        ASSERT_TRUE(_names.waitForNote(std::string("asked ") + c.name, questions, std::chrono::seconds(20)))
            << _names.notes();
        run("for key, ws in pairs(named) do " + std::string(c.end) +
            " end collectgarbage() collectgarbage()\n"
            "named.hosts = byName('hosts file', 'localhost') named.address = byName('address', '127.0.0.1')");
        ASSERT_TRUE(pumpUntil([&] { return run("return #opened") == "2"; })) << run("return #opened");
        EXPECT_EQ("address, hosts file", run("table.sort(opened) return opened[1], opened[2]"));
        EXPECT_TRUE(waitUntilHeld(c.held)) << veng::network::WebSocketResolver::connectionsHeldForTests();
        closeNamed();
        EXPECT_TRUE(waitUntilHeld(0));
    }
}

// A socket closed or collected while its name is looked up hears nothing of
// the lookup's answer when its name server gives one: the closed one hears
// its close alone, the collected one nothing.
TEST_F(WebSocketNameTest, AnAbandonedLookupsLateAnswerReachesNoSocket) {
    const int questions = 2 * 2;
    run("events = nil ws = watch(byName('closed', 'slow.test')) collected = watch(byName('collected', "
        "'slow.test'))");
    ASSERT_TRUE(_names.waitForNote("asked slow.test", questions, std::chrono::seconds(20))) << _names.notes();
    run("ws:close() collected = nil collectgarbage() collectgarbage()");
    ASSERT_TRUE(pumpUntilEvents(1)) << events();
    EXPECT_TRUE(waitUntilHeld(0));
    // Every question is answered; a few frames more deliver nothing.
    ASSERT_TRUE(_names.waitForNote("answered slow.test", questions, std::chrono::seconds(20)))
        << _names.notes();
    pumpFrames(20);
    EXPECT_EQ("close 1 \"\"", events());
    EXPECT_EQ("3, 0", run("return ws:getReadyState(), #opened"));
}

// Three hundred sockets on one server, each served: every one opens, sends a
// message and hears its echo, and all run on the one service thread.
TEST_F(WebSocketTest, ThreeHundredSocketsRunOnOneServiceThread) {
    const int count = 300;
    run("first = watch(cc.WebSocket:create(" + quoted(_server.url()) + "))");
    ASSERT_TRUE(pumpUntilEvents(1)) << events();
    const size_t threadsWithOne = threadCount();
    run("sockets, echoed, misplaced = {}, 0, 0\n"
        "for i = 1, " +
        std::to_string(count) +
        " do\n"
        "  local ws = cc.WebSocket:create(" +
        quoted(_server.url()) +
        ")\n"
        "  ws:registerScriptHandler(function() ws:sendString('socket ' .. i) end, 0)\n"
        "  ws:registerScriptHandler(function(m)\n"
        "    if m == 'socket ' .. i then echoed = echoed + 1 else misplaced = misplaced + 1 end\n"
        "  end, 1)\n"
        "  sockets[i] = ws\n"
        "end");
    size_t mostThreads = 0;
    EXPECT_TRUE(pumpUntil([&] {
        mostThreads = std::max(mostThreads, threadCount());
        return run("return echoed") == std::to_string(count);
    })) << run("return echoed");
    EXPECT_EQ("0", run("return misplaced"));
    EXPECT_EQ(mostThreads, threadsWithOne);
    run("for _, ws in ipairs(sockets) do ws:close() end sockets, echoed, misplaced, first = nil "
        "collectgarbage()");
}

// wss:// connections that fail, one after the other from the close handler
// (a refused port, and a server whose certificate is not trusted): the
// library's context and TLS set-up are made once, and a failed connection
// leaves nothing behind.
TEST_F(WebSocketTest, FailedWssConnectionsLeaveNothingBehind) {
    test_support::WebSocketEchoServer untrusted(VELTRINE_SOURCE_DIR
                                                "/tests/download/fixtures/self_signed_127.0.0.1.pem");
    std::string refused = refusedUrl();
    refused.replace(0, 2, "wss");
    run("urls, opened, closes = {" + quoted(refused) + ", " + quoted(untrusted.url()) +
        "}, 0, 0\n"
        "function reopen()\n"
        "  opened = opened + 1\n"
        "  ws = cc.WebSocket:create(urls[opened % 2 + 1])\n"
        "  ws:registerScriptHandler(function() closes = closes + 1 end, 2)\n"
        "end\n"
        "reopen()");
    const auto failures = [&](int count) {
        return pumpUntil([&] {
            const int closes = std::stoi(run("return closes"));
            if (closes == std::stoi(run("return opened")) && closes < count) run("collectgarbage() reopen()");
            return closes >= count;
        });
    };
    ASSERT_TRUE(failures(40)) << run("return closes");
    run("collectgarbage() collectgarbage()");
    const size_t before = allocatedBytes();
    ASSERT_TRUE(failures(160)) << run("return closes");
    run("collectgarbage() collectgarbage()");
    const size_t after = allocatedBytes();
    // A failed connection used to leave most of a megabyte behind.
    EXPECT_LT(after, before + (4u << 20)) << before << " -> " << after;
    run("urls, opened, closes, reopen = nil");
}

// A message that cannot be allocated fails its socket alone: the error and
// the close reach its script, the server hears why (1011), and a socket
// flooding beside it is served to the end.
TEST_F(WebSocketFramesTest, AMessageThatCannotBeAllocatedFailsItsSocketAlone) {
    using Server = bindings_test::RawWebSocketServer;
    run("f = flooded(" + quoted(_server.url()) + ", 2000, 1000, 0) sockets = {f}");
    ASSERT_TRUE(framesUntil("opened(sockets)", 2, std::chrono::seconds(20)));
    run("f.start()");
    ASSERT_TRUE(framesUntil("f.received >= 100", 2, std::chrono::seconds(20)));
    veng::network::refuseWebSocketAllocations(1u << 20, 1);
    Server large(Server::Message::WholeText, 2u << 20);
    run("events = nil ws = watch(cc.WebSocket:create(" + quoted(large.url()) + "))");
    EXPECT_TRUE(framesUntil("f.done() and #events >= 3", 2, std::chrono::seconds(60)))
        << run("return f.received") << ": " << events();
    veng::network::refuseWebSocketAllocations(0, 0);
    EXPECT_EQ("open 1 \"\" | error 1 \"\" | close 1 \"\"", events());
    EXPECT_EQ(large.closeCode(), 1011);
    EXPECT_EQ("0, 1", run("return f.misplaced, f.ws:getReadyState()"));
}

// A script that sets new schedulers on the director while a socket floods:
// the socket's messages follow, whole and in order, whether the script keeps
// the scheduler it replaced (whose queued drain then never runs) or not.
TEST_F(WebSocketFramesTest, DeliveryFollowsTheSchedulerTheDirectorRuns) {
    run("f = flooded(" + quoted(_server.url()) + ", 3000, 1000, 0) sockets = {f}");
    ASSERT_TRUE(framesUntil("opened(sockets)", 2, std::chrono::seconds(20)));
    run("original = cc.Director:getInstance():getScheduler() original:retain()\n"
        "kept = cc.Scheduler:new() kept:retain()\n"
        "f.start()");
    const char* const swaps[] = {
        "cc.Director:getInstance():setScheduler(kept)",                // the original stays held
        "cc.Director:getInstance():setScheduler(cc.Scheduler:new())",  // kept stays held
        "cc.Director:getInstance():setScheduler(cc.Scheduler:new())",  // the one before goes
        "cc.Director:getInstance():setScheduler(original)",
    };
    int at = 0;
    for (const char* swap : swaps) {
        at += 500;
        ASSERT_TRUE(framesUntil("f.received >= " + std::to_string(at), 2, std::chrono::seconds(30)))
            << swap << ": " << run("return f.received");
        // Between frames, with messages on their way.
        run(swap);
    }
    EXPECT_TRUE(framesUntil("f.done()", 2, std::chrono::seconds(30))) << run("return f.received");
    EXPECT_EQ("0", run("return f.misplaced"));
    run("cc.Director:getInstance():setScheduler(original) original:release() kept:release() original, kept = "
        "nil");
}

// Thirty-two sockets flooded with large messages from four servers: over the
// run every socket is served a share of the same order as the others, with
// no regard to the order they were made in.
TEST_F(WebSocketFramesTest, ThirtyTwoFloodsAreEachServedAShareOfTheSameOrder) {
    const int sockets = 32;
    const size_t size = 256u << 10;
    std::vector<std::unique_ptr<test_support::WebSocketEchoServer>> servers;
    for (int i = 0; i < 4; ++i) servers.push_back(std::make_unique<test_support::WebSocketEchoServer>());
    run("floods = {}");
    for (int s = 0; s < sockets; ++s)
        run("floods[#floods + 1] = flooded(" + quoted(servers[s % servers.size()]->url()) + ", 100000, " +
            std::to_string(size) + ", 0)");
    ASSERT_TRUE(framesUntil("opened(floods)", 2, std::chrono::seconds(30)));
    run("for _, f in ipairs(floods) do f.start() end");
    // The whole takes far longer than a few messages per socket.
    ASSERT_TRUE(
        framesUntil("(function() local n = 0 for _, f in ipairs(floods) do n = n + f.received end "
                    "return n end)() >= " +
                        std::to_string(sockets * 60),
                    2, std::chrono::seconds(120)));
    const std::string counts =
        run("local got = {} for _, f in ipairs(floods) do got[#got + 1] = f.received end "
            "return table.concat(got, ' ')");
    EXPECT_EQ("0", run("local bad = 0 for _, f in ipairs(floods) do bad = bad + f.misplaced end return bad"));
    const int least =
        std::stoi(run("local n = math.huge for _, f in ipairs(floods) do n = math.min(n, f.received) end "
                      "return n"));
    const int most =
        std::stoi(run("local n = 0 for _, f in ipairs(floods) do n = math.max(n, f.received) end return n"));
    EXPECT_LE(most, 4 * std::max(least, 1)) << counts;
    run("for _, f in ipairs(floods) do f.ws:close() end floods = nil collectgarbage()");
}

// Two sockets whose queues are full, one of 1,000-byte messages and one of
// 16 KiB messages, and a frame that has time for about 400 of them: each
// socket gets about the same bytes, the one of small messages many more
// turns. (Turns of a message each regardless of size would give the other
// sixteen times its bytes.)
TEST_F(WebSocketFramesTest, SocketsOfSmallAndLargeMessagesAreEachGivenAboutTheSameBytes) {
    using Crowd = bindings_test::RawWebSocketCrowd;
    using veng::network::WebSocket;
    using veng::network::WebSocketInbox;
    const auto message = [](size_t size) {
        return bindings_test::serverFrameHeader(0x81, size) + std::string(size, 'x');
    };
    Crowd small({"", message(1000), {}, true}), large({"", message(16u << 10), {}, true});
    run("bytes = {0, 0}\n"
        "socketsBySize = {}\n"
        "for i, url in ipairs({" +
        quoted(small.url()) + ", " + quoted(large.url()) +
        "}) do\n"
        "  local ws = cc.WebSocket:create(url)\n"
        "  ws:registerScriptHandler(function(m) bytes[i] = bytes[i] + #m spendFrameTime(0.02) end, 1)\n"
        "  socketsBySize[i] = ws\n"
        "end");
    ASSERT_TRUE(pumpUntil([&] { return small.answered() == 1 && large.answered() == 1; }));
    small.start();
    large.start();
    // Both read until their own bounds stop them.
    const WebSocket* smallSocket = socketOf("socketsBySize[1]");
    const WebSocket* largeSocket = socketOf("socketsBySize[2]");
    const auto waiting = [](const WebSocket* socket) {
        return WebSocketInbox::instance().waitingMessagesFor(socket);
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((waiting(smallSocket) < WebSocket::MaxWaitingMessages || waiting(largeSocket) < 400) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(waiting(smallSocket), WebSocket::MaxWaitingMessages);
    ASSERT_GE(waiting(largeSocket), 400u);
    veng::Director::getInstance()->mainLoop();
    const double smallBytes = std::stod(run("return bytes[1]")),
                 largeBytes = std::stod(run("return bytes[2]"));
    // Neither ran out in the frame.
    EXPECT_GT(waiting(smallSocket), 0u);
    EXPECT_GT(waiting(largeSocket), 0u);
    EXPECT_GT(smallBytes, 200000.0);
    EXPECT_LE(largeBytes, 2 * smallBytes) << smallBytes;
    EXPECT_LE(smallBytes, 2 * largeBytes) << largeBytes;
    run("for _, ws in ipairs(socketsBySize) do ws:close() end socketsBySize, bytes = nil collectgarbage()");
}

// Notes a socket's events by their kinds.
class NotingDelegate : public veng::network::WebSocket::Delegate {
public:
    void notifyOpen(veng::network::WebSocket*) override { noted += "open "; }
    void notifyMessage(veng::network::WebSocket*, const veng::network::WebSocket::Data&) override {
        noted += "message ";
    }
    void notifyClose(veng::network::WebSocket*) override { noted += "close "; }
    void notifyError(veng::network::WebSocket*, veng::network::WebSocket::ErrorCode) override {
        noted += "error ";
    }
    std::string noted;
};

// The client's end while a socket's name is being looked up (held): the end
// stops the resolver and joins its thread, and the socket reports its end,
// the error and the close, as one the end finds connecting does. In a
// process of its own, since no socket connects after the end.
TEST(WebSocketClientEnd, StopsTheResolverWhileALookupWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            using veng::network::WebSocket;
            veng::network::WebSocketResolver::holdLookupsForTests(true);
            NotingDelegate delegate;
            auto* socket = new WebSocket();  // left to the process's end
            socket->init(delegate, "ws://localhost:1/");
            if (!HeldLookups::waitForALookup()) std::_Exit(2);
            WebSocket::stopAll();
            for (int frame = 0; frame < 3; ++frame) veng::Director::getInstance()->getScheduler()->update(0);
            std::fprintf(stderr, "noted: %s\n", delegate.noted.c_str());
            std::_Exit(delegate.noted == "error close " ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "noted: error close");
}

// The client's end while a socket's name server never answers: the end
// waits for no lookup (it ends well within ten seconds, where the name
// server is given five seconds a try), and the socket reports its end, the
// error and the close.
TEST(WebSocketClientEnd, WaitsForNoLookupWhenTheNameServerIsSilent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            using veng::network::WebSocket;
            test_support::LoopbackNameServer names({"silent.test=silent"});
            veng::network::WebSocketResolver::useNameServersForTests(names.address());
            NotingDelegate delegate;
            auto* socket = new WebSocket();  // left to the process's end
            socket->init(delegate, "ws://silent.test:1/");
            if (!names.waitForNote("asked silent.test", 1, std::chrono::seconds(30))) std::_Exit(2);
            const auto start = std::chrono::steady_clock::now();
            WebSocket::stopAll();
            const auto took = std::chrono::steady_clock::now() - start;
            for (int frame = 0; frame < 3; ++frame) veng::Director::getInstance()->getScheduler()->update(0);
            std::fprintf(
                stderr, "noted: %s; the end took %lld ms\n", delegate.noted.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
            std::_Exit(delegate.noted == "error close " && took < std::chrono::seconds(10) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "noted: error close");
}

}  // namespace
