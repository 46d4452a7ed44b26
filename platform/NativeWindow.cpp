/*
 * Carries out Win32-style window calls on a GLFW window. GLFW places and sizes the client area,
 * while the window rectangle here is the outer one, so reading it adds the frame extents and
 * setting it takes them off. A null window makes a call fail or do nothing. Calls that return the
 * earlier state read it before they change anything.
 */
#include "platform/NativeWindow.h"

#include <GLFW/glfw3.h>

#include <cmath>

namespace platform {

using namespace win32;

namespace {
struct FrameExtents {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// An undecorated window keeps zero extents, so its outer and client rectangles have the same size.
FrameExtents frameExtents(GLFWwindow* window) {
    FrameExtents f;
    if (glfwGetWindowAttrib(window, GLFW_DECORATED))
        glfwGetWindowFrameSize(window, &f.left, &f.top, &f.right, &f.bottom);
    return f;
}
}  // namespace

bool getWindowRect(GLFWwindow* window, WindowRect& out) {
    if (!window) return false;
    int x = 0, y = 0, w = 0, h = 0;
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &w, &h);
    const FrameExtents f = frameExtents(window);
    // A client area at 100, 130 of 800 by 600 with extents 1, 30, 1, 1 gives 99, 100, 901, 731.
    out.left = x - f.left;
    out.top = y - f.top;
    out.right = x + w + f.right;
    out.bottom = y + h + f.bottom;
    return true;
}

bool getClientRect(GLFWwindow* window, WindowRect& out) {
    if (!window) return false;
    int w = 0, h = 0;
    glfwGetWindowSize(window, &w, &h);
    out = WindowRect{0, 0, w, h};
    return true;
}

bool getCursorPos(GLFWwindow* window, int& x, int& y) {
    if (!window) return false;
    double cx = 0, cy = 0;
    int wx = 0, wy = 0;
    glfwGetCursorPos(window, &cx, &cy);
    glfwGetWindowPos(window, &wx, &wy);
    // GLFW reports the cursor relative to the client area, so the window position is added to
    // reach screen coordinates.
    x = wx + static_cast<int>(std::lround(cx));
    y = wy + static_cast<int>(std::lround(cy));
    return true;
}

int setWindowPos(GLFWwindow* window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                 std::uint32_t flags) {
    if (!window) return 0;
    // Hiding comes first and showing last, so a window being hidden or shown changes size and
    // place while out of sight.
    if (flags & SWP_HIDEWINDOW) glfwHideWindow(window);
    const FrameExtents f = frameExtents(window);
    if (!(flags & SWP_NOSIZE)) {
        // A cx of 802 with side extents 1 and 1 gives a client width of 800; results below 1
        // become 1.
        const int w = cx - f.left - f.right;
        const int h = cy - f.top - f.bottom;
        glfwSetWindowSize(window, w > 1 ? w : 1, h > 1 ? h : 1);
    }
    if (!(flags & SWP_NOMOVE)) glfwSetWindowPos(window, x + f.left, y + f.top);
    if (!(flags & SWP_NOZORDER)) {
        // HWND_TOP and HWND_BOTTOM leave the floating state as it is.
        if (insertAfter == HWND_TOPMOST) glfwSetWindowAttrib(window, GLFW_FLOATING, GLFW_TRUE);
        if (insertAfter == HWND_NOTOPMOST) glfwSetWindowAttrib(window, GLFW_FLOATING, GLFW_FALSE);
    }
    if (flags & SWP_SHOWWINDOW) glfwShowWindow(window);
    return 1;
}

int showWindow(GLFWwindow* window, int command) {
    if (!window) return 0;
    const int wasVisible = glfwGetWindowAttrib(window, GLFW_VISIBLE) ? 1 : 0;
    switch (command) {
        case SW_HIDE:
            glfwHideWindow(window);
            break;
        case SW_MINIMIZE:
            glfwIconifyWindow(window);
            break;
        case SW_RESTORE:
            glfwShowWindow(window);
            // Restoring undoes minimizing as well as maximizing.
            glfwRestoreWindow(window);
            break;
        case SW_MAXIMIZE:
            glfwShowWindow(window);
            glfwMaximizeWindow(window);
            break;
        // SW_SHOW and unlisted commands land here.
        default:
            glfwShowWindow(window);
            break;
    }
    return wasVisible;
}

bool isIconic(GLFWwindow* window) { return window && glfwGetWindowAttrib(window, GLFW_ICONIFIED); }
bool isTopmost(GLFWwindow* window) { return window && glfwGetWindowAttrib(window, GLFW_FLOATING); }
bool isVisible(GLFWwindow* window) { return window && glfwGetWindowAttrib(window, GLFW_VISIBLE); }

void setCaption(GLFWwindow* window, bool on) {
    if (window) glfwSetWindowAttrib(window, GLFW_DECORATED, on ? GLFW_TRUE : GLFW_FALSE);
}

bool hasCaption(GLFWwindow* window) { return window && glfwGetWindowAttrib(window, GLFW_DECORATED); }

int flashWindow(GLFWwindow* window) {
    if (!window) return 0;
    const int wasActive = glfwGetWindowAttrib(window, GLFW_FOCUSED) ? 1 : 0;
    glfwRequestWindowAttention(window);
    return wasActive;
}

void setWindowTitle(GLFWwindow* window, const char* utf8Title) {
    if (window && utf8Title) glfwSetWindowTitle(window, utf8Title);
}

}  // namespace platform
