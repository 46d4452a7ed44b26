// A 3-D physics body and its node as one object, from Lua: the component's
// sync flag applied by each step of a world the script steps; nodes moved,
// turned and nested between the steps.
#include <gtest/gtest.h>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/physics3d/Physics3DWorld.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// r(x): x to two decimals, without a negative zero; v(p): a point. place(m):
// a matrix's translation. same(a, b): two matrices agree. ball(y[, mass,
// transform]): a sphere body of radius 0.5 at height y (dynamic, mass 1,
// unless mass is given), or at `transform`. onNode(body[, flag, parent]): a
// new node under `parent` (if any) carrying the body through a component
// with the flag (the default when nil). bodyAt(b), nodeAt(n) and
// standsAt(n): where the body lies, the node's position and where it stands
// on the stage. turned(x, y, z): a rotation matrix about x, y and z by the
// degrees given (in that order), by the right hand.
const char* const kPhysics3DNodesPrelude =
    "local function r(x) x = math.floor(x * 100 + 0.5) / 100 if x == 0 then x = 0 end\n"
    "  return ('%g'):format(x) end\n"
    "local function v(p) return r(p.x) .. ' ' .. r(p.y) .. ' ' .. r(p.z) end\n"
    "local function place(m) return r(m[13]) .. ' ' .. r(m[14]) .. ' ' .. r(m[15]) end\n"
    "local function same(a, b) for i = 1, 16 do if math.abs(a[i] - b[i]) > 1e-4 then return false end end\n"
    "  return true end\n"
    "local function ball(y, mass, transform)\n"
    "  return cc.Physics3DRigidBody:create({mass = mass or 1, shape = cc.Physics3DShape:createSphere(0.5),\n"
    "    originalTransform = transform or {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, y, 0, 1}})\n"
    "end\n"
    "local function onNode(body, flag, parent)\n"
    "  local n, c = cc.Node:create(), cc.Physics3DComponent:create(body)\n"
    "  if flag then c:setSyncFlag(flag) end\n"
    "  n:addComponent(c) if parent then parent:addChild(n) end\n"
    "  return n, c\n"
    "end\n"
    "local function bodyAt(b) return place(b:getWorldTransform()) end\n"
    "local function nodeAt(n) return v(n:getPosition3D()) end\n"
    "local function standsAt(n) return place(n:getNodeToWorldTransform()) end\n"
    "local function turned(x, y, z)\n"
    "  local n = cc.Node:create() n:setRotation3D({x = x, y = y, z = -z}) return "
    "n:getNodeToParentTransform()\n"
    "end\n";

// The 3-D physics' classes, and `world`, a world the script steps (step(n):
// n steps of 1/60 s), kept for the case.
class Physics3DNodesTest : public bindings_test::LuaCallTest {
protected:
    explicit Physics3DNodesTest(const char* morePrelude = "")
        : LuaCallTest((std::string(kPhysics3DNodesPrelude) +
                       "local function step(n) for i = 1, n do world:stepSimulate(1 / 60) end end\n" +
                       morePrelude)
                          .c_str()) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        openModule(lua_veng_3d_open);
        openModule(lua_veng_physics3d_open);
        auto* world = new veng::Physics3DWorld();
        pushGlobal(world, "world");
        world->release();
    }
};

// A ball dropped from 10 for 31 steps, on a node, by each flag: the node
// follows the body, the body follows the node (put back on it before each
// step, its velocity kept), both, or neither. Then the node is put
// elsewhere by the script, and the next step starts from there.
TEST_F(Physics3DNodesTest, EachStepOfTheWorldAppliesTheSyncFlag) {
    struct Case {
        const char* flag;
        const char* nodeFrom;  // where the node stands first
        const char* after31;   // the body, then the node
        const char* afterMove;
    };
    const Case cases[] = {
        {"nil", "{x = 0, y = 10, z = 0}", "0 8.65 0 | 0 8.65 0", "5 19.91 0 | 5 19.91 0"},
        {"3", "{x = 0, y = 10, z = 0}", "0 8.65 0 | 0 8.65 0", "5 19.91 0 | 5 19.91 0"},
        {"2", "{x = 0, y = 0, z = 0}", "0 8.65 0 | 0 8.65 0", "0 8.56 0 | 0 8.56 0"},
        {"1", "{x = 0, y = 10, z = 0}", "0 9.92 0 | 0 10 0", "5 19.91 0 | 5 20 0"},
        {"0", "{x = 0, y = 0, z = 0}", "0 8.65 0 | 0 0 0", "0 8.56 0 | 5 20 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(c.after31, run(std::string("b = ball(10) n = onNode(b, ") + c.flag + ") n:retain() " +
                                 "n:setPosition3D(" + c.nodeFrom + ") world:addPhysics3DObject(b) step(31) " +
                                 "return bodyAt(b) .. ' | ' .. nodeAt(n)"));
        EXPECT_EQ(c.afterMove, run("n:setPosition3D({x = 5, y = 20, z = 0}) step(1) "
                                   "local at = bodyAt(b) .. ' | ' .. nodeAt(n) "
                                   "world:removePhysics3DObject(b) n:release() return at"));
    }
}

