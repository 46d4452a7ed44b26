/*
 * Lets scripts move, size, show and restyle the client's window, read the screen, clipboard and
 * keys, and exchange window messages with the shell. setGLView() has to come first: without a view
 * the calls that change the window return -1. The stacking choice, the window mode and the caption
 * state are remembered between calls, so what one call sets shapes what later ones do. Incoming
 * messages go to one replaceable receiver, while messages sent by scripts go out through the
 * window procedure the shell installs.
 */
#include "app/WindModule.h"

#include <utility>

#include "engine/veng.h"
#include "platform/Clipboard.h"
#include "platform/NativeWindow.h"
#include "platform/Screen.h"
#include "platform/WindowMessages.h"

using namespace platform::win32;

namespace {

WindModule* instance = nullptr;

constexpr int kDefaultFlashCount = 6;
constexpr int kFlashIntervalMs = 800;

struct ScreenOverride {
    int width = 0, height = 0, workWidth = 0, workHeight = 0;
} screenOverride;

// The override applies only when both width and height are positive; a missing work size then
// falls back to the full one. An override of 1280, 720, 0, 0 gives a 1280x720 screen with a work
// area of the same size.
platform::ScreenMetrics screenMetrics() {
    platform::ScreenMetrics m;
    if (screenOverride.width > 0 && screenOverride.height > 0) {
        m.width = screenOverride.width;
        m.height = screenOverride.height;
        m.workWidth = screenOverride.workWidth > 0 ? screenOverride.workWidth : m.width;
        m.workHeight = screenOverride.workHeight > 0 ? screenOverride.workHeight : m.height;
        return m;
    }
    platform::primaryScreenMetrics(m);  // zeros when no screen is known
    return m;
}

}  // namespace

WindModule* WindModule::getInstance() {
    if (!instance) instance = new WindModule();
    return instance;
}

WindModule::WindModule() = default;

WindModule::~WindModule() = default;

// Unlike getInstance(), creates nothing, so the result is null before first use and after
// destroyInstance().
WindModule* WindModule::peekInstance() { return instance; }

// The global pointer is cleared before the delete, so code reached from the destructor finds no
// instance through peekInstance() instead of a half-destroyed one. A later getInstance() builds a
// fresh module without a view.
void WindModule::destroyInstance() {
    if (!instance) return;
    WindModule* module = instance;
    module->_glView = nullptr;
    instance = nullptr;
    module->_clipboardText.clear();
    delete module;
}

// Kept apart from the instance, so the recorded keys outlive destroyInstance() and can be noted
// before a module exists.
platform::KeyboardState& WindModule::keyboardState() {
    static platform::KeyboardState state;
    return state;
}

void WindModule::overrideScreenSize(int width, int height, int workWidth, int workHeight) {
    screenOverride = {width, height, workWidth, workHeight};
}

void WindModule::setGLView(veng::GLView* view) {
    // Held, not borrowed: a script may take the view from the director
    // (setOpenGLView(nil)) while the module still works on its window.
    if (view) _glView = view;
}

GLFWwindow* WindModule::nativeWindow() const { return _glView ? _glView->getWindow() : nullptr; }

// 1 removes the caption and any other value restores it. The window is hidden during the change.
// With a 960x540 client area inside a 970x580 frame, removing leaves a 960x540 window; restoring
// then keeps 960x540 as the outer size, so the client area shrinks by the frame.
int WindModule::delTitle(int n) {
    if (!_glView) return -1;
    GLFWwindow* window = nativeWindow();
    platform::showWindow(window, SW_HIDE);
    platform::WindowRect rect;
    const bool removing = n == 1;
    // Removing keeps the client size; restoring keeps the outer size.
    const bool haveRect =
        removing ? platform::getClientRect(window, rect) : platform::getWindowRect(window, rect);
    if (haveRect) _glView->setFrameSize(static_cast<float>(rect.width()), static_cast<float>(rect.height()));
    platform::setCaption(window, !removing);
    // SWP_NOMOVE makes the 0, 0 position meaningless; SWP_FRAMECHANGED has the frame worked out
    // again for the new style.
    if (haveRect)
        platform::setWindowPos(window, _insertAfter, 0, 0, rect.width(), rect.height(),
                               SWP_NOMOVE | SWP_FRAMECHANGED);
    platform::showWindow(window, SW_SHOW);
    _hasTitle = removing ? 0 : 1;
    return 1;
}

