/*
 * Moves text between the system clipboard and std::string through GLFW; a null window gives an
 * empty read or a failed write.
 */
#include "platform/Clipboard.h"

#include <GLFW/glfw3.h>

namespace platform {

std::string readClipboardText(GLFWwindow* window) {
    if (!window) return std::string();
    glfwGetError(nullptr);
    const char* text = glfwGetClipboardString(window);
    return text ? std::string(text) : std::string();
}

bool writeClipboardText(GLFWwindow* window, const std::string& text) {
    if (!window) return false;
    // Clears any older error, so the check below reports on this write.
    glfwGetError(nullptr);
    glfwSetClipboardString(window, text.c_str());
    return glfwGetError(nullptr) == GLFW_NO_ERROR;
}

}  // namespace platform
