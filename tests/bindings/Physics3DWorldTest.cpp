// The 3-D physics world stepped from Lua: bodies falling, rays cast at
// them, collisions reported to Lua functions, the component and the
// physics sprite that tie bodies to nodes, and the description and record
// tables.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "bindings/manual/lua_veng_physics3d_records.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"
#include "script/ScriptHandlerMgr.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// world: a new world; drop(y[, mass]): a unit box at height y (dynamic
// unless mass is 0) in the world; step(n): n steps of 1/60 s.
const char* const kPhysics3DWorldPrelude =
    "local function r(x) return ('%.3g'):format(x) end\n"
    "local function v(t) return r(t.x) .. ' ' .. r(t.y) .. ' ' .. r(t.z) end\n"
    "local function at(y) return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, y, 0, 1} end\n"
    "world = world or cc.Physics3DWorld:new()\n"
    "local function drop(y, mass)\n"
    "  local b = cc.Physics3DRigidBody:create({mass = mass or 1, originalTransform = at(y),\n"
    "    shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})})\n"
    "  world:addPhysics3DObject(b)\n"
    "  return b\n"
    "end\n"
    "local function step(n) for i = 1, n do world:stepSimulate(1 / 60) end "
    "end\n" BINDINGS_TEST_STORED_FUNCTIONS;

// Cases hand objects from one chunk of Lua to the next through globals. The prelude's `world =
// world or ...` makes the world for the first chunk and finds the same one for later chunks, so a
// body dropped in one row is still in the world for the rows below it.
class Physics3DWorldTest : public bindings_test::LuaCallTest {
protected:
    Physics3DWorldTest() : LuaCallTest(kPhysics3DWorldPrelude, bindings_test::kFixtures) {}

    // The base SetUp comes first because the calls after it use L. Both modules must be open
    // before the first run(), since the prelude put before a chunk already names
    // cc.Physics3DWorld.
    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_3d_open(L);
        lua_veng_physics3d_open(L);
        // One world for the case, kept until it ends.
        run("world:retain()");
    }

    // Gives back the reference taken in SetUp while the Lua state is still there, so it must come
    // before the base TearDown. Clearing the global drops the name of a world that may be gone; a
    // chunk run after this would make a new world through the prelude.
    void TearDown() override {
        run("world:release() world = nil");
        LuaCallTest::TearDown();
    }
};

TEST_F(Physics3DWorldTest, ABodyFallsAndARayFromAboveHitsIt) {
    // The ray meets the top face, half the unit box above its centre, hence 0.5 and a normal of 0
    // 1 0. Fields missing from a point read as 0, and so does a preset normal that is no table.
    // The third argument must be passed even when it is nil, as leaving it out is a wrong count.
    // In the last row b is retained so that it can still be asked for its world after the removal,
    // and the ray then goes on to the static box at 0.
    expectTable({
        {"b = drop(10) local y0 = b:getWorldTransform()[14] step(30) local y1 = b:getWorldTransform()[14] "
         "return y1 < y0 - 1, b:getLinearVelocity().y < -4, rawequal(b:getPhysicsWorld(), world)",
         "true, true, true"},
        {"local hit, record = world:rayCast({x = 0, y = 30, z = 0}, {x = 0, y = -30, z = 0}, nil) "
         "return hit, rawequal(record.hitObj, b), r(record.hitPosition.y - b:getWorldTransform()[14]), "
         "v(record.hitNormal)",
         "true, true, 0.5, 0 1 0"},
        {"return select('#', world:rayCast({x = 0, y = 30, z = 0}, {x = 0, y = -30, z = 0}, nil))", "2"},
        // A miss leaves the record as the script preset it.
        {"local hit, record = world:rayCast({x = 5, y = 30}, {x = 5, y = -30}, "
         "{hitPosition = {x = 1}, hitNormal = 3, hitObj = b}) "
         "return hit, v(record.hitPosition), v(record.hitNormal), rawequal(record.hitObj, b)",
         "false, 1 0 0, 0 0 0, true"},
        {"local hit, record = world:rayCast({x = 5, y = 30}, {x = 5, y = -30}, 7) "
         "return hit, v(record.hitPosition), record.hitObj",
         "false, 0 0 0, nil"},
        {"return err(world.rayCast, world, {}, {})",
         "cc.Physics3DWorld:rayCast has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(world.rayCast, world, {}, 'x', nil)",
         "invalid arguments in function 'lua_veng_physics3d_Physics3DWorld_rayCast'"},
        {"return err(cc.Physics3DWorld.rayCast, cc.Physics3DRigidBody:new(), {}, {}, nil)",
         "invalid 'self' in function 'lua_veng_physics3d_Physics3DWorld_rayCast'"},
        // A static body stays; a removed one leaves the ray's way.
        {"local s = drop(0, 0) step(10) local y = s:getWorldTransform()[14] b:retain() "
         "world:removePhysics3DObject(b) local hit, record = world:rayCast({y = 30}, {y = -30}, nil) "
         "local left = b:getPhysicsWorld() b:release() "
         "return y, rawequal(record.hitObj, s), left",
         "0, true, nil"},
    });
}

