// The loopback name server of the name lookup tests (dns_test_server.py):
// it answers each name as the test says, at once, late or never, and notes
// each question and answer.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/LoopbackServerProcess.h"
#include "tests/support/TempDir.h"

namespace test_support {

class LoopbackNameServer {
public:
    // One rule a name, as the script takes them: "NAME=ADDRESS[,...]",
    // "NAME=ADDRESS[,...]@SECONDS" or "NAME=silent".
    explicit LoopbackNameServer(const std::vector<std::string>& rules);

    // Its address as a resolver is given it: "127.0.0.1:<port>".
    std::string address() const;
    // Its notes so far: "asked NAME" and "answered NAME", a line each.
    std::string notes() const;
    // Waits until its notes hold `line` `times` times (false after `limit`).
    bool waitForNote(const std::string& line, int times, std::chrono::milliseconds limit) const;

private:
    TempDir _directory;
    LoopbackServerProcess _process;
};

}  // namespace test_support
