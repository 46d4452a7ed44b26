// The extension's hand-written methods and Lua delegates from Lua: count and
// self errors, control events filed per bit, table views whose cells come
// from Lua functions (and a real touch on a cell), a plain scroll view's
// named events, the asset manager's delegate and its newer sibling's
// listener.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/director/Director.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Touch.h"
#include "engine/extension/AssetsManager.h"
#include "engine/extension/Control.h"
#include "engine/extension/TableView.h"
#include "engine/platform/GLViewImpl.h"
#include "script/ScriptHandlerMgr.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/HeadlessStage.h"

namespace {

using veng::extension::AssetsManager;
using veng::extension::AssetsManagerEx;
using veng::extension::EventAssetsManagerEx;
using veng::extension::ScrollView;
using veng::extension::TableView;

const char* kExtensionHandlersPrelude = BINDINGS_TEST_STORED_FUNCTIONS
    "local function args(...)\n"
    "  local t = {select('#', ...)}\n"
    "  for i = 1, select('#', ...) do local v = select(i, ...) t[#t + 1] = tolua.type(v) == 'userdata' and "
    "type(v) or tolua.type(v) end\n"
    "  return table.concat(t, ' ')\n"
    "end\n";

class ExtensionHandlersTest : public bindings_test::LuaCallTest {
protected:
    ExtensionHandlersTest() : LuaCallTest(kExtensionHandlersPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_ui_open(L);
        lua_veng_extension_open(L);
    }

    // The kinds filed for an object, in filing order ("" for none).
    static std::string kindsOf(const void* object) {
        std::string kinds;
        if (const auto* list = ScriptHandlerMgr::ofEngine()->handlersOf(object))
            for (const auto& entry : *list) kinds += (kinds.empty() ? "" : " ") + std::to_string(entry.kind);
        return kinds;
    }

