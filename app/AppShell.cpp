/*
 * Runs the client's window and turns what happens to it into Win32-style messages. run() opens the
 * window and enters the engine's loop; native events arrive through onNativeEvent(), while
 * messages sent by scripts arrive through windowProc(). Both paths meet in preprocessMessage(),
 * which updates the drag state and then passes the message to WindModule. The drag fields are
 * shared by the real mouse messages and by followDragPointer(), which makes up moves GLFW does not
 * report. shutdown() detaches the hooks before it lets go of the view and the services.
 */
#include "app/AppShell.h"

#include "app/CGamePackge.h"
#include "app/WindModule.h"
#include "download/CDownLoad.h"
#include "engine/network/WebSocket.h"
#include "engine/veng.h"
#include "net/IClientSocket.h"
#include "platform/NativeWindow.h"
#include "platform/WindowMessages.h"

#include <GLFW/glfw3.h>

#include <atomic>

using namespace platform::win32;

namespace {
constexpr const char* kViewName = "GAME ENGINE";
constexpr const char* kWindowTitle = "Veltrine游戏中心";
constexpr float kWidth = 960, kHeight = 540;

// Atomic because requestStop() may be called from any thread. It is never reset, so once a stop is
// asked for, run() no longer enters the loop.
std::atomic<bool> stopRequested{false};
}  // namespace

AppShell::AppShell() = default;

AppShell* AppShell::getInstance() {
    static AppShell* shell = new AppShell();  // lives until the process ends
    return shell;
}

void AppShell::requestStop() {
    stopRequested = true;
    // The flag covers a request made before run() tests it; a loop already going is told through
    // the application, which may not exist yet.
    if (veng::Application* app = veng::Application::getInstance()) app->requestStop();
}

void AppShell::run(veng::Application& application) {
    openWindow();
    if (!stopRequested) application.run();
}

void AppShell::openWindow() {
    // Common controls need no initialisation here; the socket layer does.
    IClientSocket::InitSockEnv();

    // Set before the view is created, since a GL context's format is fixed when the context is
    // made.
    veng::GLContextAttrs attrs{8, 8, 8, 8, 24, 8};
    veng::GLView::setGLContextAttrs(attrs);

    // The window starts at -1000, -1000 and is brought into place by centerWnd() below, after its
    // caption is gone.
    _view = veng::GLViewImpl::createWithRect(kViewName, veng::Rect(-1000, -1000, kWidth, kHeight), 1.0f);
    _window = _view->getWindow();
    platform::setWindowTitle(_window, kWindowTitle);
    veng::Director::getInstance()->setOpenGLView(_view);

    WindModule* module = WindModule::getInstance();
    module->setGLView(_view);
    // Capturing `this` is sound because the shell is allocated once and never deleted.
    module->setWindowProcedure(
        [this](std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
            return windowProc(message, wParam, lParam);
        });
    // The order matters: centerWnd() measures the window as delTitle() leaves it. On a 1920x1080
    // screen a 960x540 window in windowed mode goes to x = (1920 - 960) / 2 = 480 and y = (1080 -
    // 540) / 2 - 30 = 240.
    module->setMode(1);
    module->delTitle(1);
    module->centerWnd();

    _view->setDesignResolutionSize(kWidth, kHeight, 0);
    _view->setNativeEventHook([this](const veng::NativeEvent& event) { return onNativeEvent(event); });
    _view->setPollHook([this] { followDragPointer(); });
}

int AppShell::shutdown() {
    if (_shutDown) return 0;
    // Set before the work starts, so a call made while the services are stopping also returns at
    // once.
    _shutDown = true;
    // The WebSockets' threads first: they use the TLS library, which the
    // process's exit tears down.
    veng::network::WebSocket::stopAll();
    if (_view) {
        // The director may still hold the view after the shell lets go of it; without this the
        // view would go on calling into a shell that no longer has a window.
        _view->setNativeEventHook(nullptr);
        _view->setPollHook(nullptr);
    }
    _view = nullptr;
    _window = nullptr;

    IClientSocket::UninitSockEnv();
    CGamePackge::destroyInstance();
    WindModule::destroyInstance();
    veng::CPackgeMgr::DestroyInstance();
    CDownLoad::destroyInstance();
    return 0;
}

// Returns false when no position could be read. Both the drag and followDragPointer() read through
// here, so a replaced source steers them alike.
bool AppShell::cursorPos(int& x, int& y) const {
    return _cursorSource ? _cursorSource(x, y) : platform::getCursorPos(_window, x, y);
}

