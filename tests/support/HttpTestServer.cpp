/*
 * Runs http_test_server.py as a child process and learns what it was asked through a log file they
 * share. Each call of requests reads that log anew, and waitForRequest polls it until a line
 * equals the path or time runs out.
 */
#include "tests/support/HttpTestServer.h"

#include <sstream>
#include <thread>

#include "tests/support/Files.h"

namespace test_support {

std::string patternBytes(size_t length) {
    std::string out(length, '\0');
    // 251 shares no factor with a power of two, so blocks of such sizes do not repeat each other:
    // byte 251 is 0 again, but byte 256 is 5. A block put in the wrong place therefore shows.
    for (size_t i = 0; i < length; ++i) out[i] = char(i % 251);
    return out;
}

std::string HttpTestServer::startLog(const std::string& path) {
    writeFile(path, "");
    return path;
}

// `root` is joined to the log's name as it stands, so it must end in "/" for the log to lie inside
// it. The log is emptied before the process starts, because _logPath is declared before _process.
HttpTestServer::HttpTestServer(const std::string& root, const std::string& tlsPem)
    : _scheme(tlsPem.empty() ? "http" : "https"),
      _logPath(startLog(root + "requests.log")),
      _process("http_test_server.py", tlsPem.empty() ? std::vector<std::string>{root, _logPath}
                                                     : std::vector<std::string>{root, _logPath, tlsPem}) {}

std::string HttpTestServer::url(const std::string& path) const {
    return _scheme + "://127.0.0.1:" + std::to_string(_process.port()) + path;
}

std::vector<std::string> HttpTestServer::requests() const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(_logPath));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool HttpTestServer::waitForRequest(const std::string& path, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        for (const std::string& line : requests())
            if (line == path) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace test_support
