// cc.NodeGrid, cc.ProtectedNode, cc.ParallaxNode and cc.Scene from Lua, and
// the protected child list of the engine's ProtectedNode.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/node_variants.h"
#include "engine/2d/ParallaxNode.h"
#include "engine/2d/ProtectedNode.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

using bindings_test::LuaCase;

// Runs short Lua snippets against the bindings of four node classes and compares the text of their
// results, then checks two of the engine classes directly from C++. The objects below are Lua
// locals, so a snippet sees them only when it is compiled in one chunk behind this text. Each
// snippet therefore starts with new, unattached nodes, and what one case does to child or other
// can't reach the next. Only engine state, such as the running scene, outlasts a snippet, so cases
// that touch it must undo their changes.
const char* kNodeVariantsPrelude =
    "local protected = cc.ProtectedNode:create()\n"
    "local parallax = cc.ParallaxNode:create()\n"
    "local scene = cc.Scene:create()\n"
    "local nodeGrid = cc.NodeGrid:create()\n"
    "local child = cc.Node:create()\n"
    "local other = cc.Node:create()\n";

// Hands the prelude to the shared fixture, so the snippets in the tests below can use its names
// without creating the nodes themselves.
class NodeVariantsBindingsTest : public bindings_test::LuaCallTest {
protected:
    NodeVariantsBindingsTest() : LuaCallTest(kNodeVariantsPrelude) {}
};

// The parallax node's own addChild takes exactly four arguments, with ratio and offset as tables:
// a plain 0.5 is refused, while an empty table passes. In the placement case the child's position
// is relative to its parent, so the snippet adds the parent's 100 and 40 back before comparing. It
// reads the position with no frame in between, so the placing must already hold by the time the
// script asks for it.
TEST_F(NodeVariantsBindingsTest, ParallaxAddChildHidesTheNodeForms) {
    expectTable({
        {"return err(parallax.addChild, parallax, child)",
         "cc.ParallaxNode:addChild has wrong number of arguments: 1, was expecting 4 \n"},
        // cc.Node's addChild would take two arguments: the parallax node's own hides it.
        {"return err(parallax.addChild, parallax, child, 2)",
         "cc.ParallaxNode:addChild has wrong number of arguments: 2, was expecting 4 \n"},
        {"parallax:addChild(child, 1, {x = 0.5, y = 0.5}, {x = 0, y = 0}) "
         "return rawequal(child:getParent(), parallax), child:getLocalZOrder(), parallax:getChildrenCount()",
         "true, 1, 1"},
        {"return err(parallax.addChild, parallax, child, 1, 0.5, {})",
         "invalid arguments in function 'lua_veng_ParallaxNode_addChild'"},
        // Shown at offset + position * ratio: 10 + 100 * 0.5, 20 + 40 * 0.
        {"parallax:setPosition(100, 40) parallax:addChild(child, 0, {x = 0.5, y = 0}, {x = 10, y = 20}) "
         "return child:getPositionX() + 100, child:getPositionY() + 40",
         "60, 20"},
        {"parallax:addChild(child, 0, {x = 1, y = 1}, {}) parallax:addChild(other, 0, {}, {}) "
         "local r = parallax:removeAllChildrenWithCleanup(true) "
         "return rawequal(r, parallax), parallax:getChildrenCount(), child:getParent()",
         "true, 0, nil"},
        {"return err(parallax.removeAllChildrenWithCleanup, parallax)",
         "cc.ParallaxNode:removeAllChildrenWithCleanup has wrong number of arguments: 0, was expecting 1 \n"},
        {"return tolua.type(cc.ParallaxNode:new()), tolua.type(parallax)",
         "cc.ParallaxNode, cc.ParallaxNode"},
    });
}

