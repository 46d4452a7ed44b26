/*
 * Packs GLFW mouse, keyboard, text and window events into Win32-style message triples, and maps
 * GLFW keys to virtual keys. Positions, sizes and wheel data go through makeLParam, which keeps 16
 * bits per half; signedLowWord and signedHighWord undo it. The flags built by mouseKeyFlags are
 * passed by the caller into the mouse builders. keyMessage combines the virtual key table with the
 * extended key list. Nothing here keeps state between calls, and the builders that can refuse an
 * input report it by returning false or a count of 0.
 */
#include "platform/WindowMessages.h"

#include <GLFW/glfw3.h>

#include <cmath>

namespace platform {

using namespace win32;

namespace {
// The range is checked before the cast because converting an out-of-range double to int is
// undefined behaviour. NaN needs its own test, since it compares false with both bounds and would
// reach the cast.
int truncateToInt(double v) {
    if (!(v == v)) return 0;  // NaN
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}
}  // namespace

std::uint32_t makeLParam(int low, int high) {
    // Without the mask on the low half, the sign bits of a negative value would overwrite the high
    // half. For example, (-5, 10) packs to 0x000AFFFB.
    return (static_cast<std::uint32_t>(low) & 0xFFFFu) | ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16);
}

// Going through int16_t restores the sign: a low word of 0xFFFB comes back as -5, not 65531.
int signedLowWord(std::uint32_t value) { return static_cast<std::int16_t>(value & 0xFFFFu); }
int signedHighWord(std::uint32_t value) { return static_cast<std::int16_t>(value >> 16); }

std::uint32_t mouseKeyFlags(int glfwMods, bool left, bool right, bool middle) {
    std::uint32_t flags = 0;
    if (left) flags |= MK_LBUTTON;
    if (right) flags |= MK_RBUTTON;
    if (middle) flags |= MK_MBUTTON;
    if (glfwMods & GLFW_MOD_SHIFT) flags |= MK_SHIFT;
    if (glfwMods & GLFW_MOD_CONTROL) flags |= MK_CONTROL;
    return flags;
}

WindowMessage mouseMoveMessage(double x, double y, std::uint32_t keyFlags) {
    return {WM_MOUSEMOVE, keyFlags, makeLParam(truncateToInt(x), truncateToInt(y))};
}

bool mouseButtonMessage(int glfwButton, int glfwAction, double x, double y, std::uint32_t keyFlags,
                        WindowMessage& out) {
    static const std::uint32_t down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const std::uint32_t up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    // Checked before the tables are indexed; a refused button leaves out untouched.
    if (glfwButton < 0 || glfwButton > 2) return false;
    // The tables follow GLFW's button order, left, right, middle. Any action other than a release
    // counts as a press.
    out.message = glfwAction == GLFW_RELEASE ? up[glfwButton] : down[glfwButton];
    out.wParam = keyFlags;
    out.lParam = makeLParam(truncateToInt(x), truncateToInt(y));
    return true;
}

WindowMessage mouseWheelMessage(double offset, bool horizontal, std::uint32_t keyFlags, int screenX,
                                int screenY) {
    double steps = offset * WHEEL_DELTA;
    // Clamped to the signed 16-bit range, because makeLParam would otherwise cut the value and
    // could flip the scroll direction.
    if (steps > 32767) steps = 32767;
    if (steps < -32768) steps = -32768;
    // Fractional offsets, as touchpads send, are rounded to the nearest unit: 0.33 gives 39.6 and
    // so 40. An offset of -1 gives -120, stored as 0xFF88 in the high word above the key flags.
    const int delta = static_cast<int>(std::lround(steps));
    return {horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, makeLParam(static_cast<int>(keyFlags), delta),
            makeLParam(screenX, screenY)};
}

