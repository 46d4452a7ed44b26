// The layer-centred input of "cc.Layer" from Lua: the state its setters keep
// in the layer's user object, the listeners they build, and real touches,
// keys and accelerations dispatched through the director to the layer's
// functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

extern "C" {
#include "lua.h"
}

#include "engine/2d/Layer.h"
#include "engine/director/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/deprecated/Dictionary.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/HeadlessStage.h"

using bindings_test::LuaCase;

namespace {

// A script registers functions that write to the global `got`, C++ then sends input through the
// view or the director, and `events()` reads back what was written and empties the list. These
// lines go in front of each chunk that `run` gets, which is why the chunks can use the local
// helpers, and why `got or {}` matters: a plain `{}` would wipe the entries noted since the chunk
// before. `note` counts with `select('#', ...)`, so a nil argument still shows up as the word nil.
// One call becomes one entry, its values parted by spaces.
const char* kLayerInputPrelude =
    "got = got or {}\n"
    "local function note(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring(select(i, ...)) "
    "end\n"
    "  got[#got + 1] = table.concat(t, ' ') end\n"
    "local function layerOnStage()\n"
    "  local l = cc.Layer:create() cc.Director:getInstance():getRunningScene():addChild(l) return l\n"
    "end\n" BINDINGS_TEST_STORED_FUNCTIONS;

// Joins a Lua state with a running scene that needs no window. The tests put their layer in the
// Lua global `layer`, not in a local, since that is where `touchListener()` and the checks of the
// state dictionary look for it between two chunks.
class LayerInputTest : public bindings_test::LuaCallTest, protected test_support::HeadlessStage {
protected:
    LayerInputTest() : LuaCallTest(kLayerInputPrelude) {}

    // Lua comes first and the stage second. A stage that does not open is a fatal failure here, so
    // the test body is not run.
    void SetUp() override {
        LuaCallTest::SetUp();
        ASSERT_TRUE(openStage("layers"));
    }

    // The clean-up chunk needs the Lua state and the running scene, so it goes before the base
    // class's TearDown. It drops the global `layer` and takes the layers off the scene, so neither
    // holds one into the next test.
    void TearDown() override {
        run("layer = nil got = {} cc.Director:getInstance():getRunningScene():removeAllChildren()");
        director->setOpenGLView(nullptr);
        LuaCallTest::TearDown();
    }

    // The touch listener the global `layer` keeps: its kind, swallow flag
    // and priority, as "oneByOne swallow scene", "allAtOnce fixed -128" or
    // "none".
    std::string touchListener() {
        // Three early answers tell apart where the chain ends: no layer in the global, a user
        // object that is absent or no dictionary, and a dictionary without a touch listener. A
        // failed setup therefore doesn't pass for "none", which is a valid outcome in the table.
        auto* layer = global<veng::Layer>("layer");
        if (!layer) return "no layer";
        auto* state = dynamic_cast<veng::__Dictionary*>(layer->getUserObject());
        if (!state) return "no state";
        // The two kinds are kept under separate keys. The one-by-one entry is looked up with its
        // exact type because the swallow flag is read from it; if both were present, it would be
        // the one described.
        auto* one =
            dynamic_cast<veng::EventListenerTouchOneByOne*>(state->objectForKey("touchListenerOneByOne"));
        // The base type is enough here: registration, node and priority are read through it, and
        // the text for this kind has no swallow word, as in "allAtOnce fixed -128".
        auto* all = dynamic_cast<veng::EventListener*>(state->objectForKey("touchListenerAllAtOnce"));
        veng::EventListener* listener = one ? static_cast<veng::EventListener*>(one) : all;
        if (!listener) return "none";
        std::string text = one ? "oneByOne" : "allAtOnce";
        if (one) text += one->isSwallowTouches() ? " swallow" : " through";
        // Asked before node and priority, because an unregistered listener can still be in the
        // dictionary. Without this check, one that hears nothing would be described as if it were
        // working.
        if (!listener->isRegistered()) return text + " detached";
        // A listener tied to the layer's own node takes its turn by the scene's order, so no
        // number is given. Otherwise the fixed priority is added, as in "oneByOne through fixed
        // 5".
        if (listener->getAssociatedNode() == layer) return text + " scene";
        return text + " fixed " + std::to_string(listener->getFixedPriority());
    }

