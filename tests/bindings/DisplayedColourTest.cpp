// What a node displays of its colour and opacity: its own blended with its
// parent's displayed values where the parent cascades them (own x parent's
// / 255, channel by channel), through every cascading level and a widget's
// own parts, however the values, the switches and the tree change, and
// frame by frame under tints and fades. Menus and their items cascade from
// the start.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include "bindings/lua_module_entries.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// shown(n) is what n displays, "r g b opacity"; rgb(r, g, b) a colour
// table; node(r, g, b, o) a fresh node of that colour and opacity (white
// and opaque where left out); cascading(n, colour, opacity) switches n's
// cascades and answers n. follows(child, parent) tells whether the child
// displays its own values blended with the parent's displayed ones, as
// each frame of a tint or fade should leave it, and passed(p, c, g) tells
// it for a child and grandchild as text. staged(c) puts c, made to
// cascade, under a white cascading parent on the stage and a white
// grandchild under it, and answers the three; everyFrame(n, read, top)
// runs n frames of 0.1 s, notes read() after each, then takes top off.
const char* kDisplayedColourPrelude =
    "local function shown(n) local c = n:getDisplayedColor()\n"
    "  return c.r .. ' ' .. c.g .. ' ' .. c.b .. ' ' .. n:getDisplayedOpacity() end\n"
    "local function rgb(r, g, b) return {r = r, g = g, b = b} end\n"
    "local function node(r, g, b, o)\n"
    "  local n = cc.Node:create() n:setColor(rgb(r or 255, g or 255, b or 255)) n:setOpacity(o or 255)\n"
    "  return n\n"
    "end\n"
    "local function cascading(n, colour, opacity)\n"
    "  n:setCascadeColorEnabled(colour) n:setCascadeOpacityEnabled(opacity) return n\n"
    "end\n"
    "local function blend(own, parent) return math.floor(own * parent / 255) end\n"
    "local function follows(child, parent)\n"
    "  local own, mine, theirs = child:getColor(), child:getDisplayedColor(), parent:getDisplayedColor()\n"
    "  return mine.r == blend(own.r, theirs.r) and mine.g == blend(own.g, theirs.g)\n"
    "     and mine.b == blend(own.b, theirs.b)\n"
    "     and child:getDisplayedOpacity() == blend(child:getOpacity(), parent:getDisplayedOpacity())\n"
    "end\n"
    "local function passed(p, c, g) return tostring(follows(c, p) and follows(g, c)) end\n"
    "local function staged(c)\n"
    "  local p, g = cascading(node(), true, true), node()\n"
    "  scene:addChild(p) p:addChild(cascading(c, true, true)) c:addChild(g) return p, c, g\n"
    "end\n"
    "local function everyFrame(count, read, top)\n"
    "  local notes = {} for i = 1, count do stepFrames(1, 0.1) notes[#notes + 1] = read() end\n"
    "  top:removeFromParent() return table.concat(notes, ', ')\n"
    "end\n";

class DisplayedColourTest : public bindings_test::LuaCallTest {
protected:
    DisplayedColourTest() : LuaCallTest(kDisplayedColourPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        test_support::installStepFrames(L);
        lua_register(L, "drain", bindings_test::drainFromLua);
        pushRunningScene();
        openModule(lua_veng_ui_open);
    }
};

