#pragma once
// The Win32 window calls the client makes on its main window, carried out on
// a GLFW window. Rectangles are in screen coordinates; a window's outer
// rectangle includes the decorations the window manager reports.
#include <cstdint>

struct GLFWwindow;

namespace platform {

namespace win32 {
// z-order arguments of SetWindowPos.
constexpr std::intptr_t HWND_TOP = 0;
constexpr std::intptr_t HWND_BOTTOM = 1;
constexpr std::intptr_t HWND_TOPMOST = -1;
constexpr std::intptr_t HWND_NOTOPMOST = -2;

// SetWindowPos flags.
constexpr std::uint32_t SWP_NOSIZE = 0x0001;
constexpr std::uint32_t SWP_NOMOVE = 0x0002;
constexpr std::uint32_t SWP_NOZORDER = 0x0004;
constexpr std::uint32_t SWP_FRAMECHANGED = 0x0020;
constexpr std::uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr std::uint32_t SWP_HIDEWINDOW = 0x0080;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
}  // namespace win32

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Outer rectangle (GetWindowRect); false without a window.
bool getWindowRect(GLFWwindow* window, WindowRect& out);
// Client rectangle (GetClientRect): origin 0, 0 and the client size.
bool getClientRect(GLFWwindow* window, WindowRect& out);
// Cursor position in screen coordinates (GetCursorPos).
bool getCursorPos(GLFWwindow* window, int& x, int& y);

// SetWindowPos: x, y and cx, cy are the outer rectangle; HWND_TOPMOST and
// HWND_NOTOPMOST switch the always-on-top state unless SWP_NOZORDER. Non-zero
// on success, 0 without a window.
int setWindowPos(GLFWwindow* window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                 std::uint32_t flags);
// ShowWindow: non-zero when the window was visible before.
int showWindow(GLFWwindow* window, int command);
bool isIconic(GLFWwindow* window);
bool isTopmost(GLFWwindow* window);
bool isVisible(GLFWwindow* window);
// The caption and border (WS_CAPTION) on or off.
void setCaption(GLFWwindow* window, bool on);
bool hasCaption(GLFWwindow* window);
// Asks for the user's attention (the task-bar flash); non-zero when the
// window was active before.
int flashWindow(GLFWwindow* window);
void setWindowTitle(GLFWwindow* window, const char* utf8Title);

}  // namespace platform
