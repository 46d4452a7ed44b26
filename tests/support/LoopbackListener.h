// A listening TCP socket on 127.0.0.1, on a port the system picks.
#pragma once

#include <functional>

namespace test_support {

class LoopbackListener {
public:
    // Throws when no socket could listen. `receiveBuffer`: the receive buffer
    // of the connections it accepts (0: the system's), set before it listens
    // so that the window their peers are offered fits it.
    explicit LoopbackListener(int backlog = 8, int receiveBuffer = 0);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    unsigned short port() const { return _port; }
    // The next connection within `timeoutMs` (its connect has completed by
    // then), or -1.
    int accept(int timeoutMs) const;
    // The next connection, however late it comes, or -1 once `givenUp`
    // holds (asked every few milliseconds, after a look for one): a server
    // counts its patience from its client's connection, not from when it
    // began to listen.
    int acceptUnless(const std::function<bool()>& givenUp) const;
    // Stops listening: connections to the port are refused from now on.
    void close();

private:
    int _fd = -1;
    unsigned short _port = 0;
};

// A port on 127.0.0.1 that nothing listens on.
unsigned short closedLoopbackPort();

}  // namespace test_support