// Children and grandchildren under parents that cascade or not, with the
// values set before and after the children join, and after they leave.
TEST_F(DisplayedColourTest, ChildrenBlendWithTheDisplayedValuesOfParentsThatCascade) {
    expectTable({
        // Set after the child joined.
        {"local p, c = cascading(node(), true, true), node() p:addChild(c) p:setColor(rgb(200, 100, 50))\n"
         "return shown(c)",
         "200 100 50 255"},
        {"local p, c = cascading(node(), true, true), node(128, 255, 0) p:addChild(c)\n"
         "p:setColor(rgb(200, 100, 50)) return shown(c)",
         "100 100 0 255"},
        {"local p, c = cascading(node(), true, true), node(128, 255, 0) p:addChild(c)\n"
         "p:setColor(rgb(200, 100, 50)) c:setColor(rgb(255, 128, 64)) return shown(c)",
         "200 50 12 255"},
        // Set before the child joined.
        {"local p, c = cascading(node(100, 150, 200), true, true), node(255, 128, 64) p:addChild(c)\n"
         "return shown(c)",
         "100 75 50 255"},
        {"local p, c = cascading(node(255, 255, 255, 128), true, true), node(255, 255, 255, 200)\n"
         "p:addChild(c) return shown(c)",
         "255 255 255 100"},
        // Through every level that cascades.
        {"local p, c, g = cascading(node(200, 100, 50, 200), true, true), cascading(node(128, 255, 0, 128), "
         "true, true), node(255, 128, 255, 255)\n"
         "p:addChild(c) c:addChild(g) local before = shown(g)\n"
         "p:setColor(rgb(100, 100, 100)) p:setOpacity(255)\n"
         "return before .. ' | ' .. shown(c) .. ' | ' .. shown(g)",
         "100 50 0 100 | 50 100 0 128 | 50 50 0 128"},
        // A level that does not cascade stops it there.
        {"local p, c, g = cascading(node(200, 100, 50, 100), true, true), node(128, 255, 0), node()\n"
         "p:addChild(c) c:addChild(g) return shown(c) .. ' | ' .. shown(g)",
         "100 100 0 100 | 255 255 255 255"},
        {"local p, c = node(200, 100, 50, 100), node(128, 255, 0) p:addChild(c) p:setColor(rgb(1, 2, 3))\n"
         "return shown(c)",
         "128 255 0 255"},
        // Colour and opacity each have their own switch.
        {"local p, c = cascading(node(200, 100, 50, 100), true, false), node() p:addChild(c)\n"
         "local colourOnly = shown(c) local q, d = cascading(node(200, 100, 50, 100), false, true), node()\n"
         "q:addChild(d) return colourOnly .. ' | ' .. shown(d)",
         "200 100 50 255 | 255 255 255 100"},
        // A child that leaves shows its own values again, and its children with it.
        {"local p, c, g = cascading(node(200, 100, 50, 100), true, true), cascading(node(128, 255, 0), true, "
         "true), node()\n"
         "p:addChild(c) c:addChild(g) c:removeFromParent() return shown(c) .. ' | ' .. shown(g)",
         "128 255 0 255 | 128 255 0 255"},
        {"local p, q, c = cascading(node(200, 100, 50, 100), true, true), node(1, 2, 3, 4), node()\n"
         "p:addChild(c) c:retain() c:removeFromParent() q:addChild(c) c:release() return shown(c)",
         "255 255 255 255"},
        // A parent that goes while its child is held leaves it its own values.
        {"local p, c = cascading(node(200, 100, 50, 100), true, true), node() p:addChild(c) c:retain()\n"
         "p = nil drain() local alone = shown(c) c:release() return alone",
         "255 255 255 255"},
        // Bytes: 300 is 44.
        {"local p, c = cascading(node(), true, true), node() p:addChild(c) p:setOpacity(300)\n"
         "p:setColor(rgb(300, 0, 255)) return shown(c)",
         "44 0 255 44"},
    });
}

