// The "ccui" module entry and ccui.Widget from Lua: the rows and their
// messages, sizes in points and percent, focus, clone, and a real touch on a
// running scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <typeinfo>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

#include "bindings/auto/lua_class_names.h"
#include "bindings/auto/ui/widget.h"
#include "bindings/lua_module_entries.h"
#include "bindings/module_openers.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Touch.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/ui/Layout.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/generated/uiprobe/probe_widget.h"
#include "tests/support/HeadlessStage.h"

// Declared at global scope, ahead of the unnamed namespace, so the call in SetUp links to the
// external definition. Declared inside that namespace, the same name would mean a different
// function, local to this file.
int lua_veng_ui_probe_define_classes(lua_State* L);

namespace {

// Lua source that the rows below build on. Its names are Lua locals, visible only inside the chunk
// that declares them, so this text has to be compiled together with a row's code; that also gives
// each chunk its own new `w`. `resize` takes a full percent of the given size, so width 30 and
// height 20 give 30x20, then goes back to size type 0, which keeps the size just computed. It
// returns the widget so that a row can go on chaining setters.
const char* kWidgetPrelude =
    "local w = ccui.Widget:create()\n"
    "local function size(s) return s.width .. 'x' .. s.height end\n"
    "local function point(p) return p.x .. ',' .. p.y end\n"
    // Sized through the widget's own rows: a full percent of the given size.
    "local function resize(x, width, height)\n"
    "  x:setSizeType(1):setSizePercent({x = 1, y = 1}):updateSizeAndPosition({width = width, height = "
    "height})\n"
    "  return x:setSizeType(0)\n"
    "end\n";

// Opens the ui module on the base fixture's Lua state before a test body runs, so rows can use
// `ccui` straight away. The touch fixture further down builds on the same setup.
class WidgetBindingsTest : public bindings_test::LuaCallTest {
protected:
    // The prelude names `ccui.Widget`, so it can run only after SetUp has opened the module; the
    // constructor just hands over the text.
    WidgetBindingsTest() : LuaCallTest(kWidgetPrelude) {}

