// A node keeps whether it is on the stage: entering a node that is on it,
// or exiting one that is off it, does nothing, however the step is reached
// (a handler of its own, a second caller). Its handler hears "exit" only
// after it heard "enter": an event the script engine refused to deliver,
// because calls into Lua nested past their bound, was not heard, so what
// follows a refused "enter" is silence and a refused "exit" is still owed.
// After the deepest nesting the call depth is back to zero.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/2d/Node.h"
#include "bindings/auto/lua_class_names.h"
#include "engine/director/Director.h"
#include "script/LuaStack.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/NodeEventLog.h"

namespace {

// atTheBound(f) runs f from the deepest handler that the nesting bound lets
// run (custom events, each handler raising the next): there every delivery
// is refused. It answers how many levels ran.
const char* kNodeStagePrelude = BINDINGS_TEST_NODE_EVENT_LOG
    "local stage = cc.Node:create() scene:addChild(stage)\n"
    "local dispatcher = director:getEventDispatcher()\n"
    "local function atTheBound(f)\n"
    "  local level, deepest, done = 0, 0, false\n"
    "  local listener = cc.EventListenerCustom:create('nest', function()\n"
    "    level = level + 1\n"
    "    if level > deepest then deepest = level end\n"
    "    local mine = level\n"
    "    dispatcher:dispatchEvent(cc.EventCustom:new('nest'))\n"
    "    if deepest == mine and not done then done = true f() end\n"
    "    level = level - 1\n"
    "  end)\n"
    "  dispatcher:addEventListenerWithFixedPriority(listener, 1)\n"
    "  dispatcher:dispatchEvent(cc.EventCustom:new('nest'))\n"
    "  dispatcher:removeEventListener(listener)\n"
    "  return deepest\n"
    "end\n";

class NodeStageTest : public bindings_test::LuaCallTest {
protected:
    NodeStageTest() : LuaCallTest(kNodeStagePrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        auto* director = veng::Director::getInstance();
        auto* scene = veng::Scene::create();
        director->runWithScene(scene);
        director->mainLoop();
        ASSERT_EQ(scene, director->getRunningScene());
        pushGlobal(scene, "scene");
        lua_register(L, "lifeStep", lifeStep);
    }

    void expectEachWithNoCallLeftRunning(const std::vector<bindings_test::LuaCase>& cases) {
        for (const auto& c : cases) {
            EXPECT_EQ(c.expected, run(c.code)) << "for: " << c.code;
            EXPECT_EQ(0, LuaStack::callDepth()) << "after: " << c.code;
        }
    }