// The syncs a script asks for act at once, with z and rotation, each way,
// the node read in its parent's space; a component added to a world with
// addToPhysicsWorld is synced by its steps as one whose object was added.
TEST_F(Physics3DNodesTest, SyncsCarryZAndRotationThroughTheParentsSpace) {
    expectTable({
        {"local b = ball(0, 0) local n, c = onNode(b) n:setPosition3D({x = -3, y = 7, z = 1}) "
         "c:syncNodeToPhysics() return bodyAt(b)",
         "-3 7 1"},
        // A node turned and moved under a turned, moved parent: its body
        // lies as the node stands, turn and all.
        {"local p = cc.Node:create() p:setPosition3D({x = 10, y = 0, z = 5}) "
         "p:setRotation3D({x = 0, y = 20, z = 0}) local b = ball(0, 0) local n, c = onNode(b, 1, p) "
         "n:setPosition3D({x = 1, y = 2, z = 3}) n:setRotation3D({x = 30, y = 40, z = 50}) "
         "c:syncNodeToPhysics() return same(b:getWorldTransform(), n:getNodeToWorldTransform()), bodyAt(b)",
         "true, 11.97 2 7.48"},
        {"local p = cc.Node:create() p:setPosition3D({x = 10, y = 0, z = 5}) "
         "p:setRotation3D({x = 0, y = 90, z = 0}) local m = turned(90, 0, 0) m[13], m[14], m[15] = 10, 3, 3 "
         "local b = ball(0, 0, m) local n, c = onNode(b, 2, p) c:syncPhysicsToNode() "
         "return nodeAt(n), same(n:getNodeToWorldTransform(), b:getWorldTransform())",
         "2 3 0, true"},
        {"local m = turned(30, 0, 0) m[14] = 2 local b = ball(0, 0, m) local n, c = onNode(b, 2) "
         "c:syncPhysicsToNode() return nodeAt(n), v(n:getRotation3D())",
         "0 2 0, 30 0 0"},
        // The offset in physics lies between the node and the body.
        {"local b = ball(0, 0) local n = cc.Node:create() "
         "local c = cc.Physics3DComponent:create(b, {x = 0, y = 1, z = 0}) n:addComponent(c) "
         "n:setPosition3D({x = 0, y = 0, z = 4}) n:setRotation3D({x = 90, y = 0, z = 0}) "
         "c:syncNodeToPhysics() "
         "local there = bodyAt(b) n:setPosition3D({x = 0, y = 0, z = 0}) c:syncPhysicsToNode() "
         "return there, nodeAt(n)",
         "0 0 5, 0 0 4"},
        // A node's place is its anchor point's, both ways.
        {"local b = ball(0, 0) local n, c = onNode(b, 3) n:setContentSize({width = 4, height = 6}) "
         "n:setAnchorPoint({x = 0.5, y = 0.5}) n:setPosition3D({x = 1, y = 1, z = 1}) c:syncNodeToPhysics() "
         "local there = bodyAt(b) c:syncPhysicsToNode() return there, nodeAt(n)",
         "1 1 1, 1 1 1"},
        {"local b = ball(0, 0) local n, c = onNode(b, 3) n:setContentSize({width = 4, height = 6}) "
         "n:setAnchorPoint({x = 0.5, y = 0.5}) n:ignoreAnchorPointForPosition(true) "
         "n:setPosition3D({x = 1, y = 1, z = 1}) c:syncNodeToPhysics() "
         "local there = bodyAt(b) c:syncPhysicsToNode() return there, nodeAt(n)",
         "3 4 1, 1 1 1"},
        {"local b = ball(10) local n, c = onNode(b, 2) c:addToPhysicsWorld(world) step(31) "
         "return nodeAt(n)",
         "0 8.65 0"},
    });
}

// A node is placed in its parent's space, so a parent whose body moves it is
// placed first, whichever body the world holds first; and a node that its
// parent's body moved puts its own body there before the next step.
TEST_F(Physics3DNodesTest, NestedNodesFollowTheirBodiesParentsFirst) {
    expectTable({
        {"local at = function(x) return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1} end "
         "local pb, cb = ball(0, 0, at(10)), ball(0, 0, at(12)) "
         "local p = onNode(pb, 2) p:retain() local c = onNode(cb, 2, p) "
         "world:addPhysics3DObject(cb) world:addPhysics3DObject(pb) step(1) "
         "local result = nodeAt(p) .. ' | ' .. nodeAt(c) .. ' | ' .. standsAt(c) p:release() return result",
         "10 0 0 | 2 0 0 | 12 0 0"},
        {"world:setGravity({x = 0, y = 0, z = 0}) local pb, cb = ball(0), ball(0, 0) "
         "local p = onNode(pb, 3) p:retain() local c = onNode(cb, 1, p) c:setPosition3D({x = 3, y = 0, z = "
         "0}) "
         "world:addPhysics3DObject(pb) world:addPhysics3DObject(cb) step(1) "
         "pb:setLinearVelocity({x = 0, y = 60, z = 0}) step(1) local one = bodyAt(cb) step(1) "
         "local result = one .. ' | ' .. bodyAt(cb) .. ' | ' .. standsAt(c) p:release() return result",
         "3 0 0 | 3 1 0 | 3 2 0"},
    });
}

}  // namespace
