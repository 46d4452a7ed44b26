// A loopback test server written in Python, run as a child process under the
// test's control: it listens on 127.0.0.1, prints its port as the first line
// of its output, and serves until it is killed.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace test_support {

class LoopbackServerProcess {
public:
    // Runs `script` (a path under tests/support/) with `arguments` under the
    // python3 whose modules the set-up installs; throws when it does not
    // start or gives no port.
    LoopbackServerProcess(const std::string& script, const std::vector<std::string>& arguments);
    // Kills the server and waits for it.
    ~LoopbackServerProcess();
    LoopbackServerProcess(const LoopbackServerProcess&) = delete;
    LoopbackServerProcess& operator=(const LoopbackServerProcess&) = delete;

    int port() const { return _port; }

private:
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace test_support
