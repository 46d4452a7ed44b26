// Handlers of table and scroll views, menus and ccui widgets that change what
// the engine is still working on: they take the object (or its parent) off
// the stage, where its last owner lets go of it, or begin the same step
// again. Each case builds its objects on the running scene, drains the pool
// so the stage alone owns them, and then runs the step; the objects the step
// works on stay alive until it ends, and what the handlers hear is each
// delivery once, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/lua_module_entries.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Touch.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/HeadlessStage.h"

namespace {

using bindings_test::drainPool;

// seen: what the handlers heard; heard() takes it, joined with spaces.
// tableView(count) puts on the scene a 40x30 table view of `count` cells 10
// high (cells 0 to 2 show) whose cell handler notes "c<index>" and whose
// delegate notes "r<index>" for each recycled cell; its cell handler calls
// onCell(view, index, cell) and its recycle handler onRecycle(view, cell)
// when those globals are set.
const char* kReentryPrelude =
    "scene = cc.Director:getInstance():getRunningScene()\n"
    "seen = seen or {}\n"
    "local function note(s) seen[#seen + 1] = s end\n"
    "local function heard() local s = table.concat(seen, ' ') seen = {} return s end\n"
    // A node handler that runs f at the first `event` it hears, once.
    "local function onFirst(event, f)\n"
    "  local done = false\n"
    "  return function(e) if e == event and not done then done = true f() end end\n"
    "end\n"
    "local function shown(t)\n"
    "  local out = {}\n"
    "  for _, c in ipairs(t:getContainer():getChildren()) do out[#out + 1] = c:getIdx() end\n"
    "  table.sort(out) return table.concat(out, ',')\n"
    "end\n"
    "local function tableView(count)\n"
    "  local t = cc.TableView:create({width = 40, height = 30})\n"
    "  t:registerScriptHandler(function() return count end, 8)\n"
    "  t:registerScriptHandler(function() return 40, 10 end, 6)\n"
    "  t:registerScriptHandler(function(v, i)\n"
    "    note('c' .. i)\n"
    "    local c = v:dequeueCell() or cc.TableViewCell:new()\n"
    "    if onCell then onCell(v, i, c) end\n"
    "    return c\n"
    "  end, 7)\n"
    "  t:setDelegate()\n"
    "  t:registerScriptHandler(function(v, c)\n"
    "    note('r' .. c:getIdx())\n"
    "    if onRecycle then onRecycle(v, c) end\n"
    "  end, 5)\n"
    "  scene:addChild(t)\n"
    "  return t\n"
    "end\n";

struct ReentryCase {
    const char* setup;    // builds the objects, as globals, on the scene
    const char* step;     // runs the step, after the pool let go of them
    const char* outcome;  // what the step returns
};

class ViewHandlerReentryTest : public bindings_test::LuaCallTest, protected test_support::HeadlessStage {
protected:
    ViewHandlerReentryTest() : LuaCallTest(kReentryPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_ui_open(L);
        lua_veng_extension_open(L);
        ASSERT_TRUE(openStage("reentry"));
    }