// A cascade takes effect as it is switched, both ways, for colour and
// opacity, down to the grandchildren that it reaches.
TEST_F(DisplayedColourTest, ACascadeTakesEffectWhenItIsSwitched) {
    expectTable({
        {"local p, c = node(255, 255, 255, 128), node() p:addChild(c)\n"
         "p:setCascadeOpacityEnabled(true) local on = shown(c)\n"
         "p:setCascadeOpacityEnabled(false) return on .. ' | ' .. shown(c)",
         "255 255 255 128 | 255 255 255 255"},
        {"local p, c = node(200, 100, 50), node(128, 255, 0) p:addChild(c)\n"
         "p:setCascadeColorEnabled(true) local on = shown(c)\n"
         "p:setCascadeColorEnabled(false) return on .. ' | ' .. shown(c)",
         "100 100 0 255 | 128 255 0 255"},
        // The switched node keeps what it displays of its own parent.
        {"local p, c, g = cascading(node(200, 100, 50, 100), true, true), node(), node()\n"
         "p:addChild(c) c:addChild(g) cascading(c, true, true) local on = shown(g)\n"
         "cascading(c, false, false) return on .. ' | ' .. shown(c) .. ' | ' .. shown(g)",
         "200 100 50 100 | 200 100 50 100 | 255 255 255 255"},
        // Switched off at the top: the grandchildren under a cascading child
        // show that child's own values.
        {"local p, c, g = cascading(node(200, 100, 50, 100), true, true), cascading(node(128, 255, 0, 200), "
         "true, true), node()\n"
         "p:addChild(c) c:addChild(g) cascading(p, false, false) return shown(g)",
         "128 255 0 200"},
        // Switched on again: as though it had never been off.
        {"local p, c = cascading(node(200, 100, 50, 100), true, true), node(128, 255, 0) p:addChild(c)\n"
         "cascading(p, false, false) p:setColor(rgb(100, 100, 100)) cascading(p, true, true) return shown(c)",
         "50 100 0 100"},
    });
}

// Tints and fades on a cascading parent reach its children and
// grandchildren in every frame, as setColor and setOpacity do.
TEST_F(DisplayedColourTest, TintsAndFadesReachTheChildrenEveryFrame) {
    expectTable({
        {"local p, c, g = staged(node(255, 128, 255)) p:runAction(cc.TintTo:create(0.4, 100, 200, 50))\n"
         "return everyFrame(5, function() return passed(p, c, g) .. ' ' .. shown(c) end, p)",
         "true 255 128 255 255, true 216 120 204 255, true 178 114 153 255, true 139 107 101 255, "
         "true 100 100 50 255"},
        {"local p, c, g = staged(node(255, 128, 255)) p:runAction(cc.TintBy:create(0.4, -155, -55, -205))\n"
         "return everyFrame(5, function() return passed(p, c, g) .. ' ' .. shown(g) end, p)",
         "true 255 128 255 255, true 216 120 204 255, true 178 114 153 255, true 139 107 101 255, "
         "true 100 100 50 255"},
        {"local p, c, g = staged(node(255, 255, 255, 128)) p:runAction(cc.FadeTo:create(0.4, 0))\n"
         "return everyFrame(5, function() return passed(p, c, g) .. ' ' .. shown(g) end, p)",
         "true 255 255 255 128, true 255 255 255 95, true 255 255 255 64, true 255 255 255 32, "
         "true 255 255 255 0"},
    });
}

// A colour layer under a cascading parent, and a widget's own parts (the
// renderers it keeps as protected children, a button's title) under a
// widget that cascades, display as any child does.
TEST_F(DisplayedColourTest, LayersAndTheWidgetsPartsBlendUnderCascadingParents) {
    expectTable({
        {"local p = cascading(node(100, 150, 200, 128), true, true)\n"
         "local l = cc.LayerColor:create({r = 255, g = 128, b = 64, a = 200})\n"
         "p:addChild(l) local joined = shown(l)\n"
         "p:setColor(rgb(200, 100, 50)) return joined .. ' | ' .. shown(l)",
         "100 75 50 100 | 200 50 12 100"},
        {"local w, part = cascading(ccui.Widget:create(), true, true), node(255, 128, 64)\n"
         "w:addProtectedChild(part) w:setColor(rgb(100, 150, 200)) w:setOpacity(128) return shown(part)",
         "100 75 50 128"},
        {"local w, part = ccui.Widget:create(), node(255, 128, 64) w:setColor(rgb(100, 150, 200))\n"
         "w:addProtectedChild(part) cascading(w, true, true) local on = shown(part)\n"
         "cascading(w, false, false) return on .. ' | ' .. shown(part)",
         "100 75 50 255 | 255 128 64 255"},
        {"local b = ccui.Button:create() b:setTitleText('ok') b:setTitleColor(rgb(255, 128, 64))\n"
         "cascading(b, true, true) b:setColor(rgb(100, 150, 200)) b:setOpacity(100)\n"
         "return shown(b:getTitleRenderer())",
         "100 75 50 100"},
        // The button cascading inside a cascading layout: the title blends with both.
        {"local l = cascading(ccui.Layout:create(), true, true)\n"
         "local b = cascading(ccui.Button:create(), true, true) b:setTitleText('ok') l:addChild(b)\n"
         "l:setColor(rgb(100, 150, 200)) b:setColor(rgb(255, 128, 64))\n"
         "return shown(b:getTitleRenderer())",
         "100 75 50 255"},
        {"local t = cascading(ccui.Text:create('x', 'Arial', 12), true, true) t:setOpacity(64)\n"
         "return shown(t:getVirtualRenderer())",
         "255 255 255 64"},
    });
}

