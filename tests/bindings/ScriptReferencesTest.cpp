// What a script may release: the references it took (its own retain, and
// those a binding handed it that nobody else holds). A release beyond them,
// of a reference the pool, a parent, the dispatcher, an action or a table
// view holds, is a Lua error and leaves the object alive and usable, also
// from inside a handler while the engine is still at work on the object.
#include <gtest/gtest.h>

#include "bindings/auto/core/node.h"
#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "runtime/LuaRuntime.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

const char* kReferencesPrelude =
    "local refusal = \"release of a reference the script does not hold in function 'lua_veng_Ref_release'\"\n"
    // 'refused' when the release raised the refusal, else what it raised
    // or 'released'.
    "local function released(object)\n"
    "  local ok, e = pcall(object.release, object)\n"
    "  if ok then return 'released' end\n"
    "  return e == refusal and 'refused' or e\n"
    "end\n"
    "local dispatcher = cc.Director:getInstance():getEventDispatcher()\n";

class ScriptReferencesTest : public bindings_test::LuaCallTest {
protected:
    ScriptReferencesTest() : LuaCallTest(kReferencesPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_extension_open(L);
        pushRunningScene();
    }

    // Whole frames: the scheduler and its actions, event dispatch, the
    // scene's visit and the pool's drain.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            const int top = lua_gettop(L);
            veng::Director::getInstance()->mainLoop();
            ASSERT_EQ(top, lua_gettop(L));
        }
    }
};

TEST_F(ScriptReferencesTest, AScriptReleasesWhatItRetainedAndNothingMore) {
    expectTable({
        // A retain and its release move the count as they always did.
        {"local n = cc.Node:create() local before = n:getReferenceCount() n:retain() "
         "local held = n:getReferenceCount() local r = n:release() "
         "return before, held, n:getReferenceCount(), rawequal(r, n)",
         "1, 2, 1, true"},
        {"local n = cc.Node:create() n:retain() n:retain() "
         "return released(n), released(n), released(n), n:getReferenceCount()",
         "released, released, refused, 1"},
        // The message, raised as any binding's is.
        {"local n = cc.Node:create() return select(2, pcall(n.release, n))",
         "release of a reference the script does not hold in function 'lua_veng_Ref_release'"},
        // Fresh objects belong to the pool until it drains, whatever made them.
        {"local n, a, l = cc.Node:create(), cc.MoveBy:create(1, {x = 1, y = 0}), "
         "cc.EventListenerCustom:create('e', print) "
         "return released(n), released(cc.Node:new()), released(a), released(l), n:getReferenceCount(), "
         "tolua.isnull(n)",
         "refused, refused, refused, refused, 1, false"},
        // A node that its parent holds keeps its place and its use.
        {"local n = cc.Node:create() scene:addChild(n) local r = released(n) n:setTag(7) "
         "local shown = n:isRunning() and rawequal(n:getParent(), scene) "
         "n:removeFromParent() return r, n:getTag(), shown, n:getReferenceCount()",
         "refused, 7, true, 1"},
        // Retained, a child is released once by the script; the parent's
        // reference stays the parent's.
        {"local n = cc.Node:create() n:retain() scene:addChild(n) "
         "local r = {released(n), released(n)} local count = n:getReferenceCount() n:removeFromParent() "
         "return r[1], r[2], count",
         "released, refused, 2"},
        // A reference that an earlier retain took is gone once released.
        {"local n = cc.Node:create() n:retain() n:release() return released(n)", "refused"},
    });
}

// The calls that hand a script a reference nobody else holds: what they
// hand is the script's to release.
TEST_F(ScriptReferencesTest, ReferencesHandedToTheScriptAreItsToRelease) {
    expectTable({
        {"local img = cc.RenderTexture:create(8, 4):newImage() local count = img:getReferenceCount() "
         "return count, released(img), tolua.isnull(img)",
         "1, released, true"},
        {"local img = cc.RenderTexture:create(8, 4):newImage(false) img:retain() "
         "return released(img), released(img), tolua.isnull(img)",
         "released, released, true"},
        // An array that lets go without releasing hands its reference over;
        // one that releases hands nothing.
        {"local a, n = CCArray:create(), cc.Node:create() "
         "a:addObject(n) a:removeLastObject(false) local r1 = released(n) "
         "a:addObject(n) a:removeObject(n, false) local r2 = released(n) "
         "a:addObject(n) a:removeObjectAtIndex(0, false) local r3 = released(n) "
         "a:addObject(n) a:replaceObjectAtIndex(0, cc.Node:create(), false) local r4 = released(n) "
         "a:addObject(n) a:removeObject(n) local r5 = released(n) "
         "return r1, r2, r3, r4, r5, n:getReferenceCount(), a:count()",
         "released, released, released, released, refused, 1, 1"},
        // Removers that find nothing to let go hand nothing.
        {"local a, n = CCArray:create(), cc.Node:create() a:removeLastObject(false) a:removeObject(n, false) "
         "a:removeObjectAtIndex(3, false) a:addObject(n) a:replaceObjectAtIndex(0, nil, false) "
         "return released(n), n:getReferenceCount(), a:count()",
         "refused, 2, 1"},
    });
}

