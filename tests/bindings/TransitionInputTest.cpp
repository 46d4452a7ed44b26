// No input reaches a scene while a transition runs: the dispatcher's input
// is suspended from the transition's entering to its leaving, so neither
// scene's listeners nor the fixed ones hear a touch, a mouse event or a key
// begin in between, and a touch begun before is heard again by its claimer
// after. What began before and ends meanwhile ends for those that heard it
// begin; input comes back as the script last set it. Each case works the
// view's mouse and keys through frames of a chosen time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bindings/PointerStageTest.h"

namespace {

// listen(tag[, node]): touch listeners noting "tag began" and so on, on the
// node, or at a fixed priority without one; mouse and key listeners at a
// fixed priority note "mouse" (any mouse event) and "key". key() dispatches
// a key; heard()
// joins what was noted with blanks, and forgets it. scenes(): the running
// scene and a fresh one, each with a node that listens ("a" and "b").
const char* kTransitionPrelude = BINDINGS_TEST_POINTER
    "local director = cc.Director:getInstance()\n"
    "local d = director:getEventDispatcher()\n"
    "local function listen(tag, node)\n"
    "  local l = cc.EventListenerTouchOneByOne:create()\n"
    "  for kind, step in pairs({[40] = 'began', [41] = 'moved', [42] = 'ended', [43] = 'cancelled'}) do\n"
    "    l:registerScriptHandler(function() seen[#seen + 1] = tag .. ' ' .. step return true end, kind)\n"
    "  end\n"
    "  if node then d:addEventListenerWithSceneGraphPriority(l, node)\n"
    "  else d:addEventListenerWithFixedPriority(l, 1) end\n"
    "end\n"
    "local function listenToMouseAndKeys()\n"
    "  local m = cc.EventListenerMouse:create()\n"
    "  for kind = 48, 51 do m:registerScriptHandler(function() seen[#seen + 1] = 'mouse' end, kind) end\n"
    "  d:addEventListenerWithFixedPriority(m, 2)\n"
    "  local k = cc.EventListenerKeyboard:create()\n"
    "  k:registerScriptHandler(function() seen[#seen + 1] = 'key' end, 38)\n"
    "  d:addEventListenerWithFixedPriority(k, 2)\n"
    "end\n"
    "local function key() d:dispatchEvent(cc.EventKeyboard:new(65, true)) end\n"
    "local function heard()\n"
    "  local s = table.concat(seen, ' ') seen = {} return s\n"
    "end\n"
    "local function scenes()\n"
    "  local a, b = director:getRunningScene(), cc.Scene:create()\n"
    "  local nodeA, nodeB = cc.Node:create(), cc.Node:create()\n"
    "  a:addChild(nodeA) b:addChild(nodeB)\n"
    "  listen('a', nodeA) listen('b', nodeB)\n"
    "  return a, b\n"
    "end\n";

class TransitionInputTest : public bindings_test::PointerStageTest {
protected:
    TransitionInputTest() : PointerStageTest(kTransitionPrelude, "transitions") {}

    // Lua's keyboard(windowKey, down) and mouseButton(button, down): the
    // view's key and mouse button, as the window reports them.
    void SetUp() override {
        PointerStageTest::SetUp();
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, keyboardFromLua, 1);
        lua_setglobal(L, "keyboard");
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, mouseButtonFromLua, 1);
        lua_setglobal(L, "mouseButton");
    }

private:
    static int keyboardFromLua(lua_State* L) {
        auto* test = static_cast<TransitionInputTest*>(lua_touserdata(L, lua_upvalueindex(1)));
        const auto key = static_cast<int>(luaL_checkinteger(L, 1));
        const bool down = lua_toboolean(L, 2) != 0;
        test->input([&] { test->view->handleKey(key, down); });
        return 0;
    }
    static int mouseButtonFromLua(lua_State* L) {
        auto* test = static_cast<TransitionInputTest*>(lua_touserdata(L, lua_upvalueindex(1)));
        const auto button = static_cast<int>(luaL_checkinteger(L, 1));
        const bool down = lua_toboolean(L, 2) != 0;
        test->input([&] { test->view->handleMouseButton(button, down, 700, 100); });
        return 0;
    }
};

