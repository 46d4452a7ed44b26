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
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/ProtectedNode.h"
#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/base/RefPtr.h"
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

// A node whose drawing calls the Lua global drawn(node) in the middle of
// the walk that draws it, as a script's draw handler would.
struct DrawingNode : veng::Node {
    static lua_State* state;
    void draw() override {
        lua_getglobal(state, "drawn");
        binding::push_result(state, static_cast<veng::Node*>(this));
        if (lua_pcall(state, 1, 0, 0) == 0) return;
        ADD_FAILURE() << lua_tostring(state, -1);
        lua_pop(state, 1);
    }
};
lua_State* DrawingNode::state = nullptr;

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
        DrawingNode::state = L;
        lua_register(L, "drawing", drawing);
    }

    void expectEachWithNoCallLeftRunning(const std::vector<bindings_test::LuaCase>& cases) {
        for (const auto& c : cases) {
            EXPECT_EQ(c.expected, run(c.code)) << "for: " << c.code;
            EXPECT_EQ(0, LuaStack::callDepth()) << "after: " << c.code;
        }
    }

    // drawing(name): a new DrawingNode of that name.
    static int drawing(lua_State* state) {
        auto* node = new DrawingNode();
        node->autorelease();
        node->setName(luaL_checkstring(state, 1));
        binding::push_result(state, static_cast<veng::Node*>(node));
        return 1;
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

// A refused "exit" is owed: told before the node's next "enter" or
// "cleanup", wherever these come from, the bound itself included.
TEST_F(NodeStageTest, AnExitTheBoundRefusedIsToldBeforeTheNextEnterOrCleanup) {
    expectEachWithNoCallLeftRunning({
        // Removed and put back, both at the bound: the return is not heard
        // (its exit is still owed), and the next leave tells the pair whole.
        {"local n = node('n') stage:addChild(n)\n"
         "atTheBound(function() n:removeFromParent() stage:addChild(n) end)\n"
         "local back, running = heard('n'), n:isRunning()\n"
         "n:removeFromParent()\n"
         "local off = heard('n')\n"
         "stage:addChild(n)\n"
         "return back, running, off, heard('n')",
         "enter enterTransitionFinish, true, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup enter enterTransitionFinish"},
        // The same, put back without a cleanup at the bound.
        {"local n = node('n') stage:addChild(n)\n"
         "atTheBound(function() n:removeFromParent(false) stage:addChild(n) end)\n"
         "n:removeFromParent()\n"
         "return heard('n'), n:isRunning()",
         "enter enterTransitionFinish exitTransitionStart exit cleanup, false"},
        // Removed at the bound without a cleanup, cleaned up later: the
        // exit comes first.
        {"local n = node('n') stage:addChild(n)\n"
         "atTheBound(function() n:removeFromParent(false) end)\n"
         "local off = heard('n')\n"
         "n:cleanup()\n"
         "return off, heard('n')",
         "enter enterTransitionFinish, enter enterTransitionFinish exit cleanup"},
        // A parent and its child removed and put back at the bound: each
        // hears one pair.
        {"local p, a = node('p'), node('a') p:addChild(a) stage:addChild(p)\n"
         "atTheBound(function() p:removeFromParent() stage:addChild(p) end)\n"
         "p:removeFromParent()\n"
         "return heard('p'), heard('a')",
         "enter enterTransitionFinish exitTransitionStart exit cleanup, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup"},
    });
}

// What the bound refused a node is told before the node goes, whatever
// held it: a node taken off at the bound that nothing else holds hears its
// owed events at the next frame, and then goes; one something holds hears
// them once that lets go (or, as before, at its next enter or cleanup).
TEST_F(NodeStageTest, EventsTheBoundOwesAreToldBeforeTheNodeGoes) {
    expectEachWithNoCallLeftRunning({
        // Removed with and without a cleanup: nothing holds it after.
        {"local n = node('n') stage:addChild(n)\n"
         "atTheBound(function() n:removeFromParent() end)\n"
         "local owed = heard('n') frame()\n"
         "return owed, heard('n'), tolua.isnull(n)",
         "enter enterTransitionFinish, enter enterTransitionFinish exit cleanup, true"},
        {"local n = node('n') stage:addChild(n)\n"
         "atTheBound(function() n:removeFromParent(false) end)\n"
         "frame()\n"
         "return heard('n'), tolua.isnull(n)",
         "enter enterTransitionFinish exit, true"},
        // Held by the script meanwhile: told once the script lets go.
        {"local n = node('n') n:retain() stage:addChild(n)\n"
         "atTheBound(function() n:removeFromParent() end)\n"
         "frame() frame()\n"
         "local held = heard('n') n:release() frame()\n"
         "return held, heard('n'), tolua.isnull(n)",
         "enter enterTransitionFinish, enter enterTransitionFinish exit cleanup, true"},
        // A parent with a child and a protected child: each hears its pair.
        {"local p, a, b = cc.ProtectedNode:create(), node('a'), node('b') watch(p, 'p')\n"
         "p:addChild(a) p:addProtectedChild(b) stage:addChild(p)\n"
         "atTheBound(function() p:removeFromParent() end)\n"
         "frame()\n"
         "return heard('p'), heard('a'), heard('b'), tolua.isnull(a)",
         "enter enterTransitionFinish exit cleanup, enter enterTransitionFinish exit cleanup, "
         "enter enterTransitionFinish exit cleanup, true"},
        // A cleanup the bound refused after the exit was told.
        {"local n = node('n') stage:addChild(n) n:removeFromParent(false)\n"
         "atTheBound(function() n:cleanup() end)\n"
         "local owed = heard('n') frame()\n"
         "return owed, heard('n'), tolua.isnull(n)",
         "enter enterTransitionFinish exitTransitionStart exit, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup, true"},
        // Its exit handler may put it back: it enters again, and no
        // cleanup is due.
        {"local n = node('n') stage:addChild(n)\n"
         "atTheBound(function() n:removeFromParent() end)\n"
         "hooks['n exit'] = function() stage:addChild(n) end\n"
         "frame()\n"
         "return heard('n'), n:isRunning(), n:getParent() == stage",
         "enter enterTransitionFinish exit enter enterTransitionFinish, true, true"},
    });
}

// chain(top, count, add) puts `count` new nodes in a chain below `top`,
// each under the one before (add(parent, child) adds one; addChild by
// default) made by make() (cc.Node:create by default), until one is
// refused: it answers the bottom node, how many went in and the refusal's
// text without its position ('' for none).
#define CHAIN_PRELUDE                                                                           \
    "local tooDeep = 'addition of a child that would nest nodes deeper than 1000 in function '\n" \
    "local function chain(top, count, add, make)\n"                                             \
    "  add = add or function(p, c) p:addChild(c) end\n"                                        \
    "  make = make or function() return cc.Node:create() end\n"                                \
    "  local bottom, added = top, 0\n"                                                          \
    "  for i = 1, count do\n"                                                                   \
    "    local n = make()\n"                                                                    \
    "    local ok, e = pcall(add, bottom, n)\n"                                                 \
    "    if not ok then return bottom, added, (e:gsub('^%[.-%]:%d+: ', '')) end\n"              \
    "    bottom, added = n, added + 1\n"                                                        \
    "  end\n"                                                                                   \
    "  return bottom, added, ''\n"                                                              \
    "end\n"

// The walks over the tree recurse a level per node: a chain of children
// longer than they can take (from its tree's root down) is refused, by
// every way onto a child list, with an error to the script that asked; the
// longest chain allowed runs through every walk, with deliveries nested to
// their bound below its deepest node, in every build.
TEST_F(NodeStageTest, AChainDeeperThanTheWalksCanTakeIsRefused) {
    lua_veng_ui_open(L);
    expectEachWithNoCallLeftRunning({
        // Added at the bottom, on the stage (the scene and the stage are
        // its first two levels).
        {CHAIN_PRELUDE "local bottom, added, e = chain(stage, 10000)\n"
                       "local count = bottom:getChildrenCount()\n"
                       "frame() stage:removeAllChildren() frame()\n"
                       "return added, e == tooDeep .. \"'lua_veng_Node_addChild'\", count",
         "998, true, 0"},
        // Added on top, detached: the whole chain counts once it joins.
        {CHAIN_PRELUDE "local top, added = cc.Node:create(), 1\n"
                       "for i = 1, 10000 do\n"
                       "  local n = cc.Node:create()\n"
                       "  if not pcall(n.addChild, n, top) then break end\n"
                       "  top, added = n, added + 1\n"
                       "end\n"
                       "local onStage = pcall(stage.addChild, stage, top)\n"
                       "top:getChildren()[1]:getChildren()[1]:removeFromParent()\n"
                       "local short = pcall(stage.addChild, stage, top)\n"
                       "frame() top:removeFromParent() frame()\n"
                       "return added, onStage, short",
         "1000, false, true"},
        // Moved from one chain to the bottom of another: refused while
        // too long, taken once a part of it has left.
        {CHAIN_PRELUDE "local a = chain(stage, 600)\n"
                       "local b = cc.Node:create() local bBottom = chain(b, 500)\n"
                       "local moved = pcall(a.addChild, a, b)\n"
                       "local cut = b for i = 1, 200 do cut = cut:getChildren()[1] end\n"
                       "cut:removeFromParent()\n"
                       "local short = pcall(a.addChild, a, b)\n"
                       "local under = b:getParent() == a\n"
                       "frame() stage:removeAllChildren() frame()\n"
                       "return moved, short, under",
         "false, true, true"},
        // Protected children, alone and mixed with the others.
        {CHAIN_PRELUDE "local protected = function(p, c) p:addProtectedChild(c) end\n"
                       "local make = function() return cc.ProtectedNode:create() end\n"
                       "local top = cc.ProtectedNode:create() stage:addChild(top)\n"
                       "local _, added, e = chain(top, 10000, protected, make)\n"
                       "local mixed = cc.ProtectedNode:create()\n"
                       "local bottom = chain(mixed, 500, protected, make)\n"
                       "local _, more = chain(bottom, 10000)\n"
                       "frame() stage:removeAllChildren() frame()\n"
                       "return added, e == tooDeep .. \"'lua_veng_ProtectedNode_addProtectedChild'\", more",
         "997, true, 499"},
        // The containers' own ways in: a scrolling view's and a list's.
        {CHAIN_PRELUDE "local bottom = chain(stage, 996)\n"
                       "local view, list = ccui.ScrollView:create(), ccui.ListView:create()\n"
                       "bottom:addChild(view)\n"
                       "local inView = err(view.addChild, view, cc.Node:create())\n"
                       "view:removeFromParent() bottom:addChild(list)\n"
                       "local inList = err(list.pushBackCustomItem, list, ccui.Widget:create())\n"
                       "frame() stage:removeAllChildren() frame()\n"
                       "return inView == tooDeep .. \"'lua_veng_Node_addChild'\", "
                       "inList == tooDeep .. \"'lua_veng_ui_ListView_pushBackCustomItem'\"",
         "true, true"},
        // The longest chain allowed, of the kind whose walks take the most
        // stack, with handlers nesting deliveries to their bound at its
        // deepest node: entered, drawn, its colour and opacity cascaded,
        // its camera mask spread, left, cleaned up and freed.
        {CHAIN_PRELUDE "local top = ccui.Layout:create()\n"
                       "local bottom = chain(top, 995, nil, function() return ccui.Layout:create() end)\n"
                       "local deep, drawn = node('deep'), drawing('drawn')\n"
                       "bottom:addChild(deep) deep:addChild(drawn)\n"
                       "local reached = {}\n"
                       "local function nest(step) return function() reached[#reached + 1] = step .. ' ' .. "
                       "atTheBound(function() end) end end\n"
                       "for _, step in ipairs({'enter', 'exit', 'cleanup'}) do hooks['deep ' .. step] = nest(step) end\n"
                       "_G.drawn = nest('draw')\n"
                       "local n = top repeat n:setCascadeOpacityEnabled(true) n:setCascadeColorEnabled(true) "
                       "n = n:getChildren()[1] until not n\n"
                       "stage:addChild(top) frame() _G.drawn = nil\n"
                       "top:setOpacity(100) top:setColor({r = 1, g = 2, b = 3}) top:setCameraMask(2, true)\n"
                       "local below = drawn:getDisplayedOpacity() .. ' ' .. drawn:getCameraMask()\n"
                       "top:removeFromParent() frame()\n"
                       "return table.concat(reached, ', '), below, tolua.isnull(drawn)",
         "enter 199, draw 200, exit 199, cleanup 199, 100 2, true"},
    });
}

// A bone's child bones count as its children for loops and depth: a bone
// refuses any bone the walks reach it from (a parent bone, further up, or
// a node it lies under), so taking its child bones off with theirs ends;
// and a chain of child bones is as deep as a chain of children may be.
TEST_F(NodeStageTest, ABoneRefusesItsAncestorsAsChildBones) {
    lua_veng_studio_open(L);
    expectEachWithNoCallLeftRunning({
        {"local p, c = ccs.Bone:create('p'), ccs.Bone:create('c')\n"
         "p:addChildBone(c) c:addChildBone(p)\n"
         "local refused = p:getParentBone() == nil\n"
         "p:removeChildBone(c, true)\n"
         "return refused, c:getParentBone() == nil",
         "true, true"},
        {"local a, b, c = ccs.Bone:create('a'), ccs.Bone:create('b'), ccs.Bone:create('c')\n"
         "a:addChildBone(b) b:addChildBone(c) c:addChildBone(a)\n"
         "local refused = a:getParentBone() == nil\n"
         "a:removeChildBone(b, true)\n"
         "return refused, b:getParentBone() == nil, c:getParentBone() == nil",
         "true, true, true"},
        {"local a = ccs.Bone:create('a') a:addChildBone(a) return a:getParentBone() == nil", "true"},
        // Under a bone as a node.
        {"local a, b = ccs.Bone:create('a'), ccs.Bone:create('b')\n"
         "a:addChild(b) b:addChildBone(a)\n"
         "return a:getParentBone() == nil",
         "true"},
        // The deepest chain of child bones, let go of whole.
        {CHAIN_PRELUDE "local top = ccs.Bone:create('b')\n"
                       "local bottom, added, e = chain(top, 10000, function(p, c) p:addChildBone(c) end,\n"
                       "  function() return ccs.Bone:create('b') end)\n"
                       "local below = bottom:getParentBone()\n"
                       "below:removeChildBone(bottom, true) top = nil bottom = nil below = nil\n"
                       "collectgarbage() frame() collectgarbage() frame()\n"
                       "return added, e == tooDeep .. \"'lua_veng_studio_Bone_addChildBone'\"",
         "999, true"},
    });
}

// A node that goes lets go of its children, what it holds and the object
// it keeps after its own end, one node at a time: a chain of nodes each
// keeping the next, however long, ends without one end inside another.
TEST_F(NodeStageTest, NodesEachKeepingTheNextGoOneAtATime) {
    lua_veng_studio_open(L);
    expectEachWithNoCallLeftRunning({
        {"local n = cc.Node:create()\n"
         "for i = 1, 100000 do local m = cc.Node:create() m:setUserObject(n) n = m end\n"
         "n = nil frame() collectgarbage() frame()\n"
         "return 'gone'",
         "gone"},
        // Bones each showing the armature of the one before.
        {"local a = ccs.Armature:create('a')\n"
         "for i = 1, 20000 do\n"
         "  local b = ccs.Bone:create('b') b:setChildArmature(a)\n"
         "  a = ccs.Armature:create('a') a:addBone(b, '')\n"
         "end\n"
         "a = nil frame() collectgarbage() frame()\n"
         "return 'gone'",
         "gone"},
    });
}

// Each delivery may start a walk of the tree as deep as the depth bound
// lets it (a handler adds a chain, or takes one off), and its handler's own
// deliveries may start more: a delivery that leaves too little of the C
// stack for one more such walk is refused as one past the nesting bound,
// reported as every handler's error, however few deliveries nest. Chains as
// deep as allowed, each added to the stage (or taken off it) by a handler
// of the deepest node of the one before, go as deep as the stack takes;
// the levels below return, and the client goes on.
TEST_F(NodeStageTest, WalksStartedFromNestedDeliveriesStopBeforeTheStackRunsOut) {
    // chain() is 998 new nodes in a chain (the scene and the stage above it
    // make 1000 levels; not drawn, which only costs time here) and its
    // deepest node; onward(k, event, step) makes chain k of 60, whose
    // deepest node runs step(k + 1) when it hears event. outcome() tells
    // whether the chains nested short of the last one, and whether, by the
    // frame after, the chains reached are those that nested (`told`: all,
    // where what was refused is owed and told later).
    const std::string chains =
        "local errors, reached, tops, told = {}, 0, {}, ...\n"
        "__G__TRACKBACK__ = function(m) errors[#errors + 1] = tostring(m) return m end\n"
        "local function chain()\n"
        "  local top = cc.Node:create() local bottom = top\n"
        "  for i = 2, 998 do local n = cc.Node:create() bottom:addChild(n) bottom = n end\n"
        "  top:setVisible(false)\n"
        "  return top, bottom\n"
        "end\n"
        "local function onward(k, event, step)\n"
        "  local top, deep = chain()\n"
        "  deep:registerScriptHandler(function(e)\n"
        "    if e ~= event then return end\n"
        "    if k > reached then reached = k end\n"
        "    if k < 60 then step(k + 1) end\n"
        "  end)\n"
        "  tops[k] = top\n"
        "  return top\n"
        "end\n"
        "local function outcome()\n"
        "  local nested = reached\n"
        "  frame() stage:removeAllChildren() tops = {} collectgarbage() frame() frame()\n"
        "  return nested >= 2 and nested < 60, reached == (told or nested), errors[1], "
        "stage:getChildrenCount()\n"
        "end\n";
    const std::string takeOff = "function(n) tops[n]:removeFromParent() end";
    const std::pair<const char*, std::string> cases[] = {
        // Each chain added from the enter handler of the one before: a
        // refused enter was not heard, and is not told.
        {"nil", "local function add(k) stage:addChild(onward(k, 'enter', add)) end\nadd(1)\n"},
        // Each taken off from the exit (or cleanup) handler of the one before.
        {"60", "for k = 1, 60 do stage:addChild(onward(k, 'exit', " + takeOff + ")) end\n" +
                   "tops[1]:removeFromParent()\n"},
        {"60", "for k = 1, 60 do stage:addChild(onward(k, 'cleanup', " + takeOff + ")) end\n" +
                   "tops[1]:removeFromParent()\n"},
    };
    for (const auto& [told, code] : cases) {
        EXPECT_EQ("true, true, stack overflow (calls into Lua nested deeper than 200), 0",
                  run("return (function(...)\n" + chains + code + "return outcome()\nend)(" + told + ")"))
            << code;
        EXPECT_EQ(0, LuaStack::callDepth()) << code;
    }
}

// removeAllChildren and removeAllProtectedChildren: what a handler reads of
// the parent meanwhile is its present children only, a child put back is
// listed once, and one removal takes it out.
TEST_F(NodeStageTest, AHandlerReadingTheParentSeesOnlyItsPresentChildren) {
    expectEachWithNoCallLeftRunning({
        // While b leaves, a has left: it is neither counted nor found.
        {FAMILY_PRELUDE
         "local p, a, b, c = cc.Node:create(), node('a'), node('b'), node('c')\n"
         "for i, k in ipairs({a, b, c}) do k:setTag(i) p:addChild(k) end stage:addChild(p)\n"
         "local seen = {}\n"
         "local function look(when)\n"
         "  local parents = 0\n"
         "  for _, k in ipairs(p:getChildren()) do if k:getParent() == p then parents = parents + 1 end end\n"
         "  seen[#seen + 1] = when .. ':' .. names(p) .. '/' .. p:getChildrenCount() .. '/' .. parents .. "
         "'/' "
         "..\n"
         "    tostring(p:getChildByTag(1)) .. '/' .. tostring(p:getChildByName('a'))\n"
         "end\n"
         "hooks['b exit'] = function() look('exit') end\n"
         "hooks['b cleanup'] = function() look('cleanup') end\n"
         "hooks['c exit'] = function() look('last') end\n"
         "p:removeAllChildren()\n"
         "return table.concat(seen, ' '), p:getChildrenCount()",
         "exit:b c/2/2/nil/nil cleanup:b c/2/2/nil/nil last:c/1/1/nil/nil, 0"},
        // A departed child put back by a handler is listed once and stays;
        // one removal takes it out, leaving no entry behind.
        {FAMILY_PRELUDE "local p, a, b = cc.Node:create(), node('a'), node('b')\n"
                        "p:addChild(a) p:addChild(b) stage:addChild(p)\n"
                        "hooks['b exit'] = function() p:addChild(a) end\n"
                        "p:removeAllChildren()\n"
                        "local back = names(p) .. '/' .. p:getChildrenCount()\n"
                        "p:removeChild(a)\n"
                        "return back, names(p), p:getChildrenCount(), heard('a')",
         "a/1, , 0, enter enterTransitionFinish exitTransitionStart exit cleanup "
         "enter enterTransitionFinish exitTransitionStart exit cleanup"},
        // The same for protected children.
        {"local p, a, b, c = cc.ProtectedNode:create(), node('a'), node('b'), node('c')\n"
         "p:addProtectedChild(a, 0, 1) p:addProtectedChild(b, 0, 2) p:addProtectedChild(c, 0, 3)\n"
         "stage:addChild(p)\n"
         "local seen = ''\n"
         "hooks['b exit'] = function()\n"
         "  seen = tostring(p:getProtectedChildByTag(1)) .. '/' .. named(p:getProtectedChildByTag(3))\n"
         "  p:addProtectedChild(a, 0, 1)\n"
         "end\n"
         "p:removeAllProtectedChildren()\n"
         "local back = named(p:getProtectedChildByTag(1))\n"
         "p:removeProtectedChild(a)\n"
         "return seen, back, tostring(p:getProtectedChildByTag(1)), a:getParent() == nil",
         "nil/c, a, nil, true"},
    });
}

// A list keeps room for its children, not for its removals: a parent that
// is never read (off the stage, or invisible on it) sweeps its holes by
// their count.
TEST_F(NodeStageTest, ChildListsKeepRoomForTheirChildrenNotTheirRemovals) {
    struct Counted : veng::ProtectedNode {
        size_t slots() const { return _children.data().size() + _protectedChildren.data().size(); }
        size_t room() const { return _children.data().capacity() + _protectedChildren.data().capacity(); }
    };
    auto* director = veng::Director::getInstance();
    for (const bool onStage : {false, true}) {
        SCOPED_TRACE(onStage ? "invisible on the stage" : "off the stage");
        veng::RefPtr<Counted> parent(new Counted());
        parent->release();  // the holder's reference only
        parent->setVisible(false);
        if (onStage) director->getRunningScene()->addChild(parent.get());
        std::vector<veng::RefPtr<veng::Node>> kids;
        for (int i = 0; i < 4; ++i) kids.emplace_back(veng::Node::create());
        parent->addChild(kids[0].get());
        parent->addChild(kids[1].get());
        parent->addProtectedChild(kids[2].get());
        parent->addProtectedChild(kids[3].get());
        // Each removal takes the first of the two, which leaves a hole.
        for (int i = 0; i < 20000; ++i) {
            veng::Node* first = kids[i % 2].get();
            parent->removeChild(first);
            parent->addChild(first);
            veng::Node* protectedFirst = kids[2 + i % 2].get();
            parent->removeProtectedChild(protectedFirst);
            parent->addProtectedChild(protectedFirst);
            if (i % 100 == 0) director->mainLoop();
        }
        EXPECT_LE(parent->slots(), 8u);
        EXPECT_LE(parent->room(), 64u);
        EXPECT_EQ(2, parent->getChildrenCount());
        EXPECT_EQ(2, parent->getProtectedChildren().size());
        parent->removeFromParent();
    }
}

// A parallax node's record of a child goes as the child leaves, however a
// handler tries to add it again meanwhile: nothing places a child that left.
TEST_F(NodeStageTest, AParallaxNodePlacesOnlyItsPresentChildren) {
    expectEachWithNoCallLeftRunning({
        // Added again (refused: it is still a child) by its exit or cleanup
        // handler while it leaves: it leaves, and is not placed after.
        {"local par = cc.ParallaxNode:create() stage:addChild(par)\n"
         "local out = {}\n"
         "for _, step in ipairs({'exit', 'cleanup'}) do\n"
         "  local c = node('c') c:retain()\n"
         "  par:addChild(c, 1, {x = 0.5, y = 0.5}, {x = 3, y = 4})\n"
         "  hooks['c ' .. step] = function() par:addChild(c, 1, {x = 1, y = 1}, {x = 5, y = 5}) end\n"
         "  par:removeChild(c)\n"
         "  c:setPosition(7, 7) par:setPosition(100, 0) par:visit()\n"
         "  out[#out + 1] = tostring(c:getParent()) .. ' ' .. c:getPositionX()\n"
         "  c:release()\n"
         "end\n"
         "return table.concat(out, ', '), par:getChildrenCount()",
         "nil 7, nil 7, 0"},
        // The same child, freed once it left: the next visits touch nothing
        // of it.
        {"local par = cc.ParallaxNode:create() stage:addChild(par)\n"
         "local c = node('c')\n"
         "par:addChild(c, 1, {x = 0.5, y = 0.5}, {x = 3, y = 4})\n"
         "hooks['c cleanup'] = function() par:addChild(c, 1, {x = 1, y = 1}, {x = 5, y = 5}) end\n"
         "par:removeAllChildrenWithCleanup(true)\n"
         "frame() par:visit() frame()\n"
         "return tolua.isnull(c), par:getChildrenCount()",
         "true, 0"},
        // Taken off and put back by its exit handler: it stays, placed by
        // the record of its return.
        {"local par = cc.ParallaxNode:create() stage:addChild(par)\n"
         "local c = node('c')\n"
         "par:addChild(c, 1, {x = 0.5, y = 0.5}, {x = 3, y = 4})\n"
         "hooks['c exit'] = function() c:removeFromParent(false) par:addChild(c, 1, {x = 1, y = 1}, {x = 5, "
         "y = "
         "6}) end\n"
         "par:removeChild(c) par:visit()\n"
         "return c:getParent() == par, c:isRunning(), c:getPositionX(), c:getPositionY()",
         "true, true, 5, 6"},
    });
}

// The armature, and the scrolling view while it scrolls, step every frame
// while they are on the stage, and only then: a handler that takes one off
// as it enters leaves it unscheduled, one that puts it back as it leaves,
// scheduled.
TEST_F(NodeStageTest, ArmaturesAndScrollViewsUpdateOnlyOnTheStage) {
    const char* kStageWork =
        "local keys = {armature = '__veng_node_update', view = 'ScrollView::motion'}\n"
        "local function scrolling()\n"
        "  local v = ccui.ScrollView:create() v:setInnerContainerSize({width = 100, height = 400})\n"
        "  v:scrollToBottom(100, false)\n"
        "  return v\n"
        "end\n"
        "local make = {armature = function() return ccs.Armature:create() end, view = scrolling}\n"
        "local out = {}\n"
        "for _, kind in ipairs({'armature', 'view'}) do\n"
        "  local key = keys[kind]\n"
        "  local on, off = watch(make[kind](), kind .. 'On'), watch(make[kind](), kind .. 'Off')\n"
        "  local kept, back = watch(make[kind](), kind .. 'Kept'), watch(make[kind](), kind .. 'Back')\n"
        "  kept:retain()\n"
        "  stage:addChild(on)\n"
        "  hooks[kind .. 'Off enter'] = function() off:removeFromParent() end\n"
        "  hooks[kind .. 'Kept enter'] = function() kept:removeFromParent(false) end\n"
        "  hooks[kind .. 'Back exit'] = function() back:removeFromParent(false) stage:addChild(back) end\n"
        "  stage:addChild(off) stage:addChild(kept) stage:addChild(back) back:removeFromParent()\n"
        "  out[#out + 1] = kind .. ' ' .. tostring(on:isScheduled(key)) .. ' ' .. "
        "tostring(off:isScheduled(key))\n"
        "    .. ' ' .. tostring(kept:isScheduled(key)) .. ' ' .. tostring(back:isScheduled(key))\n"
        "  on:removeFromParent(false)\n"
        "  out[#out + 1] = tostring(on:isScheduled(key))\n"
        "  kept:release()\n"
        "end\n"
        "return table.concat(out, ', ')";
    lua_veng_studio_open(L);
    lua_veng_ui_open(L);
    expectEachWithNoCallLeftRunning({
        {kStageWork, "armature true false false true, false, view true false false true, false"},
    });
}

// The other kinds that keep records per child drop them as the child
// leaves, whichever way it takes off.
TEST_F(NodeStageTest, RecordsPerChildGoWithTheChild) {
    lua_veng_studio_open(L);
    lua_veng_ui_open(L);
    expectEachWithNoCallLeftRunning({
        // A page taken off its view, by any path, is no longer a page; one
        // that its exit handler puts back as a page is one again.
        {"local v = ccui.PageView:create() stage:addChild(v)\n"
         "local p1, p2, p3 = ccui.Layout:create(), ccui.Layout:create(), watch(ccui.Layout:create(), 'p3')\n"
         "v:addPage(p1) v:addPage(p2) v:addPage(p3)\n"
         "v:removeProtectedChild(p1)\n"
         "p2:setParent(nil)\n"
         "hooks['p3 exit'] = function() v:removeProtectedChild(p3, false) v:insertPage(p3, 0) end\n"
         "v:removePage(p3)\n"
         "return #v:getPages(), v:getPage(0) == p3, p3:getParent() == v",
         "1, true, true"},
        // The same for a list's items.
        {"local l = ccui.ListView:create() stage:addChild(l)\n"
         "local a, b, c = ccui.Widget:create(), ccui.Widget:create(), watch(ccui.Widget:create(), 'c')\n"
         "l:pushBackCustomItem(a) l:pushBackCustomItem(b) l:pushBackCustomItem(c)\n"
         "a:removeFromParent()\n"
         "hooks['c exit'] = function() c:removeFromParent(false) l:pushBackCustomItem(c) end\n"
         "l:removeAllItems()\n"
         "return #l:getItems(), l:getItem(0) == c, c:getParent() == l:getInnerContainer(), b:getParent()",
         "1, true, true, nil"},
        // A bone taken off its armature is no longer one of its bones.
        {"local a = ccs.Armature:create('hero') stage:addChild(a)\n"
         "local arm, hand = ccs.Bone:create('arm'), ccs.Bone:create('hand')\n"
         "a:addBone(arm, '') a:addBone(hand, 'arm')\n"
         "a:removeChild(hand)\n"
         "return a:getBone('hand') == nil, hand:getArmature() == nil, hand:getParentBone() == nil, "
         "a:getBone('arm') == arm",
         "true, true, true, true"},
    });
}

// An armature files each bone under the name it had when added, and finds
// its record of the bone from the bone itself: a bone renamed since leaves
// the record when it leaves the armature, by whichever path, and takes no
// other bone's record with it.
TEST_F(NodeStageTest, ARenamedBoneLeavesItsArmaturesRecord) {
    lua_veng_studio_open(L);
    const std::string prelude =
        "local a = ccs.Armature:create('hero') stage:addChild(a)\n"
        "local arm, hand, leg = ccs.Bone:create('arm'), ccs.Bone:create('hand'), ccs.Bone:create('leg')\n"
        "a:addBone(arm, '') a:addBone(hand, 'arm') a:addBone(leg, '')\n"
        "local function filed()\n"
        "  local out = {}\n"
        "  for name, bone in pairs(a:getBoneDic()) do out[#out + 1] = name .. '=' .. bone:getName() end\n"
        "  table.sort(out)\n"
        "  return table.concat(out, ' ')\n"
        "end\n"
        "local function left(b) return tostring(b:getArmature() == nil and b:getParent() == nil) end\n";
    for (const auto& c : std::vector<bindings_test::LuaCase>{
             // Renamed, it is still filed as added.
             {"arm:setName('limb') return filed(), a:getBone('arm') == arm, a:getBone('limb')",
              "arm=limb hand=hand leg=leg, true, nil"},
             // Renamed, then taken off: by removal, a new parent named, or
             // removeBone.
             {"hand:setName('paw') a:removeChild(hand)\n"
              "return filed(), left(hand), hand:getParentBone() == nil",
              "arm=arm leg=leg, true, true"},
             {"leg:setName('foot') leg:setParent(nil) return filed(), left(leg)", "arm=arm hand=hand, true"},
             {"hand:setName('paw') a:removeBone(hand, false) return filed(), left(hand)",
              "arm=arm leg=leg, true"},
             // Renamed to another bone's name and taken off: the other
             // bone stays filed.
             {"leg:setName('arm') a:removeChild(leg)\n"
              "return filed(), left(leg), a:getBone('arm') == arm, arm:getArmature() == a",
              "arm=arm hand=hand, true, true, true"},
             // Renamed and added again: filed under its new name alone.
             {"leg:setName('foot') a:addBone(leg, '') return filed(), leg:getParent() == a",
              "arm=arm foot=foot hand=hand, true"},
         })
        EXPECT_EQ(c.expected, run(prelude + c.code)) << "for: " << c.code;
}

// batched(b) is b's batched sprites in atlas order, each "<name>:<index>";
// batch(names) puts on the stage a batch node with a child sprite of each
// name, each batched.
#define BATCH_PRELUDE                                                                    \
    "local function batched(b)\n"                                                        \
    "  local out = {}\n"                                                                 \
    "  for _, s in ipairs(b:getDescendants()) do out[#out + 1] = s:getName() .. ':' .. " \
    "s:getAtlasIndex() end\n"                                                            \
    "  return table.concat(out, ' ')\n"                                                  \
    "end\n"                                                                              \
    "local function sprite(name) return watch(cc.Sprite:create(), name) end\n"           \
    "local function batch(names)\n"                                                      \
    "  local b, s = cc.SpriteBatchNode:new(), {}\n"                                      \
    "  stage:addChild(b)\n"                                                              \
    "  for _, name in ipairs(names) do s[name] = sprite(name) b:addChild(s[name]) "      \
    "b:appendChild(s[name]) end\n"                                                       \
    "  return b, s\n"                                                                    \
    "end\n"

// A batch node keeps only the sprites under it: a child that leaves, by
// whatever path, leaves the batch with its own batched descendants, and the
// others move down into its atlas place.
TEST_F(NodeStageTest, ABatchNodeKeepsOnlyTheSpritesUnderIt) {
    expectEachWithNoCallLeftRunning({
        // Removal, removal from the parent, a new parent named, removal by
        // index, a handler's removal.
        {BATCH_PRELUDE "local b, s = batch({'a', 'b', 'c', 'd', 'e', 'f', 'g'})\n"
                       "s.a:removeFromParent() b:removeChild(s.b) s.c:setParent(cc.Node:create())\n"
                       "b:removeChildAtIndex(0, true)\n"
                       "hooks['e exit'] = function() s.f:removeFromParent() end\n"
                       "s.e:removeFromParent()\n"
                       "return batched(b), b:getChildrenCount(), s.a:getBatchNode(), s.c:getBatchNode(), "
                       "s.d:getAtlasIndex(), s.f:getBatchNode()",
         "g:0, 1, nil, nil, -1, nil"},
        // A child's batched descendants go with it; a sprite that leaves a
        // batched sprite leaves the batch too.
        {BATCH_PRELUDE
         "local b, s = batch({'a', 'b', 'c'})\n"
         "local a1, b1, b2 = sprite('a1'), sprite('b1'), sprite('b2')\n"
         "s.a:addChild(a1) b:appendChild(a1) s.b:addChild(b1) b:appendChild(b1) b1:addChild(b2) "
         "b:appendChild(b2)\n"
         "local before = batched(b)\n"
         "s.a:removeFromParent() b1:removeFromParent()\n"
         "return before, batched(b), a1:getParent() == s.a, a1:getBatchNode(), b2:getBatchNode()",
         "a:0 b:1 c:2 a1:3 b1:4 b2:5, b:0 c:1, true, nil, nil"},
        // Removing them all: a child that a handler keeps (and batches
        // again) stays batched; a sprite batched without being a child goes.
        {BATCH_PRELUDE
         "local b, s = batch({'a', 'b', 'c'})\n"
         "local loose = sprite('loose') b:appendChild(loose)\n"
         "hooks['b exit'] = function() s.b:removeFromParent(false) b:addChild(s.b) b:appendChild(s.b) end\n"
         "b:removeAllChildren()\n"
         "return batched(b), b:getChildrenCount(), s.b:getParent() == b, loose:getBatchNode(), "
         "s.a:getBatchNode()",
         "b:0, 1, true, nil, nil"},
        // Sprites that only the batch node holds last until the pool drains,
        // whichever way they leave.
        {BATCH_PRELUDE "local b, s = batch({'a', 'b'})\n"
                       "frame()\n"
                       "s.a:setParent(nil)\n"
                       "local index = s.a:getAtlasIndex()\n"
                       "b:removeChild(s.b)\n"
                       "frame()\n"
                       "return index, tolua.isnull(s.a), tolua.isnull(s.b), batched(b)",
         "-1, true, true, "},
    });
}

// A batch's sprites leave, join and have their atlas index set in a long
// run of mixed steps, with holes swept on the way: the batch answers what
// the plain rule gives after every few steps (each sprite that leaves moves
// those after it down one index; one that joins is last, at the index of
// the count less one) and each sprite reads its own index at any moment.
TEST_F(NodeStageTest, ABatchsAtlasIndexesFollowEachLeavingJoiningAndSetting) {
    EXPECT_EQ("0, 0, true, 1",
              run(BATCH_PRELUDE
                  "local names = {} for i = 1, 120 do names[i] = 's' .. i end\n"
                  "local b, s = batch(names)\n"
                  "local model = {} for i = 1, 120 do model[i] = {s = s['s' .. i], index = i - 1} end\n"
                  "local seed, made, wrong, misread = 11, 0, 0, 0\n"
                  "local function rand(n) seed = (seed * 1103515245 + 12345) % 2147483648 return seed % n end\n"
                  "local function expected()\n"
                  "  local out = {}\n"
                  "  for i, m in ipairs(model) do out[i] = m.s:getName() .. ':' .. m.index end\n"
                  "  return table.concat(out, ' ')\n"
                  "end\n"
                  "for step = 1, 400 do\n"
                  "  local op = rand(6)\n"
                  "  if op <= 1 and #model > 0 then\n"
                  "    local at = rand(#model) + 1\n"
                  "    model[at].s:removeFromParent() table.remove(model, at)\n"
                  "    for j = at, #model do model[j].index = model[j].index - 1 end\n"
                  "  elseif op <= 3 then\n"
                  "    made = made + 1 local joining = sprite('n' .. made)\n"
                  "    b:addChild(joining) b:appendChild(joining) model[#model + 1] = {s = joining, index = #model}\n"
                  "  elseif op == 4 and #model > 0 then\n"
                  "    local at, index = rand(#model) + 1, rand(500)\n"
                  "    model[at].s:setAtlasIndex(index) model[at].index = index\n"
                  "  elseif #model > 0 then\n"
                  "    local at = rand(#model) + 1\n"
                  "    if model[at].s:getAtlasIndex() ~= model[at].index then misread = misread + 1 end\n"
                  "  end\n"
                  "  if step % 20 == 0 and batched(b) ~= expected() then wrong = wrong + 1 end\n"
                  "end\n"
                  "local last = model[#model].s\n"
                  "return wrong, misread, b:atlasIndexForChild(last, 0) == #model - 1, "
                  "b:atlasIndexForChild(model[2].s, 0)"));
    // Between batches, and put in by index among the others.
    expectEachWithNoCallLeftRunning({
        {BATCH_PRELUDE "local b, s = batch({'a', 'b', 'c', 'd'})\n"
                       "local other = cc.SpriteBatchNode:new() stage:addChild(other)\n"
                       "other:appendChild(s.b)\n"
                       "return batched(b), batched(other), s.b:getBatchNode() == other",
         "a:0 c:1 d:2, b:0, true"},
        {BATCH_PRELUDE "local b, s = batch({'a', 'b', 'c', 'd', 'e'})\n"
                       "s.b:removeFromParent() s.d:removeFromParent()\n"
                       "b:addSpriteWithoutQuad(sprite('x'), 2, 0)\n"
                       "local put = batched(b) s.a:removeFromParent()\n"
                       "return put, batched(b)",
         "a:0 c:1 x:2 e:2, c:0 x:1 e:1"},
    });
}

// cellTable() puts on the stage a 40x30 table view of five cells 10 high
// (cells 0 to 2 show); it makes each new cell a watched node named "cell<n>",
// n counting the cells made, and calls onCell(index, cell) when set; the
// recycled indices collect in `recycled`. shown(t) is the indices of the
// cells in the container, in order.
#define CELL_TABLE_PRELUDE                                                                      \
    "local made, recycled, onCell = 0, {}, nil\n"                                               \
    "local function cellTable()\n"                                                              \
    "  local t = cc.TableView:create({width = 40, height = 30})\n"                              \
    "  t:registerScriptHandler(function() return 5 end, 8)\n"                                   \
    "  t:registerScriptHandler(function() return 40, 10 end, 6)\n"                              \
    "  t:registerScriptHandler(function(v, i)\n"                                                \
    "    local c = v:dequeueCell()\n"                                                           \
    "    if not c then made = made + 1 c = watch(cc.TableViewCell:new(), 'cell' .. made) end\n" \
    "    if onCell then onCell(i, c) end\n"                                                     \
    "    return c\n"                                                                            \
    "  end, 7)\n"                                                                               \
    "  t:setDelegate()\n"                                                                       \
    "  t:registerScriptHandler(function(v, c) recycled[#recycled + 1] = c:getIdx() end, 5)\n"   \
    "  stage:addChild(t) t:reloadData()\n"                                                      \
    "  return t\n"                                                                              \
    "end\n"                                                                                     \
    "local function shown(t)\n"                                                                 \
    "  local out = {}\n"                                                                        \
    "  for _, c in ipairs(t:getContainer():getChildren()) do out[#out + 1] = c:getIdx() end\n"  \
    "  table.sort(out) return table.concat(out, ',')\n"                                         \
    "end\n"

// A table view counts as shown only the cells in its container: one that a
// script takes out, by whatever path, is neither answered by cellAtIndex nor
// recycled and handed out again; the view shows a new cell in its place.
TEST_F(NodeStageTest, ATableViewCountsOnlyTheCellsInItsContainer) {
    lua_veng_extension_open(L);
    expectEachWithNoCallLeftRunning({
        // Taken out by removal and by a new parent named.
        {CELL_TABLE_PRELUDE
         "local t, other = cellTable(), cc.Node:create()\n"
         "local c0, c1 = t:cellAtIndex(0), t:cellAtIndex(1)\n"
         "c0:removeFromParent() c1:setParent(other)\n"
         "local answered = tostring(t:cellAtIndex(0)) .. ' ' .. tostring(t:cellAtIndex(1)) .. ' ' .. "
         "named(t:cellAtIndex(2))\n"
         "t:setContentOffset({x = 0, y = -20})\n"
         "return answered, table.concat(recycled, ' '), shown(t), made, c0:getParent(), c1:getParent() == "
         "other",
         "nil nil cell3, , 2,3,4, 5, nil, true"},
        // Moved elsewhere by the handler that hears of its recycling: it
        // stays there, and only the other recycled cell is handed out again.
        {CELL_TABLE_PRELUDE
         "local t, other = cellTable(), cc.Node:create()\n"
         "local c0 = t:cellAtIndex(0)\n"
         "t:registerScriptHandler(function(v, c)\n"
         "  recycled[#recycled + 1] = c:getIdx()\n"
         "  if c == c0 then c:removeFromParent() other:addChild(c) end\n"
         "end, 5)\n"
         "t:setContentOffset({x = 0, y = -20})\n"
         "return table.concat(recycled, ' '), shown(t), made, c0:getParent() == other, t:dequeueCell()",
         "0 1, 2,3,4, 4, true, nil"},
        // Taken out by its enter handler as it is shown, and all together
        // by the container's removeAllChildren.
        {CELL_TABLE_PRELUDE
         "onCell = function(i, c)\n"
         "  if i == 1 then hooks[c:getName() .. ' enter'] = function() c:removeFromParent() end end\n"
         "end\n"
         "local t = cellTable() onCell = nil\n"
         "local first = shown(t) .. ' ' .. tostring(t:cellAtIndex(1))\n"
         "t:getContainer():removeAllChildren()\n"
         "local emptied = tostring(t:cellAtIndex(0)) .. ' ' .. tostring(t:cellAtIndex(2))\n"
         "t:reloadData()\n"
         "return first, emptied, table.concat(recycled, ' '), shown(t), made",
         "0,2 nil, nil nil, , 0,1,2, 6"},
    });
}

// drawn(n) notes the name of each DrawingNode drawn, then runs, once, the
// function draws[name] if set. drawFamily(names) puts on the stage the
// drawing node P with a drawing child of each name, each given the local z
// zs[name] if set; drawnInAFrame() draws one frame and answers the names
// drawn, in order; finish(...) takes the stage off and answers its
// arguments.
#define DRAW_PRELUDE                                                             \
    "visited, draws, zs = {}, {}, {}\n"                                          \
    "function drawn(n)\n"                                                        \
    "  local name = n:getName()\n"                                               \
    "  visited[#visited + 1] = name\n"                                           \
    "  local f = draws[name] if f then draws[name] = nil f() end\n"              \
    "end\n"                                                                      \
    "local function drawFamily(names)\n"                                         \
    "  local p = drawing('P')\n"                                                 \
    "  local kids = {}\n"                                                        \
    "  for _, name in ipairs(names) do\n"                                        \
    "    kids[name] = drawing(name) p:addChild(kids[name], zs[name] or 0)\n"     \
    "  end\n"                                                                    \
    "  stage:addChild(p)\n"                                                      \
    "  return p, kids\n"                                                         \
    "end\n"                                                                      \
    "local function drawnInAFrame()\n"                                           \
    "  visited = {} frame() local s = table.concat(visited, ' ') visited = {}\n" \
    "  return s\n"                                                               \
    "end\n"                                                                      \
    "local function finish(...) stage:removeFromParent() return ... end\n"

// The walk that draws a node's children meets each child present once, in
// order, however the drawing of one changes the list: siblings removed
// (their holes swept by a read or by their count), a child put back after
// its turn or before it, the list reordered and the node drawn again from
// inside its own walk.
TEST_F(NodeStageTest, TheDrawingWalkMeetsEachChildPresentOnce) {
    expectEachWithNoCallLeftRunning({
        // Siblings before it removed, and the list read.
        {DRAW_PRELUDE "local p, k = drawFamily({'a', 'b', 'c', 'd', 'e'})\n"
                      "draws.c = function() p:removeChild(k.a) p:removeChild(k.b) p:getChildren() end\n"
                      "return finish(drawnInAFrame(), drawnInAFrame())",
         "P a b c d e, P c d e"},
        // Enough siblings removed that their holes are swept by count.
        {DRAW_PRELUDE "local p, k = drawFamily({'a', 'b', 'c', 'd', 'e', 'f'})\n"
                      "draws.d = function() for _, n in ipairs({'a', 'b', 'c', 'f'}) do p:removeChild(k[n]) "
                      "end end\n"
                      "return finish(drawnInAFrame(), p:getChildrenCount())",
         "P a b c d e, 2"},
        // A sibling met already put back (listed anew at the end), and one
        // not met yet: each is met once.
        {DRAW_PRELUDE "local p, k = drawFamily({'a', 'b', 'c', 'd', 'e'})\n"
                      "draws.c = function()\n"
                      "  k.a:removeFromParent(false) p:addChild(k.a) k.d:removeFromParent(false) "
                      "p:addChild(k.d)\n"
                      "end\n"
                      "return finish(drawnInAFrame(), drawnInAFrame())",
         "P a b c e d, P b c e a d"},
        // Below zero: the node is drawn after the children below zero that
        // stay, whichever leave.
        {DRAW_PRELUDE "zs = {x = -3, y = -2, w = -1}\n"
                      "local p, k = drawFamily({'x', 'y', 'w', 'a'})\n"
                      "draws.x = function() p:removeChild(k.y) end\n"
                      "return finish(drawnInAFrame())",
         "x w P a"},
        // Reordered, and the node drawn again from inside its walk: the
        // inner walk draws the list as it stands, the outer one goes on
        // where it was, and the new order holds from the next frame.
        {DRAW_PRELUDE "local p, k = drawFamily({'a', 'b', 'c', 'd', 'e'})\n"
                      "draws.a = function() k.e:setLocalZOrder(-1) p:visit() end\n"
                      "return finish(drawnInAFrame(), drawnInAFrame())",
         "P a P a b c d e b c d e, e P a b c d"},
        // The same for a node's protected children.
        {DRAW_PRELUDE "local p = cc.ProtectedNode:create() stage:addChild(p)\n"
                      "local k = {}\n"
                      "for _, n in ipairs({'a', 'b', 'c', 'd', 'e', 'f'}) do k[n] = drawing(n) "
                      "p:addProtectedChild(k[n]) end\n"
                      "draws.d = function() for _, n in ipairs({'a', 'b', 'c', 'f'}) do "
                      "p:removeProtectedChild(k[n]) end end\n"
                      "return finish(drawnInAFrame())",
         "a b c d e"},
    });
}

// under(level) is the bottom of a new chain on the stage, a node `level`
// deep from the scene: what is added below it meets the depth bound there.
#define UNDER_PRELUDE CHAIN_PRELUDE "local function under(level) return (chain(stage, level - 2)) end\n"

// A container records a child once it is one, at the moment it joins (its
// handlers find it recorded), and an addition that is refused leaves no
// record: the child has a parent elsewhere, or would nest past the depth
// bound (the script hears the error, the container answers nothing of it).
TEST_F(NodeStageTest, AContainerRecordsOnlyTheChildrenItTakes) {
    lua_veng_ui_open(L);
    lua_veng_extension_open(L);
    lua_veng_studio_open(L);
    expectEachWithNoCallLeftRunning({
        // A list's items; the one with a parent elsewhere is none, at either
        // place, and an item's enter handler finds it an item.
        {"local l, other = ccui.ListView:create(), cc.Node:create() stage:addChild(l)\n"
         "local a, b = watch(ccui.Widget:create(), 'a'), ccui.Widget:create() other:addChild(b)\n"
         "local seen hooks['a enter'] = function() seen = l:getIndex(a) end\n"
         "l:pushBackCustomItem(a) l:pushBackCustomItem(b) l:insertCustomItem(b, 0)\n"
         "return seen, #l:getItems(), l:getIndex(b), b:getParent() == other",
         "0, 1, -1, true"},
        {UNDER_PRELUDE "local l = ccui.ListView:create() under(998):addChild(l)\n"
                       "local w = ccui.Widget:create()\n"
                       "local pushed = err(l.pushBackCustomItem, l, w)\n"
                       "local inserted = err(l.insertCustomItem, l, w, 0)\n"
                       "local items, parent = #l:getItems(), w:getParent()\n"
                       "frame() stage:removeAllChildren() frame()\n"
                       "return pushed == tooDeep .. \"'lua_veng_ui_ListView_pushBackCustomItem'\", "
                       "inserted == tooDeep .. \"'lua_veng_ui_ListView_insertCustomItem'\", items, parent",
         "true, true, 0, nil"},
        // A page view's pages, and the pages it makes for a widget.
        {"local v, other = ccui.PageView:create(), cc.Node:create() stage:addChild(v)\n"
         "local p, q = ccui.Layout:create(), watch(ccui.Layout:create(), 'q') other:addChild(p)\n"
         "local seen hooks['q enter'] = function() seen = #v:getPages() end\n"
         "v:addPage(p) v:insertPage(p, 0) v:addPage(q)\n"
         "return seen, #v:getPages(), v:getPage(0) == q, p:getParent() == other",
         "1, 1, true, true"},
        {UNDER_PRELUDE "local v = ccui.PageView:create() under(999):addChild(v)\n"
                       "local w = ccui.Widget:create()\n"
                       "local added = err(v.addWidgetToPage, v, w, 2, true)\n"
                       "local pages, parent = #v:getPages(), w:getParent()\n"
                       "frame() stage:removeAllChildren() frame()\n"
                       "return added == tooDeep .. \"'lua_veng_ui_PageView_addWidgetToPage'\", pages, parent",
         "true, 0, nil"},
        // A table view's cells: none shown when its container refuses them.
        {UNDER_PRELUDE "local t = cc.TableView:create({width = 40, height = 30})\n"
                       "t:registerScriptHandler(function() return 5 end, 8)\n"
                       "t:registerScriptHandler(function() return 40, 10 end, 6)\n"
                       "t:registerScriptHandler(function(v) return v:dequeueCell() or "
                       "cc.TableViewCell:new() end, 7)\n"
                       "under(998):addChild(t)\n"
                       "local reloaded = err(t.reloadData, t)\n"
                       "local shown = tostring(t:cellAtIndex(0)) .. ' ' .. "
                       "t:getContainer():getChildrenCount()\n"
                       "frame() stage:removeAllChildren() frame()\n"
                       "return reloaded == tooDeep .. \"'lua_veng_extension_TableView_reloadData'\", shown",
         "true, nil 0"},
        // A scrolling view's container: one it refuses is not taken.
        {UNDER_PRELUDE "local v, other = cc.ScrollView:create(), cc.Node:create() stage:addChild(v)\n"
                       "local old, taken = v:getContainer(), cc.Node:create() other:addChild(taken)\n"
                       "v:setContainer(taken)\n"
                       "local kept = v:getContainer() == old and taken:getParent() == other\n"
                       "local deep, tall = cc.ScrollView:create(), cc.Node:create() "
                       "under(998):addChild(deep)\n"
                       "local deepOld = deep:getContainer() tall:addChild(cc.Node:create())\n"
                       "local set = err(deep.setContainer, deep, tall)\n"
                       "local deepKept = deep:getContainer() == deepOld\n"
                       "frame() stage:removeAllChildren() frame()\n"
                       "return kept, set == tooDeep .. \"'lua_veng_extension_ScrollView_setContainer'\", "
                       "deepKept",
         "true, true, true"},
        // A batch node's sprites added without a quad.
        {BATCH_PRELUDE "local b = batch({'a'}) local other = cc.Node:create()\n"
                       "local x = sprite('x') other:addChild(x)\n"
                       "b:addSpriteWithoutQuad(x, 0, 0)\n"
                       "return batched(b), x:getBatchNode(), x:getParent() == other",
         "a:0, nil, true"},
        // A parallax node's record is the one its child joined with last:
        // an enter handler's re-adding wins over the addition it interrupts.
        {"local par = cc.ParallaxNode:create() stage:addChild(par)\n"
         "local c = node('c')\n"
         "hooks['c enter'] = function()\n"
         "  c:removeFromParent(false) par:addChild(c, 1, {x = 1, y = 1}, {x = 5, y = 6})\n"
         "end\n"
         "par:addChild(c, 1, {x = 0.5, y = 0.5}, {x = 3, y = 4})\n"
         "par:setPosition(100, 0) par:visit()\n"
         "return c:getPositionX(), c:getPositionY(), par:getChildrenCount()",
         "5, 6, 1"},
        // Menu items' label and images, a timeline node's root and an
        // armature's bones, each with a parent elsewhere.
        {"local other = cc.Node:create()\n"
         "local label, image, root = cc.Node:create(), cc.Node:create(), cc.Node:create()\n"
         "local bone = ccs.Bone:create('arm')\n"
         "for _, n in ipairs({label, image, root, bone}) do other:addChild(n) end\n"
         "local item = cc.MenuItemLabel:create(cc.Node:create()) item:setLabel(label)\n"
         "local sprite = cc.MenuItemSprite:create(cc.Node:create(), cc.Node:create()) "
         "sprite:setSelectedImage(image)\n"
         "local timeline = ccs.ActionTimelineNode:create(cc.Node:create(), ccs.ActionTimeline:create())\n"
         "timeline:setRoot(root)\n"
         "local a = ccs.Armature:create('hero') a:addBone(bone, '')\n"
         "return item:getLabel(), sprite:getSelectedImage(), timeline:getRoot(), a:getBone('arm'), "
         "bone:getArmature(), other:getChildrenCount(), image:isVisible()",
         "nil, nil, nil, nil, nil, 4, true"},
        // A label's letters and a rich text's renderers past the bound.
        {UNDER_PRELUDE "local label = cc.LabelBMFont:create('', 'font.fnt') under(999):addChild(label)\n"
                       "local set = err(label.setString, label, 'ab')\n"
                       "local letter = label:getLetter(0)\n"
                       "local text = ccui.RichText:create() text:ignoreContentAdaptWithSize(false)\n"
                       "under(999):addChild(text)\n"
                       "local white = {r = 255, g = 255, b = 255}\n"
                       "text:pushBackElement(ccui.RichElementText:create(1, white, 255, 'abc', 'Arial', 10))\n"
                       "local formatted = err(text.formatText, text)\n"
                       "local width = text:getContentSize().width\n"
                       "frame() stage:removeAllChildren() frame()\n"
                       "return set == tooDeep .. \"'lua_veng_LabelBMFont_setString'\", letter, "
                       "formatted == tooDeep .. \"'lua_veng_ui_RichText_formatText'\", width",
         "true, nil, true, 0"},
        // A button's title past the bound: none kept, so none read once the
        // pool has let the refused one go.
        {UNDER_PRELUDE "local b = ccui.Button:create() under(999):addChild(b)\n"
                       "local set = err(b.setTitleText, b, 'go')\n"
                       "frame()\n"
                       "local title = b:getTitleText()\n"
                       "stage:removeAllChildren() frame()\n"
                       "return set == tooDeep .. \"'lua_veng_ui_Button_setTitleText'\", title",
         "true, "},
    });
}

// setParent takes a node that leaves the list holding it on the stage off
// the stage, as removal does: it hears "exitTransitionStart", "exit" and
// "cleanup" (its children too), its scheduled work stops, and what nothing
// holds goes having heard the pair. A handler that places it meanwhile
// overtakes the call; a node off the stage only leaves the list.
TEST_F(NodeStageTest, SetParentTakesANodeOnTheStageOffIt) {
    expectEachWithNoCallLeftRunning({
        {"local p, a = node('p'), node('a') p:addChild(a) stage:addChild(p)\n"
         "local ticks = 0 p:scheduleUpdateWithPriorityLua(function() ticks = ticks + 1 end, 0)\n"
         "frame() frame()\n"
         "p:setParent(nil)\n"
         "local running = tostring(p:isRunning()) .. ' ' .. tostring(a:isRunning())\n"
         "frame() frame()\n"
         "return heard('p'), heard('a'), running, ticks, stage:getChildrenCount(), tolua.isnull(p), "
         "tolua.isnull(a)",
         "enter enterTransitionFinish exitTransitionStart exit cleanup, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup, false false, 2, 0, true, true"},
        // Named another parent, on the stage or not: that parent does not
        // list it.
        {"local n, m, other = node('n'), node('m'), cc.Node:create() stage:addChild(n) stage:addChild(m)\n"
         "stage:addChild(other) n:setParent(other) m:setParent(cc.Node:create())\n"
         "return heard('n'), heard('m'), n:isRunning(), m:isRunning(), n:getParent() == other, "
         "other:getChildrenCount(), stage:getChildrenCount()",
         "enter enterTransitionFinish exitTransitionStart exit cleanup, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup, false, false, true, 0, 1"},
        // Put back by its exit handler: it stays on the stage.
        {"local n = node('n') stage:addChild(n)\n"
         "hooks['n exit'] = function() n:removeFromParent(false) stage:addChild(n) end\n"
         "n:setParent(nil)\n"
         "return heard('n'), n:isRunning(), n:getParent() == stage, stage:getChildrenCount()",
         "enter enterTransitionFinish exitTransitionStart exit enter enterTransitionFinish, true, true, 1"},
        // At the nesting bound: its exit is owed, and told with the cleanup
        // before it goes.
        {"local n = node('n') stage:addChild(n)\n"
         "atTheBound(function() n:setParent(nil) end)\n"
         "local owed = heard('n') frame()\n"
         "return owed, heard('n'), tolua.isnull(n)",
         "enter enterTransitionFinish, enter enterTransitionFinish exit cleanup, true"},
        // Off the stage: it leaves the list, and hears nothing.
        {"local p, n = cc.Node:create(), node('n') p:addChild(n) n:setParent(nil)\n"
         "return heard('n'), p:getChildrenCount(), n:getParent()",
         ", 0, nil"},
    });
}

// A sprite's atlas index is -1 outside a batch, and in one its place there
// until one is set: a sprite that joins through setBatchNode takes the last
// place, moves down as sprites before it leave, and reads what the batch's
// atlasIndexForChild answers.
TEST_F(NodeStageTest, ASpriteJoiningABatchReadsItsPlace) {
    expectEachWithNoCallLeftRunning({
        {BATCH_PRELUDE "local b, s = batch({'a', 'b', 'c'}) local j = sprite('j')\n"
                       "j:setAtlasIndex(7) j:setBatchNode(b)\n"
                       "local function both() return j:getAtlasIndex() .. '/' .. b:atlasIndexForChild(j, 0) "
                       "end\n"
                       "local joined = both()\n"
                       "s.a:removeFromParent() s.b:removeFromParent()\n"
                       "local moved = both()\n"
                       "local all = batched(b) j:setBatchNode(nil)\n"
                       "return joined, moved, all, j:getAtlasIndex()",
         "3/3, 1/1, c:0 j:1, -1"},
        // From one batch to another: its place in the new one.
        {BATCH_PRELUDE "local b, s = batch({'a', 'b'}) local other = batch({'x', 'y', 'z'})\n"
                       "s.a:setBatchNode(other)\n"
                       "return batched(b), batched(other), s.a:getAtlasIndex() == "
                       "other:atlasIndexForChild(s.a, 0)",
         "b:0, x:0 y:1 z:2 a:3, true"},
    });
}

// An action's step may start a walk of the tree at its bottom (a RemoveSelf
// takes its node off the stage): the deepest action allowed, of the kind
// whose steps take the most stack, takes the deepest tree allowed off the
// stage, with handlers nesting deliveries to their bound at the tree's
// deepest node, and stepped from the deepest delivery allowed, in every
// build.
TEST_F(NodeStageTest, TheDeepestActionTakesTheDeepestTreeOffTheStage) {
    lua_veng_ui_open(L);
    expectEachWithNoCallLeftRunning({
        {CHAIN_PRELUDE "local top = ccui.Layout:create()\n"
                       "local bottom = chain(top, 995, nil, function() return ccui.Layout:create() end)\n"
                       "local deep = node('deep') bottom:addChild(deep)\n"
                       "local reached = {}\n"
                       "for _, step in ipairs({'exit', 'cleanup'}) do\n"
                       "  hooks['deep ' .. step] = function() reached[#reached + 1] = step .. ' ' .. "
                       "atTheBound(function() end) end\n"
                       "end\n"
                       "stage:addChild(top) frame()\n"
                       "local a = cc.RemoveSelf:create()\n"
                       "for i = 1, 999 do a = cc.Spawn:create(cc.DelayTime:create(0), a) end\n"
                       "top:runAction(a) frame()\n"
                       "return table.concat(reached, ', '), tolua.isnull(top)",
         "exit 199, cleanup 199, true"},
        {CHAIN_PRELUDE "local top = ccui.Layout:create()\n"
                       "local bottom = chain(top, 995, nil, function() return ccui.Layout:create() end)\n"
                       "local deep = node('deep') bottom:addChild(deep)\n"
                       "stage:addChild(top) frame()\n"
                       "local a = cc.RemoveSelf:create()\n"
                       "for i = 1, 999 do a = cc.Spawn:create(cc.DelayTime:create(0), a) end\n"
                       "local manager = director:getActionManager()\n"
                       "manager:addAction(a, top, false)\n"
                       "atTheBound(function() manager:update(0) end)\n"
                       "local owed = heard('deep') frame()\n"
                       "return owed, heard('deep'), tolua.isnull(top)",
         "enter enterTransitionFinish, enter enterTransitionFinish exit cleanup, true"},
    });
}

}  // namespace
