// Children added while a scene comes in through a transition: a child added
// to a node on the stage hears "enterTransitionFinish" at once only if that
// node's own transition has finished; otherwise it hears it with its node,
// when the transition ends. Each case works frames of a chosen time (1/60 s)
// and notes each event with the time of its frame.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/StagedLuaCallTest.h"
#include "tests/support/Frames.h"

namespace {

// step(n): n frames of 1/60 s. watch(n, name): n notes its events as
// "<name> <event> <time>" and then runs hooks["<name> <event>"], once.
// node(name): a watched node. told(): what was noted, and forgets it.
// The running scene is a; b a fresh watched scene with a watched child p.
const char* const kChildrenPrelude =
    "local director = cc.Director:getInstance()\n"
    "local noted, hooks, frames = {}, {}, 0\n"
    "local function step(n) for _ = 1, n do frames = frames + 1 stepFrames(1, 1 / 60) end end\n"
    "local function watch(n, name)\n"
    "  n:registerScriptHandler(function(e)\n"
    "    local key = name .. ' ' .. e\n"
    "    noted[#noted + 1] = key .. (' %.3f'):format(frames / 60)\n"
    "    local hook = hooks[key]\n"
    "    if hook then hooks[key] = nil hook() end\n"
    "  end)\n"
    "  return n\n"
    "end\n"
    "local function node(name) return watch(cc.Node:create(), name) end\n"
    "local function told() local s = table.concat(noted, ', ') noted = {} return s end\n"
    "local a = director:getRunningScene()\n"
    "local b = watch(cc.Scene:create(), 'b')\n"
    "local p = node('p') b:addChild(p)\n";

class TransitionChildrenTest : public bindings_test::StagedLuaCallTest {
protected:
    TransitionChildrenTest() : StagedLuaCallTest(kChildrenPrelude, "children") {}

    void SetUp() override {
        StagedLuaCallTest::SetUp();
        test_support::installStepFrames(L);
    }
};

TEST_F(TransitionChildrenTest, AChildAddedBeforeItsNodesTransitionEndsHearsItsEndWithIt) {
    struct Case {
        const char* before;  // before the scene b is asked for
        const char* during;  // at 0.167 s, while its 0.5 s fade runs
        const char* after;   // at 0.667 s, once it has ended
        const char* expected;
    };
    const Case cases[] = {
        {"b:addChild(node('c'))", "", "",
         "p enter 0.017, c enter 0.017, b enter 0.017, "
         "p enterTransitionFinish 0.533, c enterTransitionFinish 0.533, b enterTransitionFinish 0.533"},
        // Added while the fade runs, to the scene or to a child of it.
        {"", "b:addChild(node('c'))", "",
         "p enter 0.017, b enter 0.017, c enter 0.167, "
         "p enterTransitionFinish 0.533, c enterTransitionFinish 0.533, b enterTransitionFinish 0.533"},
        {"", "p:addChild(node('c'))", "",
         "p enter 0.017, b enter 0.017, c enter 0.167, "
         "c enterTransitionFinish 0.533, p enterTransitionFinish 0.533, b enterTransitionFinish 0.533"},
        // With children of its own, which come with it.
        {"", "local c = node('c') c:addChild(node('g')) b:addChild(c)", "",
         "p enter 0.017, b enter 0.017, g enter 0.167, c enter 0.167, p enterTransitionFinish 0.533, "
         "g enterTransitionFinish 0.533, c enterTransitionFinish 0.533, b enterTransitionFinish 0.533"},
        // Among a widget's protected children.
        {"w = ccui.Widget:create() b:addChild(w)", "w:addProtectedChild(node('c'))", "",
         "p enter 0.017, b enter 0.017, c enter 0.167, "
         "p enterTransitionFinish 0.533, c enterTransitionFinish 0.533, b enterTransitionFinish 0.533"},
        // Added after the fade, it hears both at once.
        {"", "", "b:addChild(node('c'))",
         "p enter 0.017, b enter 0.017, p enterTransitionFinish 0.533, b enterTransitionFinish 0.533, "
         "c enter 0.667, c enterTransitionFinish 0.667"},
        {"", "", "p:addChild(node('c'))",
         "p enter 0.017, b enter 0.017, p enterTransitionFinish 0.533, b enterTransitionFinish 0.533, "
         "c enter 0.667, c enterTransitionFinish 0.667"},
        // From the handlers of the scene's life: its enter, its own end or
        // the end its child hears first.
        {"hooks['b enter'] = function() b:addChild(node('c')) end", "", "",
         "p enter 0.017, b enter 0.017, c enter 0.017, "
         "p enterTransitionFinish 0.533, c enterTransitionFinish 0.533, b enterTransitionFinish 0.533"},
        {"hooks['b enterTransitionFinish'] = function() b:addChild(node('c')) end", "", "",
         "p enter 0.017, b enter 0.017, p enterTransitionFinish 0.533, b enterTransitionFinish 0.533, "
         "c enter 0.533, c enterTransitionFinish 0.533"},
        {"hooks['p enterTransitionFinish'] = function() b:addChild(node('c')) end", "", "",
         "p enter 0.017, b enter 0.017, p enterTransitionFinish 0.533, c enter 0.533, "
         "c enterTransitionFinish 0.533, b enterTransitionFinish 0.533"},
        // The outgoing scene's transition finished long ago.
        {"", "a:addChild(node('c'))", "",
         "p enter 0.017, b enter 0.017, c enter 0.167, c enterTransitionFinish 0.167, "
         "c exitTransitionStart 0.533, c exit 0.533, c cleanup 0.533, "
         "p enterTransitionFinish 0.533, b enterTransitionFinish 0.533"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, run(std::string(c.before) +
                                  "\ndirector:replaceScene(cc.TransitionFade:create(0.5, b)) step(10)\n" +
                                  c.during + "\nstep(30)\n" + c.after + "\nreturn told()"))
            << c.before << " / " << c.during << " / " << c.after;
        run("w = nil");
    }
}

// Without a transition, or pushed through one, the same holds.
TEST_F(TransitionChildrenTest, ScenesRunWithoutATransitionOrPushedThroughOne) {
    expectTable({
        {"hooks['b enter'] = function() b:addChild(node('c')) end\n"
         "director:replaceScene(b) step(1) return told()",
         "p enter 0.017, b enter 0.017, c enter 0.017, "
         "p enterTransitionFinish 0.017, c enterTransitionFinish 0.017, b enterTransitionFinish 0.017"},
        {"director:pushScene(cc.TransitionSlideInR:create(0.5, b)) step(10) b:addChild(node('c'))\n"
         "step(30) return told()",
         "p enter 0.017, b enter 0.017, c enter 0.167, "
         "p enterTransitionFinish 0.533, c enterTransitionFinish 0.533, b enterTransitionFinish 0.533"},
    });
}

}  // namespace