int virtualKeyFromGlfw(int key) {
    // GLFW numbers digits and letters by their ASCII codes, which are also their Win32 virtual
    // keys, so they pass through unchanged.
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return key;  // '0'..'9'
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return key;  // 'A'..'Z'
    // Function and keypad digit keys are consecutive in both numberings, so an offset is enough:
    // F10 gives 0x70 + 9 = 0x79, the value keyMessage tests for.
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F24) return 0x70 + (key - GLFW_KEY_F1);
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return 0x60 + (key - GLFW_KEY_KP_0);
    switch (key) {
        case GLFW_KEY_SPACE:
            return 0x20;
        case GLFW_KEY_APOSTROPHE:
            return 0xDE;
        case GLFW_KEY_COMMA:
            return 0xBC;
        case GLFW_KEY_MINUS:
            return 0xBD;
        case GLFW_KEY_PERIOD:
            return 0xBE;
        case GLFW_KEY_SLASH:
            return 0xBF;
        case GLFW_KEY_SEMICOLON:
            return 0xBA;
        case GLFW_KEY_EQUAL:
            return 0xBB;
        case GLFW_KEY_LEFT_BRACKET:
            return 0xDB;
        case GLFW_KEY_BACKSLASH:
            return 0xDC;
        case GLFW_KEY_RIGHT_BRACKET:
            return 0xDD;
        case GLFW_KEY_GRAVE_ACCENT:
            return 0xC0;
        case GLFW_KEY_ESCAPE:
            return 0x1B;
        case GLFW_KEY_ENTER:
            return 0x0D;
        case GLFW_KEY_TAB:
            return 0x09;
        case GLFW_KEY_BACKSPACE:
            return 0x08;
        case GLFW_KEY_INSERT:
            return 0x2D;
        case GLFW_KEY_DELETE:
            return 0x2E;
        case GLFW_KEY_RIGHT:
            return 0x27;
        case GLFW_KEY_LEFT:
            return 0x25;
        case GLFW_KEY_DOWN:
            return 0x28;
        case GLFW_KEY_UP:
            return 0x26;
        case GLFW_KEY_PAGE_UP:
            return 0x21;
        case GLFW_KEY_PAGE_DOWN:
            return 0x22;
        case GLFW_KEY_HOME:
            return 0x24;
        case GLFW_KEY_END:
            return 0x23;
        case GLFW_KEY_CAPS_LOCK:
            return 0x14;
        case GLFW_KEY_SCROLL_LOCK:
            return 0x91;
        case GLFW_KEY_NUM_LOCK:
            return 0x90;
        case GLFW_KEY_PRINT_SCREEN:
            return 0x2C;
        case GLFW_KEY_PAUSE:
            return 0x13;
        case GLFW_KEY_KP_DECIMAL:
            return 0x6E;
        case GLFW_KEY_KP_DIVIDE:
            return 0x6F;
        case GLFW_KEY_KP_MULTIPLY:
            return 0x6A;
        case GLFW_KEY_KP_SUBTRACT:
            return 0x6D;
        case GLFW_KEY_KP_ADD:
            return 0x6B;
        // Shares its virtual key with the main Enter; keyMessage tells the two apart by the
        // extended bit.
        case GLFW_KEY_KP_ENTER:
            return 0x0D;
        case GLFW_KEY_LEFT_SHIFT:
        case GLFW_KEY_RIGHT_SHIFT:
            return VK_SHIFT;
        case GLFW_KEY_LEFT_CONTROL:
        case GLFW_KEY_RIGHT_CONTROL:
            return VK_CONTROL;
        case GLFW_KEY_LEFT_ALT:
        case GLFW_KEY_RIGHT_ALT:
            return VK_MENU;
        case GLFW_KEY_LEFT_SUPER:
            return 0x5B;
        case GLFW_KEY_RIGHT_SUPER:
            return 0x5C;
        case GLFW_KEY_MENU:
            return 0x5D;
        default:
            return 0;
    }
}

int sidedVirtualKeyFromGlfw(int key) {
    switch (key) {
        case GLFW_KEY_LEFT_SHIFT:
            return VK_LSHIFT;
        case GLFW_KEY_RIGHT_SHIFT:
            return VK_RSHIFT;
        case GLFW_KEY_LEFT_CONTROL:
            return VK_LCONTROL;
        case GLFW_KEY_RIGHT_CONTROL:
            return VK_RCONTROL;
        case GLFW_KEY_LEFT_ALT:
            return VK_LMENU;
        case GLFW_KEY_RIGHT_ALT:
            return VK_RMENU;
        default:
            return virtualKeyFromGlfw(key);
    }
}

