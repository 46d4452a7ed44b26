// The loopback HTTP server of the download and request tests
// (http_test_server.py), with the log of the paths it was asked for.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/LoopbackServerProcess.h"

namespace test_support {

// The server's pattern body: byte i is i % 251.
std::string patternBytes(size_t length);

class HttpTestServer {
public:
    // `root` holds the files served under /file/, and the request log.
    // With `tlsPem` (key and certificate) the server speaks HTTPS.
    explicit HttpTestServer(const std::string& root, const std::string& tlsPem = "");
    std::string url(const std::string& path) const;
    // Request paths in arrival order.
    std::vector<std::string> requests() const;
    bool waitForRequest(const std::string& path, std::chrono::milliseconds limit) const;

private:
    static std::string startLog(const std::string& path);

    std::string _scheme;
    std::string _logPath;
    LoopbackServerProcess _process;
};

}  // namespace test_support
