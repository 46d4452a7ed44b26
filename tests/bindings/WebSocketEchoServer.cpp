/*
 * Spawns a Python script as a child process, reads the port it prints through a pipe, and builds a
 * URL from it. The constructor blocks until that number arrives, so url() is usable once
 * construction succeeds; the destructor ends the child.
 */
#include "tests/bindings/WebSocketEchoServer.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bindings_test {

WebSocketEchoServer::WebSocketEchoServer(const std::string& tlsPem) : _scheme(tlsPem.empty() ? "ws" : "wss") {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string python = PYTHON3_EXECUTABLE;
    std::string script = VELTRINE_SOURCE_DIR "/tests/bindings/ws_echo_server.py";
    std::string pem = tlsPem;
    // With an empty `pem` the list ends after the script's path, so the script gets no argument at
    // all rather than an empty one.
    char* argv[] = {python.data(), script.data(), pem.empty() ? nullptr : pem.data(), nullptr};
    const int rc = posix_spawn(&_pid, python.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, a child that exited without printing would leave
    // fscanf waiting forever instead of reaching end of file.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start the WebSocket echo server");
    }
    FILE* portLine = fdopen(out[0], "r");
    const bool gotPort = portLine && fscanf(portLine, "%d", &_port) == 1;
    if (portLine) fclose(portLine);
    if (!gotPort) throw std::runtime_error("the WebSocket echo server gave no port");
}

WebSocketEchoServer::~WebSocketEchoServer() {
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        // Reaps the killed child, which would otherwise stay a zombie.
        waitpid(_pid, nullptr, 0);
    }
}

std::string WebSocketEchoServer::url() const {
    return _scheme + "://127.0.0.1:" + std::to_string(_port) + "/";
}

int closedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, so the kernel picks a free one, which getsockname reads back.
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace bindings_test