namespace {
// Keys whose messages carry KF_EXTENDED. The bit separates right Control and right Alt from the
// left ones, which have the same generic virtual key. Right Shift is not listed, so the bit does
// not distinguish it.
bool isExtendedKey(int key) {
    switch (key) {
        case GLFW_KEY_RIGHT_CONTROL:
        case GLFW_KEY_RIGHT_ALT:
        case GLFW_KEY_INSERT:
        case GLFW_KEY_DELETE:
        case GLFW_KEY_HOME:
        case GLFW_KEY_END:
        case GLFW_KEY_PAGE_UP:
        case GLFW_KEY_PAGE_DOWN:
        case GLFW_KEY_LEFT:
        case GLFW_KEY_RIGHT:
        case GLFW_KEY_UP:
        case GLFW_KEY_DOWN:
        case GLFW_KEY_KP_ENTER:
        case GLFW_KEY_KP_DIVIDE:
        case GLFW_KEY_NUM_LOCK:
        case GLFW_KEY_PRINT_SCREEN:
        case GLFW_KEY_LEFT_SUPER:
        case GLFW_KEY_RIGHT_SUPER:
        case GLFW_KEY_MENU:
            return true;
        default:
            return false;
    }
}
}  // namespace

bool keyMessage(int glfwKey, int scancode, int glfwAction, int glfwMods, WindowMessage& out) {
    const int vk = virtualKeyFromGlfw(glfwKey);
    // Returns before out is written, so the caller's message stays as it was.
    if (vk == 0) return false;
    const bool release = glfwAction == GLFW_RELEASE;
    const bool alt = (glfwMods & GLFW_MOD_ALT) != 0;
    const bool system = alt || vk == 0x79;  // F10 is a system key on its own
    out.message = system ? (release ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (release ? WM_KEYUP : WM_KEYDOWN);
    out.wParam = static_cast<std::uint32_t>(vk);
    // X11 key codes are the kernel's codes plus 8, and the kernel's codes are
    // the PC set-1 scan codes for the main block.
    const std::uint32_t scan = scancode >= 8 ? static_cast<std::uint32_t>(scancode - 8) & 0xFFu : 0u;
    // The low 16 bits are the repeat count, always 1 here, and the scan code sits in bits 16 to
    // 23. Releasing A with scancode 38 gives scan 30 (0x1E) and, with the two release bits below,
    // 0xC01E0001.
    std::uint32_t lParam = 1u | (scan << 16);
    if (isExtendedKey(glfwKey)) lParam |= KF_EXTENDED;
    if (alt) lParam |= KF_ALTDOWN;
    // This bit says the key was already down before the event, which holds for a release as well
    // as for a repeat.
    if (release || glfwAction == GLFW_REPEAT) lParam |= KF_REPEAT;
    if (release) lParam |= KF_UP;
    out.lParam = lParam;
    return true;
}

int charMessages(unsigned int codepoint, WindowMessage out[2]) {
    // Values beyond Unicode's range and lone surrogates are not characters, so they produce no
    // message and leave out unwritten.
    if (codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) return 0;
    if (codepoint <= 0xFFFF) {
        out[0] = {WM_CHAR, codepoint, 1u};
        return 1;
    }
    // The 20 bits left after the subtraction are split ten and ten. For 0x1F600, v is 0xF600,
    // giving 0xD83D and then 0xDE00; the high surrogate has to be delivered first.
    const unsigned int v = codepoint - 0x10000;
    out[0] = {WM_CHAR, 0xD800u + (v >> 10), 1u};
    out[1] = {WM_CHAR, 0xDC00u + (v & 0x3FFu), 1u};
    return 2;
}

// sizeKind is passed on as given, one of the SIZE_* values; 800 by 600 packs to 0x02580320.
WindowMessage sizeMessage(std::uint32_t sizeKind, int width, int height) {
    return {WM_SIZE, sizeKind, makeLParam(width, height)};
}

// Negative positions, as on a monitor left of the main one, survive as two's complement: (-8, -8)
// packs to 0xFFF8FFF8.
WindowMessage moveMessage(int x, int y) { return {WM_MOVE, 0, makeLParam(x, y)}; }

WindowMessage focusMessage(bool focused) { return {focused ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0}; }

WindowMessage closeMessage() { return {WM_CLOSE, 0, 0}; }

}  // namespace platform