// A parallax child is placed at its offset plus its ratio times the
// parallax node's place summed over its parents' places, so a parallax
// inside a layer that scrolls scrolls with it. Read on the stage after a
// frame of the running scene, with a ratio of 0.5 and an offset (10, 20).
TEST_F(NodeVariantsBindingsTest, AParallaxInsideAMovingLayerFollowsTheScene) {
    // Has to come before the snippets run, because each of them takes its stage from
    // getRunningScene().
    pushRunningScene();
    // Shared Lua helpers, placed in front of every case. shown() runs one frame first and then
    // reads the child's origin in world space, so it reports where the frame left the child.
    // layerAt() adds to the stage unless a parent is given. The semicolon before the parenthesis
    // is needed: without it Lua would try to read the line as a call on the result of setPosition.
    const std::string shown =
        "local stage = cc.Director:getInstance():getRunningScene()\n"
        "local function shown()\n"
        "  cc.Director:getInstance():mainLoop()\n"
        "  local p = child:convertToWorldSpace({x = 0, y = 0}) return p.x .. ' ' .. p.y\n"
        "end\n"
        "local function layerAt(x, y, parent) local l = cc.Node:create() l:setPosition(x, y)\n"
        "  ;(parent or stage):addChild(l) return l end\n"
        "parallax:addChild(child, 0, {x = 0.5, y = 0.5}, {x = 10, y = 20})\n";
    // All cases use offset + ratio * sum of places. A layer at 200 gives 10 + 200 * 0.5 = 110, and
    // moved to 400 it gives 210. The nested layers sum to (200, 50), so the result is 10 + 100 =
    // 110 and 20 + 25 = 45. In the last case the layer's 200 and the parallax node's own 100 add
    // up to 300, which gives 160. Each snippet removes what it put on the stage, since the stage
    // is shared by all four.
    const LuaCase cases[] = {
        {"local layer = layerAt(200, 0) layer:addChild(parallax)\n"
         "local a = shown() layer:setPosition(400, 0) local b = shown() layer:removeFromParent() return a, b",
         "110 20, 210 20"},
        {"local outer = layerAt(100, 0) local inner = layerAt(100, 50, outer) inner:addChild(parallax)\n"
         "local a = shown() outer:removeFromParent() return a",
         "110 45"},
        // Moved by itself, at the top of the scene, it reads as it always has.
        {"stage:addChild(parallax) parallax:setPosition(100, 40)\n"
         "local a = shown() parallax:removeFromParent() return a",
         "60 40"},
        {"local layer = layerAt(200, 0) layer:addChild(parallax) parallax:setPosition(100, 0)\n"
         "local a = shown() layer:removeFromParent() return a",
         "160 20"},
    };
    // A plain loop, because the helper text has to go between the prelude and each case; a failure
    // prints the case's code.
    for (const LuaCase& c : cases) EXPECT_EQ(c.expected, run(shown + c.code)) << c.code;
}

// Protected children have the node as their parent but stay out of getChildren, getChildrenCount
// and getChildByTag; only the protected lookup finds them. The optional arguments are z order and
// then tag. A wrong type in them, such as 'a' for the z order, ends in the argument count message
// and not in "invalid arguments". In the last case the child is already an ordinary one, so the
// lookup for tag 3 finds nothing and the ordinary count stays at 1.
TEST_F(NodeVariantsBindingsTest, ProtectedChildrenAreASecondList) {
    expectTable({
        {"protected:addProtectedChild(child) "
         "return rawequal(child:getParent(), protected), protected:getChildrenCount(), "
         "#protected:getChildren()",
         "true, 0, 0"},
        {"protected:addProtectedChild(child, 2) return child:getLocalZOrder()", "2"},
        {"protected:addProtectedChild(child, 2, 7) "
         "return child:getLocalZOrder(), rawequal(protected:getProtectedChildByTag(7), child), "
         "protected:getChildByTag(7)",
         "2, true, nil"},
        {"return err(protected.addProtectedChild, protected, child, 'a')",
         "cc.ProtectedNode:addProtectedChild has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(protected.addProtectedChild, protected)",
         "cc.ProtectedNode:addProtectedChild has wrong number of arguments: 0, was expecting 3 \n"},
        {"return protected:getProtectedChildByTag(99)", "nil"},
        // A child with a parent already is refused, whichever list holds it.
        {"protected:addChild(child) protected:addProtectedChild(child, 0, 3) "
         "return protected:getProtectedChildByTag(3), protected:getChildrenCount()",
         "nil, 1"},
    });
}

