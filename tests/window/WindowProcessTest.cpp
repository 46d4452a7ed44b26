// The real executable with a display: its window as the X server sees it,
// and a screenshot of it.
#include "../app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

int fieldAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -99999 : std::atoi(text.c_str() + at + label.size());
}

}  // namespace

TEST(WindowProcessTest, ClientWindowAsSeenByTheXServerAndAScreenshotOfIt) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    apptest::TempDir work, lock;
    apptest::writeFile(work.file("platform/main.lua"),
                       "local w = WindModule:getInstance()\n"
                       "local f = io.open(CFileTools:getWorkDir() .. 'ready', 'w')\n"
                       "f:write(w:getScreenW(), ' ', w:getScreenH()) f:close()\n");

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("VELTRINE_", 0) != 0 && std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0)
            env.push_back(*e);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");  // Mesa's, and the never-freed script engine's
    env.push_back("VELTRINE_WORKDIR=" + work.path());
    env.push_back("VELTRINE_LOCK_DIR=" + lock.path());
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string binary = std::string(VELTRINE_BINARY_DIR) + "/veltrine";
    char* argv[] = {binary.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    const auto end = std::chrono::steady_clock::now() + 60s;
    int status = 0;
    while (!std::filesystem::exists(work.file("ready")) && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the client ended early, status " << status;
        std::this_thread::sleep_for(20ms);
    }
    if (!std::filesystem::exists(work.file("ready"))) ::kill(pid, SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(work.file("ready")));
    std::this_thread::sleep_for(300ms);  // a few frames drawn

    int screenW = 0, screenH = 0;
    std::sscanf(apptest::readFile(work.file("ready")).c_str(), "%d %d", &screenW, &screenH);
    // The client's window among all windows of that title on this display
    // (other tests may show theirs): the one whose _NET_WM_PID is ours.
    std::string windowId;
    const std::string tree = commandOutput("xwininfo -root -tree 2>&1");
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind("0x", 0) != 0 || line.find("\"Veltrine游戏中心\"") == std::string::npos) continue;
        const std::string id = line.substr(0, line.find(' '));
        if (fieldAfter(commandOutput("xprop -id " + id + " _NET_WM_PID 2>&1"), "= ") == pid) windowId = id;
    }
    ASSERT_FALSE(windowId.empty()) << tree;
    const std::string info = commandOutput("xwininfo -id " + windowId + " 2>&1");
    EXPECT_EQ(fieldAfter(info, "Width:"), 960) << info;
    EXPECT_EQ(fieldAfter(info, "Height:"), 540) << info;
    EXPECT_EQ(fieldAfter(info, "Absolute upper-left X:"), (screenW - 960) / 2) << info;
    int expectedY = (screenH - 540) / 2 - 30;
    if (expectedY <= 0) expectedY = 5;
    EXPECT_EQ(fieldAfter(info, "Absolute upper-left Y:"), expectedY) << info;

    // No decorations asked of the window manager: the Motif hints say 0.
    const std::string hints = commandOutput("xprop -id " + windowId + " _MOTIF_WM_HINTS 2>&1");
    EXPECT_NE(hints.find("= 0x2, 0x0, 0x0"), std::string::npos) << hints;

    const std::string shot = work.file("shot.png");
    const std::string grabbed =
        commandOutput("import -window " + windowId + " " + shot + " 2>&1 && identify -format '%wx%h' " + shot);
    EXPECT_NE(grabbed.find("960x540"), std::string::npos) << grabbed;

    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
