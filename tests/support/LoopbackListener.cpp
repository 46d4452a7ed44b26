/*
 * Owns one listening socket, with -1 in _fd standing for none. The constructor either ends up
 * listening with its port known or throws, and both accept calls give up with -1 once the socket
 * is closed. The caller owns the connections they return.
 */
#include "tests/support/LoopbackListener.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

LoopbackListener::LoopbackListener(int backlog, int receiveBuffer) {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which asks the system to pick a free one; getsockname then writes the
    // choice into `address`.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_fd < 0 ||
        (receiveBuffer > 0 &&
         ::setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer) != 0) ||
        ::bind(_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(_fd, backlog) != 0 ||
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // A throwing constructor runs no destructor, so the socket is released here.
        close();
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    _port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { close(); }

int LoopbackListener::accept(int timeoutMs) const {
    pollfd watch{_fd, POLLIN, 0};
    if (_fd < 0 || ::poll(&watch, 1, timeoutMs) != 1) return -1;
    return ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

int LoopbackListener::acceptUnless(const std::function<bool()>& givenUp) const {
    for (;;) {
        const int accepted = accept(20);
        // The test of _fd matters after close(): accept then returns -1 without waiting, and the
        // loop would spin until `givenUp` held.
        if (accepted >= 0 || _fd < 0 || givenUp()) return accepted;
    }
}

void LoopbackListener::close() {
    if (_fd >= 0) ::close(_fd);
    // Makes a second close do nothing, as when the destructor follows an explicit one.
    _fd = -1;
}

unsigned short closedLoopbackPort() {
    LoopbackListener listener;
    return listener.port();  // nothing listens once the listener has gone
}

}  // namespace test_support