// The running action shows whether cleanup took place: it is counted straight after the removal,
// with no frame in between, so 0 means the removal stopped it and 1 means it was left alone.
// Cleanup is the default for removal by tag, by node and of all children; passing false keeps the
// action. The child loses its parent in both cases.
TEST_F(NodeVariantsBindingsTest, ProtectedRemovalCleansUpUnlessTold) {
    expectTable({
        {"protected:addProtectedChild(child, 0, 5) child:runAction(cc.Hide:create()) "
         "protected:removeProtectedChildByTag(5) "
         "return child:getParent(), child:getNumberOfRunningActions(), protected:getProtectedChildByTag(5)",
         "nil, 0, nil"},
        {"protected:addProtectedChild(child, 0, 5) child:runAction(cc.Hide:create()) "
         "protected:removeProtectedChildByTag(5, false) "
         "return child:getParent(), child:getNumberOfRunningActions(), protected:getProtectedChildByTag(5)",
         "nil, 1, nil"},
        {"return err(protected.removeProtectedChildByTag, protected, {})",
         "invalid arguments in function 'lua_veng_ProtectedNode_removeProtectedChildByTag'"},
        {"protected:addProtectedChild(child) child:runAction(cc.Hide:create()) "
         "protected:removeProtectedChild(child) return child:getParent(), child:getNumberOfRunningActions()",
         "nil, 0"},
        {"protected:addProtectedChild(child) child:runAction(cc.Hide:create()) "
         "protected:removeProtectedChild(child, false) return child:getParent(), "
         "child:getNumberOfRunningActions()",
         "nil, 1"},
        {"return err(protected.removeProtectedChild, protected, 5)",
         "invalid arguments in function 'lua_veng_ProtectedNode_removeProtectedChild'"},
        // A node that is not a protected child stays where it is.
        {"protected:addChild(child) protected:removeProtectedChild(child) return rawequal(child:getParent(), "
         "protected)",
         "true"},
        {"protected:addProtectedChild(child) protected:addProtectedChild(other) "
         "child:runAction(cc.Hide:create()) protected:removeAllProtectedChildrenWithCleanup(false) "
         "return child:getParent(), other:getParent(), child:getNumberOfRunningActions()",
         "nil, nil, 1"},
        {"protected:addProtectedChild(child) child:runAction(cc.Hide:create()) "
         "protected:removeAllProtectedChildren() "
         "return child:getParent(), child:getNumberOfRunningActions()",
         "nil, 0"},
    });
}

// The shared tag 1 makes the order visible. With equal z the first one added is found first;
// reordering child to the same z 0 counts as a new arrival, so after sorting other comes first.
// With z 3 and 1 the lookup still finds child until sortAllProtectedChildren runs, so adding alone
// doesn't sort. The last two cases darken the children directly and expect the disable calls to
// restore 255, for opacity on the ordinary child as well as the protected one.
TEST_F(NodeVariantsBindingsTest, ProtectedOrderIsZThenArrival) {
    expectTable({
        // Same tag: the lookup answers the first in order.
        {"protected:addProtectedChild(child, 0, 1) protected:addProtectedChild(other, 0, 1) "
         "local first = rawequal(protected:getProtectedChildByTag(1), child) "
         "protected:reorderProtectedChild(child, 0) protected:sortAllProtectedChildren() "
         "return first, rawequal(protected:getProtectedChildByTag(1), other)",
         "true, true"},
        {"protected:addProtectedChild(child, 3, 1) protected:addProtectedChild(other, 1, 1) "
         "local before = rawequal(protected:getProtectedChildByTag(1), child) "
         "protected:sortAllProtectedChildren() "
         "return before, rawequal(protected:getProtectedChildByTag(1), other)",
         "true, true"},
        {"protected:addProtectedChild(child) protected:reorderProtectedChild(child, 4) return "
         "child:getLocalZOrder()",
         "4"},
        {"return err(protected.reorderProtectedChild, protected, child)",
         "cc.ProtectedNode:reorderProtectedChild has wrong number of arguments: 1, was expecting 2 \n"},
        {"protected:addProtectedChild(child) protected:addChild(other) child:updateDisplayedOpacity(0) "
         "other:updateDisplayedOpacity(0) protected:disableCascadeOpacity() "
         "return child:getDisplayedOpacity(), other:getDisplayedOpacity()",
         "255, 255"},
        {"protected:addProtectedChild(child) child:updateDisplayedColor({r = 0, g = 0, b = 0}) "
         "protected:disableCascadeColor() local c = child:getDisplayedColor() return c.r, c.g, c.b",
         "255, 255, 255"},
    });
}