    // Runs the scheduler's queue, as a frame does, and checks that the
    // deliveries left the Lua stack where it was.
    void drainQueue() {
        const int top = lua_gettop(L);
        veng::Director::getInstance()->getScheduler()->update(0);
        EXPECT_EQ(top, lua_gettop(L));
    }
};

TEST_F(ExtensionHandlersTest, MethodsCountTheirArgumentsAndTestSelf) {
    expectTable({
        {"return err(cc.ControlButton:create().registerControlEventHandler, cc.ControlButton:create(), "
         "print)",
         "cc.Control:registerControlEventHandler function of Control has wrong number of arguments: 1, was "
         "expecting 2\n"},
        {"local c = cc.Control:create() return err(c.unregisterControlEventHandler, c)",
         "cc.Control:unregisterControlEventHandler function of Control  has wrong number of arguments: 0, "
         "was "
         "expecting 1\n"},
        {"local m = cc.AssetsManager:new() return err(m.setDelegate, m, print)",
         "cc.AssetsManager:setDelegate has wrong number of arguments: 1, was expecting 2\n"},
        {"local v = cc.ScrollView:create() return err(v.setDelegate, v, 1)",
         "'setDelegate' function of ScrollView wrong number of arguments: 1, was expecting 0\n"},
        {"local v = cc.ScrollView:create() return err(v.registerScriptHandler, v, print)",
         "cc.ScrollView:registerScriptHandler function of ScrollView has wrong number of arguments: 1, was "
         "expecting 2\n"},
        {"local v = cc.ScrollView:create() return err(v.unregisterScriptHandler, v)",
         "cc.ScrollView:unregisterScriptHandler function of ScrollView  has wrong number of arguments: 0, "
         "was "
         "expecting 1\n"},
        {"return err(cc.TableView.create, cc.TableView), err(cc.TableView.create, cc.TableView, {}, nil, 1)",
         "'create' function of TableView wrong number of arguments: 0, was expecting 1\n, "
         "'create' function of TableView wrong number of arguments: 3, was expecting 1\n"},
        {"local t = cc.TableView:create({}) return err(t.setDataSource, t, 1), err(t.setDelegate, t, 1)",
         "'setDataSource' function of TableView wrong number of arguments: 1, was expecting 0\n, "
         "'setDelegate' function of TableView wrong number of arguments: 1, was expecting 0\n"},
        {"local t = cc.TableView:create({}) return err(t.registerScriptHandler, t, print)",
         "cc.TableView:registerScriptHandler has wrong number of arguments: 1, was expecting 2\n"},
        {"local t = cc.TableView:create({}) return err(t.unregisterScriptHandler, t)",
         "cc.TableView:unregisterScriptHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"return err(cc.EventListenerAssetsManagerEx.create, cc.EventListenerAssetsManagerEx, nil)",
         "create has wrong number of arguments: 1, was expecting 2 \n"},
        {"local p = cc.ParticleSystem3D:new() return err(p.getParticlePool, p, 1), p:getParticlePool()",
         "cc.ParticleSystem3D:getParticlePool has wrong number of arguments: 1, was expecting 0 \n, nil"},
        // Self must be a live object of the method's class.
        {"return err(cc.Control.registerControlEventHandler, cc.Node:create(), print, 1)",
         "invalid 'self' in function 'lua_veng_extension_Control_registerControlEventHandler'"},
        {"return err(cc.TableView.setDataSource, cc.ScrollView:create())",
         "invalid 'self' in function 'lua_veng_extension_TableView_setDataSource'"},
        {"return err(cc.ScrollView.setDelegate, nil), err(cc.AssetsManager.setDelegate, {}, print, 0)",
         "invalid 'self' in function 'lua_veng_extension_ScrollView_setDelegate', "
         "invalid 'self' in function 'lua_veng_extension_AssetsManager_setDelegate'"},
        {"return err(cc.ParticleSystem3D.getParticlePool, cc.Sprite:create())",
         "invalid 'self' in function 'lua_veng_extension_ParticleSystem3D_getParticlePool'"},
        // The table view's creator is its own, and no class has the pool's list.
        {"local found = false\n"
         "for k, v in pairs(debug.getregistry()) do\n"
         "  if type(v) == 'table' and rawget(v, 'getActiveDataList') then found = k end\n"
         "end\n"
         "return found, rawequal(cc.TableView.create, cc.ScrollView.create), "
         "tolua.type(cc.TableView:create({}))",
         "false, false, cc.TableView"},
    });
}

// Each set bit files its own id: dropping some bits leaves the others
// calling the function, and dropping all of them releases every id.
TEST_F(ExtensionHandlersTest, ControlEventFunctionsAreFiledPerBit) {
    EXPECT_EQ("true, 2, true 65; true 65, 0, true 65, 1, 0",
              run("local c = cc.ControlButton:create() local got = {}\n"
                  "local function f(sender, mask) got[#got + 1] = tostring(rawequal(sender, c)) .. ' ' .. "
                  "mask end\n"
                  "local before = ids()\n"
                  "local chained = rawequal(c:registerControlEventHandler(f, 0x41.9), c)\n"
                  "local filed = ids() - before\n"
                  "c:sendActionsForControlEvents(0x41)\n"
                  "local first = table.concat(got, '; ') got = {}\n"
                  "c:unregisterControlEventHandler(0x41) c:sendActionsForControlEvents(0x41)\n"
                  "local left = ids() - before + #got\n"
                  "c:registerControlEventHandler(f, 0x41) c:unregisterControlEventHandler(0x01)\n"
                  "c:sendActionsForControlEvents(0x41)\n"
                  "local kept = ids() - before\n"
                  "c:unregisterControlEventHandler(0x40) c:registerControlEventHandler(f, 0x200)\n"
                  "return chained, filed, first, left, table.concat(got, '; '), kept, ids() - before"));
}

// A call during which an event reaches Lua still answers its object: the
// delivery takes only what it pushed, so the call's own slots stay and calls
// chain on.
TEST_F(ExtensionHandlersTest, CallsThatDeliverAnEventStillAnswerTheirObject) {
    EXPECT_EQ("true, 2, true, 2",
              run("local t = cc.TableView:create({width = 10, height = 10}) local scrolls = 0\n"
                  "t:setDelegate() t:registerScriptHandler(function() scrolls = scrolls + 1 end, 0)\n"
                  "local r = t:setContentOffset({x = 0, y = -5}):setContentOffset({x = 0, y = -8})\n"
                  "local c = cc.ControlButton:create() local heard = 0\n"
                  "c:registerControlEventHandler(function() heard = heard + 1 end, 0x41)\n"
                  "return rawequal(r, t), scrolls, rawequal(c:sendActionsForControlEvents(0x41), c), heard"));
}

// Types 0 to 2 file the functions on one delegate, the manager's user
// object; the manager's reports reach them with the code, the percent and
// nothing.
TEST_F(ExtensionHandlersTest, AnAssetManagerReportsToItsOneLuaDelegate) {
    auto* manager = AssetsManager::create("p", "v", "s", nullptr, nullptr, nullptr);
    pushGlobal(manager, "m");
    ASSERT_EQ(
        "true, 3",
        run("got = {} local before = ids()\n"
            "local r = m:setDelegate(function(...) got[#got + 1] = 'progress ' .. args(...) .. ' ' .. "
            "(...) end, 0)\n"
            "m:setDelegate(function(...) got[#got + 1] = 'success ' .. args(...) end, 1.5)\n"
            "m:setDelegate(function(...) got[#got + 1] = 'error ' .. args(...) .. ' ' .. (...) end, 2)\n"
            "m:setDelegate(function() got[#got + 1] = 'never' end, 3)\n"
            "return rawequal(r, m), ids() - before"));
    veng::Ref* delegate = dynamic_cast<veng::Ref*>(manager->getDelegate());
    ASSERT_NE(nullptr, delegate);
    EXPECT_EQ(delegate, manager->getUserObject());
    EXPECT_EQ("31 32 33", kindsOf(delegate));
    manager->reportProgress(40);
    manager->reportSuccess();
    manager->reportError(AssetsManager::ErrorCode::UNCOMPRESS);
    drainQueue();
    EXPECT_EQ("progress 1 number 40; success 0; error 1 number 3", run("return table.concat(got, '; ')"));
}

// The listener's function gets each of its manager's events; its id goes
// with the listener.
TEST_F(ExtensionHandlersTest, AnUpdateListenerHearsItsManagersEventsAndReleasesItsFunction) {
    auto* updater = AssetsManagerEx::create("m.json", "store/");
    pushGlobal(updater, "updater");
    ASSERT_EQ(
        "cc.EventListenerAssetsManagerEx, 1, nil, 1",
        run("got = {} before = ids()\n"
            "l = cc.EventListenerAssetsManagerEx:create(updater, function(...)\n"
            "  local e = ... got[#got + 1] = args(...) .. ' ' .. e:getEventCode() .. ' ' .. e:getAssetId()\n"
            "end)\n"
            "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)\n"
            "local none = cc.EventListenerAssetsManagerEx:create(cc.Node:create(), print)\n"
            "return tolua.type(l), ids() - before, none, ids() - before"));
    auto* listener = global<veng::Ref>("l");
    EXPECT_EQ("10000", kindsOf(listener));
    updater->dispatchUpdateEvent(EventAssetsManagerEx::EventCode::ASSET_UPDATED, 50, 100, "a.png");
    drainQueue();
    // Another custom event under the manager's event name is not the manager's.
    veng::EventCustom stranger(updater->getEventName());
    veng::Director::getInstance()->getEventDispatcher()->dispatchEvent(&stranger);
    EXPECT_EQ("1 cc.EventAssetsManagerEx 6 a.png", run("return table.concat(got, '; ')"));
    run("cc.Director:getInstance():getEventDispatcher():removeEventListener(l) l = nil");
    bindings_test::drainPool();
    EXPECT_EQ("0", run("return ids() - before"));
}

// Cells come from the table's own functions: the count is truncated, only
// visible cells are asked for, cells leaving the view are recycled (the
// will-recycle function hears of them) and handed back by dequeueCell.
TEST_F(ExtensionHandlersTest, ATableViewTakesItsCellsFromLuaFunctions) {
    ASSERT_EQ(
        "cc.TableView, 1 cc.TableView, 2, 2 cc.TableView number",
        run("t = cc.TableView:create({width = 40, height = 15})\n"
            "sizes, asked, recycled = {}, {}, {}\n"
            "local r = t:registerScriptHandler(function(...) count = args(...) return 3.9 end, 8)\n"
            "t:registerScriptHandler(function(v, i) sizes[#sizes + 1] = i return 40, 10 end, 6)\n"
            "t:registerScriptHandler(function(...)\n"
            "  local v, i = ... cell = args(...) asked[#asked + 1] = i\n"
            "  return v:dequeueCell() or cc.TableViewCell:new()\n"
            "end, 7)\n"
            "t:setDelegate()\n"
            "t:registerScriptHandler(function(v, c)\n"
            "  recycled[#recycled + 1] = args(v, c) .. ' ' .. c:getIdx() .. ' ' .. tostring(rawequal(v, t))\n"
            "end, 5)\n"
            "t:reloadData()\n"
            "return tolua.type(r), count, #t:getContainer():getChildren(), cell"));
    auto* table = global<TableView>("t");
    EXPECT_EQ("29 27 28 26", kindsOf(table));
    EXPECT_EQ("0 1 2, 0 1, 30, 2",
              run("return table.concat(sizes, ' '), table.concat(asked, ' '), "
                  "t:getContainer():getContentSize().height, #t:getContainer():getChildren()"));
    EXPECT_EQ("2, 2 cc.TableView cc.TableViewCell 0 true, true, nil, 2",
              run("asked = {} local zero = t:cellAtIndex(0)\n"
                  "t:setContentOffset({x = 0, y = -15})\n"
                  "return table.concat(asked, ' '), table.concat(recycled, '; '), "
                  "rawequal(t:cellAtIndex(2), zero), t:cellAtIndex(0), t:cellAtIndex(2):getIdx()"));
    run("t = nil zero = nil");
}

TEST_F(ExtensionHandlersTest, DataSourceAnswersThatDoNotFitGiveTheDefaults) {
    struct Case {
        const char* functions;
        const char* expected;  // cell count, container size, cells shown
    };
    const Case cases[] = {
        // Without a count function there are no cells and nothing is asked.
        {"t:registerScriptHandler(function() return 10, 10 end, 6)\n"
         "t:registerScriptHandler(function() asked = true return cc.TableViewCell:new() end, 7)",
         "5 x 0, 0, nil"},
        // One value from the size function is the width; the height is 0.
        {"t:registerScriptHandler(function() return 1 end, 8)\n"
         "t:registerScriptHandler(function() return 7 end, 6)",
         "7 x 0, 0, nil"},
        // Without a size function, or when it fails, every size is zero.
        {"t:registerScriptHandler(function() return 2 end, 8)", "5 x 0, 0, nil"},
        {"t:registerScriptHandler(function() return 2 end, 8)\n"
         "t:registerScriptHandler(function() error('no size') end, 6)",
         "5 x 0, 0, nil"},
        // Non-numbers read as 0.
        {"t:registerScriptHandler(function() return 'many' end, 8)\n"
         "t:registerScriptHandler(function() return 10, 10 end, 6)",
         "5 x 0, 0, nil"},
        // A cell function that returns no cell, or something else, places nothing.
        {"t:registerScriptHandler(function() return 1 end, 8)\n"
         "t:registerScriptHandler(function() return 10, 10 end, 6)\n"
         "t:registerScriptHandler(function() return 42 end, 7)",
         "10 x 10, 0, nil"},
        {"t:registerScriptHandler(function() return 1 end, 8)\n"
         "t:registerScriptHandler(function() return 10, 10 end, 6)\n"
         "t:registerScriptHandler(function() return cc.Node:create() end, 7)",
         "10 x 10, 0, nil"},
        {"t:registerScriptHandler(function() return -3 end, 8)\n"
         "t:registerScriptHandler(function() return 10, 10 end, 6)",
         "5 x 0, 0, nil"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected,
                  run(std::string("local t = cc.TableView:create({width = 5, height = 5}) asked = nil\n") +
                      c.functions +
                      "\nt:reloadData() local s = t:getContainer():getContentSize()\n"
                      "return s.width .. ' x ' .. s.height, #t:getContainer():getChildren(), asked"))
            << c.functions;
    }
}

// A plain scroll view's functions get one argument, the empty string, on
// every offset and zoom change; a second delegate replaces the first.
TEST_F(ExtensionHandlersTest, APlainScrollViewTellsItsFunctionsByName) {
    EXPECT_EQ("1 string  1 string  zoom 1 string 1 string , true, false",
              run("local c = cc.Node:create() c:setContentSize({width = 30, height = 30})\n"
                  "local v = cc.ScrollView:create({width = 10, height = 10}, c)\n"
                  "local got = {}\n"
                  "v:setDelegate() v:setDelegate()\n"
                  "v:registerScriptHandler(function(...) got[#got + 1] = args(...) .. ' ' .. (...) end, 0)\n"
                  "v:registerScriptHandler(function(...) got[#got + 1] = 'zoom ' .. args(...) end, 1)\n"
                  "v:setContentOffset({x = -5, y = 0}) v:setContentOffset({x = -8, y = -2})\n"
                  "v:setMaxScale(2) v:setZoomScale(2)\n"
                  "local heard = table.concat(got, ' ') got = {}\n"
                  "v:unregisterScriptHandler(0) v:unregisterScriptHandler(1.5) v:unregisterScriptHandler(9)\n"
                  "v:setContentOffset({x = 0, y = 0}) v:setZoomScale(1)\n"
                  "local other = cc.ScrollView:create() other:registerScriptHandler(print, 0)\n"
                  "other:setContentOffset({x = -1, y = 0})\n"
                  "return heard, #got == 0, rawequal(v, other)"));
    // Types outside 0 to 8 file nothing (type -21 would take the node events).
    EXPECT_EQ("2", run("local v = cc.ScrollView:create() local before = ids()\n"
                       "v:registerScriptHandler(print, 0) v:registerScriptHandler(print, 1)\n"
                       "v:registerScriptHandler(print, -21) v:registerScriptHandler(print, 9)\n"
                       "_G.view = v return ids() - before"));
    auto* view = global<ScrollView>("view");
    ASSERT_NE(nullptr, view);
    EXPECT_EQ("21 22", kindsOf(view));
    run("_G.view = nil");
}

TEST_F(ExtensionHandlersTest, ASecondScrollViewDelegateReplacesTheFirst) {
    auto* view = ScrollView::create();
    pushGlobal(view, "v");
    run("v:setDelegate()");
    veng::Ref* first = view->getUserObject();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, dynamic_cast<veng::Ref*>(view->getDelegate()));
    first->retain();
    run("v:setDelegate()");
    EXPECT_NE(first, view->getUserObject());
    EXPECT_EQ(view->getUserObject(), dynamic_cast<veng::Ref*>(view->getDelegate()));
    EXPECT_EQ(1u, first->getReferenceCount());
    first->release();
}

