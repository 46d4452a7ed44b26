// What a window manager does to a window, done by a test on an X server that
// runs none: minimising and restoring it (the state a manager gives the
// window) and asking it to close (the manager's close button).
#pragma once

#include <string>

namespace windowtest {

class WindowManagerPart {
public:
    // Connects to `display`; connected() says whether that worked.
    explicit WindowManagerPart(const std::string& display);
    ~WindowManagerPart();
    WindowManagerPart(const WindowManagerPart&) = delete;
    WindowManagerPart& operator=(const WindowManagerPart&) = delete;

    bool connected() const { return _display != nullptr; }
    // Gives `window` (an X window id) the iconic state, as a manager does
    // when it minimises it, or the normal state, as when it restores it.
    void setMinimised(unsigned long window, bool minimised);
    // Sends `window` the close request a manager's close button sends.
    void askToClose(unsigned long window);

private:
    void* _display = nullptr;  // the X connection (Xlib's Display)
};

}  // namespace windowtest