// Returns 0 when the window's rectangle cannot be read. SWP_NOSIZE means the zero sizes passed at
// the end are ignored, and SWP_SHOWWINDOW makes a hidden window visible.
int WindModule::centerWnd() {
    if (!_glView) return -1;
    GLFWwindow* window = nativeWindow();
    platform::WindowRect rect;
    if (!platform::getWindowRect(window, rect)) return 0;
    const platform::ScreenMetrics screen = screenMetrics();
    const int x = (screen.width - rect.width()) / 2;
    int y = (screen.height - rect.height()) / 2;
    if (_mode == 1) {
        // A windowed client sits a little above the centre, never off the top.
        y -= 30;
        // On a screen 600 pixels high, a 540-pixel window gives (600 - 540) / 2 - 30 = 0, which
        // becomes 5.
        if (y <= 0) y = 5;
    }
    return platform::setWindowPos(window, _insertAfter, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

// Destroys the receivers that setMessageReceiver() put aside. Call it only when no dispatch is
// under way, since one of them may still be running its receive().
void WindModule::dropReplacedReceivers() { _replacedWhileDispatching.clear(); }

// 1 is windowed and 2 is full screen. Returns 0 after a change, 1 when the window is already in
// that mode, and -1 for another mode or without a window.
int WindModule::setWndModule(int mode) {
    GLFWwindow* window = nativeWindow();
    if (!_glView || !window) return -1;
    if (mode == 1) {
        if (_mode == 1) return 1;
        _mode = 1;
        platform::showWindow(window, SW_HIDE);
        platform::WindowRect rect;
        // Going back to windowed keeps the size the window has now: after full screen on 1920x1080
        // that is 1920x1081, until another call changes it.
        platform::getWindowRect(window, rect);
        _glView->setFrameSize(static_cast<float>(rect.width()), static_cast<float>(rect.height()));
        // Full screen takes the caption off without touching _hasTitle, so the state last set by
        // delTitle() comes back here.
        platform::setCaption(window, _hasTitle == 1);
        platform::setWindowPos(window, _insertAfter, 0, 0, rect.width(), rect.height(),
                               SWP_NOMOVE | SWP_FRAMECHANGED);
        platform::showWindow(window, SW_SHOW);
        // Undoes the HWND_TOPMOST that full screen applied, which would otherwise keep the window
        // above all ordinary ones.
        platform::setWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        return 0;
    }
    if (mode == 2) {
        if (_mode == 2) return 1;
        _mode = 2;
        const platform::ScreenMetrics screen = screenMetrics();
        platform::showWindow(window, SW_HIDE);
        // One pixel taller than the screen, as the client has always done.
        _glView->setFrameSize(static_cast<float>(screen.width), static_cast<float>(screen.height + 1));
        platform::setCaption(window, false);
        platform::setWindowPos(window, HWND_TOPMOST, 0, 0, screen.width, screen.height + 1, SWP_FRAMECHANGED);
        platform::showWindow(window, SW_SHOW);
        return 0;
    }
    return -1;
}

int WindModule::setWndPos(int insertAfterCode, int x, int y, int cx, int cy, std::uint32_t flagsCode) {
    if (!_glView) return -1;
    // The codes are the scripts' own numbering. An unknown code keeps the earlier choice, and the
    // choice lasts: delTitle(), centerWnd(), size() and position() use _insertAfter too.
    switch (insertAfterCode) {
        case 1:
            _insertAfter = HWND_TOPMOST;
            break;
        case 2:
            _insertAfter = HWND_TOP;
            break;
        case 3:
            _insertAfter = HWND_BOTTOM;
            break;
        case 4:
            _insertAfter = HWND_NOTOPMOST;
            break;
        default:
            break;
    }
    // As above, an unknown code leaves the flags of the previous call in force.
    switch (flagsCode) {
        case 1:
            _posFlags = SWP_NOMOVE;
            break;
        case 2:
            _posFlags = SWP_NOSIZE;
            break;
        case 3:
            _posFlags = SWP_NOSIZE | SWP_NOMOVE;
            break;
        case 4:
            _posFlags = SWP_HIDEWINDOW;
            break;
        case 5:
            _posFlags = SWP_SHOWWINDOW;
            break;
        default:
            break;
    }
    _glView->setFrameSize(static_cast<float>(cx), static_cast<float>(cy));
    return platform::setWindowPos(nativeWindow(), _insertAfter, x, y, cx, cy, _posFlags);
}

int WindModule::size(int width, int height, int flag) {
    if (!_glView) return -1;
    GLFWwindow* window = nativeWindow();
    const platform::ScreenMetrics screen = screenMetrics();
    // Scripts may pass any 32-bit size: the difference is taken in 64 bits,
    // and half of it always fits back in an int.
    const int x = static_cast<int>((static_cast<std::int64_t>(screen.width) - width) / 2);
    const int y = static_cast<int>((static_cast<std::int64_t>(screen.height) - height) / 2);
    // With flag 1 the window is also centred: 1280x720 on a 1920x1080 screen goes to (320, 180).
    // Any other flag keeps its place. Both hide it during the change, and the SW_SHOW below brings
    // it back.
    const std::uint32_t flags = flag == 1 ? SWP_HIDEWINDOW : (SWP_HIDEWINDOW | SWP_NOMOVE);
    // Remembered before the restore, after which the window would no longer count as minimised and
    // the flash at the end would be skipped.
    const bool wasMinimised = platform::isIconic(window);
    if (wasMinimised) platform::showWindow(window, SW_RESTORE);
    _glView->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    platform::setWindowPos(window, _insertAfter, x, y, width, height, flags);
    platform::showWindow(window, SW_SHOW);
    if (wasMinimised) flash(window, kDefaultFlashCount);
    return 1;
}

int WindModule::position(int x, int y) {
    if (!_glView) return -1;
    return platform::setWindowPos(nativeWindow(), _insertAfter, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

int WindModule::flash(GLFWwindow* window, int count) {
    // The count and interval are those of the task-bar flash; the window
    // system decides how the attention request looks.
    _lastFlashCount = count;
    _lastFlashInterval = kFlashIntervalMs;
    return platform::flashWindow(window);
}

int WindModule::flashWindow(int count) {
    GLFWwindow* window = nativeWindow();
    if (!_glView || !window) return -1;
    // A count of 0 or less means the default of 6.
    return flash(window, count < 1 ? kDefaultFlashCount : count);
}

int WindModule::showWindow(int code) {
    if (!_glView) return -1;
    // Code 1 and any unknown code simply show the window.
    int command = SW_SHOW;
    switch (code) {
        case 2:
            command = SW_HIDE;
            break;
        case 3:
            command = SW_MINIMIZE;
            break;
        case 4:
            command = SW_RESTORE;
            break;
        case 5:
            command = SW_MAXIMIZE;
            break;
        default:
            break;
    }
    return platform::showWindow(nativeWindow(), command);
}

int WindModule::isWindowMinix() {
    // Answers 0 rather than -1 without a view, so a script can use the result as a plain yes or
    // no.
    if (!_glView) return 0;
    return platform::isIconic(nativeWindow()) ? 1 : 0;
}

namespace {

// Wraps a plain function as a receiver, so that functions and receiver objects share one path. The
// handler is called unchecked: regWndPro() never wraps an empty one.
class FunctionReceiver final : public WindModule::MessageReceiver {
public:
    explicit FunctionReceiver(WindModule::MessageHandler handler) : _handler(std::move(handler)) {}
    void receive(std::int32_t message, std::int32_t wParam, std::int32_t lParam) override {
        _handler(message, wParam, lParam);
    }

private:
    const WindModule::MessageHandler _handler;
};

}  // namespace

// An empty handler removes the current receiver.
int WindModule::regWndPro(MessageHandler handler) {
    return setMessageReceiver(handler ? std::make_unique<FunctionReceiver>(std::move(handler)) : nullptr);
}

int WindModule::setMessageReceiver(std::unique_ptr<MessageReceiver> receiver) {
    // A handler may replace itself while it runs, for instance by calling regWndPro(). Destroying
    // it then would pull the function away from under its own call, so the old receiver is put
    // aside until dropReplacedReceivers(). Outside a dispatch the assignment below destroys it at
    // once.
    if (_dispatchDepth > 0 && _receiver) _replacedWhileDispatching.push_back(std::move(_receiver));
    _receiver = std::move(receiver);
    return 1;
}

int WindModule::getScreenH() const { return screenMetrics().height; }
int WindModule::getScreenW() const { return screenMetrics().width; }
// These two give the work area, which leaves out space reserved by the desktop, such as a task
// bar.
int WindModule::getScreenHNotitle() const { return screenMetrics().workHeight; }
int WindModule::getScreenWNotitle() const { return screenMetrics().workWidth; }

// The reference is to a member that the next call overwrites and destroyInstance() frees; copy the
// text to keep it.
const std::string& WindModule::getTextFromClipboard() {
    _clipboardText.clear();
    _clipboardText = platform::readClipboardText(nativeWindow());
    return _clipboardText;
}

// Puts `text` on the clipboard. -1 means there is no window or the write failed.
int WindModule::setTextFromClipboard(const std::string& text) {
    GLFWwindow* window = nativeWindow();
    if (!window) return -1;
    return platform::writeClipboardText(window, text) ? 1 : -1;
}

// Reads the states recorded from the window's events, so it is as current as the last event
// handled. A negative result means the key is down.
std::int16_t WindModule::getKeyState(std::uint32_t virtualKey) const {
    return keyboardState().state(static_cast<int>(virtualKey));
}

int WindModule::isCtrlDown(std::uint32_t /*wParam*/, std::uint32_t lParam) const {
    // Any state bit of Ctrl counts (down or toggled), as the client has always
    // read it; a message with the context (Alt) bit set is not a Ctrl chord.
    return (getKeyState(static_cast<std::uint32_t>(VK_CONTROL)) != 0 && !(lParam & KF_ALTDOWN)) ? 1 : 0;
}

// Runs the procedure directly and returns its result; nothing is queued. A script that sends from
// inside its message handler therefore enters that handler again before the first call has
// finished.
std::int32_t WindModule::sendWindowMessage(std::uint32_t message, std::uint32_t wParam,
                                           std::uint32_t lParam) {
    if (!_glView || !_windowProcedure) return -1;
    return _windowProcedure(message, wParam, lParam);
}
