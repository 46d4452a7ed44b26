// A call from Lua holds its self and the engine objects among its arguments
// until it returns: whatever the call runs (a CallFunc, a node's handler, a
// script's release) may let go of them, and they go only once the call is
// over. The hold is no reference: counts read inside the call as they would
// without it, and an object whose count reached zero stays usable until the
// call that holds it returns.
//
// Each case holds its objects by the script alone (the pool drained after
// the set-up), so the release inside the call is the last reference.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

class CallHoldsTest : public bindings_test::LuaCallTest {
protected:
    CallHoldsTest() : LuaCallTest("") {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_ui_open(L);
        lua_veng_3d_open(L);
        lua_veng_physics3d_open(L);
        pushRunningScene();
    }

    struct Case {
        std::string name;
        std::string setUp;  // run, then the pool drains
        std::string call;   // run after it, returning what is compared
        const char* expected;
    };

    void expectCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ("", run(c.setUp));
            bindings_test::drainPool();
            EXPECT_EQ(c.expected, run(c.call));
            bindings_test::drainPool();
        }
    }

    // A case per pair of one of `firsts` and one of `seconds`, in whose
    // texts %1 and %2 stand for them: the set-up, then `call` in a pcall
    // (its success is `ok`) and `outcome`, which returns what is compared.
    void expectEachPair(const std::vector<const char*>& firsts, const std::vector<const char*>& seconds,
                        const std::string& setUp, const std::string& call, const std::string& outcome,
                        const char* expected) {
        std::vector<Case> cases;
        for (const char* first : firsts)
            for (const char* second : seconds) {
                const auto pair = [&](std::string text) {
                    for (auto [mark, value] : {std::pair{"%1", first}, std::pair{"%2", second}})
                        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
                            text.replace(at, 2, value);
                    return text;
                };
                cases.push_back({pair("%1 / %2"), pair(setUp),
                                 "local ok = pcall(function() " + pair(call) + " end) " + pair(outcome),
                                 expected});
            }
        expectCases(cases);
    }
};

// An action stepped by hand whose first part lets the script's last
// reference to it go: the composite runs on through the rest of its step.
TEST_F(CallHoldsTest, AnActionSteppedByHandOutlivesTheReleaseOfItsOwnPart) {
    expectEachPair(
        {
            "cc.Sequence:create(part, cc.DelayTime:create(1))",
            "cc.Spawn:create(part, cc.DelayTime:create(1))",
            "cc.Repeat:create(cc.Sequence:create(part, cc.DelayTime:create(1)), 2)",
            "cc.RepeatForever:create(cc.Sequence:create(part, cc.DelayTime:create(1)))",
            "cc.Sequence:create(cc.Spawn:create(part, cc.DelayTime:create(1)), cc.DelayTime:create(1))",
        },
        {"a:step(0)"},
        "target = cc.Node:create() target:retain() "
        "local part = cc.CallFunc:create(function() a:release() end) "
        "a = %1 a:retain() a:startWithTarget(target)",
        "%2", "target:release() return ok, tolua.isnull(a)", "true, true");
}

// A node that only its own action holds (an action targeted at it, a Follow
// of it): letting its actions go lets the node go, and the call that did so
// still works on it.
TEST_F(CallHoldsTest, ANodeHeldByItsOwnActionOutlivesTheCallThatDropsIt) {
    expectEachPair({"cc.TargetedAction:create(n, cc.DelayTime:create(5))", "cc.Follow:create(n)"},
                   {"n:setActionManager(m)", "n:cleanup()"},
                   "m = cc.ActionManager:new() m:retain() n = cc.Node:create() n:runAction(%1)", "%2",
                   "local count = m:getReferenceCount() m:release() return ok, tolua.isnull(n), count",
                   "true, true, 1");
}

// A page that the script alone holds, whose enter handler lets it go and
// takes it off the view again: the page view's insert still sizes it.
TEST_F(CallHoldsTest, APageLetGoByItsEnterHandlerOutlivesItsInsert) {
    expectEachPair({"v:removePage(p)", "v:removeAllPages()"}, {"v:addPage(p)", "v:insertPage(p, 0)"},
                   "v = ccui.PageView:create() scene:addChild(v) p = ccui.Layout:create() p:retain() "
                   "p:registerScriptHandler(function(e) if e == 'enter' then p:release() %1 end end)",
                   "%2", "return ok, tolua.isnull(p), #v:getPages()", "true, true, 0");
}

