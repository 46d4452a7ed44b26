#pragma once
// The client's shell around the engine's main loop: opens the one caption-less
// 960x540 window, runs the loop, and tears the services down in a fixed
// order when the loop ends. It also owns the window procedure, which lets the
// user drag the window by a strip along its top edge and hands every window
// message to WindModule's handler before the engine's own handling sees it.
#include <cstdint>
#include <functional>

#include "engine/base/RefPtr.h"

namespace veng {
class Application;
class GLViewImpl;
struct NativeEvent;
}  // namespace veng
struct GLFWwindow;

class AppShell {
public:
    static AppShell* getInstance();

    // Opens the window and runs the application's main loop; returns when
    // the client ends.
    void run(veng::Application& application);
    // Asks the main loop to end (any thread): the loop stops at its next
    // frame, or does not start when asked before it runs.
    static void requestStop();

    // Everything run() does before the main loop: the GL view and its
    // window, WindModule set-up, the window procedure.
    void openWindow();
    // Stops the services in their order; runs once, later calls return 0 at once.
    int shutdown();

    GLFWwindow* window() const { return _window; }

    // The window procedure for one message: the drag strip, WindModule's
    // message handler, then the engine's own handling, whose result it returns.
    std::int32_t windowProc(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    // The first part of windowProc, for messages the engine handles itself
    // afterwards (the native events of the window).
    void preprocessMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    // Turns one raw window event into window messages and preprocesses them;
    // never consumes the event.
    bool onNativeEvent(const veng::NativeEvent& event);

    bool isDragging() const { return _dragging; }
    // During a drag, turns a pointer that moved on the screen into a mouse
    // move message. GLFW reports the pointer only when its place in the
    // window changes, and a window that follows the pointer keeps that place;
    // the shell runs this after every poll of the window's events.
    void followDragPointer();
    // Where the window procedure reads the cursor's screen position; empty
    // restores the real pointer. Tests use it so that parallel runs on one X
    // server do not share the pointer.
    using CursorSource = std::function<bool(int& x, int& y)>;
    void setCursorSource(CursorSource source) { _cursorSource = std::move(source); }

private:
    AppShell();
    std::int32_t defaultWindowProc(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);
    bool cursorPos(int& x, int& y) const;
    // The drag strip's two steps: a press inside the strip starts a drag,
    // and a move during one takes the window along.
    void startDragInStrip(std::uint32_t lParam);
    void followDrag(std::uint32_t wParam);
    // The modifier keys held (GLFW_MOD_*), and the MK_* flags of a mouse
    // message with them, as the window procedure has seen the keys.
    static int heldMods();
    static std::uint32_t buttonFlags(int mods);

    GLFWwindow* _window = nullptr;
    // The shell's own reference: the window procedure and the shutdown use
    // the view whatever a script does to the director's.
    veng::RefPtr<veng::GLViewImpl> _view;
    bool _shutDown = false;
    CursorSource _cursorSource;

    bool _dragging = false;
    int _dragStartCursorX = 0, _dragStartCursorY = 0;
    int _dragStartLeft = 0, _dragStartTop = 0;
    // Where the pointer stood, on the screen, at the drag's last message.
    int _dragLastCursorX = 0, _dragLastCursorY = 0;
};
