// The shell's window opened in the test process, as AppShell::run opens it
// before the main loop; and the window of a client process on a display of
// the test's own.
#pragma once

#include "PrivateDisplay.h"
#include "app/AppShell.h"
#include "app/WindModule.h"
#include "engine/veng.h"
#include "tests/support/ClientProcess.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace windowtest {

// Opens the client's window, the process's one as in the client: the first
// case opens it, and each case's fresh director gets the shell's view. Null
// (and the test is skipped) when there is no display at all.
inline GLFWwindow* openShellWindow() {
    ::unsetenv("VELTRINE_HEADLESS");
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    AppShell* shell = AppShell::getInstance();
    if (!shell->window())
        shell->openWindow();
    else
        veng::Director::getInstance()->setOpenGLView(WindModule::getInstance()->getGLView());
    return shell->window();
}

// A case on the client's window. The window outlives the case: its view
// leaves the case's director before the director ends, which would end the
// view with it.
class ShellWindowCase : public ::testing::Test {
protected:
    void TearDown() override { veng::Director::getInstance()->setOpenGLView(nullptr); }
};

// Lets the X server and GLFW catch up.
inline void pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) glfwPollEvents();
}

inline void windowPos(GLFWwindow* window, int& x, int& y) {
    pump();
    glfwGetWindowPos(window, &x, &y);
}

// Whether the X server of a test's own (PrivateDisplay) and the tool that
// finds and drives windows on it are installed.
inline bool xvfbAndXdotool() {
    return std::filesystem::exists("/usr/bin/Xvfb") && !commandOutput("command -v xdotool").empty();
}

// The X window id (in decimal, as xdotool writes it) of `client`'s window on
// `display`; empty when the client ends first or no window shows within
// `limit`. The search is tried over and over rather than left to wait
// (xdotool's --sync), which would wait on for a client that has died.
inline std::string clientWindow(const PrivateDisplay& display, test_support::ClientProcess& client,
                                std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (client.waitExit(0ms)) return {};
        const std::string found = display.run("xdotool search --pid " + std::to_string(client.pid()) +
                                              " --name Veltrine 2>/dev/null");
        const std::string window = found.substr(0, found.find('\n'));
        if (!window.empty() || std::chrono::steady_clock::now() >= end) return window;
        std::this_thread::sleep_for(50ms);
    }
}

}  // namespace windowtest

#define SKIP_WITHOUT_XVFB_AND_XDOTOOL() \
    if (windowtest::xvfbAndXdotool()) { \
    } else                              \
        GTEST_SKIP() << "Xvfb or xdotool missing (scripts/setup.sh installs both)"

#define OPEN_SHELL_WINDOW_OR_SKIP(window)               \
    GLFWwindow* window = windowtest::openShellWindow(); \
    if (!window) GTEST_SKIP() << "no display";          \
    ASSERT_NE(window, nullptr)
