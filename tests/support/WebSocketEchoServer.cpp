/*
 * Picks the scheme and the script's arguments from the same tlsPem test, so url() matches what the
 * server was told to speak.
 */
#include "tests/support/WebSocketEchoServer.h"

namespace test_support {

WebSocketEchoServer::WebSocketEchoServer(const std::string& tlsPem)
    : _scheme(tlsPem.empty() ? "ws" : "wss"),
      _process("ws_echo_server.py",
               tlsPem.empty() ? std::vector<std::string>{} : std::vector<std::string>{tlsPem}) {}

std::string WebSocketEchoServer::url() const {
    return _scheme + "://127.0.0.1:" + std::to_string(_process.port()) + "/";
}

}  // namespace test_support
