// tests/bindings/ws_echo_server.py on 127.0.0.1, an ephemeral port, run with
// Debian's python3 (where python3-websockets is installed).
#pragma once

#include <string>

#include <sys/types.h>

namespace bindings_test {

class WebSocketEchoServer {
public:
    // With `tlsPem` (key and certificate) the server speaks wss.
    explicit WebSocketEchoServer(const std::string& tlsPem = "");
    ~WebSocketEchoServer();
    WebSocketEchoServer(const WebSocketEchoServer&) = delete;
    WebSocketEchoServer& operator=(const WebSocketEchoServer&) = delete;

    // "ws://127.0.0.1:<port>/" (or wss).
    std::string url() const;

private:
    pid_t _pid = -1;
    int _port = 0;
    std::string _scheme;
};

// A loopback port that nothing listens on.
int closedLoopbackPort();

}  // namespace bindings_test
