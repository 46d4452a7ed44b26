// The loopback HTTP server of the download tests and benchmark
// (http_test_server.py), temporary directories and small file helpers.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace dltest {

// The server's pattern body: byte i is i % 251.
std::string patternBytes(size_t length);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);
// Every regular file under `dir`, as paths relative to it, sorted.
std::vector<std::string> listFiles(const std::string& dir);

// tests/download/http_test_server.py on 127.0.0.1, an ephemeral port.
class HttpTestServer {
public:
    // `root` holds the files served under /file/.
    // With `tlsPem` (key and certificate) the server speaks HTTPS.
    explicit HttpTestServer(const std::string& root, const std::string& tlsPem = "");
    ~HttpTestServer();
    std::string url(const std::string& path) const;
    // Request paths in arrival order.
    std::vector<std::string> requests() const;
    bool waitForRequest(const std::string& path, std::chrono::milliseconds limit) const;

private:
    pid_t _pid = -1;
    int _port = 0;
    std::string _logPath;
    std::string _scheme;
};

// A fresh directory that is removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return _path; }  // ends in "/"

private:
    std::string _path;
};

}  // namespace dltest
