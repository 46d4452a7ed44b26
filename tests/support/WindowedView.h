// A view with a real window and its GL context current, on the display the
// test command gives (xvfb-run): for tests that draw.
#pragma once

#include <string>

namespace veng {
class GLViewImpl;
}

namespace test_support {

class WindowedView {
public:
    WindowedView() = default;
    // Releases the view, and so its window.
    ~WindowedView();
    WindowedView(const WindowedView&) = delete;
    WindowedView& operator=(const WindowedView&) = delete;

    // Opens a window of the given size; false where there is no display or
    // no GL context, and missing() tells which.
    bool open(const char* title, float width, float height);
    const std::string& missing() const { return _missing; }
    veng::GLViewImpl* view() const { return _view; }

private:
    veng::GLViewImpl* _view = nullptr;
    std::string _missing;
};

}  // namespace test_support
