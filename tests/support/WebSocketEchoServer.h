// The loopback WebSocket echo server (ws_echo_server.py, on python3-websockets).
#pragma once

#include <string>

#include "tests/support/LoopbackServerProcess.h"

namespace test_support {

class WebSocketEchoServer {
public:
    // With `tlsPem` (key and certificate) the server speaks wss.
    explicit WebSocketEchoServer(const std::string& tlsPem = "");

    // "ws://127.0.0.1:<port>/" (or wss).
    std::string url() const;
    int port() const { return _process.port(); }

private:
    std::string _scheme;
    LoopbackServerProcess _process;
};

}  // namespace test_support
