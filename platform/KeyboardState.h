#pragma once
// GetKeyState over GLFW: the window procedure feeds every key and mouse-button
// event in, and a query answers the Win32 16-bit state of a virtual key
// (0x8000 set while down, bit 0 the toggle that flips on each press).
#include <array>
#include <cstdint>

namespace platform {

class KeyboardState {
public:
    // GLFW key or mouse button events; repeats do not toggle.
    void noteKey(int glfwKey, int glfwAction);
    void noteMouseButton(int glfwButton, int glfwAction);
    // Signed 16-bit state: negative while down, low bit the toggle.
    std::int16_t state(int virtualKey) const;
    void clear() { _keys.fill(0); }

private:
    void press(int vk, bool down);
    // Bit 0 down, bit 1 toggled.
    std::array<std::uint8_t, 256> _keys{};
};

}  // namespace platform