// Releases from inside handlers, while the engine is at work on the object
// released: each is refused, and the engine carries on with the object
// alive through the frames after it.
TEST_F(ScriptReferencesTest, AHandlerCannotFreeWhatTheEngineIsUsing) {
    struct Case {
        const char* name;
        const char* setUp;    // run, then frames
        const char* outcome;  // what it returns after the frames
        const char* expected;
    };
    const Case cases[] = {
        {"a listener the dispatcher holds, released in its own handler",
         "got = {} listener = cc.EventListenerCustom:create('hit', function() got[#got + 1] = "
         "released(listener) end) dispatcher:addEventListenerWithFixedPriority(listener, 1) "
         "dispatcher:dispatchEvent(cc.EventCustom:new('hit'))",
         "dispatcher:dispatchEvent(cc.EventCustom:new('hit')) "
         "return table.concat(got, ' '), listener:getReferenceCount()",
         "refused refused, 1"},
        {"an action's target, released by the action's function",
         "got = {} target = cc.Node:create() scene:addChild(target) "
         "target:runAction(cc.Sequence:create(cc.CallFunc:create(function(t) got[#got + 1] = released(t) "
         "end), "
         "cc.MoveBy:create(5, {x = 1, y = 0})))",
         "return table.concat(got, ' '), target:getNumberOfRunningActions(), target:isRunning()",
         "refused, 1, true"},
        {"a node released by its own enter handler",
         "got = {} node = cc.Node:create() node:registerScriptHandler(function(e) "
         "if e == 'enter' then got[#got + 1] = released(node) end end) scene:addChild(node)",
         "return table.concat(got, ' '), node:isRunning(), node:getReferenceCount()", "refused, true, 1"},
        {"a table-view cell, released by the view's cell function",
         "got = {} view = cc.TableView:create({width = 40, height = 15}) scene:addChild(view) "
         "view:registerScriptHandler(function() return 2 end, 8) "
         "view:registerScriptHandler(function() return 40, 10 end, 6) "
         "view:registerScriptHandler(function(v) local c = v:dequeueCell() or cc.TableViewCell:new() "
         "got[#got + 1] = released(c) return c end, 7) view:reloadData()",
         "return table.concat(got, ' '), #view:getContainer():getChildren(), view:cellAtIndex(1):getIdx()",
         "refused refused, 2, 1"},
        {"a menu item, released by its tap handler",
         "got = {} item = cc.MenuItem:new() menu = cc.Menu:create() menu:addChild(item) scene:addChild(menu) "
         "item:registerScriptTapHandler(function(tag, i) got[#got + 1] = released(i) end) item:activate()",
         "item:activate() return table.concat(got, ' '), item:isRunning(), rawequal(item:getParent(), menu)",
         "refused refused, true, true"},
        {"a node the script retained, released twice by a scheduled function",
         "got = {} kept = cc.Node:create() kept:retain() scene:addChild(kept) "
         "local s = cc.Director:getInstance():getScheduler() local id "
         "id = s:scheduleScriptFunc(function() s:unscheduleScriptEntry(id) "
         "got[#got + 1] = released(kept) got[#got + 1] = released(kept) end, 0, false)",
         "return table.concat(got, ' '), kept:isRunning(), kept:getReferenceCount()",
         "released refused, true, 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ("", run(c.setUp));
        frames(3);
        EXPECT_EQ(c.expected, run(c.outcome));
        frames(1);
    }
}

// The count of what a script holds goes with its object, however the
// object ends: here an owner releasing more than it took frees it under the
// script. A later object at the same address starts with nothing held.
TEST_F(ScriptReferencesTest, WhatAScriptHeldGoesWithItsObject) {
    veng::Node* node = veng::Node::create();
    binding::push_result(L, node);
    lua_setglobal(L, "n");
    ASSERT_EQ("2", run("n:retain() return n:getReferenceCount()"));
    bindings_test::drainPool();
    EXPECT_EQ(1u, LuaRuntime::of(L).scriptReferences.size());
    node->release();
    EXPECT_TRUE(LuaRuntime::of(L).scriptReferences.empty());
    EXPECT_EQ("true, refused", run("local m = cc.Node:create() return tolua.isnull(n), released(m)"));
}

}  // namespace
