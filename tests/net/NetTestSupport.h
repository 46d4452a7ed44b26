// Shared helpers of the game-server connection tests: a fixture over the real
// engine state with the connection's Lua classes registered, and a loopback
// TCP server on an ephemeral port.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/LuaHandler.h"
#include "script/ScriptTestSupport.h"
#include "tests/support/LoopbackListener.h"

namespace net_test {

// Lower-case hex of bytes, "" for none.
std::string hex(const void* bytes, size_t length);
std::string hex(const std::string& bytes);
// Bytes from hex text; spaces are ignored.
std::string unhex(const std::string& text);

// Big-endian word and a plain or compressed server frame around `message`.
std::string bigWord(uint32_t value);
std::string plainFrame(const std::string& message);
// `message` must be at least 4 bytes: its first 4 stay plain.
std::string compressedFrame(const std::string& message);

class NetLuaTest : public script_test::LuaHostTest {
protected:
    void SetUp() override;
    // Runs a chunk and returns its results as text joined by ","
    // ("error: <message>" when it raised, without the snippet's position).
    std::string eval(const std::string& code);
    // A Lua function made from `code` ("function(...) ... end", or the name
    // of a global function), owned under a new function id.
    LuaHandler handler(const std::string& code);
};

// A listening socket on 127.0.0.1 with one accepted peer at a time. All
// calls block with generous time limits, so tests need no thread.
class LoopbackServer {
public:
    ~LoopbackServer();
    unsigned short port() const { return listener_.port(); }
    // Accepts the next connection (the client's connect has completed).
    bool accept();
    void sendAll(const std::string& bytes);
    // Reads exactly n bytes, or what came within the time limit.
    std::string receive(size_t n, int timeoutMs = 5000);
    // Bytes already waiting, without blocking.
    std::string receiveWaiting();
    void closePeer();
    void closeListener() { listener_.close(); }

private:
    test_support::LoopbackListener listener_;
    int peer_ = -1;
};

}  // namespace net_test
