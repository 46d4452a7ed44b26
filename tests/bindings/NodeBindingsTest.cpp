// cc.Node and cc.Component from Lua, against the stand-in's node tree.
#include <gtest/gtest.h>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/node.h"
#include "tests/bindings/LuaCallTable.h"

using bindings_test::LuaCase;

namespace {

// Locals are visible only within the chunk that declares them, so this text has to be compiled
// together with each case. Every case therefore starts with two new nodes, not yet parent and
// child, and need not undo what an earlier one did.
const char* kNodePrelude =
    "local node = cc.Node:create()\n"
    "local child = cc.Node:create()\n";

// A node of a class that no registration declares.
class Unregistered : public veng::Node {};

// Needs no SetUp of its own: the base fixture already provides cc.Node, cc.Component and cc.Hide,
// unlike the navigation mesh classes, whose module must be opened first.
class NodeBindingsTest : public bindings_test::LuaCallTest {
protected:
    NodeBindingsTest() : LuaCallTest(kNodePrelude) {}
};

// With three arguments the integer tag is tried before the string name, and Lua's number
// conversion decides. '5' converts, so it becomes tag 5 and the name stays empty; 'five' does not,
// so it becomes the name and the tag stays at -1.
TEST_F(NodeBindingsTest, AddChildOverloadsAreChosenByTrialOrder) {
    // Results are joined with a comma and a space, so an empty name leaves the trailing separator
    // in "1, 5, ". The argument-count error also reports a type mismatch: two arguments are an
    // accepted count, but 'a' is no z order, so no overload takes the call.
    expectTable({
        {"node:addChild(child, 1, '5') return child:getLocalZOrder(), child:getTag(), child:getName()",
         "1, 5, "},
        {"node:addChild(child, 1, 'five') return child:getLocalZOrder(), child:getTag(), child:getName()",
         "1, -1, five"},
        {"node:addChild(child) return child:getLocalZOrder(), rawequal(child:getParent(), node)", "0, true"},
        {"node:addChild(child, 2) return child:getLocalZOrder()", "2"},
        {"node:addChild(child, 1, 5) return rawequal(node:getChildByTag(5), child)", "true"},
        {"return err(node.addChild, node, child, 'a')",
         "cc.Node:addChild has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(node.addChild, node)",
         "cc.Node:addChild has wrong number of arguments: 0, was expecting 3 \n"},
    });
}

// The number of arguments, not their value, selects the default. An omitted flag means cleanup,
// leaving 0 running actions, while an explicit nil counts as an argument and leaves 1. The child
// is detached either way.
TEST_F(NodeBindingsTest, RemovalFormsAndTheirDefaults) {
    // No frame runs between runAction and the removal, so the Hide action is still counted unless
    // cleanup stopped it.
    expectTable({
        {"node:addChild(child) node:removeChild(child) return child:getParent(), node:getChildrenCount()",
         "nil, 0"},
        {"node:addChild(child) node:removeChild(child, false) return node:getChildrenCount()", "0"},
        {"node:addChild(child) child:removeFromParent(nil) return child:getParent()", "nil"},
        {"node:addChild(child) child:removeFromParent() return child:getParent()", "nil"},
        // Cleaning up stops the child's actions; nil reads as false, so no cleanup.
        {"node:addChild(child) child:runAction(cc.Hide:create()) child:removeFromParent(nil) "
         "return child:getNumberOfRunningActions()",
         "1"},
        {"node:addChild(child) child:runAction(cc.Hide:create()) child:removeFromParent() "
         "return child:getNumberOfRunningActions()",
         "0"},
        {"node:addChild(child) child:runAction(cc.Hide:create()) node:removeChild(child) "
         "return child:getNumberOfRunningActions()",
         "0"},
        {"node:addChild(child) child:runAction(cc.Hide:create()) node:removeChild(child, false) "
         "return child:getNumberOfRunningActions()",
         "1"},
        {"node:addChild(child, 0, 3) node:removeChildByTag(3) return node:getChildrenCount()", "0"},
        {"node:addChild(child, 0, 'c') node:removeChildByName('c', true) return node:getChildrenCount()",
         "0"},
        {"node:addChild(child) node:removeAllChildren(nil) return node:getChildrenCount()", "0"},
        {"node:addChild(child) node:removeAllChildren() return node:getChildrenCount()", "0"},
        {"return err(node.removeFromParent, node, 1, 2)",
         "cc.Node:removeFromParent has wrong number of arguments: 2, was expecting 0 \n"},
        {"return err(node.removeAllChildren, node, 1, 2)",
         "cc.Node:removeAllChildren has wrong number of arguments: 2, was expecting 0 \n"},
    });
}

// Values narrow to the engine's type on the way in: opacity keeps 8 bits, so 300 reads back as 300
// - 256 = 44. Setters return their own node, which is what allows setTag(1):setName('a').
TEST_F(NodeBindingsTest, StateReadsBackAtItsDeclaredType) {
    // Counts in the messages leave out self, so cc.Node.create called with nothing at all reports
    // 0 - 1 = -1. A camera mask reaches the children unless the second argument is false; the
    // child then keeps its initial 1.
    expectTable({
        {"node:setOpacity(300) return node:getOpacity()", "44"},
        {"node:setScale(2) return node:getScaleX(), node:getScaleY()", "2, 2"},
        {"node:setScale(2, 3) return node:getScaleX(), node:getScaleY()", "2, 3"},
        {"node:setPosition(3, 4) local p = node:getPosition3D() return p.x, p.y, p.z", "3, 4, 0"},
        {"node:setPosition({x = 5, y = 6}) return node:getPositionX(), node:getPositionY()", "5, 6"},
        {"return err(node.setPosition, node, 5)",
         "cc.Node:setPosition has wrong number of arguments: 1, was expecting 1 \n"},
        {"node:addChild(child) node:setCameraMask(2) return node:getCameraMask(), child:getCameraMask()",
         "2, 2"},
        {"node:addChild(child) node:setCameraMask(4, false) return node:getCameraMask(), "
         "child:getCameraMask()",
         "4, 1"},
        {"return rawequal(node:setTag(1):setName('a'), node), node:getTag(), node:getName()", "true, 1, a"},
        {"return err(node.setTag, node, 1, 2)",
         "cc.Node:setTag has wrong number of arguments: 2, was expecting 1 \n"},
        {"return err(cc.Node.create)",
         "cc.Node:create has wrong number of arguments: -1, was expecting 0\n "},
        {"return rawequal(node:setOnEnterCallback(function() error('called') end), node)", "true"},
        {"local m = {} for i = 1, 16 do m[i] = 0 end "
         "return rawequal(node:draw(), node), rawequal(node:draw(nil, m, 0), node)",
         "true, true"},
        {"return err(node.draw, node, node, {}, 0)",
         "cc.Node:draw has wrong number of arguments: 3, was expecting 3 \n"},
        {"return node:getParent(), tolua.type(cc.Node:new()), cc.Node:new():getReferenceCount()",
         "nil, cc.Node, 1"},
        {"local m = node:getNodeToWorldTransform() return #m", "16"},
    });
}

// Three nodes are added but two come back: second is expected at index 2, directly after child, so
// the node without a Lua class takes no slot. A nil there would make the length operator
// unreliable and stop ipairs early.
TEST_F(NodeBindingsTest, ChildrenComeBackInOrderWithoutHoles) {
    auto* sprite = new Unregistered();  // no Lua class registered for it
    // The reference from new passes to the autorelease pool, so no release follows here. The pool
    // must not be drained before the node is added as a child.
    sprite->autorelease();
    // The cast offers the object as a Node, the nearest type that has a Lua class.
    binding::push_result(L, static_cast<veng::Node*>(sprite));
    // A global, because C++ cannot reach the chunk's locals; setting it also pops the value and
    // leaves the stack balanced.
    lua_setglobal(L, "sprite");
    // The same object comes back as the same userdata, but the list is a new table on the second
    // call, so changing it in Lua does not change the node's children.
    EXPECT_EQ("2, true, true, false",
              run("local second = cc.Node:create()\n"
                  "node:addChild(child) node:addChild(sprite) node:addChild(second)\n"
                  "local kids = node:getChildren()\n"
                  "return #kids, rawequal(kids[1], child), rawequal(kids[2], second), "
                  "rawequal(kids, node:getChildren())"));
}

// A component can be removed by name or by object, and removal by name is checked to clear its
// owner too. Removing nil is no error; it returns false.
TEST_F(NodeBindingsTest, ComponentsAreOwnedByName) {
    // Arguments are converted leniently: the string '0.5' passes as a time step and nil as a false
    // flag, while a surplus argument to create is still refused.
    expectTable({
        {"local c = cc.Component:create() c:setName(12) return c:getName(), c:getOwner(), c:isEnabled()",
         "12, nil, true"},
        {"local c = cc.Component:create() c:setName('c') "
         "return node:addComponent(c), rawequal(node:getComponent('c'), c), rawequal(c:getOwner(), node)",
         "true, true, true"},
        {"local c = cc.Component:create() c:setName('c') node:addComponent(c) "
         "return node:removeComponent('c'), c:getOwner(), node:getComponent('c')",
         "true, nil, nil"},
        {"local c = cc.Component:create() c:setName('c') node:addComponent(c) "
         "return node:removeComponent(c), node:removeComponent(nil)",
         "true, false"},
        {"local c = cc.Component:create() c:setEnabled(nil) return c:isEnabled()", "false"},
        {"local c = cc.Component:create() c:setOwner(node) c:setOwner(nil) return c:getOwner()", "nil"},
        {"local c = cc.Component:create() return rawequal(c:update('0.5'), c), c:init()", "true, true"},
        {"return err(cc.Component.create, cc.Component, 1)",
         "cc.Component:create has wrong number of arguments: 1, was expecting 0\n "},
    });
}

// The reference count is taken to zero in steps: new leaves 1, retain makes 2, draining the pool
// drops it to 1 and the release from Lua frees the node. Without the drain the node would outlive
// that release and getTag would succeed.
TEST_F(NodeBindingsTest, NodeFreedByTheEngineRaisesTheSelfError) {
    // The node goes into _G because it must outlast this chunk; returning 1 shows the chunk ran
    // without an error.
    EXPECT_EQ("1", run("_G.gone = cc.Node:new() gone:retain() return 1"));
    bindings_test::drainPool();
    // Looking up gone.getTag still works on the dead userdata; only the call fails, when it finds
    // no object behind self.
    EXPECT_EQ("invalid 'self' in function 'lua_veng_Node_getTag'",
              run("gone:release() return err(gone.getTag, gone)"));
}

}  // namespace