// Settings made in one row hold for the rows after it: once setGravity({}) has made gravity zero,
// b stays at its height of 10 for the rest of the case, until all objects are removed.
TEST_F(Physics3DWorldTest, WorldSettings) {
    // A partial vector is filled with zeros, so {y = -1} becomes 0 -1 0 and {} stops the fall. The
    // setters and debugDraw return the world, which lets calls be chained. A step of NaN or of -1
    // seconds must leave the body's height at 10. The body is retained across the removal of all
    // objects so that it can be asked for its world afterwards.
    expectTable({
        {"return v(world:getGravity()), v(world:setGravity({y = -1}):getGravity())", "0 -9.8 0, 0 -1 0"},
        {"b = drop(10) world:setGravity({}) step(10) return r(b:getWorldTransform()[14])", "10"},
        {"return world:isDebugDrawEnabled(), world:setDebugDrawEnable(true):isDebugDrawEnabled(), "
         "rawequal(world:debugDraw(nil), world), world:needCollisionChecking()",
         "false, true, true, false"},
        {"world:stepSimulate(0 / 0) world:stepSimulate(-1) return r(b:getWorldTransform()[14])", "10"},
        {"b:retain() world:removeAllPhysics3DObjects() local left = b:getPhysicsWorld() b:release() "
         "local hit = world:rayCast({y = 30}, {y = -30}, nil) return left, hit",
         "nil, false"},
        {"return err(cc.Physics3DWorld.new, cc.Physics3DWorld, 1)",
         "cc.Physics3DWorld:Physics3DWorld has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

TEST_F(Physics3DWorldTest, ConstraintsJoinTheWorldWithCollisionsBetweenTheirBodiesOffByDefault) {
    // The two pivots start at the same point, y = 1: one above the centre of a at 0, and one below
    // the centre of b at 2. The joint is thus satisfied from the start and does not pull the boxes
    // when stepping begins. The unit boxes are also a full unit apart, so no contact disturbs
    // them.
    run("a, b = drop(0), drop(2) c = cc.Physics3DPointToPointConstraint:create(a, b, {y = 1}, {y = -1}) "
        "world:addPhysics3DConstraint(c)");
    // Bullet's count of constraint references can't be read through the Lua calls used here, so
    // the body is fetched from its global and asked directly. The pointer stays good for the
    // second check because the world still holds the body.
    auto* a = global<veng::Physics3DRigidBody>("a");
    ASSERT_NE(nullptr, a);
    // Bullet notes the constraint on the bodies only to keep them apart.
    EXPECT_EQ(1, a->getRigidBody()->getNumConstraintRefs());
    // The constraint is taken out before it is added again, which also clears the note on the
    // bodies. The count of 0 that follows therefore shows that adding with false, which lets the
    // two bodies collide, makes no new note.
    run("world:removePhysics3DConstraint(c) world:addPhysics3DConstraint(c, false)");
    EXPECT_EQ(0, a->getRigidBody()->getNumConstraintRefs());
    // Argument counts leave out self, so c, true and 1 make three. Both boxes have mass 1 and
    // fall, so the row that steps compares the distance between their centres, not their heights.
    // The last row checks that the world gives up its own reference to the constraint, leaving a
    // count of 1.
    expectTable({
        {"return err(world.addPhysics3DConstraint, world, c, true, 1)",
         "cc.Physics3DWorld:addPhysics3DConstraint has wrong number of arguments: 3, was expecting 1 \n"},
        {"return err(world.addPhysics3DConstraint, world, 5)",
         "invalid arguments in function 'lua_veng_physics3d_Physics3DWorld_addPhysics3DConstraint'"},
        // The joint holds the upper box up against gravity.
        {"step(30) return r(b:getWorldTransform()[14] - a:getWorldTransform()[14])", "2"},
        {"world:removeAllPhysics3DConstraints() return c:getReferenceCount()", "1"},
    });
}

// The unit boxes at 0 and 0.5 overlap by half their height, so the first step already has a
// contact to report. Which of the two comes as objA is left open, and the checks accept either
// order.
TEST_F(Physics3DWorldTest, CollisionsReachTheObjectsFunction) {
    // `seen` is a global that the first function looks up when it is called. Had the number 5 left
    // that function in place, it would have filled the new table, so a count of 0 proves it was
    // replaced. In the last row the callback changes the world's objects in the middle of a step;
    // retaining b keeps it usable after its removal, both in the callback and in the check that
    // follows.
    expectTable({
        {"a, b = drop(0), drop(0.5) seen = {} "
         "local results = select('#', a:setCollisionCallback(function(info) seen[#seen + 1] = info end)) "
         "step(1) local info = seen[1] local p = info.collisionPointList[1] "
         "return results, #seen > 0, rawequal(info.objA, a) or rawequal(info.objB, a), "
         "rawequal(info.objA, b) or rawequal(info.objB, b), tolua.type(info.objA), "
         "type(p.localPositionOnA), type(p.worldPositionOnA), type(p.localPositionOnB), "
         "type(p.worldPositionOnB), type(p.worldNormalOnB)",
         "0, true, true, true, cc.Physics3DRigidBody, table, table, table, table, table"},
        {"return a:needCollisionCallback(), world:needCollisionChecking()", "true, true"},
        // A number installs a callback that calls nothing.
        {"seen = {} a:setCollisionCallback(5) step(1) return #seen, a:needCollisionCallback()", "0, true"},
        {"return err(a.setCollisionCallback, a), err(a.setCollisionCallback, a, 1, 2)",
         "cc.Physics3DObject:setCollisionCallback has wrong number of arguments: 0, was expecting 1 \n, "
         "cc.Physics3DObject:setCollisionCallback has wrong number of arguments: 2, was expecting 1 \n"},
        // A callback may take its object out of the world while it is told.
        {"seen = 0 b:retain() "
         "b:setCollisionCallback(function(info) seen = seen + 1 world:removePhysics3DObject(b) end) "
         "step(2) local left = b:getPhysicsWorld() b:release() return seen > 0, left",
         "true, nil"},
    });
}

// Follows a stored Lua function through the three ways it can be let go: replaced by another,
// replaced by nil, and released with the object it belongs to.
TEST_F(Physics3DWorldTest, ANewCallbackReleasesTheFunctionItReplaces) {
    // Both differences are taken from the same starting count. The first function adds one, and
    // the second leaves the total at one more than before, so the first must have been dropped as
    // the second was stored. Setting nil then brings the count down by one.
    expectTable({
        {"a = drop(0) local f, g = function() end, function() end local before = ids() "
         "a:setCollisionCallback(f) local one = ids() a:setCollisionCallback(g) "
         "return one - before, ids() - before, holds(f), holds(g)",
         "1, 1, false, true"},
        {"local before = ids() a:setCollisionCallback(nil) return ids() - before", "-1"},
    });
    auto* a = global<veng::Physics3DRigidBody>("a");
    const ScriptHandlerMgr::HandlerList* handlers = ScriptHandlerMgr::ofEngine()->handlersOf(a);
    ASSERT_NE(nullptr, handlers);
    // After the nil the function is gone but one entry is still filed under the body. One, not
    // three, also shows that replacing a callback does not pile up entries.
    EXPECT_EQ(1u, handlers->size());
    // The object's end releases what is filed under it.
    run("a:setCollisionCallback(function() end) before = ids() world:removeAllPhysics3DObjects()");
    // Removing the body from the world drops only the world's reference, and the pool may still
    // hold another. The pool is drained so that the body really ends before the count is read;
    // `before` was taken while the function was stored, hence -1.
    bindings_test::drainPool();
    EXPECT_EQ("-1", run("return ids() - before"));
}

// Covers the component's arguments and one sync each way with an offset. The bodies that are
// synced have mass 0, so gravity plays no part in the numbers.
TEST_F(Physics3DWorldTest, ComponentsTieBodiesToNodes) {
    // Going to the body the offset is added: a node at 3 4 0 with an offset of 1 in y puts the
    // body at 3 5. Going to the node it is taken off: a body at 7 puts the node at 6. In the last
    // row the component is on no node, yet it can put its object into a world, and the sync call
    // still returns the component.
    expectTable({
        {"local c = cc.Physics3DComponent:create() return tolua.type(c), c:getPhysics3DObject(), "
         "c:getName() == cc.Physics3DComponent:getPhysics3DComponentName()",
         "cc.Physics3DComponent, nil, true"},
        {"return err(cc.Physics3DComponent.create, cc.Physics3DComponent, 5), "
         "err(cc.Physics3DComponent.create, cc.Physics3DComponent, nil, {}, {}, 1), "
         "err(cc.Physics3DComponent.getPhysics3DComponentName, cc.Physics3DComponent, 1)",
         "cc.Physics3DComponent:create has wrong number of arguments: 1, was expecting 0, "
         "cc.Physics3DComponent:create has wrong number of arguments: 4, was expecting 0, "
         "cc.Physics3DComponent:getPhysics3DComponentName has wrong number of arguments: 1, was expecting "
         "0\n "},
        {"local b = drop(0, 0) local c = cc.Physics3DComponent:create(b, {y = 1}) local n = cc.Node:create() "
         "n:addComponent(c) n:setPosition3D({x = 3, y = 4, z = 0}) c:syncNodeToPhysics() "
         "local m = b:getWorldTransform() return rawequal(c:getPhysics3DObject(), b), m[13], m[14]",
         "true, 3, 5"},
        {"local b = drop(7, 0) local c = cc.Physics3DComponent:create(b, {y = 1}, {x = 0, y = 0, z = 0, w = "
         "1}) "
         "local n = cc.Node:create() n:addComponent(c) c:syncPhysicsToNode() return v(n:getPosition3D())",
         "0 6 0"},
        {"local c = cc.Physics3DComponent:new() local b = cc.Physics3DRigidBody:new() "
         "c:setPhysics3DObject(b):addToPhysicsWorld(world):setSyncFlag(1) "
         "return rawequal(b:getPhysicsWorld(), world), rawequal(c:syncNodeToPhysics(), c)",
         "true, true"},
    });
}

// The sprite makes its own body from the description table. It shares the sync calls of the
// component, but here they are made on the sprite itself.
TEST_F(Physics3DWorldTest, PhysicsSpritesCarryABody) {
    // Creating the sprite does not sync: the body still reads a height of 0 although the offset is
    // 2 in y. Only the explicit syncNodeToPhysics in the next row moves a body to its sprite. A
    // model that can't be loaded gives nil, while wrong arguments raise an error. A sprite made
    // with new has no body, and syncing it must still return the sprite.
    expectTable({
        {"local s = cc.PhysicsSprite3D:create('a.png', {mass = 1, shape = "
         "cc.Physics3DShape:createSphere(1)}, "
         "{y = 2}) local b = s:getPhysicsObj() "
         "return tolua.type(s), tolua.type(b), r(b:getInvMass()), b:getWorldTransform()[14]",
         "cc.PhysicsSprite3D, cc.Physics3DRigidBody, 1, 0"},
        {"local s = cc.PhysicsSprite3D:create('a.png', {}) s:setPosition3D({x = 1, y = 2, z = 3}) "
         "s:syncNodeToPhysics() local m = s:getPhysicsObj():getWorldTransform() "
         "return m[13], m[14], rawequal(s:setSyncFlag(2), s)",
         "1, 2, true"},
        {"return cc.PhysicsSprite3D:create('missing.c3b', {}), "
         "err(cc.PhysicsSprite3D.create, cc.PhysicsSprite3D, 'a.png'), "
         "err(cc.PhysicsSprite3D.create, cc.PhysicsSprite3D, 'a.png', 5), "
         "err(cc.PhysicsSprite3D.create, cc.PhysicsSprite3D, 'a.png', {}, 'x', {})",
         "nil, cc.PhysicsSprite3D:create has wrong number of arguments: 1, was expecting 2\n , "
         "invalid arguments in function 'lua_veng_physics3d_PhysicsSprite3D_create', "
         "invalid arguments in function 'lua_veng_physics3d_PhysicsSprite3D_create'"},
        {"local s = cc.PhysicsSprite3D:new() return s:getPhysicsObj(), rawequal(s:syncPhysicsToNode(), s)",
         "nil, true"},
    });
}

// Reads description tables straight into the C++ record, so that the treatment of missing and
// wrongly typed fields can be seen field by field.
TEST_F(Physics3DWorldTest, DescriptionTables) {
    struct Case {
        const char* table;
        float mass;
        float inertiaX;
        bool shape;
        float transformX;  // the transform's move along x
        bool disableSleep;
    };
    // Kept in a global because the case tables and the body created at the end name it from chunks
    // of their own.
    run("shape = cc.Physics3DShape:createBox({x = 1, y = 1, z = 1})");
    // A field of the wrong type counts as missing and does not make the read fail: a table as mass
    // gives 0, and a world given as the shape gives none. A numeric string is converted.
    // disableSleep follows Lua's truth, where 0 is true and only false and nil are not.
    const Case cases[] = {
        {"{}", 0, 0, false, 0, false},
        {"{disableSleep = 0}", 0, 0, false, 0, true},
        {"{disableSleep = false}", 0, 0, false, 0, false},
        {"{mass = '2.5', localInertia = {x = 3}, shape = shape}", 2.5f, 3, true, 0, false},
        {"{mass = {}, localInertia = 4, shape = world}", 0, 0, false, 0, false},
        {"{originalTransform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 6, 0, 0, 1}}", 0, 0, false, 6, false},
        // An array of another length leaves the record's own transform.
        {"{originalTransform = {1, 2}}", 0, 0, false, 9, false},
        {"{originalTransform = 'x'}", 0, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        veng::Physics3DRigidBodyDes description;
        // The 9 tells three outcomes apart: 6 means the table's transform was read, 0 that a
        // missing or non-table value reset it, and 9 that an array of the wrong length left the
        // record alone.
        description.originalTransform.m[12] = 9;
        // The check on the type stops the test if the chunk fails, since the global d would
        // otherwise still hold the table of the case before.
        ASSERT_EQ("table", run(std::string("d = ") + c.table + " return type(d)"));
        lua_getglobal(L, "d");
        EXPECT_TRUE(read_physics3d_rigid_body_des_from_lua(L, -1, &description)) << c.table;
        lua_pop(L, 1);
        EXPECT_EQ(c.mass, description.mass) << c.table;
        EXPECT_EQ(c.inertiaX, description.localInertia.x) << c.table;
        EXPECT_EQ(c.shape, description.shape != nullptr) << c.table;
        EXPECT_EQ(c.transformX, description.originalTransform.m[12]) << c.table;
        EXPECT_EQ(c.disableSleep, description.disableSleep) << c.table;
    }
    veng::Physics3DRigidBodyDes description;
    lua_pushnumber(L, 5);
    // Only a value that is no table at all makes the reader return false.
    EXPECT_FALSE(read_physics3d_rigid_body_des_from_lua(L, -1, &description));
    lua_pop(L, 1);
    // The sleep rule reaches Bullet.
    run("b = cc.Physics3DRigidBody:create({mass = 1, shape = shape, disableSleep = 0})");
    // Bullet keeps a body in this state from being put to sleep, so finding it on the new body
    // shows that the flag went from the Lua table through the description to Bullet.
    EXPECT_EQ(DISABLE_DEACTIVATION,
              global<veng::Physics3DRigidBody>("b")->getRigidBody()->getActivationState());
}

// The record is filled by hand, since contacts from a stepped world would bring points and a
// second object with them.
TEST_F(Physics3DWorldTest, ACollisionWithoutPointsHasNoPointList) {
    veng::Physics3DCollisionInfo info;
    run("a = drop(0)");
    // Only objA is set. The Lua side must get the very value it already holds for that body, which
    // rawequal checks, while the unset objB and the list without points must both read as nil, not
    // as an empty table.
    info.objA = global<veng::Physics3DObject>("a");
    push_physics3d_collision_info_to_lua(L, info);
    // Takes the pushed table off the stack and names it, so that the chunk below can reach it.
    lua_setglobal(L, "info");
    EXPECT_EQ("true, nil, nil", run("return rawequal(info.objA, a), info.objB, info.collisionPointList"));
}

}  // namespace
