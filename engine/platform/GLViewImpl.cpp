/*
 * Backs the view with a GLFW window and its GL context when a display is available, and otherwise
 * keeps the same interface working without one, which is why most methods test _window. GLFW
 * callbacks find the view through the window's user pointer, pack their arguments into a
 * NativeEvent and pass it to deliver. There a hook may consume the event before it reaches the
 * base class's input and size handling. The base class holds sizes in frame units, and the frame
 * zoom is applied where they go to GLFW or GL.
 */
#include "engine/platform/GLViewImpl.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/CheckedNarrowing.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/renderer/GLStateCache.h"

namespace veng {

namespace {

// Counts the windows created and not yet destroyed; the destructor of the last one shuts GLFW
// down. GLFW wants its start, windows and shutdown on the main thread, so these plain variables
// belong there too.
int s_liveWindows = 0;
bool s_glfwReady = false;

bool ensureGlfw() {
    if (s_glfwReady) return true;
    // GLFW accepts an error callback before it is initialised, so a failing glfwInit is logged as
    // well. A failure leaves s_glfwReady false, and the next view tries again.
    glfwSetErrorCallback(
        [](int code, const char* text) { log("GLFW error %d: %s", code, text ? text : ""); });
    s_glfwReady = glfwInit() == GLFW_TRUE;
    return s_glfwReady;
}

// Indexed by the cursor kind, so the order must match the CURSOR_ constants and the slots of
// _cursors.
const int kCursorShapes[6] = {GLFW_ARROW_CURSOR,     GLFW_IBEAM_CURSOR,   GLFW_HAND_CURSOR,
                              GLFW_CROSSHAIR_CURSOR, GLFW_HRESIZE_CURSOR, GLFW_VRESIZE_CURSOR};

// Native events as the window callbacks build them: a type and the payload
// fields that type uses (see NativeEvent), the rest left zero.
NativeEvent nativeEvent(NativeEvent::Type type) {
    NativeEvent e;
    e.type = type;
    return e;
}

// Besides cursor positions, x and y carry wheel offsets and window positions, depending on the
// type.
NativeEvent pointEvent(NativeEvent::Type type, double x, double y) {
    NativeEvent e = nativeEvent(type);
    e.x = x;
    e.y = y;
    return e;
}

NativeEvent flagEvent(NativeEvent::Type type, int flag) {
    NativeEvent e = nativeEvent(type);
    e.flag = flag;
    return e;
}

}  // namespace

// Only the exact text "1" forces headless running; "0" or "true" does not. Otherwise a non-empty
// X11 or Wayland display name is enough to try for a window.
bool GLViewImpl::windowingAvailable() {
    const char* headless = std::getenv("VELTRINE_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The ready flag is tested first because asking GLFW for its context before initialisation is an
// error.
bool GLViewImpl::contextCurrent() { return s_glfwReady && glfwGetCurrentContext() != nullptr; }

GLViewImpl::GLViewImpl() = default;

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    return createWithRect(viewName, Rect(0, 0, 960, 640), 1.0f);
}

// The result is autoreleased, so a caller that wants to keep the view must retain it. It is
// returned even when no window could be made; getWindow tells the difference.
GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, Rect rect, float frameZoomFactor) {
    auto* view = new GLViewImpl();
    view->initWithRect(viewName, rect, frameZoomFactor, false);
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName) {
    auto* view = new GLViewImpl();
    view->initWithRect(viewName, Rect(0, 0, 960, 640), 1.0f, true);
    view->autorelease();
    return view;
}

// Sizes are set first, so the view is usable whichever way this returns. Window creation, the
// context, GLEW and the callbacks then follow in an order where each step needs the one before.
// Every path returns true, since having no window counts as a working state.
bool GLViewImpl::initWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor,
                              bool fullScreen) {
    setViewName(viewName);
    _frameZoomFactor = frameZoomFactor > 0 ? frameZoomFactor : 1.0f;
    setFrameSize(rect.size.width, rect.size.height);  // window is still null: sizes only

    if (!windowingAvailable() || !ensureGlfw()) return true;  // headless: same API, no window

    const GLContextAttrs attrs = getGLContextAttrs();
    // Hints persist in GLFW from one window to the next, so they are reset before this view's are
    // set.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RED_BITS, attrs.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, attrs.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, attrs.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, attrs.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, attrs.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, attrs.stencilBits);

    // The window is the frame times the zoom: a 960x640 frame at zoom 1.5 asks for 1440x960.
    int width = saturated<int>(_screenSize.width * _frameZoomFactor);
    int height = saturated<int>(_screenSize.height * _frameZoomFactor);
    GLFWmonitor* monitor = nullptr;
    if (fullScreen) {
        monitor = glfwGetPrimaryMonitor();
        // Full screen takes over the monitor's current resolution, and the frame follows it. If
        // there is no monitor or mode, the requested size stays.
        if (const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr) {
            width = mode->width;
            height = mode->height;
            _screenSize = Size(static_cast<float>(width), static_cast<float>(height));
        }
    }
    // GLFW refuses to create a window with a size that is not positive. One bad side resets both,
    // so 960x0 becomes 1x1.
    if (width <= 0 || height <= 0) {
        width = 1;
        height = 1;
    }
    _window = glfwCreateWindow(width, height, viewName.c_str(), monitor, nullptr);
    if (!_window) {
        log("GLViewImpl: no window could be created; running without one");
        return true;
    }
    // Counted once the window exists, to match the destructor, which counts down when it destroys
    // one.
    ++s_liveWindows;
    if (!fullScreen)
        glfwSetWindowPos(_window, saturated<int>(rect.origin.x), saturated<int>(rect.origin.y));
    // GLEW loads its functions through the current context, so this must come before glewInit.
    glfwMakeContextCurrent(_window);
    // Must be set before glewInit: it makes GLEW load entry points even where the driver does not
    // list the extension.
    glewExperimental = GL_TRUE;
    GLenum glewStatus = glewInit();
    if (glewStatus != GLEW_OK)
        log("GLViewImpl: GLEW: %s", reinterpret_cast<const char*>(glewGetErrorString(glewStatus)));
    GL::invalidateStateCache();  // the new context has every vertex attribute off

    // Set before the callbacks are installed, since each of them finds the view through this
    // pointer and drops the event when it is null.
    glfwSetWindowUserPointer(_window, this);
    glfwSetMouseButtonCallback(_window, onMouseButton);
    glfwSetCursorPosCallback(_window, onCursorPos);
    glfwSetCursorEnterCallback(_window, onCursorEnter);
    glfwSetScrollCallback(_window, onScroll);
    glfwSetKeyCallback(_window, onKey);
    glfwSetCharCallback(_window, onChar);
    glfwSetWindowFocusCallback(_window, onFocus);
    glfwSetWindowIconifyCallback(_window, onIconify);
    glfwSetWindowPosCallback(_window, onWindowPos);
    glfwSetWindowSizeCallback(_window, onWindowSize);
    glfwSetWindowCloseCallback(_window, onWindowClose);
    return true;
}