// A table view's data source and delegate live in its user-object
// dictionary; one that a script replaced by something else gets a fresh
// dictionary, and a view whose user object is gone still works.
TEST_F(ExtensionHandlersTest, TableViewDelegatesLiveInItsDictionary) {
    EXPECT_EQ("2, 1", run("local t = cc.TableView:create({width = 10, height = 10})\n"
                          "t:registerScriptHandler(function() return 2 end, 8)\n"
                          "t:registerScriptHandler(function() return 10, 10 end, 6)\n"
                          "t:registerScriptHandler(function() return cc.TableViewCell:new() end, 7)\n"
                          "t:setUserObject(cc.Node:create()) collectgarbage()\n"
                          "t:reloadData() local shown = #t:getContainer():getChildren()\n"
                          "t:setDataSource() t:setDelegate() t:setUserObject(nil)\n"
                          "t:reloadData() return t:getContainer():getContentSize().height / 10, shown"));
    // The container given becomes the view's content; what is not a node
    // leaves the view its own.
    EXPECT_EQ("true, true, cc.Layer",
              run("local c = cc.Node:create() local u = cc.TableView:create({width = 10, height = 10}, c)\n"
                  "return rawequal(u:getContainer(), c), rawequal(c:getParent(), u), "
                  "tolua.type(cc.TableView:create({width = 1, height = 1}, 5):getContainer())"));
}