// The hold is no reference: an object whose last reference goes in the
// call is still usable there, and goes as the call returns; a retain
// meanwhile keeps it, as the script's.
TEST_F(CallHoldsTest, AHeldObjectGoesWhenTheCallReturnsUnlessRetainedMeanwhile) {
    const std::string setUp =
        "parent = cc.Node:create() parent:retain() scene:addChild(parent) "
        "n = cc.Node:create() n:retain() "
        "n:registerScriptHandler(function(e) if e ~= 'enter' then return end "
        "n:release() n:removeFromParent() inside = {tolua.isnull(n), n:getParent()} "
        "if keep then n:retain() end end)";
    expectCases({
        {"let go", setUp,
         "local before = n:getReferenceCount() parent:addChild(n) parent:release() "
         "return before, inside[1], inside[2], tolua.isnull(n), parent:getChildrenCount()",
         "1, false, nil, true, 0"},
        {"retained again", setUp + " keep = true",
         "parent:addChild(n) parent:release() local after = {n:getReferenceCount(), tolua.isnull(n)} "
         "n:release() return inside[1], after[1], after[2], tolua.isnull(n)",
         "false, 1, false, true"},
        // The call's self, let go by the function its own call runs: its
        // count reads zero there, as the hold is no reference.
        {"self", "m = cc.Node:create() m:retain() local c = cc.Node:create() c:setName('c') m:addChild(c)",
         "m:enumerateChildren('c', function() m:release() inside = {m:getReferenceCount(), tolua.isnull(m)} "
         "end) "
         "return inside[1], inside[2], tolua.isnull(m)",
         "0, false, true"},
    });
}

// An engine object that a call takes out of a table, an array or a record,
// whose last reference a metamethod of the same argument lets go of while
// the call reads on: the call still uses it, and it then goes with the call
// or stays with what the call made of it.
TEST_F(CallHoldsTest, AnObjectTakenOutOfATableOutlivesItsReleaseWhileTheCallReadsOn) {
    // s: a shape the script alone holds; once(): lets s go, the first time.
    const std::string shape =
        "s = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}) s:retain() gone = false "
        "function once() if s and not gone then gone = true s:release() end end ";
    // A matrix whose sixth number is a hole that lets s go.
    const std::string letGoingMatrix =
        "m = setmetatable({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {__index = function() once() "
        "return 1 end}) m[6] = nil ";
    // A description without a transform, whose lookup of it lets s go.
    const std::string letGoingDescription =
        "d = setmetatable({mass = 1, shape = s}, {__index = function(_, key) "
        "if key == 'originalTransform' then once() end end}) ";
    const std::string model = std::string(bindings_test::kFixtures) + "a.png";
    expectCases({
        {"a compound shape's child", shape + letGoingMatrix,
         "local c = cc.Physics3DShape:createCompoundShape({{s, m}}) "
         "return c:getShapeType(), gone, tolua.isnull(s), s:getReferenceCount()",
         "8, true, false, 1"},
        {"a compound shape's child that keeps the previous child's shape", shape + letGoingMatrix,
         "local c = cc.Physics3DShape:createCompoundShape({{s}, {42, m}}) "
         "return c:getShapeType(), gone, tolua.isnull(s), s:getReferenceCount()",
         "8, true, false, 2"},
        {"a rigid body's description", shape + letGoingDescription,
         "local b = cc.Physics3DRigidBody:create(d) "
         "return tolua.type(b), gone, tolua.isnull(s), s:getReferenceCount()",
         "cc.Physics3DRigidBody, true, false, 1"},
        {"a physics sprite's description", shape + letGoingDescription,
         "local p = cc.PhysicsSprite3D:create('" + model + "', d) "
         "return tolua.type(p:getPhysicsObj()), gone, tolua.isnull(s), s:getReferenceCount()",
         "cc.Physics3DRigidBody, true, false, 1"},
        // A generated reader of an array of objects.
        {"an action manager's targets",
         "m = cc.ActionManager:new() m:retain() n = cc.Node:create() n:retain() "
         "t = setmetatable({n, nil, n}, {__index = function() n:release() end})",
         "m:resumeTargets(t) m:release() return tolua.isnull(n)", "true"},
    });
}

}  // namespace