GLViewImpl::~GLViewImpl() {
    // Cursors go before a possible glfwTerminate, which destroys any still left and would make
    // these pointers stale.
    for (GLFWcursor*& cursor : _cursors) {
        if (cursor) glfwDestroyCursor(cursor);
        cursor = nullptr;
    }
    if (_window) {
        // Cleared first, so an event raised while the window is being destroyed finds no view and
        // is dropped.
        glfwSetWindowUserPointer(_window, nullptr);
        glfwDestroyWindow(_window);
        _window = nullptr;
        // GLFW is shut down with the last window. Lowering the flag lets ensureGlfw start it again
        // for a later view.
        if (--s_liveWindows == 0 && s_glfwReady) {
            glfwTerminate();
            s_glfwReady = false;
        }
    }
}

void GLViewImpl::end() {
    // _ended is raised before the touch is cancelled, so listeners already see a view that should
    // close, and a hook that consumes a close event can no longer lower the window's flag.
    GLView::end();
    cancelTouches();
    if (_window) glfwSetWindowShouldClose(_window, GLFW_TRUE);
}

void GLViewImpl::requestClose() {
    // The same path as the close button: GLFW raises the flag before the
    // callback runs, and a hook that consumes the event lowers it again.
    if (_window) glfwSetWindowShouldClose(_window, GLFW_TRUE);
    const bool refused = deliver(nativeEvent(NativeEvent::Type::Close));
    // Without a window there is no close flag to leave raised, so an unrefused request ends the
    // view here. With one, windowShouldClose reports the flag.
    if (!_window && !refused) end();
}

void GLViewImpl::swapBuffers() {
    if (_window) glfwSwapBuffers(_window);
}

void GLViewImpl::pollEvents() {
    if (!_window) return;
    // Runs the window callbacks before it returns, so the poll hook sees the state after this
    // round of input.
    glfwPollEvents();
    if (_pollHook) {
        std::function<void()> hook = _pollHook;  // the hook may replace itself
        hook();
    }
}

bool GLViewImpl::windowShouldClose() {
    // Tested first so that a view without a window can close too.
    if (_ended) return true;
    return _window && glfwWindowShouldClose(_window);
}

