// WindModule without a window: the state it keeps, the helpers, message
// forwarding to Lua, and what it answers without a view or native window.
#include "AppTestSupport.h"

#include "app/AppShell.h"
#include "app/WindModule.h"
#include "engine/veng.h"
#include "runtime/tolua_fix.h"
#include "script/LuaEngine.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using apptest::runLua;

// Drives the module directly and through its Lua class, and checks return values, kept state and
// message delivery without a view, with a headless view that has no native window, and with a
// window procedure installed. Messages travel two ways: dispatchWindowMessage hands one to the
// registered handler, a script function or plain C++, while sendWindowMessage hands one to the
// installed procedure. The instance and the keyboard state are reached statically and would carry
// over between tests, so each test starts with both reset.
class WindModuleTest : public apptest::ClientLuaTest {
protected:
    void SetUp() override {
        // Dropped before the base class sets up, so that the next getInstance() builds a module
        // with its starting values, such as a title height of 25 and position flags of 0x40.
        WindModule::destroyInstance();
        ClientLuaTest::SetUp();
        // The key state is reached through a static call and not through the instance, so it is
        // cleared on its own; a key noted as pressed in one test would otherwise still count in
        // the next.
        WindModule::keyboardState().clear();
    }
    void TearDown() override {
        // A handler registered from a script refers to a function in the Lua state, so the module
        // goes before the base class's teardown.
        WindModule::destroyInstance();
        ClientLuaTest::TearDown();
    }
};

