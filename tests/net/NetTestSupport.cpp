/*
 * Builds and decodes the bytes that the connection tests exchange, runs their Lua snippets and
 * plays the server's end of a TCP connection. A message gets its length word from a frame function
 * and goes out through sendAll; what the client sends comes back raw from receive, and hex makes
 * it comparable text. SetUp must have registered the classes before a snippet uses them. The
 * server's calls share one descriptor, so accept must succeed before anything is sent or received.
 */
#include "net/NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include "bindings/app/lua_CLong.h"
#include "bindings/app/lua_CNetStream.h"
#include "bindings/app/lua_IClientSocket.h"
#include "tests/support/LuaSnippet.h"

namespace net_test {

std::string hex(const void* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        // High digit first, so 0x2c gives "2" then "c". The unsigned type keeps both indexes
        // within 0 to 15.
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

std::string hex(const std::string& bytes) { return hex(bytes.data(), bytes.size()); }

std::string unhex(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    std::string out;
    // Two digits make one byte, and a single digit left at the end is dropped.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

std::string bigWord(uint32_t value) {
    const uint32_t big = htonl(value);
    return std::string(reinterpret_cast<const char*>(&big), 4);
}

std::string plainFrame(const std::string& message) {
    return bigWord(static_cast<uint32_t>(message.size())) + message;
}

std::string compressedFrame(const std::string& message) {
    // compress needs room for the worst case, then sets size to the length really used, to which
    // the buffer is cut.
    uLongf size = compressBound(message.size() - 4);
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(message.data() + 4), message.size() - 4);
    packed.resize(size);
    // The top bit marks a compressed frame, and the count covers the 4 plain bytes too: 20 packed
    // bytes give 0x80000018.
    return bigWord(0x80000000u | static_cast<uint32_t>(4 + packed.size())) + message.substr(0, 4) + packed;
}

void NetLuaTest::SetUp() {
    LuaHostTest::SetUp();
    lua_CNetStream_define_classes(L);
    lua_IClientSocket_define_classes(L);
    lua_CLong_define_classes(L);
}

std::string NetLuaTest::eval(const std::string& code) {
    test_support::SnippetResult result = test_support::runSnippet(L, code, "=snippet");
    // Errors raised from native code carry the caller's position.
    if (!result.ok && result.error.rfind("snippet:", 0) == 0)
        result.error = result.error.substr(result.error.find(": ") + 2);
    return result.joined(",");
}

LuaHandler NetLuaTest::handler(const std::string& code) {
    // The added return turns a function expression or a global's name into the chunk's result.
    const std::string chunk = "return " + code;
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=handler") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        return {};
    }
    // The function is stored before the pop removes it from the stack.
    LuaHandler function = LuaHandler::store(L, -1);
    lua_pop(L, 1);
    return function;
}

LoopbackServer::~LoopbackServer() { closePeer(); }

bool LoopbackServer::accept() {
    closePeer();
    peer_ = listener_.accept(5000);
    return peer_ >= 0;
}

void LoopbackServer::sendAll(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into a failed call instead of a signal that ends the process.
        const ssize_t n = send(peer_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            ADD_FAILURE() << "server send failed";
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

std::string LoopbackServer::receive(size_t n, int timeoutMs) {
    std::string out;
    char chunk[65536];
    while (out.size() < n) {
        // The time limit applies to each wait, not to the whole call.
        pollfd watch{peer_, POLLIN, 0};
        if (poll(&watch, 1, timeoutMs) != 1) break;
        // The cap leaves bytes beyond n in the socket for the next call.
        const ssize_t got = recv(peer_, chunk, std::min(sizeof chunk, n - out.size()), 0);
        if (got <= 0) break;
        out.append(chunk, static_cast<size_t>(got));
    }
    return out;
}

std::string LoopbackServer::receiveWaiting() {
    std::string out;
    char chunk[65536];
    ssize_t got;
    while ((got = recv(peer_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
        out.append(chunk, static_cast<size_t>(got));
    return out;
}

// Resetting to -1 makes repeated calls harmless.
void LoopbackServer::closePeer() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
}

}  // namespace net_test
