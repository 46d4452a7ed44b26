// The shell's window opened in the test process, as AppShell::run opens it
// before the main loop.
#pragma once

#include "app/AppShell.h"
#include "app/WindModule.h"
#include "engine/veng.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace windowtest

#define OPEN_SHELL_WINDOW_OR_SKIP(window)               \
    GLFWwindow* window = windowtest::openShellWindow(); \
    if (!window) GTEST_SKIP() << "no display";          \
    ASSERT_NE(window, nullptr)
