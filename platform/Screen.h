#pragma once
// Size of the primary screen and of its work area (the screen less the
// panels and task bars), from GLFW's monitor data.
namespace platform {

struct ScreenMetrics {
    int width = 0;
    int height = 0;
    int workWidth = 0;
    int workHeight = 0;
};

// false when no monitor is known (GLFW not started, no display); `out` keeps
// its values then.
bool primaryScreenMetrics(ScreenMetrics& out);

}  // namespace platform
