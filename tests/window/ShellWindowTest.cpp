// The caption-less window, the drag strip of the window procedure, message
// forwarding to Lua and WindModule on a real GLFW window.
#include "WindowTestSupport.h"

#include "../app/AppTestSupport.h"
#include "bindings/app/lua_WindModule.h"
#include "platform/WindowMessages.h"
#include "script/LuaEngine.h"

using namespace platform::win32;
using apptest::runLua;
using ShellWindowTest = windowtest::ShellWindowCase;

namespace {

// Classes go onto the one state the LuaEngine singleton hands out, so globals that a test sets
// there stay visible to whatever else uses the engine.
lua_State* luaWithWindModule() {
    lua_State* L = LuaEngine::instance()->luaStack()->luaState();
    lua_WindModule_define_classes(L);
    return L;
}

// Serves both for screen and for client coordinates; the variable or parameter that holds it says
// which.
struct Point {
    int x, y;
};

}  // namespace

TEST_F(ShellWindowTest, OpensCaptionLessAt960x540CentredAndTitled) {
    OPEN_SHELL_WINDOW_OR_SKIP(window);
    windowtest::pump();
    int w = 0, h = 0;
    glfwGetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    EXPECT_FALSE(glfwGetWindowAttrib(window, GLFW_DECORATED));
    EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_VISIBLE));

    WindModule* m = WindModule::getInstance();
    // 1 is windowed mode, 2 full screen; isTitle() 0 means that the caption is removed, the state
    // delTitle(1) gives.
    EXPECT_EQ(m->getWndModule(), 1);
    EXPECT_EQ(m->isTitle(), 0);
    const veng::Size frame = veng::Director::getInstance()->getOpenGLView()->getFrameSize();
    EXPECT_EQ(frame.width, 960);
    EXPECT_EQ(frame.height, 540);

    // Centred on the real screen, 30 pixels higher, never above y 5.
    const int screenW = m->getScreenW(), screenH = m->getScreenH();
    ASSERT_GT(screenW, 0);
    // A screen 1080 high gives 270 - 30 = 240. Only zero or less is replaced by 5: a height of 600
    // gives 0 and so 5, but 602 gives 1 and keeps it.
    int expectedY = (screenH - 540) / 2 - 30;
    if (expectedY <= 0) expectedY = 5;
    int x = 0, y = 0;
    windowtest::windowPos(window, x, y);
    EXPECT_EQ(x, (screenW - 960) / 2);
    EXPECT_EQ(y, expectedY);
}