// The drag is handled before the message is dispatched, so a script's handler that asks for the
// window's position during a move sees it already moved. A release ends the drag before the
// handler runs.
void AppShell::preprocessMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
    // Every mouse move passes here: the drag's own work is kept out of line.
    if (message == WM_MOUSEMOVE) {
        if (_dragging) followDrag(wParam);
    } else if (message == WM_LBUTTONDOWN) {
        startDragInStrip(lParam);
    } else if (message == WM_LBUTTONUP) {
        _dragging = false;
    }
    WindModule::getInstance()->dispatchWindowMessage(static_cast<std::int32_t>(message),
                                                     static_cast<std::int32_t>(wParam),
                                                     static_cast<std::int32_t>(lParam));
}

void AppShell::startDragInStrip(std::uint32_t lParam) {
    // A drag starts only on a press strictly inside the strip along the
    // top of a caption-less window in windowed mode.
    WindModule* module = WindModule::getInstance();
    // The position is packed as two signed 16-bit halves, x low and y high: 0x000A0064 is x = 100,
    // y = 10. The sign matters because a pointer left of or above the client area has negative
    // coordinates.
    const int x = platform::signedLowWord(lParam);
    const int y = platform::signedHighWord(lParam);
    platform::WindowRect client;
    const bool inStrip = platform::getClientRect(_window, client) && x > client.left && x < client.right &&
                         y > client.top && y < client.top + module->getVitureTitleH();
    // Cleared first, so a press outside the strip also ends a drag whose release was never seen.
    _dragging = false;
    if (module->isTitle() == 0 && module->getWndModule() == 1 && inStrip) {
        // X grabs the pointer while a button is held: no capture call needed.
        platform::WindowRect outer;
        // Cursor and window are both recorded in screen coordinates; followDrag() works from the
        // difference between them.
        cursorPos(_dragStartCursorX, _dragStartCursorY);
        // Starting the last position at the press keeps followDragPointer() quiet until the
        // pointer really moves.
        _dragLastCursorX = _dragStartCursorX;
        _dragLastCursorY = _dragStartCursorY;
        platform::getWindowRect(_window, outer);
        _dragStartLeft = outer.left;
        _dragStartTop = outer.top;
        _dragging = true;
    }
}