TEST_F(WindModuleTest, WithoutAViewEveryWindowOperationAnswersMinusOne) {
    WindModule* m = WindModule::getInstance();
    EXPECT_EQ(m->getWndModule(), 1);
    EXPECT_EQ(m->isTitle(), 1);
    EXPECT_EQ(m->getVitureTitleH(), 25);
    EXPECT_EQ(m->dispatchWindowMessage(0, 0, 0), -1) << "no handler registered";
    EXPECT_EQ(m->getInsertAfter(), 0);
    EXPECT_EQ(m->getPosFlags(), 0x40u);
    // The calls run in the order written while the array is being filled, before the loop compares
    // a single result. isWindowMinix() answers 0 here, not -1, so 1 is subtracted to let it share
    // the table.
    const std::pair<const char*, int> cases[] = {
        {"setWndModule(1)", m->setWndModule(1)},
        {"setWndModule(2)", m->setWndModule(2)},
        {"delTitle(1)", m->delTitle(1)},
        {"centerWnd()", m->centerWnd()},
        {"setWndPos", m->setWndPos(1, 0, 0, 1, 1, 5)},
        {"size", m->size(800, 600, 1)},
        {"position", m->position(1, 2)},
        {"flashWindow", m->flashWindow(1)},
        {"showWindow", m->showWindow(5)},
        {"sendWindowMessage", m->sendWindowMessage(0x10, 0, 0)},
        {"isWindowMinix", m->isWindowMinix() - 1},
        {"setTextFromClipboard", m->setTextFromClipboard("x")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, -1) << c.first;
    // The table has already called setWndPos with order code 1, which would have made this -1, and
    // delTitle(1), which would have made the title flag 0. Both still hold their starting values.
    EXPECT_EQ(m->getInsertAfter(), 0) << "nothing changed without a view";
    EXPECT_EQ(m->isTitle(), 1);
    EXPECT_EQ(m->getTextFromClipboard(), "");
    m->setGLView(nullptr);  // ignored
    EXPECT_EQ(m->getGLView(), nullptr);
}

TEST_F(WindModuleTest, HeadlessViewKeepsStateAndReportsFailedWindowCalls) {
    ::setenv("VELTRINE_HEADLESS", "1", 1);
    auto* view = veng::GLViewImpl::createWithRect("GAME ENGINE", veng::Rect(-1000, -1000, 960, 540), 1.0f);
    WindModule* m = WindModule::getInstance();
    m->setGLView(view);
    // Taking the title away needs only a view: the call succeeds and the flag drops to 0 although
    // there is no native window.
    EXPECT_EQ(m->delTitle(1), 1);
    EXPECT_EQ(m->isTitle(), 0);
    EXPECT_EQ(m->setWndModule(2), -1) << "no native window";
    // The refused change to mode 2 leaves the stored mode as it was.
    EXPECT_EQ(m->getWndModule(), 1);
    EXPECT_EQ(m->centerWnd(), 0);
    // The 0 reports the failed native call, but the rest of the work is done: the order and flag
    // codes are translated and stored, and the view takes the new frame size.
    EXPECT_EQ(m->setWndPos(1, 10, 20, 640, 480, 2), 0);
    EXPECT_EQ(m->getInsertAfter(), -1);  // HWND_TOPMOST kept for later calls
    EXPECT_EQ(m->getPosFlags(), 1u);     // SWP_NOSIZE
    EXPECT_EQ(view->getFrameSize().width, 640);
    EXPECT_EQ(m->setWndPos(9, 0, 0, 960, 540, 9), 0);
    EXPECT_EQ(m->getInsertAfter(), -1);  // codes outside the table keep the old values
    EXPECT_EQ(m->getPosFlags(), 1u);
    // Unlike setWndPos, size() answers 1 once the view is resized, even with no native window
    // behind it.
    EXPECT_EQ(m->size(800, 600, 0), 1);
    EXPECT_EQ(view->getFrameSize().height, 600);
    EXPECT_EQ(m->flashWindow(0), -1);
    EXPECT_EQ(m->isWindowMinix(), 0);
    EXPECT_EQ(m->setTextFromClipboard("x"), -1);
}

TEST_F(WindModuleTest, ResizeWithExtremeSizesFromLuaCentresWithoutOverflow) {
    // Out-of-range numbers reach size() as -2147483648; the centring
    // arithmetic must not overflow on them or on the other extreme.
    ::setenv("VELTRINE_HEADLESS", "1", 1);
    auto* view = veng::GLViewImpl::createWithRect("GAME ENGINE", veng::Rect(-1000, -1000, 960, 540), 1.0f);
    WindModule::getInstance()->setGLView(view);
    // The first and third cases leave out the last argument of size(), which is optional. Both
    // -3e9 and 3e9 arrive as -2147483648, as does the NaN from 0/0, so the first two cases cover
    // the low extreme and the third the high one.
    apptest::expectLuaCases(L,
                            {
                                {"return WindModule:getInstance():size(-3e9, 3e9)", true, "1"},
                                {"return WindModule:getInstance():size(0/0, -2147483648, 0)", true, "1"},
                                {"return WindModule:getInstance():size(2147483647, 2147483647)", true, "1"},
                            });
    // A float cannot hold 2147483647 exactly; the stored width and the literal both round to
    // 2147483648, so they compare equal.
    EXPECT_EQ(view->getFrameSize().width, 2147483647.0f);
}

TEST_F(WindModuleTest, LuaClassHelpersAndErrors) {
    // Each case gives a script, whether it succeeds, and its result or error text. The byte and
    // word helpers return signed values: the high byte of 0x1280 is 0x12, or 18, but that of
    // 0x8000 is 0x80, which reads as -128. Arguments beyond 32 bits wrap: 4294967296 + 0x10000
    // keeps only 0x10000, whose high word is 1. The "11" is two results of 1 joined as text, not a
    // number.
    apptest::expectLuaCases(
        L, {
               {"local w = WindModule:getInstance() return w:highByte(0x1280)", true, "18"},
               {"local w = WindModule:getInstance() return w:highByte(0x8000)", true, "-128"},
               {"local w = WindModule:getInstance() return w:lowerWord(0xFFFF)", true, "-1"},
               {"local w = WindModule:getInstance() return w:highWord(0x7FFF0000)", true, "32767"},
               {"local w = WindModule:getInstance() return w:highWord(0xFFFF0000)", true, "-1"},
               {"local w = WindModule:getInstance() return w:lowerByte(0x17F)", true, "127"},
               {"local w = WindModule:getInstance() return w:lowerByte(-1)", true, "-1"},
               {"local w = WindModule:getInstance() return w:highWord(4294967296 + 0x10000)", true, "1"},
               {"local w = WindModule:getInstance() w:setVitureTitleH(40) return w:getVitureTitleH()", true,
                "40"},
               {"local w = WindModule:getInstance() return w:getWndModule() .. w:isTitle()", true, "11"},
               {"local w = WindModule:getInstance() return w:size(800, 600)", true, "-1"},
               {"return WindModule:getInstance() == WindModule:getInstance()", true, "true"},
               {"return WindModule:getInstance():setWndPos(1, 2, 3, 4, 5)", false,
                "error in function 'setWndPos'."},
               {"return WindModule.setWndPos(nil, 1, 2, 3, 4, 5, 6)", false,
                "invalid 'self' in function 'setWndPos'"},
               {"return WindModule:getInstance():highByte('x')", false, "error in function 'highByte'."},
               {"return WindModule:getInstance():centerWnd(1)", false, "error in function 'centerWnd'."},
               {"return WindModule:getInstance():regWndPro(nil)", false, "error in function 'regWndPro'."},
               {"return WindModule:getInstance():regWndPro(5)", false, "error in function 'regWndPro'."},
               {"return WindModule:getInstance():setTextFromClipboard()", false,
                "error in function 'setTextFromClipboard'."},
               // nil passes the text test and offers an empty text (no window here: -1).
               {"return WindModule:getInstance():setTextFromClipboard(nil)", true, "-1"},
               {"return WindModule.getInstance()", false, "error in function 'getInstance'."},
           });
}

TEST_F(WindModuleTest, RegisteredHandlerReceivesEveryMessageAsSignedIntegers) {
    WindModule* m = WindModule::getInstance();
    // With no handler nothing reaches Lua.
    const int top = lua_gettop(L);
    EXPECT_EQ(m->dispatchWindowMessage(0x201, 1, 0x00180010), -1);
    EXPECT_EQ(lua_gettop(L), top);

    // The script formats each message as decimal text, so a value delivered as unsigned would show
    // up as a different string.
    ASSERT_TRUE(runLua(L,
                       "seen = {} WindModule:getInstance():regWndPro(function(msg, w, l) "
                       "seen[#seen + 1] = string.format('%d,%d,%d', msg, w, l) end)")
                    .ok);
    // Kept so that the test can ask later whether this function was released.
    const int firstId = toluafix_last_function_id();
    EXPECT_GT(firstId, 0);
    EXPECT_EQ(m->dispatchWindowMessage(0x201, 1, 0x00180010), 1);
    EXPECT_EQ(m->dispatchWindowMessage(0x20A, static_cast<std::int32_t>(0xFF880000u), -1), 1);
    // A message the shell's procedure sees is forwarded once, before the engine's handling.
    AppShell::getInstance()->windowProc(0x200, 0, 0x00050006);
    // Three deliveries have run by now, and none may leave a value on the Lua stack.
    EXPECT_EQ(lua_gettop(L), top);
    // 0x00180010 is 24 * 65536 + 16 = 1572880. 0xFF880000 has the high word -120, and -120 * 65536
    // = -7864320. The last entry is the message that came through the shell, 0x200 with 5 * 65536
    // + 6 = 327686.
    EXPECT_EQ(runLua(L, "return table.concat(seen, ';')").text, "513,1,1572880;522,-7864320,-1;512,0,327686");

    // A second registration replaces the first and releases its function.
    ASSERT_TRUE(runLua(L, "WindModule:getInstance():regWndPro(function(msg) seen2 = msg end)").ok);
    EXPECT_NE(toluafix_last_function_id(), firstId);
    m->dispatchWindowMessage(0x10, 0, 0);
    // The list still has three entries, so the first function was not called again; the new one
    // got 0x10, which is 16.
    EXPECT_EQ(runLua(L, "return #seen .. ',' .. seen2").text, "3,16");
    // Pushing the id of a released function gives nil, which is how the release shows.
    toluafix_push_function(L, firstId);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

// The module's handler is plain C++. One that replaces itself while it runs
// keeps its own state until it returns; the next message reaches the new one.
TEST_F(WindModuleTest, CppHandlerGetsSignedWordsAndMayReplaceItself) {
    WindModule* m = WindModule::getInstance();
    std::vector<std::string> seen;
    const std::string label = "first ";
    m->regWndPro([&seen, m, label](std::int32_t message, std::int32_t wParam, std::int32_t lParam) {
        // Registering from inside the running handler replaces the very closure being executed.
        // Its captures have to stay alive until it returns.
        m->regWndPro([&seen](std::int32_t next, std::int32_t, std::int32_t) {
            seen.push_back("second " + std::to_string(next));
        });
        // Reads the captured label and the reference to seen after the replacement, so the test
        // depends on the old closure's state still being there.
        seen.push_back(label + std::to_string(message) + "," + std::to_string(wParam) + "," +
                       std::to_string(lParam));
    });
    EXPECT_EQ(m->dispatchWindowMessage(0x20A, static_cast<std::int32_t>(0xFF880000u), -1), 1);
    EXPECT_EQ(m->dispatchWindowMessage(0x10, 0, 0), 1);
    // An empty handler unregisters, after which a dispatch answers -1 as if none had ever been
    // set.
    m->regWndPro(nullptr);
    EXPECT_EQ(m->dispatchWindowMessage(0x10, 0, 0), -1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 522,-7864320,-1", "second 16"}));
}

// A script's handler that registers another while it runs finishes its own
// delivery; its function is released once the dispatch returns, and the
// next message reaches the new one.
TEST_F(WindModuleTest, ScriptHandlerReplacedDuringItsDeliveryFinishesFirst) {
    WindModule* m = WindModule::getInstance();
    // The handler registers its successor first and then forces a full collection, so it records
    // its own message only after both have had a chance to take its function away.
    ASSERT_TRUE(
        runLua(L,
               "seen = {} WindModule:getInstance():regWndPro(function(msg) "
               "  WindModule:getInstance():regWndPro(function(next) seen[#seen + 1] = 'second ' .. next end) "
               "  collectgarbage() seen[#seen + 1] = 'first ' .. msg end)")
            .ok);
    // Read before the dispatch, because the handler registers a second function and the last id
    // then belongs to that one.
    const int firstId = toluafix_last_function_id();
    const int top = lua_gettop(L);
    EXPECT_EQ(m->dispatchWindowMessage(0x201, 1, 2), 1);
    EXPECT_EQ(lua_gettop(L), top);
    toluafix_push_function(L, firstId);
    EXPECT_TRUE(lua_isnil(L, -1)) << "released once its dispatch returned";
    lua_pop(L, 1);
    EXPECT_EQ(m->dispatchWindowMessage(0x10, 0, 0), 1);
    EXPECT_EQ(runLua(L, "return table.concat(seen, ';')").text, "first 513;second 16");
    m->regWndPro(nullptr);
}

TEST_F(WindModuleTest, SentMessagesGoToTheInstalledWindowProcedure) {
    ::setenv("VELTRINE_HEADLESS", "1", 1);
    auto* view = veng::GLViewImpl::createWithRect("GAME ENGINE", veng::Rect(-1000, -1000, 960, 540), 1.0f);
    WindModule* m = WindModule::getInstance();
    m->setGLView(view);
    EXPECT_EQ(m->sendWindowMessage(0x10, 0, 0), -1) << "no procedure installed";
    // The procedure receives its arguments as unsigned words and returns a signed result, which
    // sendWindowMessage passes back unchanged: 0x10 + 2 + 3 = 0x15, and from Lua 512 + 1 + 1 =
    // 514.
    m->setWindowProcedure([](std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
        return static_cast<std::int32_t>(message + wParam + lParam);
    });
    EXPECT_EQ(m->sendWindowMessage(0x10, 2, 3), 0x15);
    EXPECT_EQ(runLua(L, "return WindModule:getInstance():sendWindowMessage(0x200, 1, 1)").text, "514");
}

TEST_F(WindModuleTest, KeyStateAndCtrlChords) {
    WindModule* m = WindModule::getInstance();
    EXPECT_EQ(m->isCtrlDown(0, 0), 0);
    WindModule::keyboardState().noteKey(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS);
    EXPECT_EQ(m->isCtrlDown(0, 0), 1);
    // With this bit set in the second argument the answer is 0 even while the key is held.
    EXPECT_EQ(m->isCtrlDown(0, 0x20000000), 0);
    // A held key reads as a negative state, since the top bit of the value is set. The Lua check
    // asks for the same key, 17 being 0x11.
    EXPECT_LT(m->getKeyState(0x11), 0);
    EXPECT_EQ(runLua(L, "return WindModule:getInstance():getKeyState(17) < 0").text, "true");
    WindModule::keyboardState().noteKey(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE);
    // Toggled but up still counts, as any state bit does.
    EXPECT_EQ(m->isCtrlDown(0, 0), 1);
    // The bit also overrides the toggle state that is left after the release.
    EXPECT_EQ(runLua(L, "return WindModule:getInstance():isCtrlDown(0, 0x20000000)").text, "0");
}