void GLViewImpl::setCursorVisible(bool visible) {
    // The wish is stored even without a window.
    GLView::setCursorVisible(visible);
    if (_window) glfwSetInputMode(_window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

// The base class clamps and refits the sizes before the window is resized. The resize event this
// causes goes to followWindowSize, which does not resize the window again, so there is no loop.
void GLViewImpl::setFrameSize(float width, float height) {
    GLView::setFrameSize(width, height);
    if (_window) {
        int w = saturated<int>(_screenSize.width * _frameZoomFactor);
        int h = saturated<int>(_screenSize.height * _frameZoomFactor);
        // An empty frame is kept in the view, but the window retains its last size.
        if (w > 0 && h > 0) glfwSetWindowSize(_window, w, h);
    }
}

// A 1440x960 window at zoom 1.5 gives a 960x640 frame. The zoom setters admit positive values
// alone, so the division is sound.
void GLViewImpl::followWindowSize(int width, int height) {
    // The window's size is the frame's times the zoom; the window already
    // has it, so only the view's sizes change.
    GLView::setFrameSize(width / _frameZoomFactor, height / _frameZoomFactor);
}

void GLViewImpl::setFrameZoomFactor(float zoomFactor) {
    GLView::setFrameZoomFactor(zoomFactor);
    // The frame keeps its size while the window grows or shrinks: a 960 wide frame at zoom 2 needs
    // a window 1920 wide. A refused factor just applies the current size again.
    setFrameSize(_screenSize.width, _screenSize.height);
}

void GLViewImpl::viewportChanged() {
    // glViewport acts on whichever context is current, so without this test it could change
    // another window's viewport. It also covers the first setFrameSize, made before the window
    // exists.
    if (!_window || glfwGetCurrentContext() != _window) return;
    glViewport(saturated<int>(_viewPortRect.origin.x * _frameZoomFactor),
               saturated<int>(_viewPortRect.origin.y * _frameZoomFactor),
               saturated<int>(_viewPortRect.size.width * _frameZoomFactor),
               saturated<int>(_viewPortRect.size.height * _frameZoomFactor));
}

void GLViewImpl::setScissorInPoints(float x, float y, float w, float h) {
    GLView::setScissorInPoints(x, y, w, h);
    // Design points become pixels by scale, then viewport offset, then zoom. With scale 1.5,
    // offset 125 and zoom 2, x = 10 gives (15 + 125) * 2 = 280, while a width of 100 takes no
    // offset and gives 300.
    if (_window)
        glScissor(static_cast<GLint>((x * _scaleX + _viewPortRect.origin.x) * _frameZoomFactor),
                  static_cast<GLint>((y * _scaleY + _viewPortRect.origin.y) * _frameZoomFactor),
                  static_cast<GLsizei>(w * _scaleX * _frameZoomFactor),
                  static_cast<GLsizei>(h * _scaleY * _frameZoomFactor));
}

void GLViewImpl::setStanderCursor(int kind) {
    // An unknown kind falls back to the arrow, which also keeps the index inside both arrays.
    if (kind < 0 || kind >= static_cast<int>(sizeof(_cursors) / sizeof(_cursors[0]))) kind = CURSOR_ARROW;
    _cursorKind = kind;
    if (!_window) return;
    // Each shape is created on first use and kept until the destructor. A failed creation leaves
    // the slot null and is tried again next time.
    if (!_cursors[kind]) _cursors[kind] = glfwCreateStandardCursor(kCursorShapes[kind]);
    glfwSetCursor(_window, _cursors[kind]);  // null (creation failed) is the default arrow
}

Vec2 GLViewImpl::getWindowPosition() const {
    if (!_window) return Vec2::ZERO;
    int x = 0, y = 0;
    glfwGetWindowPos(_window, &x, &y);
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

// ---- raw window events ----

GLViewImpl* GLViewImpl::fromWindow(GLFWwindow* window) {
    return static_cast<GLViewImpl*>(glfwGetWindowUserPointer(window));
}

// Answers true when the hook consumed the event, in which case the view does not react to it.
// requestClose reads this as a refusal.
bool GLViewImpl::deliver(const NativeEvent& event) {
    if (_nativeEventHook) {
        // Copy: the hook may replace itself.
        NativeEventHook hook = _nativeEventHook;
        if (hook(event)) {
            // Consuming a close event means refusing it, so the flag GLFW raised is lowered. A
            // view that has already ended keeps its flag and still closes.
            if (event.type == NativeEvent::Type::Close && _window && !_ended)
                glfwSetWindowShouldClose(_window, GLFW_FALSE);
            return true;
        }
    }
    switch (event.type) {
        case NativeEvent::Type::MouseButton:
            handleMouseButton(event.button, event.action == GLFW_PRESS, static_cast<float>(event.x),
                              static_cast<float>(event.y));
            break;
        case NativeEvent::Type::CursorMove:
            handleMouseMove(static_cast<float>(event.x), static_cast<float>(event.y));
            break;
        case NativeEvent::Type::Scroll:
            handleMouseScroll(static_cast<float>(event.x), static_cast<float>(event.y));
            break;
        case NativeEvent::Type::Key:
            // Key repeats count as pressed, so a held key gives repeated key events and text
            // edits.
            handleKey(event.key, event.action != GLFW_RELEASE);
            break;
        case NativeEvent::Type::Char:
            handleChar(event.codepoint);
            break;
        case NativeEvent::Type::Focus:
            // The button may be released over another window, where this view would not hear of
            // it, so the touch is cancelled when focus goes.
            if (!event.flag) cancelTouches();
            break;
        case NativeEvent::Type::Resize:
            followWindowSize(event.width, event.height);
            break;
        case NativeEvent::Type::Iconify:
            // Minimised is "in the background" for the application.
            if (Application* app = Application::getInstance()) {
                if (event.flag)
                    app->applicationDidEnterBackground();
                else
                    app->applicationWillEnterForeground();
            }
            break;
        // An unconsumed Close needs nothing here, since the window's flag is already up.
        // CursorEnter and Move end here too: they exist for the hook.
        default:
            break;
    }
    return false;
}

// Events of a window whose view is gone are dropped.
void GLViewImpl::deliverTo(GLFWwindow* window, const NativeEvent& event) {
    if (GLViewImpl* view = fromWindow(window)) view->deliver(event);
}

void GLViewImpl::onMouseButton(GLFWwindow* window, int button, int action, int mods) {
    GLViewImpl* view = fromWindow(window);
    if (!view) return;
    // GLFW gives no position with a button, so the last one from onCursorPos is used.
    NativeEvent e = pointEvent(NativeEvent::Type::MouseButton, view->_cursorX, view->_cursorY);
    e.button = button;
    e.action = action;
    e.mods = mods;
    view->deliver(e);
}

void GLViewImpl::onCursorPos(GLFWwindow* window, double x, double y) {
    GLViewImpl* view = fromWindow(window);
    if (!view) return;
    // Stored before delivery, so a later button event has the right position even if the hook
    // consumes this move.
    view->_cursorX = x;
    view->_cursorY = y;
    view->deliver(pointEvent(NativeEvent::Type::CursorMove, x, y));
}

void GLViewImpl::onCursorEnter(GLFWwindow* window, int entered) {
    deliverTo(window, flagEvent(NativeEvent::Type::CursorEnter, entered));
}

void GLViewImpl::onScroll(GLFWwindow* window, double x, double y) {
    // Here x and y are wheel offsets, not a place in the window.
    deliverTo(window, pointEvent(NativeEvent::Type::Scroll, x, y));
}

// The scancode and modifiers are of use to the hook alone; handleKey receives just the key and
// whether it is down.
void GLViewImpl::onKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    NativeEvent e = nativeEvent(NativeEvent::Type::Key);
    e.key = key;
    e.scancode = scancode;
    e.action = action;
    e.mods = mods;
    deliverTo(window, e);
}

// Typed characters arrive apart from key events, with the keyboard layout already applied, so text
// input does not have to be worked out from keys.
void GLViewImpl::onChar(GLFWwindow* window, unsigned int codepoint) {
    NativeEvent e = nativeEvent(NativeEvent::Type::Char);
    e.codepoint = codepoint;
    deliverTo(window, e);
}

void GLViewImpl::onFocus(GLFWwindow* window, int focused) {
    deliverTo(window, flagEvent(NativeEvent::Type::Focus, focused));
}

void GLViewImpl::onIconify(GLFWwindow* window, int iconified) {
    // The flag is nonzero when the window is minimised and zero when it is restored; deliver turns
    // these into the application's background and foreground calls.
    deliverTo(window, flagEvent(NativeEvent::Type::Iconify, iconified));
}

void GLViewImpl::onWindowPos(GLFWwindow* window, int x, int y) {
    deliverTo(window, pointEvent(NativeEvent::Type::Move, x, y));
}

// These are the window's outer units, zoom included, which followWindowSize divides out.
void GLViewImpl::onWindowSize(GLFWwindow* window, int width, int height) {
    NativeEvent e = nativeEvent(NativeEvent::Type::Resize);
    e.width = width;
    e.height = height;
    deliverTo(window, e);
}

// GLFW has already raised the window's close flag by now, so the view closes unless the hook
// consumes the event.
void GLViewImpl::onWindowClose(GLFWwindow* window) {
    deliverTo(window, nativeEvent(NativeEvent::Type::Close));
}

}  // namespace veng