    // Presses or releases the left button, which arrives as a touch. The window's y of 40 counts
    // from the top, and the functions hear it as 500, counted from the bottom. The Lua stack must
    // be as high afterwards as before, so a handler call that leaves a value behind fails here.
    void touch(bool down, float x) {
        const int top = lua_gettop(L);
        view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, down, x, 40);
        ASSERT_EQ(top, lua_gettop(L));
    }
    // Moves to x 120, so a release that follows a drag is sent at 120 too.
    void drag() {
        const int top = lua_gettop(L);
        view->handleMouseMove(120, 40);
        ASSERT_EQ(top, lua_gettop(L));
    }
    // Goes past the view straight to the dispatcher, for input built by hand. The events are
    // locals of the caller, which is enough because the functions have run by the time this
    // returns.
    void dispatch(veng::Event* event) {
        const int top = lua_gettop(L);
        director->getEventDispatcher()->dispatchEvent(event);
        ASSERT_EQ(top, lua_gettop(L));
    }
    // Reading also empties the list, so each expectation sees just what came since the last call.
    // Entries are parted by "; ", and an empty text means that nothing was heard.
    std::string events() { return run("local s = table.concat(got, '; ') got = {} return s"); }
};

// The handler's further values are all-at-once, priority and swallow. Cases that name no priority
// follow the scene, while -128 and 5 give a fixed one. Mode 0 asks for all at once and mode 2 for
// one by one. Some cases switch touches on before registering and some after, so options must take
// effect in both orders.
TEST_F(LayerInputTest, TheRegisteredOptionsDecideTheTouchListener) {
    const struct {
        const char* code;
        const char* listener;
    } cases[] = {
        // A function alone asks for one touch at a time, swallowed.
        {"layer:registerScriptTouchHandler(f) layer:setTouchEnabled(true)", "oneByOne swallow scene"},
        {"layer:setTouchEnabled(true)", "allAtOnce scene"},
        {"layer:setTouchEnabled(true) layer:registerScriptTouchHandler(f, true, -128, false)",
         "allAtOnce fixed -128"},
        {"layer:registerScriptTouchHandler(f) layer:setTouchEnabled(true) layer:setTouchMode(0)",
         "allAtOnce scene"},
        {"layer:setTouchEnabled(true) layer:setTouchMode(2)", "oneByOne through scene"},
        {"layer:registerScriptTouchHandler(f, false, 5) layer:setTouchEnabled(true) "
         "layer:setSwallowsTouches(false)",
         "oneByOne through fixed 5"},
        // Settings on a layer whose touches are off build nothing.
        {"layer:registerScriptTouchHandler(f, false, 3)", "none"},
        {"layer:setTouchEnabled(true) layer:setTouchEnabled(false)", "none"},
        // Unregistering detaches the listener and keeps every entry.
        {"layer:registerScriptTouchHandler(f) layer:setTouchEnabled(true) "
         "layer:unregisterScriptTouchHandler()",
         "oneByOne swallow detached"},
        // A user object that is no state dictionary is replaced, not read.
        {"layer:setUserObject(cc.Node:create()) layer:setTouchEnabled(true)", "allAtOnce scene"},
    };
    // Each case gets a new layer, so no state carries over from the case before. The older layers
    // stay on the scene until TearDown.
    for (const auto& c : cases) {
        ASSERT_EQ("", run(std::string("layer = layerOnStage() local f = function() end ") + c.code))
            << c.code;
        EXPECT_EQ(c.listener, touchListener()) << c.code;
    }
}

