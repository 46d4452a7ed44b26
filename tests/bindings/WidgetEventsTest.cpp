// Widget events reaching Lua: touches, clicks, check boxes, sliders, text
// fields, page, scroll and list views, edit boxes and focus changes, each
// driven by real input through the director's dispatcher (mouse presses
// that become touches, keys and typed characters) or by the widget's own
// moves, with the Lua stack checked after every delivery.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/director/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/IMEDispatcher.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/bindings/PointerStageTest.h"

namespace {

// seen: what the listeners heard, "tag type-or-value ..." per call.
const char* kWidgetEventsPrelude = BINDINGS_TEST_POINTER
    "local d = cc.Director:getInstance():getEventDispatcher()\n" BINDINGS_TEST_STORED_FUNCTIONS
    "local function margin(p)\n"
    "  local m = p:getMargin()\n"
    "  return m.left .. ' ' .. m.top .. ' ' .. m.right .. ' ' .. m.bottom\n"
    "end\n";

class WidgetEventsTest : public bindings_test::PointerStageTest {
protected:
    WidgetEventsTest() : PointerStageTest(kWidgetEventsPrelude, "widgets") {}

    void type(const char* text) {
        for (const char* c = text; *c; ++c) input([&] { view->handleChar(static_cast<unsigned char>(*c)); });
    }
    void key(int code) {
        input([&] { view->handleKey(code, true); });
        input([&] { view->handleKey(code, false); });
    }

