/*
 * Starts the Python test server as a child process and offers the file helpers used around it. The
 * server reports its port through a pipe on its standard output, and the constructor waits for
 * that line, so url() is valid as soon as the object exists. Requests travel back through a log
 * file in the root directory, which requests() reads anew on each call and waitForRequest polls.
 * The root directory therefore has to outlive the server object.
 */
#include "LoopbackFiles.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it is passed on so that the server inherits the
// environment.
extern char** environ;
namespace fs = std::filesystem;

namespace dltest {

std::string patternBytes(size_t length) {
    std::string out(length, '\0');
    // 251 is prime, so the pattern does not line up with power-of-two buffers: byte 4096 is 80,
    // not 0, and a block out of place is noticed.
    for (size_t i = 0; i < length; ++i) out[i] = char(i % 251);
    return out;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, just like an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> listFiles(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         ++it)
        if (!it->is_directory()) files.push_back(fs::relative(it->path(), dir).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

HttpTestServer::HttpTestServer(const std::string& root, const std::string& tlsPem)
    : _scheme(tlsPem.empty() ? "http" : "https") {
    _logPath = root + "requests.log";
    // Creates the log, so it exists before the first request.
    writeFile(_logPath, "");
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string python = PYTHON3_EXECUTABLE;
    std::string script = VELTRINE_SOURCE_DIR "/tests/download/http_test_server.py";
    std::string pem = tlsPem;
    // Without a certificate, the first nullptr ends the list early and the script gets just the
    // root and the log path.
    char* argv[] = {python.data(),
                    script.data(),
                    const_cast<char*>(root.c_str()),
                    _logPath.data(),
                    pem.empty() ? nullptr : pem.data(),
                    nullptr};
    int rc = posix_spawn(&_pid, python.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, a server that dies before printing its port
    // gives end of file below, not an endless wait.
    close(out[1]);
    if (rc != 0) throw std::runtime_error("cannot start the test server");
    FILE* portLine = fdopen(out[0], "r");
    if (!portLine || fscanf(portLine, "%d", &_port) != 1)
        throw std::runtime_error("test server gave no port");
    fclose(portLine);
}

HttpTestServer::~HttpTestServer() {
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        // Collects the killed child, which would otherwise remain as a zombie.
        waitpid(_pid, nullptr, 0);
    }
}

std::string HttpTestServer::url(const std::string& path) const {
    return _scheme + "://127.0.0.1:" + std::to_string(_port) + path;
}

std::vector<std::string> HttpTestServer::requests() const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(_logPath));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool HttpTestServer::waitForRequest(const std::string& path, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The time is checked before the log, so a limit of zero gives false without a look.
    while (std::chrono::steady_clock::now() < end) {
        for (const std::string& line : requests())
            if (line == path) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "veltrine-download-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a string it may change.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    _path = pattern + "/";
}

TempDir::~TempDir() {
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(_path, ec);
}

}  // namespace dltest