// Counting results with `select('#', ...)` tells no value from a nil, which would count as 1. One
// setter, whichever it is, is enough to make the other getters answer with their defaults. Flags
// follow Lua's truth: 1, 'yes' and even 0 switch on, nil switches off.
TEST_F(LayerInputTest, SettersAndGettersKeepTheirStateInTheLayer) {
    expectTable({
        // A layer that never used them answers nothing at all.
        {"local l = cc.Layer:create() return select('#', l:isTouchEnabled()), select('#', l:getTouchMode()), "
         "select('#', l:isSwallowsTouches()), select('#', l:isKeyboardEnabled()), "
         "select('#', l:isAccelerometerEnabled())",
         "0, 0, 0, 0, 0"},
        {"local l = cc.Layer:create() l:setUserObject(cc.Node:create()) return select('#', "
         "l:isTouchEnabled())",
         "0"},
        {"local l = cc.Layer:create() l:setTouchMode(2) return l:isTouchEnabled(), l:getTouchMode(), "
         "l:isSwallowsTouches(), l:isKeyboardEnabled(), l:isAccelerometerEnabled()",
         "false, 2, false, false, false"},
        {"local l = cc.Layer:create() l:registerScriptTouchHandler(print, true, 7.9) return "
         "l:getTouchMode(), "
         "l:isSwallowsTouches(), l:isTouchEnabled()",
         "0, true, false"},
        {"local l = layerOnStage() l:setTouchEnabled(1) l:setKeyboardEnabled('yes') "
         "l:setAccelerometerEnabled(0) "
         "l:setSwallowsTouches(nil) l:unregisterScriptTouchHandler() l:unregisterScriptKeypadHandler() "
         "return l:isTouchEnabled(), l:isKeyboardEnabled(), l:isAccelerometerEnabled(), "
         "l:isSwallowsTouches()",
         "true, true, true, false"},
        {"local l = layerOnStage() l:setTouchEnabled(true) l:registerScriptTouchHandler(print, true, -128, "
         "false) "
         "return l:isSwallowsTouches(), l:getTouchMode(), l:isTouchEnabled()",
         "false, 0, true"},
        // Every method returns nothing.
        {"local l = cc.Layer:create() return select('#', l:setTouchEnabled(false)), select('#', "
         "l:setTouchMode(1)), "
         "select('#', l:registerScriptTouchHandler(print)), select('#', l:setAccelerometerInterval(0.5))",
         "0, 0, 0, 0"},
    });
    // The table above has already set an interval and switched accelerometers, so the record is
    // emptied before the three calls that count.
    veng::CallRecorder::clear();
    ASSERT_EQ("",
              run("local l = layerOnStage() l:setAccelerometerInterval(0.25) l:setAccelerometerEnabled(true) "
                  "l:setAccelerometerEnabled(false)"));
    // The whole list is compared, in order: the interval reaches the device at once, even though
    // the accelerometer is still off, and each switch makes exactly one call.
    EXPECT_EQ((std::vector<std::string>{"Device::setAccelerometerInterval(0.25)",
                                        "Device::setAccelerometerEnabled(true)",
                                        "Device::setAccelerometerEnabled(false)"}),
              veng::CallRecorder::calls());
}