    // Order matters here: the base call comes before `L` is used, then the ui entry, then the
    // probe classes.
    void SetUp() override {
        LuaCallTest::SetUp();
        // The entry is called directly from C++, not through lua_call, so its return value is a
        // plain number and Lua does not adjust the stack. Comparing the top before and after shows
        // that it answers 1 and yet leaves nothing behind.
        const int top = lua_gettop(L);
        EXPECT_EQ(1, lua_veng_ui_open(L));
        EXPECT_EQ(top, lua_gettop(L));
        // Comes after the ui entry because ProbeWidget is used through the widget's own rows, such
        // as `setTag` and `setSizePercent`, and both probe classes live in the `ccui` table.
        lua_veng_ui_probe_define_classes(L);
    }
};

// Argument handling first. A missing argument is an error but an explicit nil is not:
// `setEnabled(nil)` disables. Tags are cut toward zero, so 3.7 gives 3 and -7.9 gives -7, while
// 2^31 comes back as -2147483648. The counts in messages leave out self, which is why `create`
// called with a dot and no arguments reports -1. Instance rows and `new` end their message with a
// space and a newline, static rows with a newline and a space; the expected text has to keep that
// difference.
TEST_F(WidgetBindingsTest, RowsAnswerWithTheirValuesAndMessages) {
    // A row is a chunk and its results joined by ", "; `point` joins with a bare comma, so
    // "12.5,18.75" is one result. Positions name the widget's centre: 40x20 at (100, 50) spans 80
    // to 120 and 40 to 60. In the hit test a missing y counts as 0, so 10x10 at (5, 0) contains
    // (5, 0) but neither (5, 7) nor (15, 0). Percents work both ways: 0.5 by 0.25 of 100x50 is
    // 50x12.5, and in points 30x10 inside 120x20 becomes 0.25,0.5. Without an argument the update
    // uses the parent, so half of 200x80 is 100x40.
    expectTable({
        // Counts and readers.
        {"return err(w.setEnabled, w)",
         "ccui.Widget:setEnabled has wrong number of arguments: 0, was expecting 1 \n"},
        {"w:setEnabled(nil) return w:isEnabled()", "false"},
        {"return err(w.getActionTag, w, 1)",
         "ccui.Widget:getActionTag has wrong number of arguments: 1, was expecting 0 \n"},
        {"return w:setActionTag(3.7):getActionTag(), w:setActionTag(2^31):getActionTag(), "
         "w:setActionTag(-7.9):getActionTag()",
         "3, -2147483648, -7"},
        {"return err(w.setActionTag, w, {})",
         "invalid arguments in function 'lua_veng_ui_Widget_setActionTag'"},
        {"return err(ccui.Widget.new, ccui.Widget, 1)",
         "ccui.Widget:Widget has wrong number of arguments: 1, was expecting 0 \n"},
        {"return tolua.type(ccui.Widget:new()), tolua.type(ccui.Widget:create())",
         "ccui.Widget, ccui.Widget"},
        {"return err(ccui.Widget.create)",
         "ccui.Widget:create has wrong number of arguments: -1, was expecting 0\n "},
        {"return err(ccui.Widget.create, ccui.Widget, 1)",
         "ccui.Widget:create has wrong number of arguments: 1, was expecting 0\n "},
        {"return rawequal(ccui.Widget:enableDpadNavigation(true), ccui.Widget)", "true"},
        {"return err(ccui.Widget.enableDpadNavigation)",
         "ccui.Widget:enableDpadNavigation has wrong number of arguments: -1, was expecting 1\n "},
        // Hit test and layout parameter: nil passes as null, another class fails.
        {"resize(w, 10, 10):setPosition(5, 0)\n"
         "return w:hitTest({x = 5}), w:hitTest({x = 5, y = 7}), w:hitTest({x = 15}), "
         "w:isClippingParentContainsPoint({x = 5})",
         "true, false, false, true"},
        {"return rawequal(w:setLayoutParameter(nil), w), w:getLayoutParameter()", "true, nil"},
        {"return err(w.setLayoutParameter, w, ccui.Widget:create())",
         "invalid arguments in function 'lua_veng_ui_Widget_setLayoutParameter'"},
        // Sizes and positions in points or percent.
        {"w:setSizeType(1) w:setSizePercent({x = 0.5, y = 0.25}) w:setPositionType(1)\n"
         "w:setPositionPercent({x = 0.125, y = 0.375}) w:updateSizeAndPosition({width = 100, height = 50})\n"
         "return size(w:getContentSize()), size(w:getCustomSize()), w:getPositionX() .. ',' .. "
         "w:getPositionY(), "
         "w:getSizeType(), "
         "w:getPositionType(), point(w:getSizePercent()), point(w:getPositionPercent())",
         "50x12.5, 50x12.5, 12.5,18.75, 1, 1, 0.5,0.25, 0.125,0.375"},
        {"resize(w, 30, 10):setPosition(60, 5)\n"
         "w:updateSizeAndPosition({width = 120, height = 20})\n"
         "return point(w:getSizePercent()), point(w:getPositionPercent())",
         "0.25,0.5, 0.5,0.25"},
        {"local p = resize(ccui.Widget:create(), 200, 80) p:addChild(w)\n"
         "w:setSizeType(1) w:setSizePercent({x = 0.5, y = 0.5}) w:updateSizeAndPosition()\n"
         "return size(w:getContentSize())",
         "100x40"},
        {"return err(w.updateSizeAndPosition, w, 7)",
         "ccui.Widget:updateSizeAndPosition has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(w.updateSizeAndPosition, w, {}, 1)",
         "ccui.Widget:updateSizeAndPosition has wrong number of arguments: 2, was expecting 0 \n"},
        {"resize(w, 40, 20):setPosition(100, 50)\n"
         "return w:getLeftBoundary(), w:getRightBoundary(), w:getBottomBoundary(), w:getTopBoundary(), "
         "point(w:getWorldPosition()), size(w:getLayoutSize()), size(w:getVirtualRendererSize())",
         "80, 120, 40, 60, 100,50, 40x20, 40x20"},
        {"resize(w, 40, 20):ignoreContentAdaptWithSize(true)\n"
         "resize(w, 5, 5)\n"
         "return w:isIgnoreContentAdaptWithSize(), size(w:getContentSize()), size(w:getCustomSize())",
         "true, 40x20, 5x5"},
        // Stored properties and their types.
        {"w:setFlippedX(true):setFlippedY(true):setPropagateTouchEvents(false):setSwallowTouches(false)\n"
         "w:setUnifySizeEnabled(true):setLayoutComponentEnabled(true):setFocusEnabled(false)\n"
         "w:setHighlighted(true):setBright(false):setTouchEnabled(true):setBrightStyle(-1)\n"
         "return w:isFlippedX(), w:isFlippedY(), w:isPropagateTouchEvents(), w:isSwallowTouches(), "
         "w:isUnifySizeEnabled(), w:isLayoutComponentEnabled(), w:isFocusEnabled(), w:isHighlighted(), "
         "w:isBright(), w:isTouchEnabled()",
         "true, true, false, false, true, true, false, true, false, true"},
        {"return type(w:getCallbackName()), w:getCallbackName() == '', w:getCallbackType() == ''",
         "string, true, true"},
        {"return w:setCallbackName('onTap'):getCallbackName(), w:setCallbackType(5):getCallbackType()",
         "onTap, 5"},
        {"return err(w.setSizePercent, w, 1)",
         "invalid arguments in function 'lua_veng_ui_Widget_setSizePercent'"},
        // Objects reach Lua under their registered class.
        {"local p = cc.Node:create() p:addChild(w)\n"
         "return tolua.type(p:getChildren()[1]), rawequal(p:getChildren()[1], w), "
         "rawequal(w:getVirtualRenderer(), w)",
         "ccui.Widget, true, true"},
        {"return tolua.type(w:clone()), rawequal(w:clone(), w)", "ccui.Widget, false"},
        // A touch step handed on with null sender and touch.
        {"local p = ccui.Widget:create() p:addChild(w)\n"
         "return rawequal(w:propagateTouchEvent(2, nil, nil), w), rawequal(w:interceptTouchEvent(0, w, nil), "
         "w)",
         "true, true"},
        {"return err(w.propagateTouchEvent, w, 0, cc.Node:create(), nil)",
         "invalid arguments in function 'lua_veng_ui_Widget_propagateTouchEvent'"},
    });
}

// The focus is shared by all widgets, not kept per parent: `a`, `b` and `c` have no parent here,
// yet a request by one takes the focus from another, and any widget can be asked who holds it.
TEST_F(WidgetBindingsTest, OneWidgetHoldsTheFocus) {
    // In the sibling row, directions 1 and 3 step forward through the children and 0 and 2 step
    // back. From `a`, 1 passes over `b`, which takes no focus, and lands on `c`; at either end the
    // search answers the widget it started from. The search goes by its second argument, and the
    // receiver `w` is the answer only when that is nil or is `w` itself, which has no parent.
    expectTable({
        {"local a, b = ccui.Widget:create(), ccui.Widget:create()\n"
         "a:requestFocus() local first = rawequal(b:getCurrentFocusedWidget(), a) and a:isFocused()\n"
         "b:requestFocus()\n"
         "return first, a:isFocused(), b:isFocused(), rawequal(a:getCurrentFocusedWidget(), b)",
         "true, false, true, true"},
        // The focused widget loses the focus when the named one has none.
        {"local a, b, c = ccui.Widget:create(), ccui.Widget:create(), ccui.Widget:create()\n"
         "a:requestFocus() c:dispatchFocusEvent(b, c)\n"
         "return a:isFocused(), c:isFocused(), rawequal(w:getCurrentFocusedWidget(), c)",
         "false, true, true"},
        {"local a, b = ccui.Widget:create(), ccui.Widget:create()\n"
         "a:onFocusChange(nil, a) a:onFocusChange(a, b) w:dispatchFocusEvent(nil, nil)\n"
         "return a:isFocused(), b:isFocused()",
         "false, true"},
        // Siblings in child order; the ends, and a widget out of the order.
        {"local p = cc.Node:create()\n"
         "local a, b, c, d = ccui.Widget:create(), ccui.Widget:create(), ccui.Widget:create(), "
         "ccui.Widget:create()\n"
         "b:setFocusEnabled(false) p:addChild(a) p:addChild(b) p:addChild(c) p:addChild(d)\n"
         "return rawequal(w:findNextFocusedWidget(1, a), c), rawequal(w:findNextFocusedWidget(3, c), d), "
         "rawequal(w:findNextFocusedWidget(0, c), a), rawequal(w:findNextFocusedWidget(2, a), a), "
         "rawequal(w:findNextFocusedWidget(1, d), d), rawequal(w:findNextFocusedWidget(1, nil), w), "
         "rawequal(w:findNextFocusedWidget(1, w), w)",
         "true, true, true, true, true, true, true"},
        {"return err(w.findNextFocusedWidget, w, 1)",
         "ccui.Widget:findNextFocusedWidget has wrong number of arguments: 1, was expecting 2 \n"},
    });
}

// Past either end of a loop-focused layout the search comes round to its
// other end; a plain layout keeps the widget at its end, as any parent does.
TEST_F(WidgetBindingsTest, ALoopFocusedLayoutKeepsTheFocusInside) {
    // An HBox goes round on 1 and 0, a VBox on 3 and 2. With `x`, `y`, `q` in a VBox, 3 from `q`
    // gives `x` and 2 from `x` gives `q`. Skipping goes on across the join: with `a` unfocusable,
    // 1 from `c` passes `a` and gives `b`. With `c` disabled as well, the search from `b` finds
    // nobody else and answers `b` in both directions, so it ends instead of circling.
    expectTable({
        // An HBox in a layout beside z: RIGHT from its last child is its first.
        {"local root, h, z = ccui.Layout:create(), ccui.HBox:create(), ccui.Widget:create()\n"
         "local x, y = ccui.Widget:create(), ccui.Widget:create()\n"
         "root:addChild(h) root:addChild(z) h:addChild(x) h:addChild(y) h:setLoopFocus(true)\n"
         "return rawequal(w:findNextFocusedWidget(1, y), x), rawequal(w:findNextFocusedWidget(0, x), y), "
         "rawequal(w:findNextFocusedWidget(1, x), y), rawequal(w:findNextFocusedWidget(0, y), x)",
         "true, true, true, true"},
        {"local h, x, y = ccui.HBox:create(), ccui.Widget:create(), ccui.Widget:create()\n"
         "h:addChild(x) h:addChild(y)\n"
         "return rawequal(w:findNextFocusedWidget(1, y), y), rawequal(w:findNextFocusedWidget(0, x), x)",
         "true, true"},
        {"local v, x, y, q = ccui.VBox:create(), ccui.Widget:create(), ccui.Widget:create(), "
         "ccui.Widget:create()\n"
         "v:addChild(x) v:addChild(y) v:addChild(q) v:setLoopFocus(true)\n"
         "return rawequal(w:findNextFocusedWidget(3, q), x), rawequal(w:findNextFocusedWidget(2, x), q), "
         "rawequal(w:findNextFocusedWidget(3, x), y)",
         "true, true, true"},
        // Coming round skips the widgets that take no focus; a lone child stays.
        {"local h, a, b, c = ccui.HBox:create(), ccui.Widget:create(), ccui.Widget:create(), "
         "ccui.Widget:create()\n"
         "h:addChild(a) h:addChild(b) h:addChild(c) h:setLoopFocus(true) a:setFocusEnabled(false)\n"
         "c:setEnabled(false)\n"
         "local lone = ccui.HBox:create() local only = ccui.Widget:create() lone:addChild(only) "
         "lone:setLoopFocus(true)\n"
         "return rawequal(w:findNextFocusedWidget(1, b), b), rawequal(w:findNextFocusedWidget(0, b), b), "
         "rawequal(w:findNextFocusedWidget(1, only), only)",
         "true, true, true"},
        {"local h, a, b, c = ccui.HBox:create(), ccui.Widget:create(), ccui.Widget:create(), "
         "ccui.Widget:create()\n"
         "h:addChild(a) h:addChild(b) h:addChild(c) h:setLoopFocus(true) a:setFocusEnabled(false)\n"
         "return rawequal(w:findNextFocusedWidget(1, c), b), rawequal(w:findNextFocusedWidget(0, b), c)",
         "true, true"},
        // The focus moved along the search stays in the box.
        {"local h, x, y = ccui.HBox:create(), ccui.Widget:create(), ccui.Widget:create()\n"
         "h:addChild(x) h:addChild(y) h:setLoopFocus(true) y:requestFocus()\n"
         "w:findNextFocusedWidget(1, y):requestFocus()\n"
         "return x:isFocused(), y:isFocused()",
         "true, false"},
    });
}

// Checks the clone at three levels: a plain widget, a generated probe class and a hand-written
// layout. In each the copy must have the source's own class, not just the base widget's values.
TEST_F(WidgetBindingsTest, ACloneCarriesThePropertiesAndKeepsTheClass) {
    // In the first row the percent is set after the last size update, so the source is still 30x20
    // while it stores 0.5,0.25 and size type 1. The clone must show the same pair: it copies the
    // current size and does not work it out again from the percent.
    expectTable({
        {"resize(w, 30, 20):setTag(7) w:setName('panel') w:setActionTag(9)\n"
         "w:setTouchEnabled(true):setFlippedX(true):setEnabled(false):setSwallowTouches(false)\n"
         "w:setCallbackName('onPanel'):setSizeType(1):setSizePercent({x = 0.5, y = 0.25})\n"
         "local c = w:clone()\n"
         "return tolua.type(c), size(c:getContentSize()), c:getTag(), c:getName(), c:getActionTag(), "
         "c:isTouchEnabled(), c:isFlippedX(), c:isEnabled(), c:isSwallowTouches(), c:getCallbackName(), "
         "c:getSizeType(), point(c:getSizePercent())",
         "ccui.Widget, 30x20, 7, panel, 9, true, true, false, false, onPanel, 1, 0.5,0.25"},
        // A generated stand-in whose table names no clone keeps its class and
        // its own stored values as well as the widget's.
        {"local p = resize(ccui.ProbeWidget:new(), 8, 6):setMark(4):setTag(3)\n"
         "local c = p:clone()\n"
         "return tolua.type(c), c:getMark(), c:getTag(), size(c:getContentSize()), "
         "tolua.type(ccui.ProbeWidget:createInstance())",
         "ccui.ProbeWidget, 4, 3, 8x6, ccui.ProbeWidget"},
    });
    // A hand-written widget class keeps its class and properties too.
    auto* layout = veng::ui::Layout::create();
    layout->setClippingEnabled(true);
    layout->setTag(5);
    // The cast gives null if the clone is a plain widget, so it is the class check itself. The
    // assertion after it has to be fatal because the next lines dereference the result.
    auto* copy = dynamic_cast<veng::ui::Layout*>(layout->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getTag(), 5);
}

TEST_F(WidgetBindingsTest, TheModuleRegistersWidgetUnderBothNames) {
    // Two separate lookups must lead to the same Lua name: one keyed by the C++ runtime type name,
    // the other by the bare class name. The first key is computed with typeid because its text
    // differs between compilers.
    EXPECT_EQ("ccui.Widget", luaTypeByRttiName(L)[typeid(veng::ui::Widget).name()]);
    EXPECT_EQ("ccui.Widget", luaTypeByClassName(L)["Widget"]);
    // Reads the binding tables from the Lua registry: `tolua_super` maps a metatable to the set of
    // its ancestors' names, and the class metatable is stored under the class name.
    // `addProtectedChild` is found on `w` through that inheritance, and the widget's metatable has
    // no `.collector` entry.
    EXPECT_EQ("true, true, true, nil",
              run("local r = debug.getregistry()\n"
                  "return r.tolua_super[r['ccui.Widget']]['cc.ProtectedNode'], rawequal(ccui.Widget, "
                  "ccui['Widget']), w.addProtectedChild ~= nil, r['ccui.Widget']['.collector']"));
    // A class without a base or "new" answers only its statics.
    EXPECT_EQ(
        "nil, nil, nil, ccui.ProbeHelper:seekProbe has wrong number of arguments: 1, was expecting 2\n ",
        run("return ccui.ProbeHelper:seekProbe(w, 3), ccui.ProbeHelper.new, ccui.ProbeHelper.getTag, "
            "err(ccui.ProbeHelper.seekProbe, ccui.ProbeHelper, w)"));
    // The launch opens ui after studio and before extension.
    const auto& openers = bindings::kLaunchOpeners;
    // Gives an opener's position in the launch list. The two checks below need the three entries
    // side by side: with studio at i, ui is at i + 1 and extension at i + 2.
    const auto at = [&](lua_CFunction f) { return std::find(std::begin(openers), std::end(openers), f); };
    EXPECT_EQ(at(lua_veng_ui_open), at(lua_veng_studio_open) + 1);
    EXPECT_EQ(at(lua_veng_extension_open), at(lua_veng_ui_open) + 1);
}

// Uses a bare state instead of the fixture, whose SetUp would already have opened the module with
// the globals intact.
TEST(WidgetModuleEntryTest, NothingIsRegisteredWhileGlobalsAreNoTable) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Replaces only the `_G` field with a number. The real globals table stays in place, which is
    // why `lua_getglobal` can still look up `ccui` afterwards.
    lua_pushnumber(L, 1);
    lua_setglobal(L, "_G");
    // The entry still answers 1 here, so the return value does not tell whether anything was
    // registered; the missing `ccui` global does.
    EXPECT_EQ(1, lua_veng_ui_open(L));
    EXPECT_EQ(0, lua_gettop(L));
    lua_getglobal(L, "ccui");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_close(L);
}