// The transitions a script can make, each taking the scene b.
const char* const kTransitionKinds[] = {
    // clang-format off
    "cc.TransitionFade:create(0.5, b)",
    "cc.TransitionFade:create(0.5, b, {r = 1, g = 2, b = 3})",
    "cc.TransitionCrossFade:create(0.5, b)",
    "cc.TransitionSlideInL:create(0.5, b)",
    "cc.TransitionSlideInB:create(0.5, b)",
    "cc.TransitionMoveInR:create(0.5, b)",
    "cc.TransitionFlipX:create(0.5, b)",
    "cc.TransitionZoomFlipY:create(0.5, b, 1)",
    "cc.TransitionPageTurn:create(0.5, b, true)",
    "cc.TransitionProgressRadialCW:create(0.5, b)",
    "cc.TransitionSplitRows:create(0.5, b)",
    "cc.TransitionFadeUp:create(0.5, b)",
    "cc.TransitionTurnOffTiles:create(0.5, b)",
    "cc.TransitionShrinkGrow:create(0.5, b)",
    "cc.TransitionRotoZoom:create(0.5, b)",
    "cc.TransitionJumpZoom:create(0.5, b)",
    "cc.TransitionScene:create(0.5, b)",
    // clang-format on
};

TEST_F(TransitionInputTest, NoListenerHearsInputWhileATransitionOfAnyKindRuns) {
    for (const char* kind : kTransitionKinds) {
        // A touch begun before the transition: its claimers are the first
        // scene's node and the fixed listener, which alone still runs after.
        // Then a tap during a second transition.
        EXPECT_EQ(
            "true true true, a began fixed began mouse, , fixed ended mouse b began fixed began mouse "
            "b ended fixed ended mouse key, ",
            run(std::string("local a, b = scenes() listen('fixed') listenToMouseAndKeys()\n"
                            "local function make(b) return ") +
                kind +
                " end\n"
                "local before = d:isEnabled()\n"
                "press(100, 100)\n"
                "director:replaceScene(make(b)) stepFrames(1)\n"
                "local during = d:isEnabled()\n"
                "local early = heard()\n"
                "move(110, 110) key() stepFrames(20) move(120, 120) key()\n"
                "local quiet = heard()\n"
                "stepFrames(20)\n"
                "local after = d:isEnabled()\n"
                "release(100, 100) tap(300, 300) key()\n"
                "local heardAfter = heard()\n"
                "director:replaceScene(make(cc.Scene:create())) stepFrames(1)\n"
                "tap(300, 300) key() local second = heard() stepFrames(40)\n"
                "return table.concat({tostring(before), tostring(during), tostring(after)}, ' '),\n"
                "  early, quiet, heardAfter, second"))
            << kind;
        run("cc.Director:getInstance():getRunningScene():removeAllChildren()\n"
            "cc.Director:getInstance():getEventDispatcher():removeAllEventListeners()");
    }
}

// The dispatcher answers the script's own switch, whatever transitions run:
// a script that saves it, turns input off while a scene loads and restores
// what it saved, before a transition, in the incoming scene's enter handler,
// in a frame of the transition or after it, reads back what it set and has
// input back once the transition has ended; one that turns input off for
// good keeps it off. A key sent after the transition tells.
TEST_F(TransitionInputTest, TheDispatcherAnswersTheScriptsOwnSwitch) {
    const std::string save = "saved = d:isEnabled() d:setEnabled(false) ";
    const std::string restore = "d:setEnabled(saved) ";
    struct Case {
        std::string before, entering, during, after;
        const char* expected;  // what was saved, the switch at the end, what the key reached
    };
    const Case cases[] = {
        {save + restore, "", "", "", "true true key"},
        {save, restore, "", "", "true true key"},
        {save, "", restore, "", "true true key"},
        {"", save + restore, "", "", "true true key"},
        // Saved in the enter handler, restored while the transition runs.
        {"", save, restore, "", "true true key"},
        {"", save, "", restore, "true true key"},
        {"", "", save + restore, "", "true true key"},
        {"", "", save, restore, "true true key"},
        {"", "", "", save + restore, "true true key"},
        // Off for good, before, inside or after the transition.
        {"d:setEnabled(false) " + save, restore, "", "", "false false "},
        {"", "d:setEnabled(false)", "", "", "nil false "},
        {"", "", "d:setEnabled(false)", "", "nil false "},
        {"d:setEnabled(false)", save, "", restore, "false false "},
    };
    std::vector<std::string> launches;
    for (const char* kind : kTransitionKinds)
        launches.push_back(std::string("director:replaceScene(") + kind + ")");
    launches.push_back("director:pushScene(cc.TransitionSlideInR:create(0.5, b))");
    for (const std::string& launch : launches) {
        for (const Case& c : cases) {
            EXPECT_EQ(c.expected,
                      run("saved = nil local a, b = scenes() listenToMouseAndKeys()\n"
                          "local loading = true\n"
                          "b:registerScriptHandler(function(e)\n"
                          "  if e == 'enter' and loading then loading = false " +
                          c.entering + " end end)\n" + c.before + "\n" + launch +
                          " stepFrames(2)\n"
                          "local running = tolua.type(director:getRunningScene()) ~= 'cc.Scene'\n" +
                          c.during + "\nstepFrames(40)\n" + c.after +
                          "\nheard() key()\n"
                          "return (running and tostring(saved) or 'too late') .. ' ' .. "
                          "tostring(d:isEnabled()) .. ' ' .. "
                          "heard()"))
                << launch << "\n"
                << c.before << " / " << c.entering << " / " << c.during << " / " << c.after;
            run("d:setEnabled(true) d:removeAllEventListeners()\n"
                "director:popToRootScene() stepFrames(3) director:getRunningScene():removeAllChildren()");
        }
    }
}

