// The desktop view: a GLFW window with an OpenGL context where a display is
// present and VELTRINE_HEADLESS is not "1", otherwise the same API with no
// window (sizes are kept, nothing is shown, windowShouldClose stays false
// until end()).
#pragma once

#include <functional>
#include <string>

#include "engine/platform/GLView.h"

struct GLFWcursor;

namespace veng {

// One raw event of the window, as GLFW reported it. The client's window
// procedure sees each one first through the native event hook.
struct NativeEvent {
    enum class Type : int {
        MouseButton,  // button, action (1 press, 0 release), mods, x, y
        CursorMove,   // x, y
        CursorEnter,  // flag (1 entered, 0 left)
        Scroll,       // x, y: wheel offsets
        Key,          // key, scancode, action (0 release, 1 press, 2 repeat), mods
        Char,         // codepoint
        Focus,        // flag (1 gained, 0 lost)
        Iconify,      // flag
        Move,         // x, y: window position
        Resize,       // width, height: window size
        Close,        // the user asked to close the window
    };

    Type type = Type::CursorMove;
    int button = 0;
    int action = 0;
    int mods = 0;
    int key = 0;
    int scancode = 0;
    unsigned int codepoint = 0;
    int flag = 0;
    int width = 0;
    int height = 0;
    double x = 0;  // window coordinates, origin top left
    double y = 0;
};

// Answers true to consume the event (the engine then does not see it).
using NativeEventHook = std::function<bool(const NativeEvent&)>;

class GLViewImpl : public GLView {
public:
    // Cursor kinds of setStanderCursor.
    enum StanderCursor : int {
        CURSOR_ARROW = 0,
        CURSOR_IBEAM = 1,
        CURSOR_HAND = 2,
        CURSOR_CROSSHAIR = 3,
        CURSOR_HRESIZE = 4,
        CURSOR_VRESIZE = 5,
    };

    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* createWithRect(const std::string& viewName, Rect rect, float frameZoomFactor = 1.0f);
    static GLViewImpl* createWithFullScreen(const std::string& viewName);

    ~GLViewImpl() override;

    bool isHeadless() const { return _window == nullptr; }
    GLFWwindow* getWindow() const override { return _window; }

    void end() override;
    void requestClose() override;
    bool isOpenGLReady() override { return _window != nullptr; }
    void swapBuffers() override;
    void pollEvents() override;
    bool windowShouldClose() override;
    void setCursorVisible(bool visible) override;
    // The window takes the frame's size times the zoom.
    void setFrameSize(float width, float height) override;
    void setFrameZoomFactor(float zoomFactor) override;
    void setScissorInPoints(float x, float y, float w, float h) override;

    // 0 normal arrow, 2 hand (clickable link); 1, 3, 4, 5 as named above; any
    // other kind gives the arrow.
    void setStanderCursor(int kind);
    int getStanderCursor() const { return _cursorKind; }

    void setNativeEventHook(NativeEventHook hook) { _nativeEventHook = std::move(hook); }
    // Runs after each poll of the window's events, for state that GLFW
    // reports no event for (the pointer's screen position).
    void setPollHook(std::function<void()> hook) { _pollHook = std::move(hook); }

    // Where the window lies on the screen (0, 0 when headless).
    Vec2 getWindowPosition() const;

    // Whether a window would be opened: a display is present and
    // VELTRINE_HEADLESS is not "1".
    static bool windowingAvailable();
    // Whether a view's GL context is current on this thread (never asks
    // GLFW before it is up, or after the last window closed it).
    static bool contextCurrent();

protected:
    GLViewImpl();
    bool initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor, bool fullScreen);
    // The viewport, in the window's pixels, where this window's context is
    // current.
    void viewportChanged() override;

private:
    // Feeds the hook, then (unless consumed) the engine's input path.
    // Answers true when the hook consumed the event.
    bool deliver(const NativeEvent& event);
    // The window was resized (by its user or the window system): the frame
    // takes the window's size, under the design resolution's policy.
    void followWindowSize(int width, int height);
    static GLViewImpl* fromWindow(GLFWwindow* window);
    static void deliverTo(GLFWwindow* window, const NativeEvent& event);
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursorPos(GLFWwindow* window, double x, double y);
    static void onCursorEnter(GLFWwindow* window, int entered);
    static void onScroll(GLFWwindow* window, double x, double y);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onChar(GLFWwindow* window, unsigned int codepoint);
    static void onFocus(GLFWwindow* window, int focused);
    static void onIconify(GLFWwindow* window, int iconified);
    static void onWindowPos(GLFWwindow* window, int x, int y);
    static void onWindowSize(GLFWwindow* window, int width, int height);
    static void onWindowClose(GLFWwindow* window);

    GLFWwindow* _window = nullptr;
    GLFWcursor* _cursors[6] = {};
    int _cursorKind = CURSOR_ARROW;
    NativeEventHook _nativeEventHook;
    std::function<void()> _pollHook;
    double _cursorX = 0;
    double _cursorY = 0;
};

}  // namespace veng