// A touch dispatched on a running scene reaches a touch-enabled widget.
class WidgetTouchTest : public WidgetBindingsTest, protected test_support::HeadlessStage {
protected:
    void SetUp() override {
        WidgetBindingsTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, which would otherwise use the
        // scene and director without a stage.
        ASSERT_TRUE(openStage("widgets"));
    }

    // One touch step at world point `at`.
    void touch(veng::EventTouch::EventCode code, veng::Touch* touch, const veng::Vec2& at) {
        // Touch info counts y down from the top of the view, while `at` counts up from the bottom,
        // hence the flip: with a window height of 600, world y 70 is passed as 530. The id stays 0
        // so that successive steps belong to one finger.
        touch->setTouchInfo(0, at.x, director->getWinSize().height - at.y);
        // The event can live on the stack because it is dispatched before this function returns.
        veng::EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        director->getEventDispatcher()->dispatchEvent(&event);
    }
};

TEST_F(WidgetTouchTest, ARealTouchSetsTheBeganAndEndPositions) {
    // Makes the C++ scene reachable from Lua, so that the next chunk can add the target to it.
    pushGlobal(scene, "scene");
    // `target` is a global on purpose: the later `run` calls are separate chunks and could not see
    // a local. At 100x100 around (100, 100) it covers 50 to 150 on both axes, so the three points
    // touched below all lie inside.
    EXPECT_EQ("true",
              run("target = resize(ccui.Widget:create(), 100, 100):setPosition(100, 100)\n"
                  "scene:addChild(target) target:setTouchEnabled(true) return target:isTouchEnabled()"));
    // One touch object serves all three steps, as for a real finger. The test owns the reference
    // from `new` and gives it up after the ENDED step.
    auto* finger = new veng::Touch();
    touch(veng::EventTouch::EventCode::BEGAN, finger, veng::Vec2(60, 70));
    touch(veng::EventTouch::EventCode::MOVED, finger, veng::Vec2(80, 90));
    touch(veng::EventTouch::EventCode::ENDED, finger, veng::Vec2(120, 130));
    finger->release();
    // Read after the touch was released, so these values come from the widget's own stored
    // positions. The highlight must be off again once the touch has ended.
    EXPECT_EQ("60,70, 80,90, 120,130, false",
              run("return point(target:getTouchBeganPosition()), point(target:getTouchMovePosition()), "
                  "point(target:getTouchEndPosition()), target:isHighlighted()"));
    // A touch outside the widget is not claimed.
    auto* other = new veng::Touch();
    // (500, 500) lies far outside the 50 to 150 square, so BEGAN is not claimed and the ENDED that
    // follows does not reach the widget either. The first finger's positions must therefore stay
    // as they were.
    touch(veng::EventTouch::EventCode::BEGAN, other, veng::Vec2(500, 500));
    touch(veng::EventTouch::EventCode::ENDED, other, veng::Vec2(510, 510));
    other->release();
    EXPECT_EQ("60,70, 120,130",
              run("return point(target:getTouchBeganPosition()), point(target:getTouchEndPosition())"));
    // Takes the widget off the scene and clears the global, so neither keeps it past the end of
    // the test.
    run("target:removeFromParent() target = nil");
}

}  // namespace
