#pragma once
// Window messages as the scripts see them: GLFW's input and window events
// turned into the Win32 message numbers and (wParam, lParam) encodings a
// desktop game-hall script expects (0x200 mouse move, 0x201 left press ...).
// wParam and lParam are 32-bit words, as on the client's original platform.
#include <cstdint>

namespace platform {

namespace win32 {
// Message numbers.
constexpr std::uint32_t WM_MOVE = 0x0003;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr std::uint32_t WM_MOUSEHWHEEL = 0x020E;

// Mouse key-state flags carried in wParam of mouse messages.
constexpr std::uint32_t MK_LBUTTON = 0x0001;
constexpr std::uint32_t MK_RBUTTON = 0x0002;
constexpr std::uint32_t MK_SHIFT = 0x0004;
constexpr std::uint32_t MK_CONTROL = 0x0008;
constexpr std::uint32_t MK_MBUTTON = 0x0010;

// wParam of WM_SIZE.
constexpr std::uint32_t SIZE_RESTORED = 0;
constexpr std::uint32_t SIZE_MINIMIZED = 1;
constexpr std::uint32_t SIZE_MAXIMIZED = 2;

constexpr int WHEEL_DELTA = 120;

// Virtual keys used outside the key table.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// Bits of a keyboard message's lParam.
constexpr std::uint32_t KF_EXTENDED = 1u << 24;
constexpr std::uint32_t KF_ALTDOWN = 1u << 29;  // the context bit
constexpr std::uint32_t KF_REPEAT = 1u << 30;   // previous key state
constexpr std::uint32_t KF_UP = 1u << 31;       // transition state
}  // namespace win32

struct WindowMessage {
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
};

// Low word x, high word y, each kept as its 16-bit two's complement.
std::uint32_t makeLParam(int low, int high);
// The signed 16-bit halves of an lParam (GET_X_LPARAM / GET_Y_LPARAM).
int signedLowWord(std::uint32_t value);
int signedHighWord(std::uint32_t value);

// MK_* flags from GLFW modifier bits (GLFW_MOD_*) and the buttons held.
std::uint32_t mouseKeyFlags(int glfwMods, bool left, bool right, bool middle);

// Client coordinates are truncated toward zero, as Windows reports whole pixels.
WindowMessage mouseMoveMessage(double x, double y, std::uint32_t keyFlags);
// GLFW button (0 left, 1 right, 2 middle) and action; false for other buttons.
bool mouseButtonMessage(int glfwButton, int glfwAction, double x, double y, std::uint32_t keyFlags,
                        WindowMessage& out);
// A vertical wheel step of 1.0 is WHEEL_DELTA; lParam holds screen coordinates.
WindowMessage mouseWheelMessage(double offset, bool horizontal, std::uint32_t keyFlags, int screenX,
                                int screenY);

// Win32 virtual key for a GLFW key (generic VK_SHIFT/VK_CONTROL/VK_MENU for the
// modifier keys); 0 when the key has none.
int virtualKeyFromGlfw(int glfwKey);
// The left/right form of the modifier keys (VK_LSHIFT ...), else virtualKeyFromGlfw.
int sidedVirtualKeyFromGlfw(int glfwKey);
// WM_KEYDOWN/WM_KEYUP, or the WM_SYS* forms while Alt is held or for F10.
// false when the key has no virtual key.
bool keyMessage(int glfwKey, int scancode, int glfwAction, int glfwMods, WindowMessage& out);
// WM_CHAR messages for one code point: one, or two UTF-16 surrogates. Returns the count.
int charMessages(unsigned int codepoint, WindowMessage out[2]);

WindowMessage sizeMessage(std::uint32_t sizeKind, int width, int height);
WindowMessage moveMessage(int x, int y);
WindowMessage focusMessage(bool focused);
WindowMessage closeMessage();

}  // namespace platform
