// The view the director draws into: frame size, design resolution, viewport,
// and the path by which pointer and key input reaches the EventDispatcher.
//
// Input path (kept simple on purpose): the window layer calls handleMouse*
// with window coordinates (origin top left, in frame pixels) and handleKey
// with the window library's key numbers. The left button is the one touch
// (id 0): press = touch began, move while pressed = touch moved, release =
// touch ended. Every button, move and wheel also gives an EventMouse, and
// keys an EventKeyboard with the engine's key code; characters, Backspace
// and Enter go to the text input (IMEDispatcher). Tests and headless runs
// call the same functions.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"
#include "engine/math/MathTypes.h"

struct GLFWwindow;

namespace veng {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

enum class ResolutionPolicy : int {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

class GLView : public Ref {
public:
    ~GLView() override;

    static void setGLContextAttrs(GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Window life. The base class has no window.
    virtual void end() { _ended = true; }
    // Asks the window to close as its close button does: a window procedure
    // sees the request first and may refuse it; otherwise the view ends.
    virtual void requestClose() { end(); }
    virtual bool isOpenGLReady() { return false; }
    virtual void swapBuffers() {}
    virtual void pollEvents() {}
    virtual bool windowShouldClose() { return _ended; }
    virtual void setIMEKeyboardState(bool open) { _imeOpen = open; }
    virtual void setCursorVisible(bool visible) { _cursorVisible = visible; }
    virtual bool isRetinaDisplay() const { return false; }
    virtual int getRetinaFactor() const { return 1; }
    virtual bool setContentScaleFactor(float scaleFactor);
    virtual float getContentScaleFactor() const { return _contentScaleFactor; }
    virtual void setFrameZoomFactor(float zoomFactor);
    virtual float getFrameZoomFactor() const { return _frameZoomFactor; }
    // The GLFW window, or null (headless or no window).
    virtual GLFWwindow* getWindow() const { return nullptr; }

    // Sizes.
    virtual const Size& getFrameSize() const { return _screenSize; }
    virtual void setFrameSize(float width, float height);
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    void setDesignResolutionSize(float width, float height, int policy) {
        setDesignResolutionSize(width, height, static_cast<ResolutionPolicy>(policy));
    }
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // Viewport and scissor (kept; applied with GL when a context exists).
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled() { return _scissorEnabled; }
    virtual Rect getScissorRect() const { return _scissorRect; }
    const Rect& getViewPortRect() const { return _viewPortRect; }

    void setViewName(const std::string& name) { _viewName = name; }
    const std::string& getViewName() const { return _viewName; }

    // The touches now down (at most one: the left mouse button).
    std::vector<Touch*> getAllTouches() const;

    // Input, in window coordinates (see the comment at the top).
    void handleMouseButton(int button, bool pressed, float windowX, float windowY);
    void handleMouseMove(float windowX, float windowY);
    void handleMouseScroll(float dx, float dy);
    // `windowKey` is the window library's (GLFW's) number; the keyboard
    // listeners hear the engine's key code for it. A key also reaches the
    // text input: Backspace (259) as a deletion, Enter (257, and 335 on the
    // keypad) as the text "\n".
    void handleKey(int windowKey, bool pressed);
    // A typed character (a Unicode code point) goes to the text input as UTF-8.
    void handleChar(unsigned int codepoint);
    // Drops a touch in progress (window lost focus, view ended).
    void cancelTouches();

    // Window coordinates to view coordinates (design units, origin top left).
    Vec2 windowToView(float windowX, float windowY) const;

protected:
    GLView();
    void updateDesignResolutionSize();
    // Runs at the end of setFrameSize, setDesignResolutionSize (even one
    // whose sizes it refuses) and setViewPortInPoints, for a view that puts
    // the viewport into effect; the base class keeps the sizes only.
    virtual void viewportChanged() {}

    std::string _viewName;
    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    Rect _scissorRect;
    bool _scissorEnabled = false;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _frameZoomFactor = 1.0f;
    float _contentScaleFactor = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
    bool _ended = false;
    bool _imeOpen = false;
    bool _cursorVisible = true;

private:
    RefPtr<Touch> _touch;  // the one touch, alive while the button is down
    bool _leftDown = false;
    Vec2 _cursorInView;
    int _mouseButtonsDown = 0;  // bit per button

    static GLContextAttrs s_contextAttrs;
};

}  // namespace veng
