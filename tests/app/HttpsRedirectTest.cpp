// Redirects never take a transfer from https back to http, for the script's
// HTTP requests and for downloads alike. The client runs as a user runs it,
// against two loopback servers, one speaking HTTPS with a certificate of a
// test authority made here and one plain.
//
// The client trusts the system's CA file and nothing else, and scripts have
// no say in it. So the client runs in a private mount namespace (of a user
// namespace of its own, which needs no privilege) where the test authority's
// certificate is bound over the system's CA file: nothing outside the
// client's process sees the change, and the client itself is run unchanged.
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/support/HttpTestServer.h"

extern char** environ;

namespace {

using namespace apptest;

const char* const kSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";

// Runs `argv` (found along PATH) with its output in `log`; its exit status.
int runCommand(std::vector<std::string> argv, const std::string& log) {
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A certificate authority made for the test, and a key and certificate for
// 127.0.0.1 that it signed, in one PEM file as the test server takes them.
struct TestAuthority {
    std::string caFile;
    std::string serverPem;
    bool made = false;

    explicit TestAuthority(const TempDir& dir)
        : caFile(dir.file("ca.pem")), serverPem(dir.file("server.pem")) {
        const std::string log = dir.file("openssl.log");
        const std::string key = dir.file("server.key"), request = dir.file("server.csr");
        const std::string certificate = dir.file("server.crt"), extensions = dir.file("server.ext");
        writeFile(extensions, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        made = runCommand({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                           "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", dir.file("ca.key"), "-out",
                           caFile, "-days", "2", "-subj", "/CN=veltrine test authority"},
                          log) == 0 &&
               runCommand({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                           "-nodes", "-keyout", key, "-out", request, "-subj", "/CN=127.0.0.1"},
                          log) == 0 &&
               runCommand(
                   {"openssl", "x509", "-req", "-in", request, "-CA", caFile, "-CAkey", dir.file("ca.key"),
                    "-set_serial", "1", "-days", "2", "-extfile", extensions, "-out", certificate},
                   log) == 0;
        if (made) writeFile(serverPem, readFile(key) + readFile(certificate));
    }
};

}  // namespace

TEST(HttpsRedirectTest, ARedirectFromHttpsToHttpFailsAsARefusedRedirectDoes) {
    TempDir keys, plainRoot, secureRoot, work, lock;
    if (runCommand({"unshare", "--map-root-user", "--mount", "true"}, keys.file("unshare.log")) != 0)
        GTEST_SKIP() << "no private user and mount namespaces here: " << readFile(keys.file("unshare.log"));
    const TestAuthority authority(keys);
    ASSERT_TRUE(authority.made) << readFile(keys.file("openssl.log"));
    test_support::HttpTestServer plain(plainRoot.path());
    test_support::HttpTestServer secure(secureRoot.path(), authority.serverPem);
    const std::string plainHost = plain.url("/").substr(7);    // 127.0.0.1:port/
    const std::string secureHost = secure.url("/").substr(8);  // 127.0.0.1:port/

    // The pattern's 5 bytes come from the end of a good chain; 7 bytes would
    // come from the plain server at the end of a downgrade, which must never
    // be asked for them.
    const struct {
        const char* name;
        std::string url;
        const char* request;   // what the script's request sees
        const char* download;  // what the download's handler sees
    } cases[] = {
        {"https-https", secure.url("/redirect/1/bytes/5"), "200 4 5", "completed"},
        {"http-https", plain.url("/to/https/" + secureHost + "bytes/5"), "200 4 5", "completed"},
        {"https-file", secure.url("/tofile"), "0 1 0", "error 1"},
        {"https-http", secure.url("/to/http/" + plainHost + "bytes/7"), "0 1 0", "error 1"},
        {"http-https-http", plain.url("/to/https/" + secureHost + "to/http/" + plainHost + "bytes/7"),
         "0 1 0", "error 1"},
    };
    std::string script =
        "local results, pending = {}, 0\n"
        "local function done()\n"
        "  pending = pending - 1\n"
        "  if pending > 0 then return end\n"
        "  local lines = {}\n"
        "  for key, value in pairs(results) do lines[#lines + 1] = key .. ': ' .. value end\n"
        "  table.sort(lines)\n"
        "  local f = io.open(CFileTools:getWorkDir() .. 'results.txt', 'w')\n"
        "  f:write(table.concat(lines, '\\n'), '\\n') f:close()\n"
        "  os.exit(0)\n"
        "end\n"
        "local cases = {\n";
    for (const auto& c : cases) script += "  {'" + std::string(c.name) + "', '" + c.url + "'},\n";
    script +=
        "}\n"
        "local downloads = CDownLoad:getInstance()\n"
        "downloads:registerCallFunc(0, function(code, file, name)\n"
        "  results['download ' .. name] = 'error ' .. code done()\n"
        "end)\n"
        "downloads:registerCallFunc(4, function(file, name)\n"
        "  results['download ' .. name] = 'completed' done()\n"
        "end)\n"
        "for _, c in ipairs(cases) do\n"
        "  local x = cc.XMLHttpRequest:new() x:retain()\n"
        "  x:open('GET', c[2])\n"
        "  x:registerScriptHandler(function()\n"
        "    results['request ' .. c[1]] = x.status .. ' ' .. x.readyState .. ' ' .. #x.responseText\n"
        "    x:release() done()\n"
        "  end)\n"
        "  pending = pending + 2\n"
        "  x:send()\n"
        "  downloads:sumbitTask(c[2], c[1] .. '.bin', 'downloads/', 1, '', c[1], '')\n"
        "end\n";
    writeFile(work.file("platform/main.lua"), script);

    // The client, run unchanged in a namespace where the system's CA file is
    // the test authority's certificate.
    const std::string trusting = keys.file("trusting-client.sh");
    writeFile(trusting,
              "#!/bin/sh\n"
              "exec unshare --map-root-user --mount sh -c 'mount --bind \"$0\" " +
                  std::string(kSystemCaFile) + " && exec \"$1\"' '" + authority.caFile + "' '" +
                  kClientBinary + "'\n");
    chmod(trusting.c_str(), 0755);
    ClientProcess client(work.path(), lock.path(), {"run", trusting});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitExit(120s)) << client.output();
    EXPECT_EQ(client.exitCode(), 0) << client.output();

    std::vector<std::string> lines;
    for (const auto& c : cases) {
        lines.push_back(std::string("download ") + c.name + ": " + c.download + "\n");
        lines.push_back(std::string("request ") + c.name + ": " + c.request + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string expected;
    for (const std::string& line : lines) expected += line;
    EXPECT_EQ(readFile(work.file("results.txt")), expected) << client.output();
    for (const std::string& path : plain.requests()) EXPECT_NE(path, "/bytes/7");
    EXPECT_EQ(readFile(work.file("downloads/https-https.bin")), test_support::patternBytes(5));
}