TEST_F(TransitionInputTest, InputStaysOffUntilTheLastRunningTransitionLeaves) {
    expectEach({
        // A transition given as another's incoming scene runs after it:
        // input comes back when it hands over in turn.
        {"local a, b = scenes()\n"
         "director:replaceScene(cc.TransitionFade:create(0.25, cc.TransitionSlideInL:create(0.25, b)))\n"
         "stepFrames(1) local first = d:isEnabled()\n"
         "stepFrames(20) local handedOver = d:isEnabled() tap(300, 300)\n"
         "stepFrames(20) local last = d:isEnabled() tap(300, 300)\n"
         "return first, handedOver, last, heard()",
         "true, true, true, b began b ended"},
        // Replaced before it ends, it turns input on as it leaves.
        {"local a, b = scenes()\n"
         "director:replaceScene(cc.TransitionFade:create(10, b)) stepFrames(2)\n"
         "local during = d:isEnabled()\n"
         "local c = cc.Scene:create() local nodeC = cc.Node:create() c:addChild(nodeC) listen('c', nodeC)\n"
         "director:replaceScene(c) stepFrames(2) tap(300, 300)\n"
         "return during, d:isEnabled(), heard()",
         "true, true, c began c ended"},
        // Pushed and popped: off while each transition runs.
        {"local a, b = scenes()\n"
         "director:pushScene(cc.TransitionSlideInR:create(0.2, b)) stepFrames(2) local pushing = "
         "d:isEnabled()\n"
         "stepFrames(20) local pushed = d:isEnabled() tap(300, 300)\n"
         "director:popScene() stepFrames(2) local popped = d:isEnabled() tap(300, 300)\n"
         "return pushing, pushed, popped, heard()",
         "true, true, true, b began b ended a began a ended"},
        // A transition that finishes at once lets input through in the frame
        // after the switch.
        {"local a, b = scenes()\n"
         "director:replaceScene(cc.TransitionFade:create(0.5, b)) stepFrames(1)\n"
         "director:getRunningScene():finish() stepFrames(1) tap(300, 300)\n"
         "return d:isEnabled(), heard()",
         "true, b began b ended"},
    });
}

// strokes(): listeners of fixed priority that note key presses and releases
// ("P27", "R27"), mouse buttons going down and up ("D0", "U1"), a touch's
// steps ("fixed began") and the touches' steps all at once ("all began"),
// beside the scenes' listeners ("a", "b"). The right arrow's window key is
// 262 (the engine's 27).
const char* kStrokes =
    "local function strokes()\n"
    "  local k = cc.EventListenerKeyboard:create()\n"
    "  k:registerScriptHandler(function(code) seen[#seen + 1] = 'P' .. code end, 38)\n"
    "  k:registerScriptHandler(function(code) seen[#seen + 1] = 'R' .. code end, 39)\n"
    "  d:addEventListenerWithFixedPriority(k, 3)\n"
    "  local m = cc.EventListenerMouse:create()\n"
    "  m:registerScriptHandler(function(e) seen[#seen + 1] = 'D' .. e:getMouseButton() end, 48)\n"
    "  m:registerScriptHandler(function(e) seen[#seen + 1] = 'U' .. e:getMouseButton() end, 49)\n"
    "  d:addEventListenerWithFixedPriority(m, 4)\n"
    "  local all = cc.EventListenerTouchAllAtOnce:create()\n"
    "  for kind, step in pairs({[44] = 'began', [45] = 'moved', [46] = 'ended', [47] = 'cancelled'}) do\n"
    "    all:registerScriptHandler(function() seen[#seen + 1] = 'all ' .. step end, kind)\n"
    "  end\n"
    "  d:addEventListenerWithFixedPriority(all, 5)\n"
    "  listen('fixed')\n"
    "end\n";