    static constexpr int kEnter = 257;
    static constexpr int kBackspace = 259;
};

TEST_F(WidgetEventsTest, MethodsCountTheirArgumentsWithTheirOwnMessagesAndTestSelf) {
    expectTable({
        {"local w = ccui.Widget:create() return err(w.addTouchEventListener, w), "
         "err(w.addClickEventListener, w, print, print)",
         "'addTouchEventListener' function of Widget has wrong number of arguments: 0, was expecting 1\n, "
         "'addClickEventListener' function of Widget has wrong number of arguments: 2, was expecting 1\n"},
        {"local out = {}\n"
         "for _, name in ipairs({'CheckBox', 'Slider', 'TextField', 'PageView', 'ScrollView', 'ListView'}) "
         "do\n"
         "  local w = ccui[name]:create() out[#out + 1] = err(w.addEventListener, w)\n"
         "end\n"
         "local l = ccui.ListView:create() out[#out + 1] = err(l.addScrollViewEventListener, l, 1, 2)\n"
         "return table.concat(out)",
         "'addEventListener' function of CheckBox has wrong number of arguments: 0, was expecting 1\n"
         "'addEventListener' function of Slider has wrong number of arguments: 0, was expecting 1\n"
         "'addEventListener' function of TextField has wrong number of arguments: 0, was expecting 1\n"
         "'addEventListener' function of PageView has wrong number of arguments: 0, was expecting 1\n"
         "'addEventListener' function of ScrollView has wrong number of arguments: 0, was expecting 1\n"
         "'addEventListener' function of ListView has wrong number of arguments: 0, was expecting 1\n"
         "'addScrollViewEventListener' function of ListView has wrong number of arguments: 2, was expecting "
         "1\n"},
        {"local p = ccui.LayoutParameter:create() return err(p.setMargin, p), err(p.getMargin, p, 1)",
         "'setMargin' function of LayoutParameter has wrong number of arguments: 0, was expecting 1\n, "
         "'getMargin' function of LayoutParameter has wrong number of arguments: 1, was expecting 0\n"},
        {"local b = ccui.EditBox:new() return err(b.registerScriptEditBoxHandler, b), "
         "err(b.unregisterScriptEditBoxHandler, b, print)",
         "ccui.EditBox:registerScriptEditBoxHandler function of EditBox  has wrong number of arguments: 0, "
         "was expecting 1\n, ccui.EditBox:unregisterScriptEditBoxHandler function of EditBox  has wrong "
         "number of arguments: 1, was expecting 0\n"},
        {"local l = cc.EventListenerFocus:create() return err(cc.EventListenerFocus.create, "
         "cc.EventListenerFocus, 1), err(l.registerScriptHandler, l), err(l.clone, l, 1)",
         "cc.EventListenerFocus:create has wrong number of arguments: 1, was expecting 0\n, "
         "cc.EventListenerFocus:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n, "
         "cc.EventListenerFocus:clone has wrong number of arguments: 1, was expecting 0\n"},
        // Self is an object of the method's class.
        {"return err(ccui.Widget.addTouchEventListener, cc.Node:create(), print), "
         "err(ccui.ListView.addScrollViewEventListener, ccui.ScrollView:create(), print), "
         "err(ccui.LayoutParameter.getMargin, nil), "
         "err(ccui.EditBox.unregisterScriptEditBoxHandler, ccui.Widget:create()), "
         "err(cc.EventListenerFocus.clone, cc.EventListenerMouse:create())",
         "invalid 'self' in function 'lua_veng_ui_Widget_addTouchEventListener', "
         "invalid 'self' in function 'lua_veng_ui_ListView_addScrollViewEventListener', "
         "invalid 'self' in function 'lua_veng_ui_LayoutParameter_getMargin', "
         "invalid 'self' in function 'lua_veng_ui_EditBox_unregisterScriptEditBoxHandler', "
         "invalid 'self' in function 'lua_veng_ui_EventListenerFocus_clone'"},
        {"local w = ccui.Widget:create() return select('#', w:addTouchEventListener(print)), "
         "tolua.type(cc.EventListenerFocus:create()), tolua.type(cc.EventListenerFocus:create():clone())",
         "0, cc.EventListenerFocus, cc.EventListenerFocus"},
    });
}

TEST_F(WidgetEventsTest, TouchesAndClicksReachTheWidgetsFunctions) {
    run("w = placed(ccui.Widget:create(), 200, 200):setTouchEnabled(true)\n"
        "w:addTouchEventListener(note('touch')) w:addClickEventListener(note('click'))");
    press(200, 200);
    move(210, 205);
    release(220, 210);
    EXPECT_EQ("touch ccui.Widget 0; touch ccui.Widget 1; touch ccui.Widget 2; click ccui.Widget", heard());
    // Released off the widget: cancelled, no click; a cancelled touch reports 3.
    press(200, 200);
    release(400, 400);
    press(200, 200);
    input([&] { view->cancelTouches(); });
    EXPECT_EQ("touch ccui.Widget 0; touch ccui.Widget 3; touch ccui.Widget 0; touch ccui.Widget 3", heard());
    // A click on a button passes exactly the button.
    run("placed(ccui.Button:create(), 500, 200):addClickEventListener(note('click'))");
    tap(500, 200);
    EXPECT_EQ("click ccui.Button", heard());
    run("w = nil");
}

TEST_F(WidgetEventsTest, AReleaseEndsTheTouchOnlyWhileTheWidgetIsHighlighted) {
    const std::string button =
        "local b = placed(ccui.Button:create(), 200, 200)\n"
        "b:addTouchEventListener(note('touch')) b:addClickEventListener(note('click'))\n";
    expectEach({
        // Pressed, moved off and released off: cancelled, no click.
        {button + "press(200, 200) move(300, 300) local off = b:isHighlighted() release(300, 300)\n"
                  "return off, table.concat(seen, '; ')",
         "false, touch ccui.Button 0; touch ccui.Button 1; touch ccui.Button 3"},
        // Moved off and back on: ended, then the click.
        {button + "press(200, 200) move(300, 300) move(210, 210) release(210, 210)\n"
                  "return b:isHighlighted(), table.concat(seen, '; ')",
         "false, touch ccui.Button 0; touch ccui.Button 1; touch ccui.Button 1; touch ccui.Button 2; "
         "click ccui.Button"},
        // Released off with no move before: cancelled.
        {button + "press(200, 200) release(300, 300) return table.concat(seen, '; ')",
         "touch ccui.Button 0; touch ccui.Button 3"},
        // A check box released off keeps its state.
        {"local c = placed(ccui.CheckBox:create(), 200, 200) c:addEventListener(note('box'))\n"
         "press(200, 200) move(300, 300) release(300, 300) tap(200, 200)\n"
         "return c:isSelected(), table.concat(seen, '; ')",
         "true, box ccui.CheckBox 0"},
    });
}

// A button that shrinks as it is pressed, or that an action moves, under a
// finger that never moves is still the one released: its highlight follows
// the finger's moves, and only a move off it (wherever the button went)
// makes the release a cancel. The button spans 150 to 250 when at rest.
TEST_F(WidgetEventsTest, AStillFingersReleaseClicksAButtonThatChangedUnderIt) {
    // button(pressed): the button, which runs pressed(b) as it is pressed.
    const std::string button =
        "local function button(pressed)\n"
        "  local b = placed(ccui.Button:create(), 200, 200)\n"
        "  b:addTouchEventListener(function(_, e)\n"
        "    seen[#seen + 1] = 'b' .. e\n"
        "    if e == 0 then pressed(b) end\n"
        "  end)\n"
        "  b:addClickEventListener(function() seen[#seen + 1] = 'click' end)\n"
        "  return b\n"
        "end\n";
    const std::string shrinks = button + "local b = button(function(b) b:setScale(0.9) end)\n";
    const std::string rises =
        button + "local b = button(function(b) b:runAction(cc.MoveBy:create(0.25, {x = 0, y = 30})) end)\n";
    expectEach({
        // Shrunk to 155 to 245: the release at 248 stays a click.
        {shrinks + "press(248, 248) release(248, 248)\n"
                   "return string.format('%.1f', b:getScale()), table.concat(seen, ' ')",
         "0.9, b0 b2 click"},
        // Risen to 180 to 280 over frames: the release at 160 stays a click.
        {rises + "press(200, 160) stepFrames(30) local top = b:getPositionY() release(200, 160)\n"
                 "return top, table.concat(seen, ' ')",
         "230, b0 b2 click"},
        // A move, however small, where the risen button no longer is makes
        // the release a cancel.
        {rises + "press(200, 160) stepFrames(30) move(201, 160) release(201, 160)\n"
                 "return table.concat(seen, ' ')",
         "b0 b1 b3"},
    });
}

TEST_F(WidgetEventsTest, ASlidersBallIsPressedAndReleasedOrItsTouchCancelled) {
    // The bar runs from 400 to 600; the ball is pressed (1), the percent
    // changes (0), and the ball is released (2) however the touch ends, or
    // its touch is cancelled (3).
    expectEach({
        {"local s = placed(ccui.Slider:create(), 500, 200, 200, 20) s:addEventListener(note('slider'))\n"
         "s:addTouchEventListener(note('touch'))\n"
         "press(450, 200) move(500, 300) release(500, 300) return s:getPercent(), table.concat(seen, '; ')",
         "50, touch ccui.Slider 0; slider ccui.Slider 1; slider ccui.Slider 0; touch ccui.Slider 1; "
         "slider ccui.Slider 0; touch ccui.Slider 3; slider ccui.Slider 2"},
        {"local s = placed(ccui.Slider:create(), 500, 200, 200, 20) s:addEventListener(note('slider'))\n"
         "press(550, 200) cancel() return s:getPercent(), table.concat(seen, '; ')",
         "75, slider ccui.Slider 1; slider ccui.Slider 0; slider ccui.Slider 3"},
        // A listener that takes the slider off as its ball is pressed.
        {"local s = placed(ccui.Slider:create(), 500, 200, 200, 20)\n"
         "s:addEventListener(function(_, e) seen[#seen + 1] = e if e == 1 then s:removeFromParent() end "
         "end)\n"
         "press(550, 200) release(550, 200) return table.concat(seen, ' ')",
         "1 0"},
    });
}

TEST_F(WidgetEventsTest, AListenerThatReplacesAnotherReleasesItsFunction) {
    run("first, second = note('first'), note('second')\n"
        "w = placed(ccui.Widget:create(), 200, 200):setTouchEnabled(true)\n"
        "w:addTouchEventListener(first) w:addTouchEventListener(second)");
    tap(200, 200);
    EXPECT_EQ("second ccui.Widget 0; second ccui.Widget 2", heard());
    EXPECT_EQ("false, true", run("return holds(first), holds(second)"));
    // The widget's end releases the function it still holds.
    run("w:removeFromParent() w = nil");
    bindings_test::drainPool();
    EXPECT_EQ("false", run("local kept = holds(second) first, second = nil, nil return kept"));
}

TEST_F(WidgetEventsTest, CheckBoxesAndSlidersReportTheirChanges) {
    run("placed(ccui.CheckBox:create(), 200, 200):addEventListener(note('box'))\n"
        "s = placed(ccui.Slider:create(), 500, 200, 200, 20) s:addEventListener(note('slider'))");
    tap(200, 200);
    tap(200, 200);
    EXPECT_EQ("box ccui.CheckBox 0; box ccui.CheckBox 1", heard());
    // Three quarters along the bar (400 to 600); a drag sets the percent at
    // every step, down to 0 past the bar's start. The ball is pressed (1)
    // and released (2) around them.
    tap(550, 200);
    EXPECT_EQ("slider ccui.Slider 1; slider ccui.Slider 0; slider ccui.Slider 2, 75",
              heard() + ", " + run("return s:getPercent()"));
    press(450, 200);
    move(390, 200);
    release(390, 200);
    EXPECT_EQ("slider ccui.Slider 1; slider ccui.Slider 0; slider ccui.Slider 0; slider ccui.Slider 2, 0",
              heard() + ", " + run("local p = s:getPercent() s = nil return p"));
}

TEST_F(WidgetEventsTest, TextFieldsReportTheKeyboardAndTheTextTyped) {
    run("f = placed(ccui.TextField:create(), 200, 200) f:addEventListener(note('field'))\n"
        "other = placed(ccui.TextField:create(), 500, 200) other:addEventListener(note('other'))");
    type("x");  // nobody has the keyboard yet
    tap(200, 200);
    type("ab");
    key(kBackspace);
    EXPECT_EQ(
        "field ccui.TextField 0; field ccui.TextField 2; field ccui.TextField 2; field ccui.TextField 3",
        heard());
    EXPECT_EQ("a", run("return f:getString()"));
    // Another field taking the keyboard detaches the first; Enter lets it go.
    tap(500, 200);
    key(kEnter);
    type("z");
    EXPECT_EQ("field ccui.TextField 1; other ccui.TextField 0; other ccui.TextField 1", heard());
    EXPECT_EQ("a, ", run("local a, b = f:getString(), other:getString() f, other = nil, nil return a, b"));
}

// A field at its limit takes nothing more and reports no insert for it; a
// field under its limit, or without one, takes each character.
TEST_F(WidgetEventsTest, ATextFieldAtItsLimitTakesNothingAndSaysNothing) {
    const struct {
        const char* setup;  // on the field f, before "ab" is typed
        const char* typed;
        const char* heard;  // after the attach
        const char* text;
    } cases[] = {
        {"f:setMaxLengthEnabled(true) f:setMaxLength(4)", "cdef", "f 2; f 2; f 2; f 2", "abcd"},
        {"f:setMaxLengthEnabled(true) f:setMaxLength(10)", "cdef", "f 2; f 2; f 2; f 2; f 2; f 2", "abcdef"},
        {"f:setMaxLength(4)", "cdef", "f 2; f 2; f 2; f 2; f 2; f 2", "abcdef"},
        {"f:setMaxLengthEnabled(true) f:setMaxLength(2)", "cd", "f 2; f 2", "ab"},
        {"f:setMaxLengthEnabled(true) f:setMaxLength(0)", "cd", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        run(std::string("f = placed(ccui.TextField:create(), 200, 200) "
                        "f:addEventListener(function(_, e) seen[#seen + 1] = 'f ' .. e end) ") +
            c.setup);
        tap(200, 200);
        EXPECT_EQ("f 0", heard());
        type("ab");
        type(c.typed);
        EXPECT_EQ(c.heard, heard());
        EXPECT_EQ(c.text, run("return f:getString()"));
        key(kEnter);  // lets the keyboard go
        EXPECT_EQ("f 1", heard());
        run("f:removeFromParent() f = nil");
    }
    // At the limit, a deletion makes room for one character again; text
    // given at once (a paste) is cut to the room left, in characters.
    run("f = placed(ccui.TextField:create(), 200, 200) f:setMaxLengthEnabled(true) f:setMaxLength(4)\n"
        "f:addEventListener(function(_, e) seen[#seen + 1] = 'f ' .. e end)");
    tap(200, 200);
    type("abcd");
    key(kBackspace);
    type("xy");
    EXPECT_EQ("f 0; f 2; f 2; f 2; f 2; f 3; f 2", heard());
    EXPECT_EQ("abcx", run("return f:getString()"));
    key(kBackspace);
    key(kBackspace);
    input(
        [] { veng::IMEDispatcher::sharedDispatcher()->dispatchInsertText("\xe4\xb8\xad\xe6\x96\x87z", 7); });
    EXPECT_EQ("f 3; f 3; f 2", heard());
    EXPECT_EQ("ab\xe4\xb8\xad\xe6\x96\x87", run("return f:getString()"));
    input([] { veng::IMEDispatcher::sharedDispatcher()->dispatchInsertText("q", 1); });
    EXPECT_EQ("", heard());
    run("f = nil");
}

TEST_F(WidgetEventsTest, ContainersReportPagesScrollsAndSelections) {
    expectTable({
        {"local v = ccui.PageView:create() v:addEventListener(note('page')) scene:addChild(v)\n"
         "v:addPage(ccui.Layout:create()) v:addPage(ccui.Layout:create())\n"
         "v:scrollToPage(1) v:scrollToPage(1) v:scrollToPage(5) stepFrames(1, 0.2)\n"
         "return table.concat(seen, '; '), v:getCurPageIndex()",
         "page ccui.PageView 0, 1"},
        {"seen = {} local v = ccui.ScrollView:create() v:setContentSize({width = 100, height = 100})\n"
         "v:setInnerContainerSize({width = 100, height = 400}) v:addEventListener(note('scroll'))\n"
         "v:jumpToBottom() v:jumpToBottom() v:jumpToTop()\n"
         "return table.concat(seen, '; ')",
         "scroll ccui.ScrollView 4; scroll ccui.ScrollView 1; scroll ccui.ScrollView 4; "
         "scroll ccui.ScrollView 0"},
        // A list's scroll listener hears its scrolls; its list listener does not.
        {"seen = {} local l = ccui.ListView:create() l:setContentSize({width = 100, height = 100})\n"
         "l:setInnerContainerSize({width = 100, height = 300})\n"
         "l:addEventListener(note('list')) l:addScrollViewEventListener(note('scrolled'))\n"
         "l:scrollToBottom(1, false) l:update(0.5) l:update(0.5)\n"
         "return table.concat(seen, '; ')",
         "scrolled ccui.ListView 4; scrolled ccui.ListView 4; scrolled ccui.ListView 1"},
    });
    run("seen = {}\n"
        "l = placed(ccui.ListView:create(), 600, 300):setAnchorPoint({x = 0.5, y = 0.5})\n"
        "l:addEventListener(note('list'))\n"
        "for i = 1, 3 do\n"
        "  local item = ccui.Widget:create():setTouchEnabled(true)\n"
        "  item:setContentSize({width = 100, height = 30}) l:pushBackCustomItem(item)\n"
        "end\n"
        "l:refreshView()");
    // The list spans y 250 to 350 and places its items from the top down:
    // the second one lies at 290 to 320.
    // A frame first: touches go to the widgets drawn last in the frame before.
    input([&] { director->mainLoop(); });
    tap(600, 305);
    EXPECT_EQ("list ccui.ListView 0; list ccui.ListView 1", heard());
    EXPECT_EQ("1", run("local i = l:getCurSelectedIndex() l = nil return i"));
}

TEST_F(WidgetEventsTest, EditBoxesReportToTheHandlerTheyOwn) {
    run("b = placed(ccui.EditBox:create({width = 100, height = 30}, ccui.Scale9Sprite:create()), 200, 200)\n"
        "local function handler(name, box) seen[#seen + 1] = name .. ' ' .. tolua.type(box) end\n"
        "b:registerScriptEditBoxHandler(handler) held = handler");
    tap(200, 200);
    type("hi");
    key(kBackspace);
    key(kEnter);
    EXPECT_EQ(
        "began ccui.EditBox; changed ccui.EditBox; changed ccui.EditBox; changed ccui.EditBox; ended "
        "ccui.EditBox; return ccui.EditBox",
        heard());
    EXPECT_EQ("h", run("return b:getText()"));
    // Unregistered: the id is released and nothing arrives.
    EXPECT_EQ("true, false", run("local before = holds(held) b:unregisterScriptEditBoxHandler() "
                                 "return before, holds(held)"));
    tap(200, 200);
    type("x");
    EXPECT_EQ("", heard());
    // A replaced handler is released; the box's end releases the last one.
    EXPECT_EQ("false, true",
              run("first, second = function() end, function() end\n"
                  "b:registerScriptEditBoxHandler(first) b:registerScriptEditBoxHandler(second)\n"
                  "return holds(first), holds(second)"));
    run("b:removeFromParent() b = nil");
    bindings_test::drainPool();
    EXPECT_EQ("false", run("local kept = holds(second) first, second, held = nil, nil, nil return kept"));
}

TEST_F(WidgetEventsTest, MarginsAreReadAsLuaReadsATable) {
    expectTable({
        {"local p = ccui.LayoutParameter:create() return select('#', p:setMargin({left = 5})), margin(p)",
         "0, 5 0 0 0"},
        {"local p = ccui.LayoutParameter:create() p:setMargin({left = '7', top = 'x', right = {}, bottom = "
         "true}) return margin(p)",
         "7 0 0 0"},
        {"local p = ccui.LinearLayoutParameter:create()\n"
         "p:setMargin({left = 1.5, top = 2, right = 3, bottom = 4}) local m = p:getMargin()\n"
         "return margin(p), rawequal(m, p:getMargin())",
         "1.5 2 3 4, false"},
        {"local p = ccui.LayoutParameter:create()\n"
         "p:setMargin(setmetatable({}, {__index = function(_, k) return k == 'top' and '9' or nil end}))\n"
         "return margin(p)",
         "0 9 0 0"},
        {"local p = ccui.LayoutParameter:create() p:setMargin({left = 1}) p:setMargin({}) return margin(p)",
         "0 0 0 0"},
        {"local p = ccui.LayoutParameter:create() return err(p.setMargin, p, 5)",
         "attempt to index a number value"},
    });
}

TEST_F(WidgetEventsTest, FocusListenersHearTheWidgetsAndClonesKeepTheirFunction) {
    run("l = cc.EventListenerFocus:create() l:registerScriptHandler(note('focus'))\n"
        "d:addEventListenerWithFixedPriority(l, 1)\n"
        "button = placed(ccui.Button:create(), 200, 200) other = placed(ccui.Widget:create(), 400, 200)");
    input([&] { run("button:requestFocus()"); });
    EXPECT_EQ("focus nil ccui.Button", heard());
    // Registered again: the first function is released, the second called.
    run("first = note('first') l:registerScriptHandler(first) l:registerScriptHandler(note('second'))\n"
        "other:requestFocus()");
    EXPECT_EQ("second ccui.Button ccui.Widget; false", heard() + "; " + run("return holds(first)"));
    // The clone keeps calling after the source is gone.
    run("c = l:clone() d:addEventListenerWithFixedPriority(c, 2) d:removeEventListener(l) l = nil");
    bindings_test::drainPool();
    run("button:requestFocus()");
    EXPECT_EQ("second ccui.Widget ccui.Button", heard());
    run("d:removeEventListener(c) c, button, other, first = nil, nil, nil, nil");
}

}  // namespace
