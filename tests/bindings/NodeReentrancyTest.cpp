// Node handlers that change the tree while the engine walks it: a node's
// "enter", "exit" and "cleanup" come in pairs and follow its own running
// state, whatever a handler adds, removes, moves or releases meanwhile, and
// nothing the walk still touches is freed under it.
#include <gtest/gtest.h>

#include "bindings/auto/core/node_variants.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/NodeEventLog.h"

namespace {

// Each case works on a fresh node on the running scene, `stage`.
const char* kNodeReentrancyPrelude = BINDINGS_TEST_NODE_EVENT_LOG
    "local stage = cc.Node:create() scene:addChild(stage)\n"
    "local function protected(name) return watch(cc.ProtectedNode:create(), name) end\n";

class NodeReentrancyTest : public bindings_test::LuaCallTest {
protected:
    NodeReentrancyTest() : LuaCallTest(kNodeReentrancyPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        auto* director = veng::Director::getInstance();
        auto* scene = veng::Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
        ASSERT_EQ(scene, director->getRunningScene());
        pushGlobal(scene, "scene");
    }
};

TEST_F(NodeReentrancyTest, HandlersChangingTheChildrenOfAnEnteringNode) {
    expectTable({
        // A node removed by a sibling's enter handler before it entered
        // hears nothing, and is off the stage.
        {"local p, a, b = node('p'), node('a'), node('b')\n"
         "p:addChild(a) p:addChild(b)\n"
         "hooks['a enter'] = function() p:removeChild(b) end\n"
         "stage:addChild(p)\n"
         "return heard('p'), heard('a'), heard('b'), b:isRunning(), b:getParent() == nil, "
         "p:getChildrenCount()",
         "enter enterTransitionFinish, enter enterTransitionFinish, , false, true, 1"},
        // Removed and put back in the same pass: it enters once.
        {"local p, a, b = node('p'), node('a'), node('b')\n"
         "p:addChild(a) p:addChild(b)\n"
         "hooks['a enter'] = function() p:removeChild(b, false) p:addChild(b) end\n"
         "stage:addChild(p)\n"
         "return heard('b'), b:isRunning()",
         "enter enterTransitionFinish, true"},
        // Children added or reordered during the pass enter once.
        {"local p, a, b, c = node('p'), node('a'), node('b'), node('c')\n"
         "p:addChild(a) p:addChild(b)\n"
         "hooks['a enter'] = function() p:addChild(c) p:reorderChild(b, -1) end\n"
         "stage:addChild(p)\n"
         "return heard('b'), heard('c'), p:getChildrenCount()",
         "enter enterTransitionFinish, enter enterTransitionFinish, 3"},
        // A node that removes itself on entering hears its exit next, and no
        // enterTransitionFinish after it.
        {"local a = node('a')\n"
         "hooks['a enter'] = function() a:removeFromParent() end\n"
         "stage:addChild(a)\n"
         "return heard('a'), a:isRunning()",
         "enter exitTransitionStart exit cleanup, false"},
        // A child's enter handler takes its parent off, and gives up the
        // script's own reference to it, before the parent entered: the parent
        // never entered, the later sibling never entered, and nothing freed
        // is touched.
        {"local p, a, b = node('p'), node('a'), node('b')\n"
         "p:addChild(a) p:addChild(b) p:retain()\n"
         "frame()\n"
         "hooks['a enter'] = function() p:removeFromParent() p:release() end\n"
         "stage:addChild(p)\n"
         "return heard('p'), heard('a'), heard('b'), stage:getChildrenCount()",
         ", enter exitTransitionStart exit cleanup, , 0"},
    });
}

TEST_F(NodeReentrancyTest, HandlersChangingTheChildrenOfALeavingNode) {
    expectTable({
        // A node detached by a sibling's exit handler hears its exit, stops
        // (its actions wait), and enters once when added back.
        {"local p, a, b = node('p'), node('a'), node('b')\n"
         "p:addChild(a) p:addChild(b) stage:addChild(p)\n"
         "b:runAction(cc.RotateBy:create(10, 360))\n"
         "hooks['a exit'] = function() p:removeChild(b, false) end\n"
         "p:removeFromParent()\n"
         "local running, orphan = b:isRunning(), b:getParent() == nil\n"
         "local actions = director:getActionManager()\n"
         "actions:update(1) actions:update(1)\n"
         "local turned = b:getRotation()\n"
         "stage:addChild(b)\n"
         "actions:update(1) actions:update(1)\n"
         "return heard('b'), running, orphan, turned, b:getRotation() > 0",
         "enter enterTransitionFinish exitTransitionStart exit enter enterTransitionFinish, false, true, 0, "
         "true"},
        // An exit handler that moves its node elsewhere leaves it there,
        // running, with its actions.
        {"local p, q, a = node('p'), node('q'), node('a')\n"
         "p:addChild(a) stage:addChild(p) stage:addChild(q)\n"
         "a:runAction(cc.RotateBy:create(10, 360))\n"
         "hooks['a exit'] = function() a:removeFromParent(false) q:addChild(a) end\n"
         "p:removeChild(a)\n"
         "return heard('a'), a:getParent() == q, a:isRunning(), a:getNumberOfRunningActions(), "
         "p:getChildrenCount()",
         "enter enterTransitionFinish exitTransitionStart exit enter enterTransitionFinish, true, true, 1, "
         "0"},
        // A child's exit handler removes the parent being removed, when
        // only the tree holds either: each leaves once.
        {"local p, a = node('p'), node('a')\n"
         "p:addChild(a) stage:addChild(p)\n"
         "frame()\n"
         "hooks['a exit'] = function() p:removeFromParent() end\n"
         "stage:removeChild(p)\n"
         "return heard('p'), heard('a'), stage:getChildrenCount()",
         "enter enterTransitionFinish exitTransitionStart exit cleanup, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup, 0"},
        // A child's exit handler puts the leaving parent back: the parent
        // hears its exit, then enters again, and its children run with it.
        {"local p, a, b = node('p'), node('a'), node('b')\n"
         "p:addChild(a) p:addChild(b) stage:addChild(p)\n"
         "hooks['a exit'] = function() p:removeFromParent(false) stage:addChild(p) end\n"
         "stage:removeChild(p, false)\n"
         "return heard('p'), heard('a'), p:isRunning(), a:isRunning(), b:isRunning(), p:getParent() == stage",
         "enter enterTransitionFinish exitTransitionStart exit enter enterTransitionFinish, "
         "enter enterTransitionFinish exitTransitionStart exit enter enterTransitionFinish, true, true, "
         "true, true"},
        // removeAllChildren: a child that an exit handler adds stays, entered.
        {"local p, a, b, c = node('p'), node('a'), node('b'), node('c')\n"
         "p:addChild(a) p:addChild(b) stage:addChild(p)\n"
         "hooks['a exit'] = function() p:addChild(c) end\n"
         "p:removeAllChildren()\n"
         "return p:getChildrenCount(), c:getParent() == p, c:isRunning(), heard('c'), heard('b'), "
         "a:getParent() == nil",
         "1, true, true, enter enterTransitionFinish, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup, true"},
        // A cleanup handler that puts a sibling back on the stage: the
        // sibling is not cleaned up, and keeps its actions.
        {"local p, a, b = node('p'), node('a'), node('b')\n"
         "p:addChild(a) p:addChild(b) stage:addChild(p)\n"
         "b:runAction(cc.RotateBy:create(10, 360))\n"
         "hooks['a cleanup'] = function() p:removeChild(b, false) stage:addChild(b) end\n"
         "p:removeFromParent()\n"
         "return heard('b'), b:isRunning(), b:getNumberOfRunningActions()",
         "enter enterTransitionFinish exitTransitionStart exit enter enterTransitionFinish, true, 1"},
    });
}

TEST_F(NodeReentrancyTest, ProtectedChildrenFollowTheSameRule) {
    expectTable({
        {"local p, a, b = protected('p'), node('a'), node('b')\n"
         "p:addProtectedChild(a) p:addProtectedChild(b)\n"
         "hooks['a enter'] = function() p:removeProtectedChild(b) end\n"
         "stage:addChild(p)\n"
         "return heard('p'), heard('b'), b:isRunning(), b:getParent() == nil",
         "enter enterTransitionFinish, , false, true"},
        {"local p, a, b = protected('p'), node('a'), node('b')\n"
         "p:addProtectedChild(a) p:addProtectedChild(b) stage:addChild(p)\n"
         "hooks['a exit'] = function() p:removeProtectedChild(b, false) end\n"
         "p:removeFromParent()\n"
         "return heard('b'), b:isRunning(), b:getParent() == nil",
         "enter enterTransitionFinish exitTransitionStart exit, false, true"},
        {"local p, a, c = protected('p'), node('a'), node('c')\n"
         "p:addProtectedChild(a) stage:addChild(p)\n"
         "hooks['a exit'] = function() p:addProtectedChild(c) end\n"
         "p:removeAllProtectedChildren()\n"
         "return c:getParent() == p, c:isRunning(), heard('c'), a:getParent() == nil",
         "true, true, enter enterTransitionFinish, true"},
        // Taken off by its own enter handler: its protected children, which
        // enter after it, never do.
        {"local p, a = protected('p'), node('a')\n"
         "p:addProtectedChild(a)\n"
         "hooks['p enter'] = function() p:removeFromParent() end\n"
         "stage:addChild(p)\n"
         "return heard('p'), heard('a'), a:isRunning()",
         "enter exitTransitionStart exit cleanup, , false"},
    });
}

}  // namespace
