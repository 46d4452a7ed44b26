// A 3-D physics body and its node as one object, from Lua: the component's
// sync flag applied by each step of a world the script steps, and of the 3-D
// world of a scene made with physics, which the director steps; nodes moved,
// turned and nested, by scripts and by actions, between the steps.
#include <gtest/gtest.h>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/physics3d/Physics3DWorld.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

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

// The 3-D world of a scene made with physics, stepped by the director.
// inScene(b): the body is in the world of the scene.
class Physics3DSceneTest : public Physics3DNodesTest {
protected:
    Physics3DSceneTest()
        : Physics3DNodesTest(
              "local function inScene(b) local w = scene:getPhysics3DWorld()\n"
              "  return w ~= nil and rawequal(b:getPhysicsWorld(), w) end\n") {}

    void SetUp() override {
        Physics3DNodesTest::SetUp();
        test_support::installStepFrames(L);
        veng::Director* director = veng::Director::getInstance();
        director->replaceScene(veng::Scene::createWithPhysics());
        test_support::stepFrames(1);
        ASSERT_NE(nullptr, director->getRunningScene());
        pushGlobal(director->getRunningScene(), "scene");
    }
};

// A component's object joins the scene's world as its node goes on the
// stage (or as it is added to a node on the stage), falls with the
// director's frames, and leaves the world with its node or component; a
// scene made without physics has no such world.
TEST_F(Physics3DSceneTest, ComponentsOnTheSceneJoinItsWorldAndFallWithTheFrames) {
    expectTable({
        {"local w = scene:getPhysics3DWorld() return tolua.type(w), rawequal(w, scene:getPhysics3DWorld())",
         "cc.Physics3DWorld, true"},
        {"b = ball(0) n = onNode(b) n:setPosition3D({x = 0, y = 10, z = 0}) n:retain() b:retain() "
         "local before = b:getPhysicsWorld() scene:addChild(n) "
         "return before, inScene(b)",
         "nil, true"},
        {"stepFrames(31) return bodyAt(b), nodeAt(n)", "0 8.65 0, 0 8.65 0"},
        {"n:removeFromParent() local left = b:getPhysicsWorld() stepFrames(5) "
         "return left, bodyAt(b), nodeAt(n)",
         "nil, 0 8.65 0, 0 8.65 0"},
        {"scene:addChild(n) local back = inScene(b) "
         "n:removeComponent(cc.Physics3DComponent:getPhysics3DComponentName()) "
         "return back, b:getPhysicsWorld()",
         "true, nil"},
        {"local c = cc.Physics3DComponent:create() n:addComponent(c) c:setPhysics3DObject(b) "
         "local joined = inScene(b) "
         "local other = ball(0) c:setPhysics3DObject(other) "
         "local swapped = b:getPhysicsWorld() == nil and inScene(other) n:removeFromParent() n:release() "
         "b:release() "
         "return joined, swapped, other:getPhysicsWorld()",
         "true, true, nil"},
        // A scene made without physics has no 3-D world: the objects of the
        // components on its nodes join none.
        {"local s = cc.Scene:create() cc.Director:getInstance():replaceScene(s) stepFrames(1) "
         "local b = ball(0) local n = onNode(b, nil, s) "
         "return s:getPhysics3DWorld(), b:getPhysicsWorld(), n:isRunning()",
         "nil, nil, true"},
    });
}

// Between frames a script or an action moves a node, or its parent: its
// body lies where the node stands after the frame.
TEST_F(Physics3DSceneTest, NodesMovedByScriptsAndActionsCarryTheirBodies) {
    expectTable({
        {"scene:getPhysics3DWorld():setGravity({x = 0, y = 0, z = 0}) b = ball(0) "
         "p = cc.Node:create() scene:addChild(p) n = onNode(b, nil, p) "
         "n:setPosition3D({x = 5, y = 20, z = -2}) stepFrames(1) return bodyAt(b), nodeAt(n)",
         "5 20 -2, 5 20 -2"},
        {"n:setPosition3D({x = 1, y = 0, z = 0}) p:runAction(cc.MoveBy:create(1, {x = 6, y = 0, z = 3})) "
         "stepFrames(1, 0) stepFrames(30) return bodyAt(b), standsAt(n), nodeAt(n)",
         "4 0 1.5, 4 0 1.5, 1 0 0"},
        {"p:runAction(cc.RotateBy:create(0.5, {x = 0, y = 90, z = 0})) stepFrames(1, 0) stepFrames(30) "
         "return bodyAt(b), same(b:getWorldTransform(), n:getNodeToWorldTransform())",
         "6 0 2, true"},
    });
}

// The scene steps its 3-D world after its 2-D one: a body synced from a node
// whose 2-D body moved it lies where the node stands after the frame.
TEST_F(Physics3DSceneTest, TheThreeDWorldStepsAfterTheTwoDWorld) {
    expectTable({
        {"scene:getPhysicsWorld():setGravity({x = 0, y = -98}) local a = cc.Node:create() "
         "a:setPosition(100, 400) a:setPhysicsBody(cc.PhysicsBody:createCircle(10)) scene:addChild(a) "
         "local b = ball(0, 0) local n = onNode(b, 1, a) stepFrames(10) "
         "return a:getPositionY() < 399, bodyAt(b) == standsAt(n), bodyAt(b) == place({[13] = "
         "a:getPositionX(), [14] = a:getPositionY(), [15] = 0})",
         "true, true, true"},
    });
}

}  // namespace