// What began before a transition ends for those that heard it begin, when
// it ends during the transition (a touch as a cancel, as soon as it comes);
// nothing else reaches a listener meanwhile. After the transition all is as
// before. Each case presses before the transition, lets go `during` it (the
// release heard then is noted before the transition's end), then `after`.
TEST_F(TransitionInputTest, WhatBeganBeforeATransitionEndsForThoseThatHeardIt) {
    struct Case {
        const char* pressed;
        const char* during;
        const char* after;
        const char* expected;  // heard when pressed | during | after
    };
    const Case cases[] = {
        {"keyboard(262, true)", "keyboard(262, false)", "", "P27 | R27 | "},
        {"keyboard(262, true)", "", "keyboard(262, false)", "P27 |  | R27"},
        // The left button is the touch: its claimers hear it cancelled, and
        // so does the listener that heard it begin with all the others.
        {"press(100, 100)", "release(100, 100)", "",
         "a began fixed began all began D0 | a cancelled fixed cancelled all cancelled U0 | "},
        {"mouseButton(1, true)", "mouseButton(1, false)", "", "D1 | U1 | "},
        // A key pressed, and a button, during the transition begin nothing:
        // their release during it is heard by nobody.
        {"",
         "keyboard(262, true) keyboard(262, false) mouseButton(1, true) mouseButton(1, false) tap(100, 100)",
         "", " |  | "},
        // Moves and other keys of what began before stay unheard.
        {"press(100, 100) keyboard(262, true)",
         "move(150, 150) keyboard(263, true) keyboard(263, false)\n"
         "keyboard(262, false) release(150, 150)",
         "", "a began fixed began all began D0 P27 | R27 a cancelled fixed cancelled all cancelled U0 | "},
        // Each listener hears what it heard begin: one added meanwhile hears
        // nothing of it, one removed meanwhile nothing either.
        {"keyboard(262, true) mouseButton(1, true)",
         "local k = cc.EventListenerKeyboard:create()\n"
         "k:registerScriptHandler(function(code) seen[#seen + 1] = 'late R' .. code end, 39)\n"
         "d:addEventListenerWithFixedPriority(k, 1) d:removeEventListenersForType(4)\n"
         "keyboard(262, false) mouseButton(1, false)",
         "", "P27 D1 | R27 | "},
        // A dispatcher the script turned off stays silent.
        {"keyboard(262, true) press(100, 100)", "d:setEnabled(false) keyboard(262, false) release(100, 100)",
         "d:setEnabled(true)", "P27 a began fixed began all began D0 |  | "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected,
                  run(std::string(kStrokes) + "local a, b = scenes() strokes()\n" + c.pressed +
                      "\nlocal pressed = heard()\n"
                      "local t = cc.TransitionFade:create(0.5, b)\n"
                      "director:replaceScene(t) stepFrames(2)\n" +
                      c.during +
                      "\nlocal during = heard()\n"
                      "local running = director:getRunningScene() == t\n"
                      "stepFrames(40)\n" +
                      c.after +
                      "\nreturn pressed .. ' | ' .. (running and during or 'too late') .. ' | ' .. "
                      "heard()"))
            << c.pressed << " / " << c.during << " / " << c.after;
        run("d:setEnabled(true) d:removeAllEventListeners()\n"
            "keyboard(262, false) keyboard(263, false) mouseButton(1, false) release(0, 0)");
    }
}

// A game's input manager hears Right pressed and released across a
// transition, and a click whose release falls in a second transition as a
// press and release that clicks nothing; the click after clicks.
TEST_F(TransitionInputTest, AnInputManagerHearsEveryPressEnd) {
    EXPECT_EQ(
        "P27 R27 D0 U0 D0 click U0",
        run("local k = cc.EventListenerKeyboard:create()\n"
            "k:registerScriptHandler(function(code) seen[#seen + 1] = 'P' .. code end, 38)\n"
            "k:registerScriptHandler(function(code) seen[#seen + 1] = 'R' .. code end, 39)\n"
            "d:addEventListenerWithFixedPriority(k, 3)\n"
            "local m = cc.EventListenerMouse:create()\n"
            "m:registerScriptHandler(function(e) seen[#seen + 1] = 'D' .. e:getMouseButton() end, 48)\n"
            "m:registerScriptHandler(function(e) seen[#seen + 1] = 'U' .. e:getMouseButton() end, 49)\n"
            "d:addEventListenerWithFixedPriority(m, 4)\n"
            "local host = cc.Node:create() director:setNotificationNode(host)\n"
            "local item = cc.MenuItemLabel:create(cc.Node:create():setContentSize({width = 100, height = "
            "40}))\n"
            "item:registerScriptTapHandler(function() seen[#seen + 1] = 'click' end)\n"
            "host:addChild(cc.Menu:create(item))\n"
            "keyboard(262, true)\n"
            "director:replaceScene(cc.TransitionFade:create(0.6, cc.Scene:create())) stepFrames(2)\n"
            "keyboard(262, false) stepFrames(45)\n"
            "press(480, 270)\n"
            "director:replaceScene(cc.TransitionFade:create(0.6, cc.Scene:create())) stepFrames(2)\n"
            "release(480, 270) stepFrames(45)\n"
            "tap(480, 270)\n"
            "host:removeAllChildren() return heard()"));
    director->setNotificationNode(nullptr);
}