TEST_F(ShellWindowTest, CentringArithmeticWithAnInjectedScreen) {
    OPEN_SHELL_WINDOW_OR_SKIP(window);
    WindModule* m = WindModule::getInstance();
    struct Case {
        int screenW, screenH, mode;
        // Mode 1 raises the window by 30 and replaces a y of zero or less; mode 2 takes the plain
        // centre, even off the screen. At 800x500, y is (500 - 540) / 2 = -20 in mode 2, while
        // mode 1 gets -50 and so 5. x has no lower limit in either: (800 - 960) / 2 = -80.
        Point expected;
    } cases[] = {
        {1920, 1080, 1, {480, 240}}, {1920, 1080, 2, {480, 270}},
        {1000, 600, 1, {20, 5}},   // centred y 30: raised to 0, so 5
        {1000, 660, 1, {20, 30}},  // centred y 60
        {1001, 601, 2, {20, 30}},  // divisions truncate
        {800, 500, 1, {-80, 5}},     {800, 500, 2, {-80, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH << " mode " << c.mode);
        // The injected size and the mode must both stand before centerWnd(), which computes the
        // place from them.
        WindModule::overrideScreenSize(c.screenW, c.screenH, 0, 0);
        m->setMode(c.mode);
        EXPECT_NE(m->centerWnd(), 0);
        int x = 0, y = 0;
        windowtest::windowPos(window, x, y);
        EXPECT_EQ(x, c.expected.x);
        EXPECT_EQ(y, c.expected.y);
    }
    // The mode lives in the singleton and the screen size is set through a static call, so neither
    // goes away with this test's locals. Zeros take the place of the last injected size.
    m->setMode(1);
    WindModule::overrideScreenSize(0, 0, 0, 0);
}

TEST_F(ShellWindowTest, DragStripFollowsTheStrictRules) {
    OPEN_SHELL_WINDOW_OR_SKIP(window);
    AppShell* shell = AppShell::getInstance();
    WindModule* m = WindModule::getInstance();
    // The cursor's screen position as the window procedure reads it: kept
    // here, because the X pointer is shared with every test on the display.
    Point cursor{0, 0};
    // The lambda holds a reference to the local cursor, so the source must be taken out of the
    // shell before this test returns.
    shell->setCursorSource([&cursor](int& x, int& y) {
        x = cursor.x;
        y = cursor.y;
        return true;
    });

    // Press at `press` (client coordinates), move the cursor by (30, 20) and
    // send a move with `moveFlags`: did the real window follow?
    auto dragMoves = [&](Point press, std::uint32_t moveFlags) {
        // Each try starts from the same place, whatever the one before it did. The place is then
        // read back, so the cursor is derived from where the window really stands.
        m->position(100, 100);
        int x0 = 0, y0 = 0;
        windowtest::windowPos(window, x0, y0);
        cursor = {x0 + press.x, y0 + press.y};
        // The message carries client coordinates while the cursor source gives screen coordinates.
        // Both must name the same point: a press at (10, 24) in a window at (100, 100) has the
        // cursor at (110, 124).
        shell->windowProc(WM_LBUTTONDOWN, MK_LBUTTON, platform::makeLParam(press.x, press.y));
        cursor = {cursor.x + 30, cursor.y + 20};
        shell->windowProc(WM_MOUSEMOVE, moveFlags, platform::makeLParam(press.x + 30, press.y + 20));
        int x1 = 0, y1 = 0;
        windowtest::windowPos(window, x1, y1);
        const bool moved = x1 != x0 || y1 != y0;
        // A window that moved must have moved by the full step; one that stayed is judged by the
        // caller.
        if (moved) {
            EXPECT_EQ(x1, x0 + 30);
            EXPECT_EQ(y1, y0 + 20);
        }
        // The release is sent even when no drag began, so no case leaves a drag running for the
        // next.
        shell->windowProc(WM_LBUTTONUP, 0, platform::makeLParam(press.x, press.y));
        EXPECT_FALSE(shell->isDragging());
        return moved;
    };

    // With the strip 25 high and the window 960 wide, a press counts when 0 < x < 960 and 0 < y <
    // 25. The flags belong to the move alone, since dragMoves always presses with plain
    // MK_LBUTTON: the last three cases press inside the strip and fail on the move, whose flags
    // must be exactly MK_LBUTTON.
    struct Case {
        const char* what;
        Point press;
        std::uint32_t moveFlags;
        bool moves;
    } cases[] = {
        {"inside the strip", {10, 24}, MK_LBUTTON, true},
        {"top row", {10, 0}, MK_LBUTTON, false},
        {"left column", {0, 10}, MK_LBUTTON, false},
        {"y at the strip height", {10, 25}, MK_LBUTTON, false},
        {"last column", {959, 10}, MK_LBUTTON, true},
        {"right edge", {960, 10}, MK_LBUTTON, false},
        {"above the window", {10, -3}, MK_LBUTTON, false},
        {"Shift held", {10, 10}, MK_LBUTTON | MK_SHIFT, false},
        {"Ctrl held", {10, 10}, MK_LBUTTON | MK_CONTROL, false},
        {"button not reported", {10, 10}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dragMoves(c.press, c.moveFlags), c.moves);
    }

    // A taller strip moves the limit.
    m->setVitureTitleH(40);
    // y 39 lies below the old limit of 25 and just inside the new one of 40.
    EXPECT_TRUE(dragMoves({10, 39}, MK_LBUTTON));
    m->setVitureTitleH(25);

    // Several moves during one drag follow the cursor from where it started.
    m->position(200, 150);
    cursor = {210, 160};
    shell->windowProc(WM_LBUTTONDOWN, MK_LBUTTON, platform::makeLParam(10, 10));
    // Offsets count from the press at (210, 160), not from the previous move: (215, 170) puts the
    // window at (205, 160), then (190, 140) at (180, 130). The moves pass 0 as their position, so
    // the place can come only from the cursor source.
    for (Point to : {Point{215, 170}, Point{190, 140}, Point{400, 300}}) {
        cursor = to;
        shell->windowProc(WM_MOUSEMOVE, MK_LBUTTON, 0);
        int x = 0, y = 0;
        windowtest::windowPos(window, x, y);
        EXPECT_EQ(x, 200 + to.x - 210);
        EXPECT_EQ(y, 150 + to.y - 160);
    }
    shell->windowProc(WM_LBUTTONUP, 0, 0);

    // With the caption shown, or in full-screen mode, a press in the strip
    // does not start a drag and ends a running one.
    shell->windowProc(WM_LBUTTONDOWN, MK_LBUTTON, platform::makeLParam(10, 10));
    EXPECT_TRUE(shell->isDragging());
    // The caption returns while the drag is still running, so the next press has a drag to end.
    m->delTitle(0);
    shell->windowProc(WM_LBUTTONDOWN, MK_LBUTTON, platform::makeLParam(10, 10));
    EXPECT_FALSE(shell->isDragging());
    // The caption goes again first, which leaves full-screen mode as the one reason to refuse the
    // next press. No drag is running by then, so that check covers starting alone.
    m->delTitle(1);
    m->setMode(2);
    shell->windowProc(WM_LBUTTONDOWN, MK_LBUTTON, platform::makeLParam(10, 10));
    EXPECT_FALSE(shell->isDragging());
    m->setMode(1);

    // After the release, moves with the button held do not move the window.
    m->position(100, 100);
    cursor = {110, 110};
    shell->windowProc(WM_LBUTTONDOWN, MK_LBUTTON, platform::makeLParam(10, 10));
    shell->windowProc(WM_LBUTTONUP, 0, platform::makeLParam(10, 10));
    cursor = {400, 300};
    // Were the drag still alive, this move would take the window to (390, 290).
    shell->windowProc(WM_MOUSEMOVE, MK_LBUTTON, platform::makeLParam(300, 200));
    int x = 0, y = 0;
    windowtest::windowPos(window, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    // Removes the source before the cursor it refers to goes out of scope.
    shell->setCursorSource(nullptr);
}

TEST_F(ShellWindowTest, LuaHandlerReceivesTheWindowsMessages) {
    OPEN_SHELL_WINDOW_OR_SKIP(window);
    lua_State* L = luaWithWindModule();
    AppShell* shell = AppShell::getInstance();
    auto event = [](veng::NativeEvent::Type type) {
        veng::NativeEvent e;
        e.type = type;
        return e;
    };

    // With no handler nothing reaches Lua.
    const int top = lua_gettop(L);
    ASSERT_TRUE(runLua(L, "seen = nil").ok);
    veng::NativeEvent press = event(veng::NativeEvent::Type::MouseButton);
    press.button = GLFW_MOUSE_BUTTON_LEFT;
    press.action = GLFW_PRESS;
    press.x = 100;
    press.y = 200;
    EXPECT_FALSE(shell->onNativeEvent(press)) << "the engine still sees every event";
    EXPECT_EQ(lua_gettop(L), top);

    // Each message is noted as hex message/wParam/lParam. The modulo brings a negative number into
    // the unsigned 32-bit range, so a value with the top bit set, such as c01e0001, prints the
    // same whether it arrives signed or not.
    ASSERT_TRUE(runLua(L,
                       "seen = {} WindModule:getInstance():regWndPro(function(m, w, l) "
                       "seen[#seen + 1] = string.format('%x/%x/%x', m, w % 2^32, l % 2^32) end)")
                    .ok);
    veng::NativeEvent move = event(veng::NativeEvent::Type::CursorMove);
    // The fraction is cut off, not rounded: 101.6 arrives as 0x65, which is 101.
    move.x = 101.6;
    move.y = 202;
    veng::NativeEvent release = press;
    release.action = GLFW_RELEASE;
    veng::NativeEvent rightPress = press;
    rightPress.button = GLFW_MOUSE_BUTTON_RIGHT;
    rightPress.mods = GLFW_MOD_CONTROL;
    veng::NativeEvent key = event(veng::NativeEvent::Type::Key);
    key.key = GLFW_KEY_A;
    key.scancode = 38;
    key.action = GLFW_PRESS;
    veng::NativeEvent keyUp = key;
    keyUp.action = GLFW_RELEASE;
    veng::NativeEvent chr = event(veng::NativeEvent::Type::Char);
    chr.codepoint = 'a';
    veng::NativeEvent close = event(veng::NativeEvent::Type::Close);

    // The order matters: the move event names no button, so its MK_LBUTTON comes from the press
    // before it, and the right press shows no left button because the release came first.
    for (const veng::NativeEvent& e : {press, move, release, rightPress, key, chr, keyUp, close})
        EXPECT_FALSE(shell->onNativeEvent(e));
    EXPECT_EQ(lua_gettop(L), top);
    // The mouse lParam has y in the high half and x in the low: 200 and 100 give c80064. The right
    // press has wParam a, MK_RBUTTON 2 plus MK_CONTROL 8. Scancode 38 arrives as 1e, which is 8
    // less, in the third byte; the key release adds the two top bits.
    EXPECT_EQ(runLua(L, "return table.concat(seen, ' ')").text,
              "201/1/c80064 200/1/ca0065 202/0/c80064 204/a/c80064 "
              "100/41/1e0001 102/61/1 101/41/c01e0001 10/0/0");
    shell->windowProc(WM_LBUTTONUP, 0, 0);
    WindModule::keyboardState().clear();
}

TEST_F(ShellWindowTest, ModesZOrderSizeAndShow) {
    OPEN_SHELL_WINDOW_OR_SKIP(window);
    WindModule* m = WindModule::getInstance();
    veng::GLView* view = veng::Director::getInstance()->getOpenGLView();
    WindModule::overrideScreenSize(1920, 1080, 0, 0);

    // The results are 1 for a mode already set, 0 for a change and -1 for an unknown mode, which
    // leaves the current one in place.
    EXPECT_EQ(m->setWndModule(1), 1) << "already windowed";
    EXPECT_EQ(m->setWndModule(2), 0);
    EXPECT_EQ(m->setWndModule(2), 1);
    EXPECT_EQ(m->setWndModule(3), -1);
    windowtest::pump();
    int x = 0, y = 0, w = 0, h = 0;
    windowtest::windowPos(window, x, y);
    glfwGetWindowSize(window, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1920);
    // One row more than the injected screen height; the view's frame size has to follow the window
    // to the same value.
    EXPECT_EQ(h, 1081);
    EXPECT_EQ(view->getFrameSize().width, 1920);
    EXPECT_EQ(view->getFrameSize().height, 1081);
    EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_FLOATING));
    EXPECT_FALSE(glfwGetWindowAttrib(window, GLFW_DECORATED));

    EXPECT_EQ(m->setWndModule(1), 0);
    EXPECT_FALSE(glfwGetWindowAttrib(window, GLFW_FLOATING)) << "windowed ends not topmost";
    EXPECT_FALSE(glfwGetWindowAttrib(window, GLFW_DECORATED)) << "caption stays removed";

    // A topmost z-order code persists for later calls.
    EXPECT_NE(m->setWndPos(1, 50, 60, 960, 540, 5), 0);
    windowtest::windowPos(window, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_FLOATING));
    // Neither call takes a z-order code, so both must keep the topmost state set before; code 4
    // below ends it.
    m->position(70, 80);
    m->centerWnd();
    EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_FLOATING));
    EXPECT_NE(m->setWndPos(4, 70, 80, 960, 540, 9), 0);
    EXPECT_FALSE(glfwGetWindowAttrib(window, GLFW_FLOATING));

    // size() centres with no flag or 1, keeps the place with 0; visible after.
    EXPECT_EQ(m->size(800, 600, 1), 1);
    windowtest::windowPos(window, x, y);
    glfwGetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Windowed centring on the injected screen: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 - 30 =
    // 240.
    EXPECT_EQ(x, 560);
    EXPECT_EQ(y, 240);
    EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_VISIBLE));
    m->position(10, 20);
    EXPECT_EQ(m->size(640, 480, 0), 1);
    windowtest::windowPos(window, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_VISIBLE));

    // Show codes: 2 hides; anything unknown shows; the result tells whether it was visible.
    EXPECT_NE(m->showWindow(2), 0);
    EXPECT_FALSE(glfwGetWindowAttrib(window, GLFW_VISIBLE));
    EXPECT_EQ(m->showWindow(42), 0);
    EXPECT_TRUE(glfwGetWindowAttrib(window, GLFW_VISIBLE));

    // A negative count is not kept: -3 ends as 6, while 3 stays 3.
    EXPECT_GE(m->flashWindow(-3), 0);
    EXPECT_EQ(m->lastFlashCount(), 6);
    EXPECT_EQ(m->lastFlashInterval(), 800);
    m->flashWindow(3);
    EXPECT_EQ(m->lastFlashCount(), 3);

    // Sending a message runs the window procedure; WM_CLOSE ends the director.
    EXPECT_EQ(m->sendWindowMessage(0x200, 0, 0), 0);
    // This comes last because it ends the director; a pass of the main loop runs before isEnded()
    // is read.
    EXPECT_EQ(m->sendWindowMessage(WM_CLOSE, 0, 0), 0);
    veng::Director::getInstance()->mainLoop();
    EXPECT_TRUE(veng::Director::getInstance()->isEnded());
    WindModule::overrideScreenSize(0, 0, 0, 0);
}