    // lifeStep(node, step): the node's own life step, as the engine's
    // callers make it ("enter", "finish", "start", "exit", "cleanup").
    static int lifeStep(lua_State* state) {
        auto* node = static_cast<veng::Node*>(tolua_tousertype(state, 1, nullptr));
        const char* step = lua_tostring(state, 2);
        if (!node || !step) return 0;
        if (!std::strcmp(step, "enter")) node->onEnter();
        if (!std::strcmp(step, "finish")) node->onEnterTransitionDidFinish();
        if (!std::strcmp(step, "start")) node->onExitTransitionDidStart();
        if (!std::strcmp(step, "exit")) node->onExit();
        if (!std::strcmp(step, "cleanup")) node->cleanup();
        return 0;
    }
};

TEST_F(NodeStageTest, EnteringANodeOnTheStageOrExitingOneOffItDoesNothing) {
    expectEachWithNoCallLeftRunning({
        {"local n = node('n') stage:addChild(n)\n"
         "lifeStep(n, 'enter') lifeStep(n, 'finish') lifeStep(n, 'enter')\n"
         "return heard('n'), n:isRunning()",
         "enter enterTransitionFinish, true"},
        {"local n = node('n')\n"
         "lifeStep(n, 'start') lifeStep(n, 'exit') lifeStep(n, 'cleanup')\n"
         "return heard('n'), n:isRunning()",
         ", false"},
        {"local n = node('n') stage:addChild(n) n:removeFromParent()\n"
         "lifeStep(n, 'start') lifeStep(n, 'exit') lifeStep(n, 'cleanup')\n"
         "return heard('n'), n:isRunning()",
         "enter enterTransitionFinish exitTransitionStart exit cleanup, false"},
        // Its own handlers step it again while it enters or exits.
        {"local n = node('n')\n"
         "hooks['n enter'] = function() lifeStep(n, 'enter') end\n"
         "hooks['n exit'] = function() lifeStep(n, 'exit') lifeStep(n, 'cleanup') end\n"
         "stage:addChild(n) stage:removeChild(n, false)\n"
         "return heard('n'), n:isRunning()",
         "enter enterTransitionFinish exitTransitionStart exit cleanup, false"},
        // A node whose children step it: each child enters once, with it.
        {"local p, a = node('p'), node('a')\n"
         "p:addChild(a)\n"
         "hooks['a enter'] = function() lifeStep(p, 'enter') end\n"
         "hooks['a exit'] = function() lifeStep(p, 'exit') end\n"
         "stage:addChild(p) p:removeFromParent()\n"
         "return heard('p'), heard('a')",
         "enter enterTransitionFinish exitTransitionStart exit cleanup, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup"},
        // Taken off and put back by its own enter handler: the pair it began
        // is told, then the enter of its return.
        {"local n = node('n')\n"
         "hooks['n enter'] = function() n:removeFromParent(false) stage:addChild(n) end\n"
         "stage:addChild(n)\n"
         "return heard('n'), n:isRunning(), n:getParent() == stage, stage:getChildrenCount()",
         "enter exitTransitionStart exit enter enterTransitionFinish, true, true, 1"},
    });
}

// names(p) is the names of p's children in order, joined by spaces;
// family(n) makes a node with n children named 1..n, tagged the same.
#define FAMILY_PRELUDE                                                                             \
    "local function names(p)\n"                                                                    \
    "  local out = {}\n"                                                                           \
    "  for _, c in ipairs(p:getChildren()) do out[#out + 1] = c:getName() end\n"                   \
    "  return table.concat(out, ' ')\n"                                                            \
    "end\n"                                                                                        \
    "local function family(n)\n"                                                                   \
    "  local p, kids = cc.Node:create(), {}\n"                                                     \
    "  for i = 1, n do kids[i] = cc.Node:create() kids[i]:setName(tostring(i)) kids[i]:setTag(i) " \
    "p:addChild(kids[i]) end\n"                                                                    \
    "  return p, kids\n"                                                                           \
    "end\n"

TEST_F(NodeStageTest, ChildrenLeaveInAnyOrderAndTheOthersKeepTheirPlaces) {
    expectEachWithNoCallLeftRunning({
        {FAMILY_PRELUDE
         "local p, k = family(5) stage:addChild(p)\n"
         "k[1]:removeFromParent() k[3]:removeFromParent()\n"
         "return names(p), p:getChildrenCount(), p:getChildByTag(3) == nil, p:getChildByName('4') == k[4]",
         "2 4 5, 3, true, true"},
        {FAMILY_PRELUDE "local p, k = family(5)\n"
                        "for i = 5, 1, -1 do p:removeChild(k[i]) end\n"
                        "return names(p), p:getChildrenCount(), k[2]:getParent() == nil",
         ", 0, true"},
        // Left and come back: last in arrival, and removable again.
        {FAMILY_PRELUDE "local p, k = family(4)\n"
                        "p:removeChild(k[2], false) p:removeChild(k[3]) p:addChild(k[2])\n"
                        "local back = names(p)\n"
                        "p:removeChild(k[2]) p:removeChild(k[1])\n"
                        "return back, names(p), p:getChildrenCount()",
         "1 4 2, 4, 1"},
        // A reordered child keeps its place among the others' leaving.
        {FAMILY_PRELUDE "local p, k = family(4) stage:addChild(p)\n"
                        "p:reorderChild(k[1], 5) k[2]:removeFromParent() frame()\n"
                        "return names(p), p:getChildByTag(1) == k[1], k[1]:isRunning()",
         "3 4 1, true, true"},
        // Removing a child twice, or one of another node, does nothing.
        {FAMILY_PRELUDE "local p, k = family(3) local q = family(1)\n"
                        "p:removeChild(k[2]) p:removeChild(k[2]) q:removeChild(k[1])\n"
                        "return names(p), k[1]:getParent() == p",
         "1 3, true"},
        {FAMILY_PRELUDE
         "local p = cc.ProtectedNode:create() local a, b, c = node('a'), node('b'), node('c')\n"
         "p:addProtectedChild(a, 0, 1) p:addProtectedChild(b, 0, 2) p:addProtectedChild(c, 0, 3)\n"
         "stage:addChild(p)\n"
         "p:removeProtectedChild(a) p:reorderProtectedChild(b, 1) p:removeProtectedChild(c) frame()\n"
         "return p:getProtectedChildByTag(1) == nil, p:getProtectedChildByTag(2) == b, "
         "p:getProtectedChildByTag(3) == nil, p:getChildrenCount(), heard('a'), heard('b'), b:getParent() == "
         "p",
         "true, true, true, 0, enter enterTransitionFinish exitTransitionStart exit cleanup, "
         "enter enterTransitionFinish, true"},
    });
}

TEST_F(NodeStageTest, AHandlerHearsNoExitAfterARefusedEnter) {
    expectEachWithNoCallLeftRunning({
        // The nesting bound is where the refusals begin.
        {"return atTheBound(function() end)", "200"},
        // Added at the bound: on the stage, unheard; its removal is silent
        // too, and its next entry is heard whole.
        {"local n = node('n')\n"
         "atTheBound(function() stage:addChild(n) end)\n"
         "local running, before = n:isRunning(), heard('n')\n"
         "n:removeFromParent()\n"
         "local removed = heard('n')\n"
         "stage:addChild(n)\n"
         "return running, before, removed, heard('n')",
         "true, , , enter enterTransitionFinish"},
        // The same for a node with children: none of them heard its enter.
        {"local p, a = node('p'), node('a') p:addChild(a)\n"
         "atTheBound(function() stage:addChild(p) end)\n"
         "p:removeFromParent()\n"
         "local removed = heard('p') .. '/' .. heard('a')\n"
         "stage:addChild(p)\n"
         "return removed, heard('p'), heard('a')",
         "/, enter enterTransitionFinish, enter enterTransitionFinish"},
        // A scene the director runs at the bound: as it leaves the stack it
        // hears its cleanup alone.
        {"local s = newScene('s') s:retain()\n"
         "atTheBound(function() director:pushScene(s) frame() end)\n"
         "local running = s:isRunning()\n"
         "director:popScene() frame()\n"
         "local after = heard('s')\n"
         "s:release()\n"
         "return running, after",
         "true, cleanup"},
        // Removed at the bound: its exit is still owed, and is told (with
        // the cleanup that waited for it) before it enters again.
        {"local n = node('n') stage:addChild(n)\n"
         "atTheBound(function() n:removeFromParent() end)\n"
         "local off, running = heard('n'), n:isRunning()\n"
         "stage:addChild(n)\n"
         "return off, running, heard('n')",
         "enter enterTransitionFinish, false, "
         "enter enterTransitionFinish exit cleanup enter enterTransitionFinish"},
    });
}

}  // namespace