// A transition gives back only what it took: however it ends, input is as
// the script last set it, off when the script turned it off before the
// transition, during it or after it, on when the script turned it on again.
TEST_F(TransitionInputTest, ATransitionLeavesInputAsTheScriptLastSetIt) {
    // Each order begins on the running scene with fresh scenes b and c
    // (held meanwhile); DURING stands where the transition (the last one of
    // two) runs.
    const char* const orders[] = {
        // To its end.
        "director:replaceScene(cc.TransitionFade:create(0.5, b)) stepFrames(2) DURING stepFrames(40)",
        // Replaced by another transition, or by a scene.
        "director:replaceScene(cc.TransitionFade:create(10, b)) stepFrames(2) DURING\n"
        "director:replaceScene(cc.TransitionSlideInL:create(0.2, c)) stepFrames(30)",
        "director:replaceScene(cc.TransitionFade:create(10, b)) stepFrames(2) DURING\n"
        "director:replaceScene(c) stepFrames(3)",
        // Pushed, then popped before it ends.
        "director:pushScene(cc.TransitionFade:create(10, b)) stepFrames(2) DURING director:popScene() "
        "stepFrames(3)",
        // A transition given as another's incoming scene.
        "director:replaceScene(cc.TransitionFade:create(0.25, cc.TransitionSlideInL:create(0.25, b)))\n"
        "stepFrames(20) DURING stepFrames(30)",
        // Back to the root scene before it ends.
        "director:pushScene(b) stepFrames(2) director:pushScene(cc.TransitionFade:create(10, c))\n"
        "stepFrames(2) DURING director:popToRootScene() stepFrames(3)",
        // Of no time.
        "director:replaceScene(cc.TransitionFade:create(0, b)) stepFrames(1) DURING stepFrames(3)",
        // The incoming scene replaced from its own enter handler.
        "b:registerScriptHandler(function(e) if e == 'enter' then director:replaceScene(c) end end)\n"
        "director:replaceScene(cc.TransitionFade:create(0.5, b)) stepFrames(2) DURING stepFrames(40)",
    };
    struct Setting {
        const char* before;
        const char* during;
        const char* after;
        const char* expected;  // whether input is on, and whether a tap was heard
    };
    const Setting settings[] = {
        {"", "", "", "true fixed began fixed ended"},
        {"d:setEnabled(false)", "", "", "false "},
        {"", "d:setEnabled(false)", "", "false "},
        {"", "", "d:setEnabled(false)", "false "},
        {"d:setEnabled(false)", "d:setEnabled(true)", "", "true fixed began fixed ended"},
    };
    for (const char* order : orders) {
        for (const Setting& setting : settings) {
            std::string code = order;
            code.replace(code.find("DURING"), 6, setting.during);
            EXPECT_EQ(setting.expected,
                      run(std::string("local b, c = cc.Scene:create():retain(), cc.Scene:create():retain()\n"
                                      "listen('fixed')\n") +
                          setting.before + "\n" + code + "\n" + setting.after +
                          "\nstepFrames(3) tap(300, 300) b:release() c:release()\n"
                          "return tostring(d:isEnabled()) .. ' ' .. heard()"))
                << order << "\n"
                << setting.before << " / " << setting.during << " / " << setting.after;
            run("d:setEnabled(true) d:removeAllEventListeners()");
        }
    }
    // Switched on by hand during a transition, input flows for the rest of
    // it; a transition that enters after suspends it again.
    EXPECT_EQ("fixed began fixed ended, , true",
              run("listen('fixed') director:replaceScene(cc.TransitionFade:create(10, cc.Scene:create()))\n"
                  "stepFrames(2) d:setEnabled(true) tap(300, 300) local onByHand = heard()\n"
                  "director:replaceScene(cc.TransitionFade:create(0.5, cc.Scene:create())) stepFrames(2)\n"
                  "tap(300, 300) local again = heard() stepFrames(40)\n"
                  "return onByHand, again, d:isEnabled()"));
}

}  // namespace
