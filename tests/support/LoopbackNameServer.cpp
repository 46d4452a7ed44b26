/*
 * Runs dns_test_server.py with a log in a temporary directory, and follows its work by reading
 * that log. waitForNote polls until enough whole lines match.
 */
#include "tests/support/LoopbackNameServer.h"

#include <thread>

#include "tests/support/Files.h"

namespace test_support {

namespace {

std::vector<std::string> withLog(const std::string& log, std::vector<std::string> rules) {
    // The option goes ahead of the rules, into this function's own copy of the list.
    rules.insert(rules.begin(), {"--log", log});
    return rules;
}

int countLines(const std::string& text, const std::string& line) {
    int count = 0;
    // Counts whole lines only: in "asked a\n" the text "a" is found at 6, but the character before
    // it is a space, so it does not count.
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
        if (at == 0 || text[at - 1] == '\n') ++count;
    return count;
}

}  // namespace

// _directory is declared before _process, so it exists when the log's path is made and is removed
// only after the server has been killed.
LoopbackNameServer::LoopbackNameServer(const std::vector<std::string>& rules)
    : _process("dns_test_server.py", withLog(_directory.file("notes"), rules)) {}

std::string LoopbackNameServer::address() const { return "127.0.0.1:" + std::to_string(_process.port()); }

std::string LoopbackNameServer::notes() const { return readFile(_directory.file("notes")); }

bool LoopbackNameServer::waitForNote(const std::string& line, int times,
                                     std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (countLines(notes(), line) < times) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace test_support
