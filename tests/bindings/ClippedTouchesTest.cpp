// What a clipping ancestor cuts away takes no touch there: a menu item, an
// extension control or a widget inside a clipping layout, a ui scroll view,
// the extension's scroll view or a clipping rectangle node is hit only where
// the ancestor shows it, and where it clips nothing the whole of it is hit.
// Each case works the view's mouse on the running scene.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "tests/bindings/PointerStageTest.h"

namespace {

// Each clipper(on) is a clipping ancestor at (380, 220) of the scene that
// shows 200 by 100 of what it holds while `on` (clipping to its area) and
// all of it otherwise; hold(c, child) puts a child into what it shows, in
// the clipper's own space. Each claimer(name) makes a 100 by 80 node that
// takes touches and notes name when it is tapped: centred at (100, 100) in
// the clipper, it spans 430 to 530 and 280 to 360 of the scene, its top
// fifth above the area shown.
const char* kClippedPrelude = BINDINGS_TEST_POINTER
    "local clippers = {\n"
    "  layout = function(on)\n"
    "    local l = placed(ccui.Layout:create(), 380, 220, 200, 100) l:setClippingEnabled(on) return l\n"
    "  end,\n"
    "  uiScroll = function(on)\n"
    "    local v = placed(ccui.ScrollView:create(), 380, 220, 200, 100) v:setClippingEnabled(on) return v\n"
    "  end,\n"
    "  extensionScroll = function(on)\n"
    "    local v = cc.ScrollView:create({width = 200, height = 100}) v:setPosition(380, 220)\n"
    "    v:setClippingToBounds(on) scene:addChild(v) return v\n"
    "  end,\n"
    "  rectangle = function(on)\n"
    "    local r = cc.ClippingRectangleNode:create({x = 0, y = 0, width = 200, height = 100})\n"
    "    r:setPosition(380, 220) r:setClippingEnabled(on) scene:addChild(r) return r\n"
    "  end,\n"
    "}\n"
    "local function hold(c, child)\n"
    "  if tolua.type(c) == 'cc.ScrollView' then c:getContainer():addChild(child) else c:addChild(child) end\n"
    "end\n"
    "local claimers = {\n"
    "  menuItem = function(c)\n"
    "    local i = cc.MenuItemLabel:create(cc.Node:create():setContentSize({width = 100, height = 80}))\n"
    "    i:registerScriptTapHandler(function() seen[#seen + 1] = 'menuItem' end)\n"
    "    i:setPosition(100, 100)\n"
    "    local m = cc.Menu:create(i) m:setPosition(0, 0) hold(c, m)\n"
    "  end,\n"
    "  control = function(c)\n"
    "    local b = cc.ControlButton:create() b:setPreferredSize({width = 100, height = 80})\n"
    "    b:setPosition(100, 100) hold(c, b)\n"
    "    b:registerControlEventHandler(function() seen[#seen + 1] = 'control' end, 32)\n"
    "  end,\n"
    "  widget = function(c)\n"
    "    local w = ccui.Widget:create():setTouchEnabled(true) w:setContentSize({width = 100, height = 80})\n"
    "    w:setPosition(100, 100) hold(c, w)\n"
    "    w:addClickEventListener(function() seen[#seen + 1] = 'widget' end)\n"
    "  end,\n"
    "}\n"
    "local function heard() local s = table.concat(seen, ' ') seen = {} return s end\n";

class ClippedTouchesTest : public bindings_test::PointerStageTest {
protected:
    ClippedTouchesTest() : PointerStageTest(kClippedPrelude, "clipped touches") {}

    void SetUp() override {
        PointerStageTest::SetUp();
        openModule(lua_veng_extension_open);
    }
};

// A tap on the part cut away (y 340), then on the part shown (y 300).
TEST_F(ClippedTouchesTest, WhatAClippingAncestorCutsAwayTakesNoTouchThere) {
    for (const char* clipper : {"layout", "uiScroll", "extensionScroll", "rectangle"}) {
        for (const char* claimer : {"menuItem", "control", "widget"}) {
            const auto taps = [&](const char* on) {
                return std::string("claimers.") + claimer + "(clippers." + clipper + "(" + on + "))\n" +
                       "tap(480, 340) tap(480, 300) return heard()";
            };
            SCOPED_TRACE(std::string(claimer) + " in " + clipper);
            expectEach({
                {taps("true"), claimer},
                {taps("false"), std::string(claimer) + " " + claimer},
            });
        }
    }
}

// A menu's touch moved onto the part of an item that is cut away leaves the
// item unselected there, and its release activates nothing; moved back onto
// the part shown, the item is selected again.
TEST_F(ClippedTouchesTest, AMenusTouchSelectsAnItemOnlyWhereItIsShown) {
    expectEach({
        {"claimers.menuItem(clippers.uiScroll(true))\n"
         "press(480, 300) move(480, 340) release(480, 340)\n"
         "press(480, 300) move(480, 340) move(480, 310) release(480, 310)\n"
         "return heard()",
         "menuItem"},
    });
}

}  // namespace