// Places the window by the pointer's whole distance from the press, not by steps, so skipped moves
// cause no drift. With a press at (500, 300), the window then at (480, 240) and the pointer now at
// (520, 310), the window goes to (500, 250).
void AppShell::followDrag(std::uint32_t wParam) {
    int cx = 0, cy = 0;
    cursorPos(cx, cy);
    // Recorded even when the window is not moved below; otherwise followDragPointer() would send
    // the same move again after every poll.
    _dragLastCursorX = cx;
    _dragLastCursorY = cy;
    // An exact comparison: with Shift, Ctrl or another button also held the window stays put,
    // though the drag goes on. Once the left button is alone again, the next move applies the full
    // distance.
    if (wParam == MK_LBUTTON)
        platform::setWindowPos(_window, HWND_TOP, cx - _dragStartCursorX + _dragStartLeft,
                               cy - _dragStartCursorY + _dragStartTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int AppShell::heldMods() {
    platform::KeyboardState& keys = WindModule::keyboardState();
    int mods = 0;
    // A key that is down has the top bit of its 16-bit state set and so reads as negative; a key
    // that is merely toggled has only the low bit set and does not count.
    if (keys.state(VK_SHIFT) < 0) mods |= GLFW_MOD_SHIFT;
    if (keys.state(VK_CONTROL) < 0) mods |= GLFW_MOD_CONTROL;
    return mods;
}

std::uint32_t AppShell::buttonFlags(int mods) {
    platform::KeyboardState& keys = WindModule::keyboardState();
    return platform::mouseKeyFlags(mods, keys.state(VK_LBUTTON) < 0, keys.state(VK_RBUTTON) < 0,
                                   keys.state(VK_MBUTTON) < 0);
}

void AppShell::followDragPointer() {
    if (!_dragging || !_window) return;
    int x = 0, y = 0;
    // The second test stops a resting pointer from producing a message after each poll, and also
    // skips a move that a real event has already delivered.
    if (!cursorPos(x, y) || (x == _dragLastCursorX && y == _dragLastCursorY)) return;
    // The message carries client coordinates, as a real move's would.
    int clientX = 0, clientY = 0;
    // GLFW gives the screen position of the client area's top left corner. With the pointer at
    // (520, 310) and that corner at (500, 250), the message carries (20, 60).
    glfwGetWindowPos(_window, &clientX, &clientY);
    const platform::WindowMessage msg =
        platform::mouseMoveMessage(x - clientX, y - clientY, buttonFlags(heldMods()));
    // This passes through followDrag(), which records the new pointer position and so ends the
    // repetition.
    preprocessMessage(msg.message, msg.wParam, msg.lParam);
}

// Folded into windowProc, which then keeps only the message across the
// preprocessing.
inline std::int32_t AppShell::defaultWindowProc(std::uint32_t message, std::uint32_t, std::uint32_t) {
    // Messages sent by scripts: the engine's window acts on a close request;
    // everything else it already learns from the window itself.
    if (message == WM_CLOSE) veng::Director::getInstance()->end();
    return 0;
}

// WindModule's handler sees the message first and cannot stop it: a WM_CLOSE sent by a script ends
// the director whatever the handler does.
std::int32_t AppShell::windowProc(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
    preprocessMessage(message, wParam, lParam);
    return defaultWindowProc(message, wParam, lParam);
}

// Goes through preprocessMessage() rather than windowProc(), so a native close is shown to the
// scripts without ending the director here; the engine still gets the event, because the result is
// false.
bool AppShell::onNativeEvent(const veng::NativeEvent& event) {
    using Type = veng::NativeEvent::Type;
    platform::KeyboardState& keys = WindModule::keyboardState();

    platform::WindowMessage msg;
    switch (event.type) {
        case Type::MouseButton:
            // Noted before the message is built, because buttonFlags() reads these states: a left
            // press must carry MK_LBUTTON in its own message.
            keys.noteMouseButton(event.button, event.action);
            if (platform::mouseButtonMessage(event.button, event.action, event.x, event.y,
                                             buttonFlags(event.mods), msg))
                preprocessMessage(msg.message, msg.wParam, msg.lParam);
            break;
        case Type::CursorMove:
            // The modifiers come from the keys recorded so far, not from the event as for a
            // button.
            msg = platform::mouseMoveMessage(event.x, event.y, buttonFlags(heldMods()));
            preprocessMessage(msg.message, msg.wParam, msg.lParam);
            break;
        case Type::Scroll: {
            // Wheel messages carry the pointer's screen position, unlike moves and buttons, which
            // carry client coordinates.
            int sx = 0, sy = 0;
            platform::getCursorPos(_window, sx, sy);
            // A diagonal scroll gives two messages, the vertical one first; an axis that did not
            // move gives none.
            if (event.y != 0) {
                msg = platform::mouseWheelMessage(event.y, false, buttonFlags(heldMods()), sx, sy);
                preprocessMessage(msg.message, msg.wParam, msg.lParam);
            }
            if (event.x != 0) {
                msg = platform::mouseWheelMessage(event.x, true, buttonFlags(heldMods()), sx, sy);
                preprocessMessage(msg.message, msg.wParam, msg.lParam);
            }
            break;
        }
        case Type::Key:
            // Recorded before the dispatch, and even if no message results, so a handler that
            // calls getKeyState() sees this key's new state.
            keys.noteKey(event.key, event.action);
            if (platform::keyMessage(event.key, event.scancode, event.action, event.mods, msg))
                preprocessMessage(msg.message, msg.wParam, msg.lParam);
            break;
        case Type::Char: {
            // Room for two messages, because a character above U+FFFF takes two UTF-16 units:
            // U+1F600 is D83D followed by DE00.
            platform::WindowMessage chars[2];
            const int count = platform::charMessages(event.codepoint, chars);
            for (int i = 0; i < count; ++i)
                preprocessMessage(chars[i].message, chars[i].wParam, chars[i].lParam);
            break;
        }
        case Type::Focus:
            if (!event.flag) keys.clear();  // releases are not reported to an unfocused window
            msg = platform::focusMessage(event.flag != 0);
            preprocessMessage(msg.message, msg.wParam, msg.lParam);
            break;
        case Type::Iconify: {
            platform::WindowRect client;
            platform::getClientRect(_window, client);
            msg = platform::sizeMessage(event.flag ? SIZE_MINIMIZED : SIZE_RESTORED, client.width(),
                                        client.height());
            preprocessMessage(msg.message, msg.wParam, msg.lParam);
            break;
        }
        case Type::Move:
            msg = platform::moveMessage(static_cast<int>(event.x), static_cast<int>(event.y));
            preprocessMessage(msg.message, msg.wParam, msg.lParam);
            break;
        case Type::Resize:
            msg = platform::sizeMessage(SIZE_RESTORED, event.width, event.height);
            preprocessMessage(msg.message, msg.wParam, msg.lParam);
            break;
        case Type::Close:
            msg = platform::closeMessage();
            preprocessMessage(msg.message, msg.wParam, msg.lParam);
            break;
        case Type::CursorEnter:
            break;  // no window message of its own
    }
    return false;
}