// Covers how the scene and grid bindings treat their arguments: a size table without a height
// reads it as 0, nil is accepted where render and setGrid take an object, and an object of another
// class is refused. Methods with nothing to answer return the node itself, which rawequal checks.
// The count message of the static create ends in a newline and a space, unlike that of the
// instance methods, and the comparison is exact.
TEST_F(NodeVariantsBindingsTest, ScenesAndGrids) {
    expectTable({
        {"local s = cc.Scene:createWithSize({width = 960}) local size = s:getContentSize() "
         "return tolua.type(s), size.width, size.height",
         "cc.Scene, 960, 0"},
        {"return err(cc.Scene.create, cc.Scene, 1)",
         "cc.Scene:create has wrong number of arguments: 1, was expecting 0\n "},
        {"return err(scene.render, scene, child)", "invalid arguments in function 'lua_veng_Scene_render'"},
        {"return rawequal(scene:render(nil), scene)", "true"},
        {"return rawequal(scene:setCameraOrderDirty(), scene), tolua.type(scene:getDefaultCamera())",
         "true, cc.Camera"},
        {"return err(scene.onProjectionChanged, scene, child)",
         "invalid arguments in function 'lua_veng_Scene_onProjectionChanged'"},
        {"local s = cc.Scene:new() local ok = s:initWithSize({width = 3, height = 4}) "
         "return tolua.type(s), ok, s:getContentSize().height",
         "cc.Scene, true, 4"},
        {"return nodeGrid:getGrid(), tolua.type(nodeGrid), tolua.type(cc.NodeGrid:new())",
         "nil, cc.NodeGrid, cc.NodeGrid"},
        {"return err(nodeGrid.setGrid, nodeGrid, child)",
         "invalid arguments in function 'lua_veng_NodeGrid_setGrid'"},
        {"return rawequal(nodeGrid:setGrid(nil), nodeGrid), rawequal(nodeGrid:setTarget(child), nodeGrid)",
         "true, true"},
        // The variants answer cc.Node's methods.
        {"nodeGrid:addChild(child, 2) scene:addChild(other) "
         "return rawequal(child:getParent(), nodeGrid), rawequal(other:getScene(), scene)",
         "true, true"},
    });
}

// The protected children live and die with their node.
TEST(ProtectedNodeTest, ProtectedChildrenFollowTheNodesLife) {
    veng::ProtectedNode* node = veng::ProtectedNode::create();
    // Both nodes need a reference of their own here, since draining the pool below would otherwise
    // destroy them.
    node->retain();
    veng::Node* child = veng::Node::create();
    child->retain();
    bindings_test::drainPool();  // each is held here only
    node->addProtectedChild(child, 0, 1);
    // Entered and left by hand, without a scene: the protected child has to follow both calls even
    // though it isn't in the ordinary child list.
    node->onEnter();
    EXPECT_TRUE(child->isRunning());
    node->onExit();
    EXPECT_FALSE(child->isRunning());
    node->release();  // the node goes; the child (still held here) is left without a parent
    EXPECT_EQ(nullptr, child->getParent());
    // Exactly one reference is left, the one taken above, so the destroyed node has given up its
    // own. The release below then frees the child.
    EXPECT_EQ(1u, child->getReferenceCount());
    child->release();
}

// Removal goes through the child and not through the parallax node, so the node must drop its
// ratio and offset on that path too. getParallax answers whether it has an entry for the child and
// fills in both vectors when it does; the y of 2 comes from the offset (1, 2).
TEST(ParallaxNodeTest, RemovedChildrenAreNoLongerPlaced) {
    veng::ParallaxNode* node = veng::ParallaxNode::create();
    veng::Node* child = veng::Node::create();
    node->addChild(child, 0, veng::Vec2(0.5f, 0.5f), veng::Vec2(1, 2));
    veng::Vec2 ratio, offset;
    EXPECT_TRUE(node->getParallax(child, &ratio, &offset));
    EXPECT_EQ(2.0f, offset.y);
    // The parent's reference goes here, but the pool still holds the child, so the pointer stays
    // valid for the lookup that follows. That is why the pool is drained only at the end.
    child->removeFromParent();
    EXPECT_FALSE(node->getParallax(child, &ratio, &offset));
    bindings_test::drainPool();
}

}  // namespace