    void expectCases(const std::vector<ReentryCase>& cases) {
        for (const ReentryCase& c : cases) {
            ASSERT_EQ("", run(std::string(c.setup) + "\nseen = {} return ''")) << "for: " << c.setup;
            drainPool();
            const int top = lua_gettop(L);
            EXPECT_EQ(c.outcome, run(c.step)) << "for: " << c.setup << "\n" << c.step;
            EXPECT_EQ(top, lua_gettop(L));
            run("onCell, onRecycle, seen = nil, nil, {} scene:removeAllChildren()");
            drainPool();
        }
    }
};

TEST_F(ViewHandlerReentryTest, TableViewHandlersThatDropOrReloadTheirView) {
    expectCases({
        // The view leaves its last owner while reloadData still asks for cells.
        {"t = tableView(5) onCell = function(v, i) if i == 1 then v:removeFromParent() end end",
         "t:reloadData() return heard(), tolua.isnull(t)", "c0 c1 c2, true"},
        {"t = tableView(5)\n"
         "t:registerScriptHandler(function(v) v:removeFromParent() return 5 end, 8)",
         "t:reloadData() return heard(), tolua.isnull(t)", "c0 c1 c2, true"},
        {"t = tableView(5)\n"
         "t:registerScriptHandler(function(v, i) if i == 4 then v:removeFromParent() end return 40, 10 end, "
         "6)",
         "t:reloadData() return heard(), tolua.isnull(t)", "c0 c1 c2, true"},
        {"t = tableView(5) t:reloadData() onRecycle = function(v) v:removeFromParent() end",
         "t:reloadData() return heard(), tolua.isnull(t)", "r0 r1 r2 c0 c1 c2, true"},
        // ... or while it scrolls or zooms.
        {"t = tableView(9) t:reloadData()\n"
         "t:registerScriptHandler(function(v) note('scroll') v:removeFromParent() end, 0)",
         "t:setContentOffset({x = 0, y = -20}) return heard(), tolua.isnull(t)", "r0 r1 c3 c4 scroll, true"},
        {"t = tableView(9) t:reloadData()\n"
         "t:registerScriptHandler(function(v) note('zoom') v:removeFromParent() end, 1)",
         "t:setZoomScale(1) return heard(), tolua.isnull(t)", "zoom, true"},
        // A cell's own handlers take the view off the stage as the cell
        // leaves or enters it.
        {"t = tableView(5) t:reloadData()\n"
         "local h = onFirst('exit', function() t:removeFromParent() end)\n"
         "for _, c in ipairs(t:getContainer():getChildren()) do c:registerScriptHandler(h) end",
         "t:reloadData() return heard(), tolua.isnull(t)", "r0 r1 r2 c0 c1 c2, true"},
        {"t = tableView(5)\n"
         "onCell = function(v, i, c)\n"
         "  c:registerScriptHandler(function(e) if e == 'enter' then v:removeFromParent() end end)\n"
         "end",
         "t:reloadData() return heard(), tolua.isnull(t)", "c0 c1 c2, true"},
        // A reload begun by a handler does the whole work once; the one it
        // interrupted neither recycles nor shows a cell twice.
        {"t = tableView(5)\n"
         "onCell = function(v, i) if i == 1 and not again then again = true v:reloadData() end end",
         "t:reloadData() again = nil return heard(), shown(t)", "c0 c1 r0 c0 c1 c2, 0,1,2"},
        {"t = tableView(5) t:reloadData()\n"
         "onRecycle = function(v) if not again then again = true v:reloadData() end end",
         "t:reloadData() again = nil return heard(), shown(t)", "r0 r1 r2 c0 c1 c2, 0,1,2"},
        {"t = tableView(9) t:reloadData()\n"
         "t:registerScriptHandler(function(v)\n"
         "  note('scroll') if not again then again = true v:setContentOffset({x = 0, y = -60}) end\n"
         "end, 0)",
         "t:setContentOffset({x = 0, y = -20}) again = nil return heard(), shown(t)",
         "r0 r1 c3 c4 scroll r2 r3 r4 c6 c7 c8 scroll, 6,7,8"},
        {"t = tableView(5) t:reloadData()\n"
         "onRecycle = function(v, c) v:updateCellAtIndex(c:getIdx()) end",
         "t:updateCellAtIndex(1) return heard(), shown(t)", "r1 c1, 0,1,2"},
        // A recycled cell's leaving handler puts it elsewhere: it stays
        // there, and the table hands it out no more.
        {"t = tableView(5) t:reloadData() moved = t:cellAtIndex(0)\n"
         "moved:registerScriptHandler(onFirst('exit', function() moved:removeFromParent(false) "
         "scene:addChild(moved) end))",
         "t:reloadData() local stays = rawequal(moved:getParent(), scene) moved = nil\n"
         "return heard(), stays, shown(t)",
         "r0 r1 r2 c0 c1 c2, true, 0,1,2"},
    });
}

TEST_F(ViewHandlerReentryTest, PlainScrollViewHandlersThatDropTheirView) {
    expectCases({
        {"v = cc.ScrollView:create({width = 40, height = 30}) v:getContainer():setContentSize({width = 40, "
         "height = 90})\n"
         "v:setDelegate() v:registerScriptHandler(function() note('scroll') v:removeFromParent() end, 0)\n"
         "scene:addChild(v)",
         "v:setContentOffset({x = 0, y = -20}) return heard(), tolua.isnull(v)", "scroll, true"},
        {"v = cc.ScrollView:create({width = 40, height = 30}) v:setMinScale(0.5) v:setMaxScale(2)\n"
         "v:setDelegate() v:registerScriptHandler(function() note('zoom') v:removeFromParent() end, 1)\n"
         "v:registerScriptHandler(function() note('scroll') end, 0)\n"
         "scene:addChild(v)",
         "v:setZoomScale(2) return heard(), tolua.isnull(v)", "zoom scroll, true"},
        // The old container's children take the view off the stage as they leave.
        {"v = cc.ScrollView:create({width = 40, height = 30}) local n = cc.Node:create()\n"
         "n:registerScriptHandler(onFirst('exit', function() v:removeFromParent() end))\n"
         "v:getContainer():addChild(n) scene:addChild(v)",
         "v:setContainer(cc.Layer:create()) return tolua.isnull(v)", "true"},
    });
}

TEST_F(ViewHandlerReentryTest, MenuItemsWhoseHandlersDropTheirItemOrMenu) {
    expectCases({
        // The tap handler takes the menu, and so the item, off the stage.
        {"m = cc.Menu:create() i = cc.MenuItemFont:create('go') m:addChild(i) scene:addChild(m)\n"
         "i:registerScriptTapHandler(function() note('tap') m:removeFromParent() end)",
         "i:activate() return heard(), tolua.isnull(i), tolua.isnull(m)", "tap, true, true"},
        // A toggle's item entering takes the toggle off the stage before it is tapped.
        {"m = cc.Menu:create() a, b = cc.MenuItemFont:create('a'), cc.MenuItemFont:create('b')\n"
         "g = cc.MenuItemToggle:create(a) g:addSubItem(b) m:addChild(g) scene:addChild(m)\n"
         "b:registerScriptHandler(function(e) if e == 'enter' then note('enter') g:removeFromParent() end "
         "end)\n"
         "g:registerScriptTapHandler(function() note('tap ' .. g:getSelectedIndex()) end)",
         "g:activate() return heard(), tolua.isnull(g)", "enter tap 1, true"},
        // A toggle tapped again from its tap handler turns once per tap.
        {"m = cc.Menu:create() a, b = cc.MenuItemFont:create('a'), cc.MenuItemFont:create('b')\n"
         "g = cc.MenuItemToggle:create(a) g:addSubItem(b) m:addChild(g) scene:addChild(m)\n"
         "g:registerScriptTapHandler(function()\n"
         "  note('tap ' .. g:getSelectedIndex()) if not again then again = true g:activate() end\n"
         "end)",
         "g:activate() again = nil return heard(), g:getSelectedIndex(), rawequal(a:getParent(), g), "
         "b:getParent()",
         "tap 1 tap 0, 0, true, nil"},
        // An item's old image or label takes the item off the stage as it leaves.
        {"m = cc.Menu:create() s = cc.MenuItemSprite:create(cc.Sprite:create(), cc.Sprite:create())\n"
         "m:addChild(s) scene:addChild(m)\n"
         "s:getNormalImage():registerScriptHandler(onFirst('exit', function() m:removeFromParent() end))",
         "s:setNormalImage(cc.Sprite:create()) return tolua.isnull(s)", "true"},
        {"m = cc.Menu:create() l = cc.MenuItemLabel:create(cc.Label:create())\n"
         "m:addChild(l) scene:addChild(m)\n"
         "l:getLabel():registerScriptHandler(onFirst('exit', function() m:removeFromParent() end))",
         "l:setLabel(cc.Label:create()) return tolua.isnull(l)", "true"},
    });
}

TEST_F(ViewHandlerReentryTest, ContainerWidgetsWhoseItemsDropThem) {
    expectCases({
        // A list's or page view's item takes the view off the stage as it
        // leaves or enters it.
        {"l = ccui.ListView:create() scene:addChild(l) local w = ccui.Widget:create() "
         "l:pushBackCustomItem(w)\n"
         "w:registerScriptHandler(onFirst('exit', function() note('exit') l:removeFromParent() end))",
         "l:removeItem(0) return heard(), tolua.isnull(l)", "exit, true"},
        {"l = ccui.ListView:create() scene:addChild(l)",
         "local w = ccui.Widget:create()\n"
         "w:registerScriptHandler(function(e) if e == 'enter' then note('enter') l:removeFromParent() end "
         "end)\n"
         "l:pushBackCustomItem(w) return heard(), tolua.isnull(l)",
         "enter, true"},
        {"p = ccui.PageView:create() scene:addChild(p) local page = ccui.Layout:create() p:addPage(page)\n"
         "page:registerScriptHandler(onFirst('exit', function() note('exit') p:removeFromParent() end))",
         "p:removePageAtIndex(0) return heard(), tolua.isnull(p)", "exit, true"},
        {"p = ccui.PageView:create() scene:addChild(p)",
         "local page = ccui.Layout:create()\n"
         "page:registerScriptHandler(function(e) if e == 'enter' then note('enter') p:removeFromParent() end "
         "end)\n"
         "p:addPage(page) return heard(), tolua.isnull(p)",
         "enter, true"},
        // A scroll listener that moves the view again: the move it made is
        // told with its own edges, the edges of the move it interrupted are not.
        {"v = ccui.ScrollView:create() v:setContentSize({width = 100, height = 100})\n"
         "v:setInnerContainerSize({width = 100, height = 400}) scene:addChild(v)\n"
         "v:addEventListener(function(_, e)\n"
         "  note(e) if e == 4 and not again then again = true v:jumpToTop() end\n"
         "end)",
         "v:jumpToBottom() again = nil return heard()", "4 4 0"},
        // A script takes the inner container off its view, and the pool
        // lets it go: the view still holds the container it scrolls.
        {"v = ccui.ScrollView:create() v:setContentSize({width = 100, height = 100}) scene:addChild(v)\n"
         "inner = v:getInnerContainer() inner:removeFromParent()",
         "v:setInnerContainerSize({width = 100, height = 400}) v:jumpToBottom() "
         "v:addChild(ccui.Widget:create())\n"
         "return tolua.isnull(inner), v:getInnerContainer() == inner, v:getChildrenCount(),\n"
         "  v:getInnerContainerSize().height",
         "false, true, 1, 400"},
    });
}

// A tap on a widget at (200, 200) of the scene whose listeners take the
// widget or its parent off the stage, or move it to another parent: the
// widget lives through the step, and the rest of the tap reaches it once
// while it is on the stage.
TEST_F(ViewHandlerReentryTest, WidgetListenersThatDropOrMoveTheirWidget) {
    struct TapCase {
        const char* setup;
        const char* outcome;  // after the tap and the pool's drain
    };
    const char* const place =
        "p = ccui.Layout:create() p:setContentSize({width = 960, height = 540}) scene:addChild(p)\n"
        "local function placed(w)\n"
        "  w:ignoreContentAdaptWithSize(false) w:setContentSize({width = 100, height = 100})\n"
        "  w:setPosition(200, 200) p:addChild(w) return w\n"
        "end\n";
    const std::vector<TapCase> cases = {
        {"b = placed(ccui.Button:create())\n"
         "b:addTouchEventListener(function(_, e) note('t' .. e) if e == 2 then p:removeFromParent() end "
         "end)\n"
         "b:addClickEventListener(function() note('click') end)",
         "t0 t2 click, true, true"},
        {"b = placed(ccui.Button:create())\n"
         "b:addTouchEventListener(function(_, e) note('t' .. e) if e == 0 then b:removeFromParent() end "
         "end)\n"
         "b:addClickEventListener(function() note('click') end)",
         "t0, true, false"},  // off the stage, it hears no more of the touch
        {"b = placed(ccui.Button:create()) q = ccui.Layout:create() scene:addChild(q)\n"
         "b:addTouchEventListener(function(_, e)\n"
         "  note('t' .. e) if e == 0 then b:removeFromParent() q:addChild(b) end\n"
         "end)\n"
         "b:addClickEventListener(function() note('click') p:removeFromParent() end)",
         "t0 t2 click, false, true"},
        {"b = placed(ccui.CheckBox:create())\n"
         "b:addEventListener(function(_, e) note('c' .. e) p:removeFromParent() end)",
         "c0, true, true"},
    };
    for (const TapCase& c : cases) {
        ASSERT_EQ("", run(std::string(place) + c.setup + "\nseen = {} return ''")) << "for: " << c.setup;
        drainPool();
        view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, true, 200, 540 - 200);
        view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, false, 200, 540 - 200);
        drainPool();
        EXPECT_EQ(c.outcome, run("return heard(), tolua.isnull(b), tolua.isnull(p)")) << "for: " << c.setup;
        run("b, p, q, seen = nil, nil, nil, {} scene:removeAllChildren()");
        drainPool();
    }
}

// A touch on a table cell whose handlers take the view, and the cell, off
// the stage: the rest of the touch still reaches them, once each.
TEST_F(ViewHandlerReentryTest, ACellTouchWhoseHandlersDropTheView) {
    ASSERT_EQ("", run("t = tableView(5) t:setPosition(100, 100) t:reloadData()\n"
                      "t:registerScriptHandler(function(v, c) note('unhighlight ' .. c:getIdx()) end, 4)\n"
                      "t:registerScriptHandler(function(v, c)\n"
                      "  note('touched ' .. c:getIdx()) v:removeFromParent()\n"
                      "end, 2)\n"
                      "seen = {} return ''"));
    drainPool();
    auto* finger = new veng::Touch();
    for (auto code : {veng::EventTouch::EventCode::BEGAN, veng::EventTouch::EventCode::ENDED}) {
        finger->setTouchInfo(0, 110, director->getWinSize().height - 115);  // on cell 1
        veng::EventTouch event;
        event.setEventCode(code);
        event.setTouches({finger});
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    finger->release();
    drainPool();
    EXPECT_EQ("unhighlight 1 touched 1, true", run("return table.concat(seen, ' '), tolua.isnull(t)"));
}

}  // namespace
