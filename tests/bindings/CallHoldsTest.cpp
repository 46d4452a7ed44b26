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

#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

class CallHoldsTest : public bindings_test::LuaCallTest {
protected:
    CallHoldsTest() : LuaCallTest("") {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_ui_open(L);
        auto* director = veng::Director::getInstance();
        director->replaceScene(veng::Scene::create());
        director->mainLoop();
        ASSERT_NE(nullptr, director->getRunningScene());
        pushGlobal(director->getRunningScene(), "scene");
    }

    struct Case {
        const char* name;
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
};

// `f` with %s standing for `part`.
std::string with(const char* f, const std::string& part) {
    const std::string text(f);
    const auto at = text.find("%s");
    return text.substr(0, at) + part + text.substr(at + 2);
}

// An action stepped by hand whose first part lets the script's last
// reference to it go: the composite runs on through the rest of its step.
TEST_F(CallHoldsTest, AnActionSteppedByHandOutlivesTheReleaseOfItsOwnPart) {
    const std::string releasing = "cc.CallFunc:create(function() a:release() end)";
    const char* composites[] = {
        "cc.Sequence:create(%s, cc.DelayTime:create(1))",
        "cc.Spawn:create(%s, cc.DelayTime:create(1))",
        "cc.Repeat:create(cc.Sequence:create(%s, cc.DelayTime:create(1)), 2)",
        "cc.RepeatForever:create(cc.Sequence:create(%s, cc.DelayTime:create(1)))",
        "cc.Sequence:create(cc.Spawn:create(%s, cc.DelayTime:create(1)), cc.DelayTime:create(1))",
    };
    std::vector<Case> cases;
    for (const char* composite : composites)
        cases.push_back({composite,
                         "target = cc.Node:create() target:retain() a = " + with(composite, releasing) +
                             " a:retain() a:startWithTarget(target)",
                         "local ok = pcall(a.step, a, 0) target:release() return ok, tolua.isnull(a)",
                         "true, true"});
    expectCases(cases);
}

// A node that only its own action holds (an action targeted at it, a Follow
// of it): letting its actions go lets the node go, and the call that did so
// still works on it.
TEST_F(CallHoldsTest, ANodeHeldByItsOwnActionOutlivesTheCallThatDropsIt) {
    const char* actions[] = {"cc.TargetedAction:create(n, cc.DelayTime:create(5))", "cc.Follow:create(n)"};
    const char* calls[] = {"n:setActionManager(m)", "n:cleanup()"};
    std::vector<Case> cases;
    for (const char* action : actions)
        for (const char* call : calls)
            cases.push_back(
                {call,
                 std::string("m = cc.ActionManager:new() m:retain() n = cc.Node:create() n:runAction(") +
                     action + ")",
                 std::string("local ok = pcall(function() ") + call +
                     " end) local count = m:getReferenceCount() m:release() "
                     "return ok, tolua.isnull(n), count",
                 "true, true, 1"});
    expectCases(cases);
}

// A page that the script alone holds, whose enter handler lets it go and
// takes it off the view again: the page view's insert still sizes it.
TEST_F(CallHoldsTest, APageLetGoByItsEnterHandlerOutlivesItsInsert) {
    const char* removals[] = {"v:removePage(p)", "v:removeAllPages()"};
    const char* inserts[] = {"v:addPage(p)", "v:insertPage(p, 0)"};
    std::vector<Case> cases;
    for (const char* removal : removals)
        for (const char* insert : inserts)
            cases.push_back(
                {insert,
                 std::string("v = ccui.PageView:create() scene:addChild(v) p = ccui.Layout:create() "
                             "p:retain() p:registerScriptHandler(function(e) "
                             "if e == 'enter' then p:release() ") +
                     removal + " end end)",
                 std::string("local ok = pcall(function() ") + insert +
                     " end) return ok, tolua.isnull(p), #v:getPages()",
                 "true, true, 0"});
    expectCases(cases);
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

}  // namespace
