/*
 * Notes device settings through noteCall and works out the screen's dots per inch from what GLFW
 * reports about the primary monitor.
 */
#include "engine/platform/Device.h"

#include <cmath>

#include <GLFW/glfw3.h>

#include "engine/base/CallObserver.h"
#include "engine/platform/GLViewImpl.h"

namespace veng {

namespace {
constexpr int kDefaultDPI = 96;
constexpr double kMillimetresPerInch = 25.4;
}  // namespace

void Device::setAccelerometerEnabled(bool enabled) { noteCall("Device::setAccelerometerEnabled", enabled); }

void Device::setKeepScreenOn(bool keepOn) { noteCall("Device::setKeepScreenOn", keepOn); }

void Device::setAccelerometerInterval(float interval) {
    noteCall("Device::setAccelerometerInterval", interval);
}

int Device::getDPI() {
    // glfwInit answers at once when GLFW is up already (a window is open).
    if (!GLViewImpl::windowingAvailable() || glfwInit() != GLFW_TRUE) return kDefaultDPI;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    int widthMM = 0;
    if (monitor) glfwGetMonitorPhysicalSize(monitor, &widthMM, nullptr);
    // Without a video mode or a physical width there is nothing to divide, and a width of 0 mm
    // would divide by zero.
    if (!mode || mode->width <= 0 || widthMM <= 0) return kDefaultDPI;
    // Pixels over inches, rounded: 3840 pixels on 600 mm give 3840 * 25.4 / 600 = 162.56, so 163.
    return static_cast<int>(std::lround(mode->width * kMillimetresPerInch / widthMM));
}

}  // namespace veng
