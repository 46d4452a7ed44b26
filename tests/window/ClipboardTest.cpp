// The clipboard through the real X selection: text offered by the client is
// read by another X client, and the other way round. The other client is this
// test program again, started in its helper mode (at the end of this file).
#include "WindowTestSupport.h"

#include "../app/AppTestSupport.h"
#include "platform/Clipboard.h"

#include <chrono>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;

const char* kOfferedText = "Veltrine 剪贴板 ✓ from the client";
const char* kOtherText = "text from another X client";

// A plain hidden GLFW window for the helper process.
GLFWwindow* helperWindow() {
    if (!glfwInit()) return nullptr;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    return glfwCreateWindow(64, 64, "clipboard helper", nullptr, nullptr);
}

pid_t startHelper(const std::string& mode, const std::string& dir) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), nullptr};
    ::setenv("VELTRINE_CLIPBOARD_DIR", dir.c_str(), 1);
    ::setenv("VELTRINE_CLIPBOARD_HELPER", mode.c_str(), 1);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ);
    ::unsetenv("VELTRINE_CLIPBOARD_HELPER");
    return rc == 0 ? pid : -1;
}

// Serves our selection while waiting for the helper to end.
bool pumpUntilExit(pid_t pid, int& status) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end) {
        glfwPollEvents();
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

bool waitForFile(const std::string& path) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        glfwPollEvents();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace

using ClipboardTest = windowtest::ShellWindowCase;

TEST_F(ClipboardTest, RoundTripsTextThroughTheXClipboard) {
    OPEN_SHELL_WINDOW_OR_SKIP(window);
    WindModule* m = WindModule::getInstance();
    apptest::TempDir dir;

    // Offered by the client, read by another X client.
    ASSERT_EQ(m->setTextFromClipboard(kOfferedText), 1);
    int status = 0;
    const pid_t reader = startHelper("read", dir.path());
    ASSERT_GT(reader, 0);
    ASSERT_TRUE(pumpUntilExit(reader, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(apptest::readFile(dir.file("read.txt")), kOfferedText);

    // Offered by another X client, read by the client.
    const pid_t offerer = startHelper("offer", dir.path());
    ASSERT_GT(offerer, 0);
    ASSERT_TRUE(waitForFile(dir.file("offered")));
    EXPECT_EQ(m->getTextFromClipboard(), kOtherText);
    apptest::writeFile(dir.file("done"), "1");
    ASSERT_TRUE(pumpUntilExit(offerer, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

namespace {

// The other X client: when started by the test above, this program reads or
// offers the clipboard instead of running tests.
int runClipboardHelper(const std::string& mode, const std::string& dir) {
    GLFWwindow* window = helperWindow();
    if (!window) return 2;
    if (mode == "read") {
        apptest::writeFile(dir + "read.txt", platform::readClipboardText(window));
        return 0;
    }
    if (!platform::writeClipboardText(window, kOtherText)) return 3;
    apptest::writeFile(dir + "offered", "1");
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(dir + "done") && std::chrono::steady_clock::now() < end) {
        glfwPollEvents();
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

const bool helperRan = [] {
    const char* mode = std::getenv("VELTRINE_CLIPBOARD_HELPER");
    if (mode && *mode) std::_Exit(runClipboardHelper(mode, std::getenv("VELTRINE_CLIPBOARD_DIR")));
    return false;
}();

}  // namespace