// A menu and every kind of menu item cascade colour and opacity from the
// start, so a faded menu fades its items and what they show; a script's
// switch still turns it off.
TEST_F(DisplayedColourTest, AFadedMenuFadesItsItems) {
    expectTable({
        {"local kinds = {cc.Menu:create(), cc.Menu:new(), cc.MenuItem:new(),\n"
         "  cc.MenuItemLabel:create(node()), cc.MenuItemLabel:new(), cc.MenuItemAtlasFont:new(),\n"
         "  cc.MenuItemFont:create('x'), cc.MenuItemFont:new(),\n"
         "  cc.MenuItemSprite:create(node(), node()), cc.MenuItemSprite:new(),\n"
         "  cc.MenuItemImage:create(), cc.MenuItemImage:new(),\n"
         "  cc.MenuItemToggle:create(cc.MenuItemFont:create('t')), cc.MenuItemToggle:new()}\n"
         "local out = {}\n"
         "for _, k in ipairs(kinds) do\n"
         "  out[#out + 1] = tostring(k:isCascadeColorEnabled() and k:isCascadeOpacityEnabled()) end\n"
         "return table.concat(out, ' ')",
         "true true true true true true true true true true true true true true"},
        {"local item = cc.MenuItemFont:create('play') local m = cc.Menu:create(item) m:setOpacity(100)\n"
         "return shown(item), shown(item:getLabel())",
         "255 255 255 100, 255 255 255 100"},
        {"local normal = node(255, 128, 64) local item = cc.MenuItemSprite:create(normal, node())\n"
         "local m = cc.Menu:create(item) m:setColor(rgb(100, 150, 200)) m:setOpacity(128)\n"
         "return shown(item), shown(normal)",
         "100 150 200 128, 100 75 50 128"},
        {"local shown_ = cc.MenuItemFont:create('a') local t = cc.MenuItemToggle:create(shown_)\n"
         "local m = cc.Menu:create(t) m:setOpacity(100) return shown(shown_:getLabel())",
         "255 255 255 100"},
        {"local item = cc.MenuItemFont:create('play') local m = cc.Menu:create(item) scene:addChild(m)\n"
         "m:runAction(cc.FadeTo:create(0.4, 100))\n"
         "return everyFrame(5, function() return item:getLabel():getDisplayedOpacity() end, m)",
         "255, 216, 178, 139, 100"},
        // The script's own switch turns it off.
        {"local item = cc.MenuItemFont:create('play') local m = cc.Menu:create(item) m:setOpacity(100)\n"
         "m:setCascadeOpacityEnabled(false) local off = shown(item) item:setOpacity(80)\n"
         "local label = shown(item:getLabel()) item:setCascadeOpacityEnabled(false)\n"
         "return off, label, shown(item:getLabel())",
         "255 255 255 255, 255 255 255 80, 255 255 255 255"},
    });
}

}  // namespace
