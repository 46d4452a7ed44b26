#pragma once
// Control of the client's one window for the shell and the scripts: windowed
// or full-screen mode, caption, position, size, z-order, showing, flashing,
// screen size, clipboard, key state, and the callback that receives every
// window message. Every operation works on the GL view's native window,
// asked for each time; without a view it answers -1 and touches nothing.
// Without a native window (headless) the window calls fail as they would on
// a destroyed window: 0, "" or -1 as each operation reports failures.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"

#include "platform/KeyboardState.h"

namespace veng {
class GLView;
}
struct GLFWwindow;

class WindModule {
public:
    static WindModule* getInstance();
    static void destroyInstance();
    // The existing instance, or null; never creates one.
    static WindModule* peekInstance();

    // Shell operations.
    void setGLView(veng::GLView* view);
    veng::GLView* getGLView() const { return _glView; }
    void setMode(int mode) { _mode = mode; }
    int getWndModule() const { return _mode; }
    int isTitle() const { return _hasTitle; }
    int getVitureTitleH() const { return _vitureTitleH; }
    int delTitle(int n);
    int centerWnd();
    // 1 when the message handler was called, -1 when none is registered.
    // Every mouse move comes through here.
    int dispatchWindowMessage(std::int32_t message, std::int32_t wParam, std::int32_t lParam) {
        MessageReceiver* receiver = _receiver.get();
        if (!receiver) return -1;
        // The handler may register another while it runs: the one running
        // is kept until the outermost dispatch returns, then dropped.
        struct Dispatching {
            WindModule& module;
            explicit Dispatching(WindModule& m) : module(m) { ++module._dispatchDepth; }
            ~Dispatching() {
                if (--module._dispatchDepth == 0 && !module._replacedWhileDispatching.empty())
                    module.dropReplacedReceivers();
            }
        } dispatching(*this);
        receiver->receive(message, wParam, lParam);
        return 1;
    }
    // The window procedure that sendWindowMessage hands messages to; the
    // shell installs its own with the view.
    using WindowProcedure = std::function<std::int32_t(std::uint32_t message, std::uint32_t wParam,
                                                       std::uint32_t lParam)>;
    void setWindowProcedure(WindowProcedure procedure) { _windowProcedure = std::move(procedure); }

    // Script operations.
    int setWndModule(int mode);
    int setWndPos(int insertAfterCode, int x, int y, int cx, int cy, std::uint32_t flagsCode);
    int size(int width, int height, int flag);
    int position(int x, int y);
    int flashWindow(int count);
    int showWindow(int code);
    int isWindowMinix();
    void setVitureTitleH(int height) { _vitureTitleH = height; }
    // Receives every window message, as signed words; a replaced handler is
    // dropped. Always 1.
    using MessageHandler = std::function<void(std::int32_t message, std::int32_t wParam, std::int32_t lParam)>;
    int regWndPro(MessageHandler handler);
    // The handler as an object of its own, called without a std::function
    // in between (the scripts' handler, which every mouse move reaches).
    class MessageReceiver {
    public:
        virtual ~MessageReceiver() = default;
        virtual void receive(std::int32_t message, std::int32_t wParam, std::int32_t lParam) = 0;
    };
    // As regWndPro; null drops the handler. Always 1.
    int setMessageReceiver(std::unique_ptr<MessageReceiver> receiver);

    static std::uint32_t highWord(std::uint32_t x) { return x >> 16; }
    static std::uint32_t lowerWord(std::uint32_t x) { return x & 0xFFFFu; }
    static std::uint32_t highByte(std::uint32_t x) { return x >> 8; }
    static std::uint32_t lowerByte(std::uint32_t x) { return x & 0xFFu; }

    int getScreenH() const;
    int getScreenW() const;
    int getScreenHNotitle() const;
    int getScreenWNotitle() const;

    const std::string& getTextFromClipboard();
    int setTextFromClipboard(const std::string& text);
    std::int16_t getKeyState(std::uint32_t virtualKey) const;
    int isCtrlDown(std::uint32_t wParam, std::uint32_t lParam) const;
    // What the window procedure answers; -1 without a view or a procedure.
    std::int32_t sendWindowMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam);

    // Key and mouse-button state as the window procedure has noted it.
    static platform::KeyboardState& keyboardState();

    // State the shell and the tests read.
    std::intptr_t getInsertAfter() const { return _insertAfter; }
    std::uint32_t getPosFlags() const { return _posFlags; }
    int lastFlashCount() const { return _lastFlashCount; }
    int lastFlashInterval() const { return _lastFlashInterval; }

    // Replaces the screen size (and its work area) that centring, resizing and
    // full screen use; 0, 0 returns to the real screen.
    static void overrideScreenSize(int width, int height, int workWidth, int workHeight);

private:
    WindModule();
    ~WindModule();
    GLFWwindow* nativeWindow() const;
    void dropReplacedReceivers();
    int flash(GLFWwindow* window, int count);

    int _mode = 1;
    veng::RefPtr<veng::GLView> _glView;  // held: see setGLView
    int _hasTitle = 1;
    // A handler replaced while it runs is kept until the outermost dispatch
    // returns.
    std::unique_ptr<MessageReceiver> _receiver;
    std::vector<std::unique_ptr<MessageReceiver>> _replacedWhileDispatching;
    int _dispatchDepth = 0;
    WindowProcedure _windowProcedure;
    std::intptr_t _insertAfter = 0;  // HWND_TOP
    std::uint32_t _posFlags = 0x40;  // SWP_SHOWWINDOW
    int _vitureTitleH = 25;
    std::string _clipboardText;
    int _lastFlashCount = 0;
    int _lastFlashInterval = 0;
};