// A touch dispatched on a running scene: a tap on a cell highlights,
// unhighlights and touches it; a drag only unhighlights it.
class TableViewTouchTest : public ExtensionHandlersTest, protected test_support::HeadlessStage {
protected:
    void SetUp() override {
        ExtensionHandlersTest::SetUp();
        ASSERT_TRUE(openStage("tables"));
    }

    // One touch step at world point `at`; the Lua stack is left as found.
    void touch(veng::EventTouch::EventCode code, veng::Touch* touch, const veng::Vec2& at) {
        const int top = lua_gettop(L);
        touch->setTouchInfo(0, at.x, director->getWinSize().height - at.y);
        veng::EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        director->getEventDispatcher()->dispatchEvent(&event);
        EXPECT_EQ(top, lua_gettop(L));
    }

    void stroke(const veng::Vec2& from, const veng::Vec2& to) {
        auto* finger = new veng::Touch();
        touch(veng::EventTouch::EventCode::BEGAN, finger, from);
        if (!(from == to)) touch(veng::EventTouch::EventCode::MOVED, finger, to);
        touch(veng::EventTouch::EventCode::ENDED, finger, to);
        finger->release();
    }
};

TEST_F(TableViewTouchTest, ATapOnACellTouchesItAndADragDoesNot) {
    pushGlobal(scene, "scene");
    ASSERT_EQ(
        "3",
        run("t = cc.TableView:create({width = 40, height = 30}) t:setPosition(100, 100) scene:addChild(t)\n"
            "got = {}\n"
            "t:registerScriptHandler(function() return 3 end, 8)\n"
            "t:registerScriptHandler(function() return 40, 10 end, 6)\n"
            "t:registerScriptHandler(function() return cc.TableViewCell:new() end, 7)\n"
            "t:setDelegate()\n"
            "local function note(name) return function(...)\n"
            "  local v, c = ... got[#got + 1] = name .. ' ' .. args(...) .. ' ' .. c:getIdx() .. ' ' .. "
            "tostring(rawequal(v, t))\n"
            "end end\n"
            "t:registerScriptHandler(note('touched'), 2) t:registerScriptHandler(note('highlight'), 3)\n"
            "t:registerScriptHandler(note('unhighlight'), 4)\n"
            "t:reloadData() return #t:getContainer():getChildren()"));
    stroke(veng::Vec2(110, 115), veng::Vec2(110, 115));  // on cell 1
    EXPECT_EQ(
        "highlight 2 cc.TableView cc.TableViewCell 1 true; unhighlight 2 cc.TableView cc.TableViewCell 1 "
        "true; "
        "touched 2 cc.TableView cc.TableViewCell 1 true",
        run("local s = table.concat(got, '; ') got = {} return s"));
    stroke(veng::Vec2(110, 105), veng::Vec2(112, 118));  // moves off cell 0
    stroke(veng::Vec2(300, 300), veng::Vec2(300, 300));  // outside the view
    EXPECT_EQ(
        "highlight 2 cc.TableView cc.TableViewCell 0 true; unhighlight 2 cc.TableView cc.TableViewCell 0 "
        "true",
        run("local s = table.concat(got, '; ') got = {} return s"));
    run("t:removeFromParent() t = nil");
}

}  // namespace
