#pragma once
// The system clipboard as UTF-8 text, through GLFW (X11 selections here).
#include <string>

struct GLFWwindow;

namespace platform {

// The clipboard text, "" when it holds no text or cannot be read.
std::string readClipboardText(GLFWwindow* window);
// Offers `text` (up to its first zero byte) as the clipboard text; false when
// GLFW reports a failure.
bool writeClipboardText(GLFWwindow* window, const std::string& text);

}  // namespace platform
