// IClientSocket through its Lua class, against a real TCP server on
// 127.0.0.1: the script's view of a connection, the argument errors, and
// handlers that reconnect, close or delete the socket while it is stepping.
#include "net/NetTestSupport.h"

#include "net/CClientSocket.h"

namespace {

using net_test::LoopbackServer;
using net_test::plainFrame;

// The script's handlers append words to one events list, so a test checks which handlers ran, and
// in what order, by comparing a single string. The socket under test is kept in the global sock,
// which step relies on.
class SocketLua : public net_test::NetLuaTest {
protected:
    void SetUp() override {
        NetLuaTest::SetUp();
        // Connect takes its handlers in the order connected, timeout, closed, message, while
        // connectTo takes the message handler before the closed one, as tests replace it more
        // often. A nil falls back to a handler that just notes the event. The message handler
        // receives a raw pointer, which GetObjByPointer must turn into a stream before use.
        run(R"lua(
            events = {}
            function note(text) events[#events + 1] = text end
            function connectTo(sock, port, onMessage, onClosed)
              return sock:Connect("127.0.0.1", port, 5,
                function() note("connected") end,
                function() note("timeout") end,
                onClosed or function() note("closed") end,
                onMessage or function(p) note("message " .. CNetStream:GetObjByPointer(p):getLenth()) end)
            end)lua");
    }
    // The globals are dropped and collected while the Lua state still exists, before the base
    // fixture takes over.
    void TearDown() override {
        run("events, note, connectTo, sock = nil, nil, nil, nil collectgarbage()");
        NetLuaTest::TearDown();
    }
    void setPort(const char* name, unsigned short port) {
        lua_pushnumber(L, port);
        lua_setglobal(L, name);
    }
    std::string events() { return eval("return table.concat(events, ' ')"); }
    // Handlers run inside process, so a test steps after the server has acted and then looks at
    // events. Just the last result is returned, and an error text from an earlier step is lost.
    std::string step(int times = 1) {
        std::string last;
        for (int i = 0; i < times; ++i) last = eval("return sock:process()");
        return last;
    }
};

TEST_F(SocketLua, ConversationWithTheServer) {
    LoopbackServer server;
    // Adding 65536 to this port below leaves its low 16 bits as they are, so the connection must
    // still reach this server.
    setPort("port", server.port());
    // Port numbers keep their low 16 bits.
    ASSERT_EQ(eval(R"lua(
        sock = IClientSocket:new()
        return connectTo(sock, port + 65536, function(p)
          local s = CNetStream:GetObjByPointer(p)
          note(table.concat({s:readInt(), s:readShort(), s:readByte(), s:readString(), s:readLong(),
                             s:readFloat(), s:readDouble(), s:readLongT()}, " "))
        end))lua"),
              "1");
    ASSERT_TRUE(server.accept());
    // The result is -1 although the connection has just come up, so the events and not this value
    // tell what happened.
    EXPECT_EQ(step(), "-1");
    EXPECT_EQ(events(), "connected");

    // The script's stream reaches the server framed, and a message written
    // the same way reads back field by field.
    const std::string send = R"lua(
        local s = CNetStream()
        s:writeInt(-7) s:writeShort(513) s:writeByte(-2) s:writeString("héllo")
        s:writeLong("-9223372036854775807") s:writeFloat(0.5) s:writeDouble(-1.25) s:writeLongT(2^40)
        return sock:SendStream(s), sock:SendStream(nil), s:getLenth())lua";
    // The length is 4 + 2 + 1 for the integers, 4 + 6 for the string, whose é takes two bytes in
    // UTF-8, then 8 + 4 + 8 + 8, which makes 45. It is still 45 after SendStream, so sending does
    // not consume the stream. A nil stream is refused with -1, not with an error.
    EXPECT_EQ(eval(send), "1,-1,45");
    step();
    const std::string frame = server.receive(8 + 45);
    ASSERT_EQ(frame.size(), 53u);
    // The client puts two words before a message, both 0x31, or 49: the 45 bytes and 4 more.
    EXPECT_EQ(net_test::hex(frame.substr(0, 8)), "0000003100000031");
    // A server frame has one length word, so the client's 8 bytes are cut off and the bare message
    // is framed anew.
    server.sendAll(plainFrame(frame.substr(8)));
    step();
    // 513 is 0x0201, whose two bytes differ, so a swapped order would show. 0.5 and -1.25 are
    // exact in binary and print unchanged, and 2^40 needs more than 32 bits.
    EXPECT_EQ(events(), "connected -7 513 -2 héllo -9223372036854775807 0.5 -1.25 1099511627776");

