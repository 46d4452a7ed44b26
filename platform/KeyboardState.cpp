/*
 * Keeps a down bit and a toggle bit for each virtual key: key and mouse events go through one
 * update step that ignores codes outside 1 to 255, and a query turns the two bits into a
 * Win32-style value.
 */
#include "platform/KeyboardState.h"

#include "platform/WindowMessages.h"

#include <GLFW/glfw3.h>

namespace platform {

using namespace win32;

void KeyboardState::press(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    std::uint8_t& k = _keys[static_cast<std::size_t>(vk)];
    // From 0, press, release, press, release give 3, 2, 1, 0; a press while already down changes
    // nothing.
    if (down && !(k & 1)) k ^= 2;  // a fresh press flips the toggle
    k = static_cast<std::uint8_t>(down ? (k | 1) : (k & ~1));
}

void KeyboardState::noteKey(int glfwKey, int glfwAction) {
    if (glfwAction == GLFW_REPEAT) return;
    const bool down = glfwAction == GLFW_PRESS;
    const int sided = sidedVirtualKeyFromGlfw(glfwKey);
    const int generic = virtualKeyFromGlfw(glfwKey);
    press(sided, down);
    if (generic != sided) {
        // The generic modifier is down while either side is.
        int left = 0, right = 0;
        if (generic == VK_SHIFT) left = VK_LSHIFT, right = VK_RSHIFT;
        if (generic == VK_CONTROL) left = VK_LCONTROL, right = VK_RCONTROL;
        if (generic == VK_MENU) left = VK_LMENU, right = VK_RMENU;
        // Read after the sided key was updated, so releasing one Shift while the other is held
        // leaves VK_SHIFT down and its toggle alone.
        const bool anyDown = (_keys[left] & 1) || (_keys[right] & 1);
        press(generic, anyDown);
    }
}

void KeyboardState::noteMouseButton(int glfwButton, int glfwAction) {
    static const int vks[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    if (glfwButton < 0 || glfwButton > 2) return;
    press(vks[glfwButton], glfwAction == GLFW_PRESS);
}

std::int16_t KeyboardState::state(int virtualKey) const {
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    const std::uint8_t k = _keys[static_cast<std::size_t>(virtualKey)];
    std::uint16_t value = 0;
    // Down and toggled gives 0xFF81, which is -127 as signed.
    if (k & 1) value |= 0xFF80;  // GetKeyState sets the whole high byte pattern
    if (k & 2) value |= 1;
    return static_cast<std::int16_t>(value);
}

}  // namespace platform