// The second column is the count named in the error text, without self. For the touch handler that
// text says 1 although it takes up to four values.
TEST_F(LayerInputTest, CountsAndSelfAreTested) {
    const char* methods[][2] = {
        {"registerScriptTouchHandler", "1"},
        {"unregisterScriptTouchHandler", "0"},
        {"registerScriptKeypadHandler", "1"},
        {"unregisterScriptKeypadHandler", "0"},
        {"registerScriptAccelerateHandler", "1"},
        {"unregisterScriptAccelerateHandler", "0"},
        {"setTouchEnabled", "1"},
        {"isTouchEnabled", "0"},
        {"setTouchMode", "1"},
        {"getTouchMode", "0"},
        {"setSwallowsTouches", "1"},
        {"isSwallowsTouches", "0"},
        {"setKeyboardEnabled", "1"},
        {"isKeyboardEnabled", "0"},
        {"setAccelerometerEnabled", "1"},
        {"isAccelerometerEnabled", "0"},
        {"setAccelerometerInterval", "1"},
    };
    for (const auto& m : methods) {
        const std::string name = m[0];
        // One value too many for most methods, but 1 + 4 = 5 for the touch handler, since 2 to 4
        // would be accepted.
        const int wrong = std::stoi(m[1]) + (name == "registerScriptTouchHandler" ? 4 : 1);
        std::string args;
        for (int i = 0; i < wrong; ++i) args += ", 1";
        // The texts are temporaries that live until this statement ends, so the table has to be
        // built inside the call. The second case passes a plain node and no values, even to
        // methods that want one, so self must be tested before the count.
        expectTable({
            {("return err(cc.Layer." + name + ", cc.Layer:create()" + args + ")").c_str(),
             ("cc.Layer:" + name + " has wrong number of arguments: " + std::to_string(wrong) +
              ", was expecting " + m[1] + "\n")
                 .c_str()},
            {("return err(cc.Layer." + name + ", cc.Node:create())").c_str(),
             ("invalid 'self' in function 'lua_veng_Layer_" + name + "'").c_str()},
        });
    }
    // Layers of derived classes have the methods; the touch handler takes one
    // to four values.
    expectTable({
        {"local l = cc.LayerColor:create() return err(l.registerScriptTouchHandler, l, print, false, 0, "
         "true, nil)",
         "cc.Layer:registerScriptTouchHandler has wrong number of arguments: 5, was expecting 1\n"},
        {"return select('#', cc.LayerColor:create():registerScriptTouchHandler(print, false, 0, true))", "0"},
    });
}

// `claim` is a global so that a later chunk can change the answer of the function already
// registered.
TEST_F(LayerInputTest, RealTouchesReachTheLayersFunction) {
    // One touch at a time: the began answer claims the touch.
    ASSERT_EQ(
        "", run("layer = layerOnStage() claim = true\n"
                "layer:registerScriptTouchHandler(function(...) note(...) if select(1, ...) == 'began' then "
                "return claim end end)\n"
                "layer:setTouchEnabled(true)"));
    touch(true, 100);
    drag();
    touch(false, 120);
    EXPECT_EQ("began 100 500; moved 120 500; ended 120 500", events());
    run("claim = false");
    touch(true, 100);
    drag();
    touch(false, 120);
    // With the touch refused at its start, the same press, drag and release give one entry instead
    // of three.
    EXPECT_EQ("began 100 500", events());
    // All at once: one flat list of x, y, id per phase.
    ASSERT_EQ(
        "",
        run("layer:registerScriptTouchHandler(function(phase, t) note(phase, #t, t[1], t[2]) end, true)"));
    // Registering anew with true while touches are on must swap the listener's kind at once,
    // without switching touches off and on.
    EXPECT_EQ("allAtOnce scene", touchListener());
    touch(true, 100);
    touch(false, 100);
    // The 3 is the length of the list: one touch gives x, y and id. The id itself is not noted.
    EXPECT_EQ("began 3 100 500; ended 3 100 500", events());
    // The same options again change only the function.
    auto* state = dynamic_cast<veng::__Dictionary*>(global<veng::Layer>("layer")->getUserObject());
    ASSERT_NE(nullptr, state);
    // Kept for its identity alone: the same address after the next registration shows that the
    // listener was not built anew.
    veng::Ref* listener = state->objectForKey("touchListenerAllAtOnce");
    ASSERT_EQ("", run("layer:registerScriptTouchHandler(function(phase) note('second', phase) end, true)"));
    EXPECT_EQ(listener, state->objectForKey("touchListenerAllAtOnce"));
    touch(true, 100);
    EXPECT_EQ("second began", events());
    // Ends the open touch. The "second ended" it causes is thrown away by `got = {}` in the next
    // chunk.
    touch(false, 100);
    // Unregistered, the layer hears nothing, and touches stay on.
    ASSERT_EQ("", run("got = {} layer:unregisterScriptTouchHandler()"));
    touch(true, 100);
    touch(false, 100);
    // The noted entries are joined onto the flag, so a single stray one would make the text differ
    // from "true".
    EXPECT_EQ("true", run("return tostring(layer:isTouchEnabled()) .. table.concat(got)"));
}

