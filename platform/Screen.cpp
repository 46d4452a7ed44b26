/*
 * Reads the primary monitor's video mode and work area, writing to the result only after both
 * monitor and mode are found.
 */
#include "platform/Screen.h"

#include <GLFW/glfw3.h>

namespace platform {

bool primaryScreenMetrics(ScreenMetrics& out) {
    glfwGetError(nullptr);
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return false;
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (!mode) return false;
    int x = 0, y = 0, w = 0, h = 0;
    glfwGetMonitorWorkarea(monitor, &x, &y, &w, &h);
    out.width = mode->width;
    out.height = mode->height;
    // A work area left at 0 falls back to the full screen size.
    out.workWidth = w > 0 ? w : mode->width;
    out.workHeight = h > 0 ? h : mode->height;
    return true;
}

}  // namespace platform
