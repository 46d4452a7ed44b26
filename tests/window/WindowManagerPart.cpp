/*
 * Plays the window manager over an X connection of its own, opened by the constructor and closed
 * by the destructor. If opening failed, both requests return without doing anything. Each request
 * ends with a flush, because Xlib buffers its output and a request left there would not reach the
 * server yet.
 */
#include "WindowManagerPart.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace windowtest {

namespace {
Display* xDisplay(void* display) { return static_cast<Display*>(display); }
}  // namespace

WindowManagerPart::WindowManagerPart(const std::string& display) : _display(XOpenDisplay(display.c_str())) {}

WindowManagerPart::~WindowManagerPart() {
    if (_display) XCloseDisplay(xDisplay(_display));
}

void WindowManagerPart::setMinimised(unsigned long window, bool minimised) {
    Display* display = xDisplay(_display);
    if (!display) return;
    // WM_STATE is the manager's word on the window: its state and icon window.
    const Atom state = XInternAtom(display, "WM_STATE", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits; the count of 2
    // is in items, not bytes.
    long value[2] = {minimised ? IconicState : NormalState, None};
    XChangeProperty(display, window, state, state, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(value), 2);
    XFlush(display);
}

void WindowManagerPart::askToClose(unsigned long window) {
    Display* display = xDisplay(_display);
    if (!display) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace windowtest