TEST_F(LayerInputTest, KeysAndAccelerationReachTheLayersFunctions) {
    ASSERT_EQ("", run("layer = layerOnStage()\n"
                      "layer:registerScriptKeypadHandler(function(...) note('key', ...) end)\n"
                      "layer:registerScriptAccelerateHandler(function(...) note('acc', ...) end)"));
    using Key = veng::EventKeyboard::KeyCode;
    // One press and three releases: the press of the back key and the release of an ordinary key
    // are there to be ignored.
    veng::EventKeyboard backDown(Key::KEY_BACK, true), backUp(Key::KEY_BACK, false),
        menuUp(Key::KEY_MENU, false), otherUp(Key::KEY_A, false);
    // Four different values, so that a swapped pair would show in "acc 0.5 -1 2 3".
    veng::Acceleration a;
    a.x = 0.5;
    a.y = -1;
    a.z = 2;
    a.timestamp = 3;
    veng::EventAcceleration acceleration(a);
    // Registering builds no listener: input arrives once it is switched on.
    dispatch(&backUp);
    dispatch(&acceleration);
    EXPECT_EQ("", events());
    ASSERT_EQ("", run("layer:setKeyboardEnabled(true) layer:setAccelerometerEnabled(true)"));
    dispatch(&backDown);
    dispatch(&backUp);
    dispatch(&menuUp);
    dispatch(&otherUp);
    dispatch(&acceleration);
    // Five events were sent and three are heard, in the order of sending.
    EXPECT_EQ("key backClicked; key menuClicked; acc 0.5 -1 2 3", events());
    // Switched off, the old listener stays in the state, detached.
    ASSERT_EQ("", run("layer:setKeyboardEnabled(false) layer:unregisterScriptAccelerateHandler()"));
    // The two inputs are silenced in different ways, the keys by the switch and the acceleration
    // by unregistering its function. The keyboard listener is fetched from the state to show that
    // it is still there but not registered.
    auto* state = dynamic_cast<veng::__Dictionary*>(global<veng::Layer>("layer")->getUserObject());
    ASSERT_NE(nullptr, state);
    auto* keyboard = dynamic_cast<veng::EventListener*>(state->objectForKey("keyboardListener"));
    ASSERT_NE(nullptr, keyboard);
    EXPECT_FALSE(keyboard->isRegistered());
    dispatch(&backUp);
    dispatch(&acceleration);
    EXPECT_EQ("", events());
}

// Keys typed in the window reach the keypad function by the engine's codes:
// Escape is the back key and Menu the menu key, on release; Backspace, which
// deletes text, is neither.
TEST_F(LayerInputTest, KeysTypedInTheWindowReachTheKeypadFunction) {
    ASSERT_EQ("", run("layer = layerOnStage() layer:setKeyboardEnabled(true)\n"
                      "layer:registerScriptKeypadHandler(function(...) note('key', ...) end)"));
    const struct {
        const char* key;
        int windowKey;
        const char* heard;
    } cases[] = {
        {"Escape", 256, "key backClicked"},
        {"Menu", 348, "key menuClicked"},
        {"Backspace", 259, ""},
        {"A", 65, ""},
        {"Enter", 257, ""},
    };
    // The press is checked apart from the release, so a function called on both would fail at the
    // first check. `events()` empties the list each time, so one key's entry cannot count for the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const int top = lua_gettop(L);
        view->handleKey(c.windowKey, true);
        EXPECT_EQ("", events());
        view->handleKey(c.windowKey, false);
        ASSERT_EQ(top, lua_gettop(L));
        EXPECT_EQ(c.heard, events());
    }
}

}  // namespace