    // The second Close finds nothing open and returns -1. The step after it shows that a close
    // asked for by the script does not call the closed handler.
    EXPECT_EQ(eval("return sock:Close(), sock:Close()"), "0,-1");
    step();
    EXPECT_EQ(events(), "connected -7 513 -2 héllo -9223372036854775807 0.5 -1.25 1099511627776");
    run("sock:delete()");
}

TEST_F(SocketLua, ArgumentErrorsAndTheEnvironment) {
    run("sock = IClientSocket:new()");
    struct Case {
        const char* call;
        const char* message;
    };
    // Self is argument #1, the address #2 and the port #3, so the four handlers are #5 to #8. A
    // handler left out is reported as "[no object]" and one given as nil as "nil"; both are
    // refused. InitSockEnv is called with a dot, so even the class is missing as its first
    // argument.
    const Case cases[] = {
        {"sock:Connect('127.0.0.1', 1, 1, note, note, note)",
         "error in function 'Connect'.\n     argument #8 is '[no object]'; '[not function]' expected.\n"},
        {"sock:Connect('127.0.0.1', 1, 1, note, note, note, nil)",
         "error in function 'Connect'.\n     argument #8 is 'nil'; '[not function]' expected.\n"},
        {"sock:Connect('127.0.0.1', 'x', 1, note, note, note, note)",
         "error in function 'Connect'.\n     argument #3 is 'string'; 'number' expected.\n"},
        {"sock:Connect('127.0.0.1', 1, 1, note, note, note, note, 1)",
         "error in function 'Connect'.\n     argument #9 is 'number'; '[no object]' expected.\n"},
        {"sock:SendStream(5)",
         "error in function 'SendStream'.\n     argument #2 is 'number'; 'CNetStream' expected.\n"},
        {"sock:process(1)",
         "error in function 'process'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"sock.Close(nil)", "invalid 'self' in function 'Close'"},
        {"IClientSocket.InitSockEnv()",
         "error in function 'InitSockEnv'.\n     argument #1 is '[no object]'; 'IClientSocket' expected.\n"},
        {"IClientSocket:UninitSockEnv(1)",
         "error in function 'UninitSockEnv'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"IClientSocket:new(1)",
         "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.call), std::string("error: ") + c.message) << c.call;

    // The count is compared with its value at this point, so the check does not depend on what was
    // counted before.
    const int before = socketEnvironmentCount();
    EXPECT_EQ(eval("return IClientSocket:InitSockEnv()"), "1");
    EXPECT_EQ(socketEnvironmentCount(), before + 1);
    EXPECT_EQ(eval("return IClientSocket:UninitSockEnv()"), "");
    EXPECT_EQ(socketEnvironmentCount(), before);

    EXPECT_EQ(eval("sock:delete() return sock:process()"), "error: invalid 'self' in function 'process'");
}

TEST_F(SocketLua, ReconnectFromTheClosedHandlerStaysConnected) {
    LoopbackServer server;
    setPort("port", server.port());
    // Nothing listens on this port, so the first connection fails and its closed handler runs.
    setPort("refused", test_support::closedLoopbackPort());
    // The handler starts the new connection while process is still dealing with the failed one.
    // That call must not go on to close the new connection or to release its handlers. The second
    // connectTo passes no handlers, so the defaults note what follows.
    ASSERT_EQ(eval(R"lua(
        sock = IClientSocket:new()
        return connectTo(sock, refused, nil, function()
          note("closed")
          note("reconnect " .. connectTo(sock, port))
        end))lua"),
              "1");
    step();
    EXPECT_EQ(events(), "closed reconnect 1");
    ASSERT_TRUE(server.accept());
    // Extra steps show that the new connection stays up: connected appears once and no further
    // closed follows it.
    step(3);
    EXPECT_EQ(events(), "closed reconnect 1 connected");
    server.sendAll(plainFrame("abc"));
    step();
    EXPECT_EQ(events(), "closed reconnect 1 connected message 3");
    run("sock:delete()");
}

TEST_F(SocketLua, HandlerMayDeleteItsSocket) {
    LoopbackServer server;
    setPort("port", server.port());
    // The stream is fetched before the delete, so s is a Lua object whose native stream goes away
    // with the socket. Using it must raise an error, which pcall reports as false, and not read
    // freed memory.
    ASSERT_EQ(eval(R"lua(
        sock = IClientSocket:new()
        return connectTo(sock, port, function(p)
          local s = CNetStream:GetObjByPointer(p)
          note("message " .. s:getLenth())
          sock:delete()
          note(tostring(pcall(s.getLenth, s)))
        end))lua"),
              "1");
    ASSERT_TRUE(server.accept());
    step();
    // Both frames go out in one send, so the second can already have been read when the handler
    // for the first deletes the socket.
    server.sendAll(plainFrame("one") + plainFrame("two"));
    // process has to return normally although the object it was called on is gone.
    EXPECT_EQ(step(), "-1");
    EXPECT_EQ(events(), "connected message 3 false") << "the second frame is not delivered";
    EXPECT_EQ(eval("return sock:process()"), "error: invalid 'self' in function 'process'");
    // The server sees the connection end.
    EXPECT_EQ(server.receive(1, 5000), "");
}

TEST_F(SocketLua, MessageStreamIsOutOfReachOnceItsSocketIsDeleted) {
    // After a handler deletes its socket, the message it was given must not
    // turn into a stream object that outlives the socket.
    LoopbackServer server;
    setPort("port", server.port());
    // Here the delete comes before the lookup, so the script holds nothing but the raw pointer.
    // The lookup must find that address no longer registered and give nil.
    ASSERT_EQ(eval(R"lua(
        sock = IClientSocket:new()
        return connectTo(sock, port, function(p)
          sock:delete()
          kept = CNetStream:GetObjByPointer(p)
          note("after delete " .. tostring(kept))
        end))lua"),
              "1");
    ASSERT_TRUE(server.accept());
    step();
    server.sendAll(plainFrame("one"));
    EXPECT_EQ(step(), "-1");
    EXPECT_EQ(events(), "connected after delete nil");
    EXPECT_EQ(eval("return kept"), "nil");
    // The outer parentheses keep just the first result of pcall and leave out its error text.
    EXPECT_EQ(eval("return (pcall(function() return kept:getLenth() end))"), "false");
    run("kept = nil");
}

TEST_F(SocketLua, HandlerMayConnectAgainMidRead) {
    LoopbackServer first, second;
    setPort("port", first.port());
    setPort("other", second.port());
    ASSERT_EQ(eval(R"lua(
        sock = IClientSocket:new()
        return connectTo(sock, port, function(p)
          note("message " .. CNetStream:GetObjByPointer(p):getLenth())
          note("reconnect " .. connectTo(sock, other))
        end))lua"),
              "1");
    ASSERT_TRUE(first.accept());
    step();
    // The second frame belongs to the old connection. Once the handler has connected elsewhere, it
    // must not reach the new connection's handler, which would note a message of 7 bytes.
    first.sendAll(plainFrame("one") + plainFrame("dropped"));
    step();
    ASSERT_TRUE(second.accept());
    // The new connection reports itself through the default handlers, and the message of 6 bytes
    // sent next is noted by them too.
    step(2);
    EXPECT_EQ(events(), "connected message 3 reconnect 1 connected");
    second.sendAll(plainFrame("on new"));
    step();
    EXPECT_EQ(events(), "connected message 3 reconnect 1 connected message 6");
    run("sock:delete()");
}

TEST_F(SocketLua, ReplacedHandlersAreReleased) {
    // Counts the entries of the registry table that holds the stored handler functions, so a
    // handler that is not released shows up as a larger number.
    auto storedFunctions = [this] {
        return script_test::registryTableSize(L, "toluafix_refid_function_mapping");
    };
    LoopbackServer server;
    setPort("port", server.port());
    const int before = storedFunctions();
    run("sock = IClientSocket:new() connectTo(sock, port)");
    // One Connect stores four functions, one for each handler.
    EXPECT_EQ(storedFunctions(), before + 4);
    run("connectTo(sock, port)");
    EXPECT_EQ(storedFunctions(), before + 4) << "the first four ids are released";
    // Close releases the handlers at once, without a step. The line after the next check does the
    // same through delete, with no Close before it.
    run("sock:Close()");
    EXPECT_EQ(storedFunctions(), before);
    run("connectTo(sock, port) sock:delete()");
    EXPECT_EQ(storedFunctions(), before);
}

TEST_F(SocketLua, CollectedLocalSocketClosesItsConnection) {
    LoopbackServer server;
    setPort("port", server.port());
    // The socket belongs to Lua, and its local variable is gone when the chunk returns, so nothing
    // in the script refers to it any more. The stored handlers must not keep it alive either.
    ASSERT_EQ(eval("local s = IClientSocket:new_local() return connectTo(s, port)"), "1");
    ASSERT_TRUE(server.accept());
    // The second pass collects what the finalizers of the first one let go.
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(server.receive(1, 5000), "") << "closed, not left open";
    EXPECT_EQ(events(), "") << "no handler on destruction";
}

}  // namespace
