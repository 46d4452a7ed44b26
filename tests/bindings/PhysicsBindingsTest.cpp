// The 2-D physics bodies, shapes and joints from Lua: their registration
// and additions, the Chipmunk-backed values the bindings hand back, the
// overloads and messages, the point lists, and joints that the engine ends.
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include <chrono>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/base/PlainObjects.h"
#include "engine/director/Director.h"
#include "engine/physics/ChipmunkLibrary.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

using bindings_test::RegisteredClass;

// close(a, b): whether two numbers agree to float precision.
const char* const kPhysicsPrelude =
    "local function close(a, b) return math.abs(a - b) <= 1e-4 * math.max(1, math.abs(b)) end\n"
    "local function mat(m) return ('%g/%g/%g'):format(m.density, m.restitution, m.friction) end\n"
    "local function pts(t) local s = {} for i, p in ipairs(t) do s[i] = p.x .. ',' .. p.y end "
    "return table.concat(s, ' ') end\n"
    "local tri = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}}\n" BINDINGS_TEST_STORED_FUNCTIONS;

// Fixture for the physics tests. It hands the prelude above to the base class, so scripts can call
// close, mat and pts and use the triangle tri. Those helpers are Lua locals, which are visible
// just in the chunk that declares them, so a script sees them only when the prelude is part of its
// own chunk. Values that must outlive one run, or be fetched from C++, are therefore stored in
// globals.
class PhysicsBindingsTest : public bindings_test::LuaCallTest {
protected:
    PhysicsBindingsTest() : LuaCallTest(kPhysicsPrelude) {}

    // The log hook is process-wide state set through veng, not part of the fixture, so it is
    // cleared before the base class tears down. A hook left behind would write into a vector of a
    // test that has already ended.
    void TearDown() override {
        veng::setLogHook(nullptr);
        LuaCallTest::TearDown();
    }

    // Lines logged while `code` runs, and its result.
    std::string runLogged(const std::string& code, std::vector<std::string>& lines) {
        // The hook keeps a reference to the caller's vector and appends to it. Lines from earlier
        // calls stay in place, so a caller that reuses one vector has to clear it between runs.
        veng::setLogHook([&](const std::string& line) { lines.push_back(line); });
        // The result is stored rather than returned at once, because the hook must come off after
        // the script has run and before the caller's vector can go out of scope.
        std::string result = run(code);
        veng::setLogHook(nullptr);
        return result;
    }
};

// Checks the class tables against a fixed list: how many functions each one holds itself, which
// base it names and which C++ type maps to it. Adding or removing a binding changes a count here,
// so the matching row has to change with it.
TEST_F(PhysicsBindingsTest, ClassesAreRegisteredAfterTheirBasesWithTheirMethods) {
    // One row per class: the registration to look up and the number of functions expected directly
    // in its Lua table.
    struct Case {
        RegisteredClass cls;
        int methods;  // generated and added
    };
    // The counts are written as sums so that the generated and the added functions can be changed
    // separately: the PhysicsBody row expects 67 + 4 = 71. An empty base name marks a class that
    // stands at the root of its own hierarchy. Bases that appear in the list stand before the
    // classes derived from them.
    const Case cases[] = {
        {{typeid(veng::PhysicsBody), "PhysicsBody", "Ref"}, 67 + 4},
        {{typeid(veng::PhysicsShape), "PhysicsShape", "Ref"}, 31 + 2},
        {{typeid(veng::PhysicsShapePolygon), "PhysicsShapePolygon", "PhysicsShape"}, 2 + 4},
        {{typeid(veng::PhysicsShapeBox), "PhysicsShapeBox", "PhysicsShapePolygon"}, 2 + 1},
        {{typeid(veng::PhysicsShapeCircle), "PhysicsShapeCircle", "PhysicsShape"}, 4},
        {{typeid(veng::PhysicsShapeEdgePolygon), "PhysicsShapeEdgePolygon", "PhysicsShape"}, 1 + 2},
        {{typeid(veng::PhysicsShapeEdgeBox), "PhysicsShapeEdgeBox", "PhysicsShapeEdgePolygon"}, 1 + 1},
        {{typeid(veng::PhysicsShapeEdgeChain), "PhysicsShapeEdgeChain", "PhysicsShape"}, 1 + 2},
        {{typeid(veng::PhysicsShapeEdgeSegment), "PhysicsShapeEdgeSegment", "PhysicsShape"}, 3},
        {{typeid(veng::PhysicsWorld), "PhysicsWorld", ""}, 22 + 4},
        {{typeid(veng::PhysicsDebugDraw), "PhysicsDebugDraw", ""}, 0},
        {{typeid(veng::PhysicsJoint), "PhysicsJoint", ""}, 12},
        {{typeid(veng::PhysicsJointDistance), "PhysicsJointDistance", "PhysicsJoint"}, 4},
        {{typeid(veng::PhysicsJointFixed), "PhysicsJointFixed", "PhysicsJoint"}, 2},
        {{typeid(veng::PhysicsJointGear), "PhysicsJointGear", "PhysicsJoint"}, 6},
        {{typeid(veng::PhysicsJointGroove), "PhysicsJointGroove", "PhysicsJoint"}, 8},
        {{typeid(veng::PhysicsJointLimit), "PhysicsJointLimit", "PhysicsJoint"}, 10},
        {{typeid(veng::PhysicsJointMotor), "PhysicsJointMotor", "PhysicsJoint"}, 4},
        {{typeid(veng::PhysicsJointPin), "PhysicsJointPin", "PhysicsJoint"}, 2},
        {{typeid(veng::PhysicsJointRatchet), "PhysicsJointRatchet", "PhysicsJoint"}, 8},
        {{typeid(veng::PhysicsJointRotaryLimit), "PhysicsJointRotaryLimit", "PhysicsJoint"}, 6},
        {{typeid(veng::PhysicsJointRotarySpring), "PhysicsJointRotarySpring", "PhysicsJoint"}, 8},
        {{typeid(veng::PhysicsJointSpring), "PhysicsJointSpring", "PhysicsJoint"}, 12},
        {{typeid(veng::EventListenerPhysicsContact), "EventListenerPhysicsContact", "EventListenerCustom"},
         1 + 1},
        {{typeid(veng::EventListenerPhysicsContactWithGroup), "EventListenerPhysicsContactWithGroup",
          "EventListenerPhysicsContact"},
         2},
        {{typeid(veng::EventListenerPhysicsContactWithBodies), "EventListenerPhysicsContactWithBodies",
          "EventListenerPhysicsContact"},
         2},
        {{typeid(veng::EventListenerPhysicsContactWithShapes), "EventListenerPhysicsContactWithShapes",
          "EventListenerPhysicsContact"},
         2},
        {{typeid(veng::PhysicsContact), "PhysicsContact", "EventCustom"}, 5},
        {{typeid(veng::PhysicsContactPreSolve), "PhysicsContactPreSolve", ""}, 7},
        {{typeid(veng::PhysicsContactPostSolve), "PhysicsContactPostSolve", ""}, 3},
    };
    // Collects the rows that name a base, in table order, for the registration check after the
    // loop. Classes without a base are counted in the loop but not passed on.
    std::vector<RegisteredClass> classes;
    for (const Case& c : cases) {
        if (*c.cls.base) classes.push_back(c.cls);
        const std::string name = std::string("cc.") + c.cls.name;
        // pairs walks the class table itself and does not follow a metatable to the base, so
        // inherited methods stay out of the count: PhysicsShapeBox expects 3 although its polygon
        // base has 6 of its own. Keys that start with an underscore or a dot are skipped, which
        // leaves out metamethods such as __index. The script's answer comes back as text, so the
        // expected number is turned into text too.
        EXPECT_EQ(
            std::to_string(c.methods),
            run("local n = 0 for k, v in pairs(" + name +
                ") do if type(v) == 'function' and not k:find('^[_.]') then n = n + 1 end end return n"))
            << name;
    }
    bindings_test::expectRegistered(L, classes);
    // PhysicsJoint has no base and so was left out of the list above. Its entry in the map from
    // RTTI name to Lua type is checked here by itself.
    EXPECT_EQ("cc.PhysicsJoint", luaTypeByRttiName(L)[typeid(veng::PhysicsJoint).name()]);
    // The constant is a plain global equal to math.huge and has no copy under cc. Reading
    // cc.PhysicsShape.new gives nil, so scripts get no constructor through the shape base.
    expectTable({
        {"return type(PHYSICS_INFINITY), PHYSICS_INFINITY == math.huge, cc.PHYSICS_INFINITY",
         "number, true, nil"},
        // A box answers with its own getPoints, not the polygon's.
        {"return cc.PhysicsShapeBox.getPoints ~= cc.PhysicsShapePolygon.getPoints, cc.PhysicsShape.new",
         "true, nil"},
    });
}

// Runs the additions against a Lua state in which no class was registered. They have to skip the
// missing classes without an error, add the one constant, and leave the stack as they found it.
TEST_F(PhysicsBindingsTest, AdditionsOnAStateWithoutTheClassesAddOnlyTheConstant) {
    // A separate state with nothing registered and no libraries opened, independent of the
    // fixture's L. The test owns it and closes it at the end.
    lua_State* bare = luaL_newstate();
    lua_newtable(bare);
    lua_veng_physics_add_manual(bare);
    // The table must still be the one entry on the stack, since the traversal below addresses it
    // by the fixed index 1. That is why this is an assertion and not just an expectation.
    ASSERT_EQ(1, lua_gettop(bare));
    int fields = 0;
    // A nil key starts the traversal. Each lua_next takes the previous key off the stack and
    // pushes the next key and its value, or pushes nothing and returns 0 at the end.
    lua_pushnil(bare);
    while (lua_next(bare, 1)) {
        ++fields;
        // The key lies below the value, at -2. Reading a string key with lua_tostring leaves it
        // unchanged, which lua_next needs in order to find its place in the following round.
        EXPECT_STREQ("PHYSICS_INFINITY", lua_tostring(bare, -2));
        // Removes the value alone; the key has to stay on top for the next lua_next.
        lua_pop(bare, 1);
    }
    // Comparing names alone would also pass on an empty table, so the number of fields is checked
    // as well.
    EXPECT_EQ(1, fields);
    // With no table on top the constant goes to the globals.
    lua_settop(bare, 0);
    // The stack was emptied just before, so this call finds no table and takes its other path.
    lua_veng_physics_add_manual(bare);
    EXPECT_EQ(0, lua_gettop(bare));
    // lua_getglobal pushes nil for a name that is not set, and nil is not a number, so the next
    // check fails if the constant went anywhere else.
    lua_getglobal(bare, "PHYSICS_INFINITY");
    EXPECT_TRUE(lua_isnumber(bare, -1));
    lua_close(bare);
}

// Covers how PhysicsBody picks an overload from the count and types of its arguments, what its
// factories use as defaults, and how numbers given as tags and bitmasks are converted. The
// messages are compared as whole strings, so their odd spacing and trailing line breaks count.
TEST_F(PhysicsBindingsTest, BodyFactoriesOverloadsAndMasks) {
    // A box of 10 by 20 has area 200 and, at the default density 0.1, mass 20. An impulse of 2 on
    // a body of mass 1 gives velocity 2; applied at (0, 5) it also makes the body spin. A tag of
    // 3.7 is cut to 3. The mask -1 comes back as -1, but 4294967295 lies beyond a signed 32-bit
    // integer and is expected as -2147483648. In the removal row, the shape tagged 7 goes first,
    // nil removes nothing, and the remaining shape goes last, which gives the counts 1, 1, 0.
    expectTable({
        {"local b = cc.PhysicsBody:create() return tolua.type(b), #b:getShapes(), b:getMass(), b:getMoment()",
         "cc.PhysicsBody, 0, 1, 200"},
        {"local b = cc.PhysicsBody:create(2) return b:getMass()", "2"},
        {"local b = cc.PhysicsBody:create(2, 3) return b:getMass(), b:getMoment()", "2, 3"},
        {"return err(cc.PhysicsBody.create, cc.PhysicsBody, 'x')",
         "cc.PhysicsBody:create has wrong number of arguments: 1, was expecting 2"},
        {"local s = cc.PhysicsBody:createBox({width = 10, height = 20}):getFirstShape() "
         "return tolua.type(s), mat(s:getMaterial()), s:getOffset().x, s:getOffset().y, s:getArea()",
         "cc.PhysicsShapeBox, 0.1/0.5/0.5, 0, 0, 200"},
        {"local b = cc.PhysicsBody:createBox({width = 10, height = 20}) return close(b:getMass(), 20)",
         "true"},
        {"return err(cc.PhysicsBody.createBox, cc.PhysicsBody)",
         "cc.PhysicsBody:createBox has wrong number of arguments: 0, was expecting 1\n "},
        {"local b = cc.PhysicsBody:createEdgeBox({width = 4, height = 4}, {density = 1}) "
         "return tolua.type(b:getFirstShape()), b:isDynamic(), b:getMass() == math.huge",
         "cc.PhysicsShapeEdgeBox, false, true"},
        // Forces: both engine forms; a bad argument is the count error.
        {"local b = cc.PhysicsBody:create(1) b:applyForce({x = 1, y = 0}) "
         "b:applyImpulse({x = 2, y = 0}, {x = 0, y = 5}) local v = b:getVelocity() "
         "return rawequal(b:applyForce({x = 1}, {y = 1}), b), v.x, b:getAngularVelocity() ~= 0",
         "true, 2, true"},
        {"local b = cc.PhysicsBody:create() return err(b.applyForce, b, 3)",
         "cc.PhysicsBody:applyForce has wrong number of arguments: 1, was expecting 1 \n"},
        {"local b = cc.PhysicsBody:create() return err(b.applyImpulse, b, {}, 'x')",
         "cc.PhysicsBody:applyImpulse has wrong number of arguments: 2, was expecting 1 \n"},
        // removeShape by tag, by shape, and nil as no shape.
        {"local b = cc.PhysicsBody:create() local s = b:addShape(cc.PhysicsShapeCircle:create(1)) "
         "s:setTag(7) "
         "b:addShape(cc.PhysicsShapeCircle:create(2)) b:removeShape(7) local n1 = #b:getShapes() "
         "local t = b:getFirstShape() b:removeShape(nil) local n2 = #b:getShapes() b:removeShape(t) "
         "return n1, n2, #b:getShapes(), s:getBody(), rawequal(b:removeShape(t, false), b)",
         "1, 1, 0, nil, true"},
        {"local b = cc.PhysicsBody:create() return err(b.removeShape, b, {})",
         "cc.PhysicsBody:removeShape has wrong number of arguments: 1, was expecting 1 \n"},
        {"local b = cc.PhysicsBody:create() b:setTag(3.7) return b:getTag()", "3"},
        {"local b = cc.PhysicsBody:createCircle(1) b:setCategoryBitmask(-1) local a = b:getCategoryBitmask() "
         "b:setCategoryBitmask(4294967295) b:setCollisionBitmask(4294967295) b:setGroup(-1) "
         "return a, b:getCategoryBitmask(), b:getFirstShape():getCategoryBitmask(), "
         "b:getCollisionBitmask(), b:getGroup()",
         "-1, -2147483648, -2147483648, -2147483648, -1"},
        {"local b = cc.PhysicsBody:create() b:addShape(cc.PhysicsShapeCircle:create(1)) "
         "b:addShape(cc.PhysicsShapeCircle:create(2)) local s = b:getShapes() "
         "return #s, tolua.type(s[1]), tolua.type(s[2]), rawequal(s[1]:getBody(), b)",
         "2, cc.PhysicsShapeCircle, cc.PhysicsShapeCircle, true"},
        {"local b = cc.PhysicsBody:create() return rawequal(b:getCPBody(), b), b:getWorld(), b:getNode()",
         "true, nil, nil"},
        {"local b = cc.PhysicsBody:create(1) b:setVelocity({x = 3, y = 4}) b:setRotationEnable(false) "
         "local y = b:getVelocity().y b:setDynamic(false):setGravityEnable(false) "
         "return y, b:isRotationEnabled(), b:isDynamic(), b:isGravityEnabled()",
         "4, false, false, false"},
        {"return err(cc.PhysicsBody.getMass, cc.PhysicsShapeCircle:create(1))",
         "invalid 'self' in function 'lua_veng_physics_PhysicsBody_getMass'"},
    });
}

// Covers the functions that read a Lua list of points. Two kinds of failure are kept apart: a
// wrong argument count raises an error, while an argument that cannot be read returns no results
// and leaves its trace in the log.
TEST_F(PhysicsBindingsTest, PointListsReadLogAndFailQuietly) {
    // Chipmunk's own mass and moment of the triangle at density 0.1.
    const cpVect tri[] = {cpv(0, 0), cpv(10, 0), cpv(10, 10)};
    // The triangle has area 10 * 10 / 2 = 50, so at density 0.1 its mass is 5. The moment comes
    // straight from Chipmunk, with no offset and no radius, so the binding is measured against the
    // library and not against a copied number.
    const float moment = static_cast<float>(cpMomentForPoly(5, 3, tri, cpvzero, 0));
    // The moment enters the script as decimal text and the engine works in floats, so mass and
    // moment are compared with close instead of exactly.
    EXPECT_EQ("cc.PhysicsBody, 0.1/0.5/0.5, 0, 0, true, true",
              run("local b = cc.PhysicsBody:createPolygon(tri) local s = b:getFirstShape() "
                  "return tolua.type(b), mat(s:getMaterial()), s:getOffset().x, s:getOffset().y, "
                  "close(b:getMass(), 5), close(b:getMoment(), " +
                  std::to_string(moment) + ")"));

    std::vector<std::string> lines;
    // 5 is not a table, so no points can be read. select('#') counts the results; a returned nil
    // would give 1, so 0 proves that nothing at all was returned.
    EXPECT_EQ("0", runLogged("return select('#', cc.PhysicsBody:createPolygon(5))", lines));
    // Both lines are indexed below, so a different count has to stop the test here.
    ASSERT_EQ(2u, lines.size());
    // The message is checked in pieces because the directory of the source file and the line
    // number in between may change without any change in behaviour.
    EXPECT_NE(std::string::npos, lines[0].find("lua: ERROR: File "));
    EXPECT_NE(std::string::npos, lines[0].find("lua_veng_physics_manual.cpp: Line: "));
    EXPECT_NE(std::string::npos, lines[0].find(", Function: lua_veng_physics_PhysicsBody_createPolygon"));
    EXPECT_EQ("Invalid Native Object", lines[1]);
    // An empty list is logged too and still reaches the engine.
    lines.clear();
    // The vector was cleared first because runLogged appends. Here the call does return a result,
    // an area of 0, unlike the call above that returned none.
    EXPECT_EQ("0", runLogged("return cc.PhysicsShapePolygon:calculateArea({})", lines));
    EXPECT_EQ(2u, lines.size());

    // The square in the recenterPoints row has its centre at (1, 1) and is moved to (5, 5), so
    // every point shifts by 4 and (0, 0) becomes (4, 4), while the table passed in keeps its
    // values. The triangle's centre is the mean of its corners: x = (0 + 10 + 10) / 3 = 20 / 3 and
    // y = (0 + 0 + 10) / 3 = 10 / 3. A list with one bad entry, such as {{x = 1}, 2}, fails as a
    // whole. The counts inside the messages are fixed text and need not match what the function
    // takes.
    expectTable({
        {"return err(cc.PhysicsBody.createPolygon, cc.PhysicsBody, tri, {}, {}, 1)",
         "createPolygon has wrong number of arguments: 4, was expecting 2\n "},
        {"return err(cc.PhysicsShapePolygon.calculateArea, cc.PhysicsShapePolygon)",
         "calculateArea has wrong number of arguments: 0, was expecting 2\n "},
        {"return err(cc.PhysicsShapePolygon.calculateMoment, cc.PhysicsShapePolygon, 1)",
         "calculateMoment has wrong number of arguments: 1, was expecting 3\n "},
        {"return err(cc.PhysicsShape.getPolyonCenter, cc.PhysicsShape, tri, 1)",
         "getPolyonCenter has wrong number of arguments: 2, was expecting 2\n "},
        {"return err(cc.PhysicsShape.recenterPoints, cc.PhysicsShape)",
         "recenterPoints has wrong number of arguments: 0, was expecting 2\n "},
        {"local s = cc.PhysicsShapeEdgeChain:create(tri) return err(s.getPoints, s, 1)",
         "getPoints has wrong number of arguments: 1, was expecting 1 \n"},
        {"local b = cc.PhysicsBody:create() return err(b.getJoints, b, 1)",
         "getJoints has wrong number of arguments: 1, was expecting 0 \n"},
        // Any failed read: no results, no error.
        {"return select('#', cc.PhysicsShapePolygon:calculateMoment('a', tri))", "0"},
        {"return select('#', cc.PhysicsBody:createPolygon(tri, 5))", "0"},
        {"return select('#', cc.PhysicsShapeEdgeChain:create(tri, {}, 'x'))", "0"},
        {"return select('#', cc.PhysicsShape:recenterPoints({{x = 1}, 2}))", "0"},
        {"return cc.PhysicsShapePolygon:calculateArea(tri), "
         "cc.PhysicsShapePolygon:calculateMoment(1, {{x = -1, y = -1}, {x = -1, y = 1}, {x = 1, y = 1}, "
         "{x = 1, y = -1}}) > 0",
         "50, true"},
        {"local c = cc.PhysicsShape:getPolyonCenter(tri) return close(c.x, 20 / 3), close(c.y, 10 / 3)",
         "true, true"},
        // The rewritten points come back in a new table.
        {"local t = {{x = 0, y = 0}, {x = 2, y = 0}, {x = 2, y = 2}, {x = 0, y = 2}} "
         "local r = cc.PhysicsShape:recenterPoints(t, {x = 5, y = 5}) return pts(r), pts(t), rawequal(r, t)",
         "4,4 6,4 6,6 4,6, 0,0 2,0 2,2 0,2, false"},
        {"local s = cc.PhysicsShapeEdgeChain:create(tri) "
         "return tolua.type(s), mat(s:getMaterial()), pts(s:getPoints()), s:getPointsCount()",
         "cc.PhysicsShapeEdgeChain, 0/0/0, 0,0 10,0 10,10, 3"},
        {"local s = cc.PhysicsShapeEdgePolygon:create(tri) return pts(s:getPoints()), s:getPointsCount()",
         "0,0 10,0 10,10, 3"},
        {"local b = cc.PhysicsBody:createEdgeChain(tri) return tolua.type(b:getFirstShape()), b:isDynamic()",
         "cc.PhysicsShapeEdgeChain, false"},
        {"local b = cc.PhysicsBody:createEdgePolygon(tri, {friction = 1}) "
         "return mat(b:getFirstShape():getMaterial())",
         "0/0/1"},
        {"local s = cc.PhysicsShapePolygon:create(tri, {density = 1}, {x = 1, y = 0}) "
         "return tolua.type(s), #s:getPoints(), s:getPointsCount(), close(s:getArea(), 50), "
         "close(s:getMass(), 50)",
         "cc.PhysicsShapePolygon, 3, 3, true, true"},
    });
}

// Checks the numbers each shape kind reports when optional arguments are left out, and that
// methods of the base classes work on the derived shapes.
TEST_F(PhysicsBindingsTest, ShapeKindsAndTheirDefaults) {
    // Material fields missing from a table read as 0, so setMaterial({density = 2}) gives 2/0/0
    // and does not keep the earlier restitution and friction. Shapes created directly default to
    // 0/0/0, unlike the 0.1/0.5/0.5 that a body's createBox uses. The segment from x = 0 to x = 4
    // has its centre at 2. Point indexes start at 0 in getPoint, and the corner is compared by
    // absolute value, so the order of the box's corners does not matter.
    expectTable({
        {"local s = cc.PhysicsShapeBox:create({width = 4, height = 2}) local z = s:getSize() "
         "return #s:getPoints(), z.width, z.height, s:getPointsCount(), s:getType(), mat(s:getMaterial())",
         "4, 4, 2, 4, 2, 0/0/0"},
        {"local s = cc.PhysicsShapeCircle:create(5) local o = s:getOffset() "
         "return s:getRadius(), mat(s:getMaterial()), o.x, o.y, s:getType()",
         "5, 0/0/0, 0, 0, 1"},
        {"return cc.PhysicsShapeCircle:calculateMoment(1, 5) == "
         "cc.PhysicsShapeCircle:calculateMoment(1, 5, {x = 0, y = 0}), "
         "close(cc.PhysicsShapeCircle:calculateArea(2), 4 * math.pi)",
         "true, true"},
        {"return err(cc.PhysicsShapeCircle.calculateMoment, cc.PhysicsShapeCircle, 1)",
         "cc.PhysicsShapeCircle:calculateMoment has wrong number of arguments: 1, was expecting 2\n "},
        {"local s = cc.PhysicsShapeCircle:create(1, {density = 1, restitution = 1, friction = 1}) "
         "s:setMaterial({density = 2}) return mat(s:getMaterial())",
         "2/0/0"},
        {"local s = cc.PhysicsShapeCircle:create(1) return err(s.setMaterial, s, 3)",
         "invalid arguments in function 'lua_veng_physics_PhysicsShape_setMaterial'"},
        {"local s = cc.PhysicsShapeCircle:create(1) s:setTag(4.9) s:setContactTestBitmask(-1) "
         "return s:getTag(), s:getContactTestBitmask(), rawequal(s:setSensor(true), s), s:isSensor()",
         "4, -1, true, true"},
        // The circle's own centre and moment, through cc.PhysicsShape.
        {"local s = cc.PhysicsShapeCircle:create(2, {density = 1}, {x = 3, y = 0}) "
         "return cc.PhysicsShape.getCenter(s).x, close(cc.PhysicsShape.calculateDefaultMoment(s), "
         "cc.PhysicsShapeCircle:calculateMoment(s:getMass(), 2, {x = 3, y = 0}))",
         "3, true"},
        {"local s = cc.PhysicsShapeEdgeSegment:create({x = 0, y = 0}, {x = 4, y = 0}) "
         "local a, b, c = s:getPointA(), s:getPointB(), s:getCenter() return a.x, b.x, c.x, s:getType()",
         "0, 4, 2, 4"},
        {"local s = cc.PhysicsShapeEdgeBox:create({width = 10, height = 10}) "
         "return s:getPointsCount(), #s:getPoints(), mat(s:getMaterial()), s:getType()",
         "4, 4, 0/0/0, 5"},
        // A box answers the polygon's and the shape's methods too.
        {"local s = cc.PhysicsShapeBox:create({width = 2, height = 2}) local p = s:getPoint(0) "
         "return math.abs(p.x), math.abs(p.y), s:containsPoint({x = 0, y = 0}), "
         "s:containsPoint({x = 5, y = 0}), s:getBody()",
         "1, 1, true, false, nil"},
    });
    // Border: the edge box's default is 0, the segment's 1.
    run("box = cc.PhysicsShapeEdgeBox:create({width = 10, height = 10}) "
        "seg = cc.PhysicsShapeEdgeSegment:create({x = 0, y = 0}, {x = 1, y = 0})");
    // The script stored the shapes in globals because a local would end with its chunk. From here
    // on C++ holds plain pointers to the same objects.
    auto* box = global<veng::PhysicsShapeEdgeBox>("box");
    auto* segment = global<veng::PhysicsShapeEdgeSegment>("seg");
    // Both pointers are followed below, so a missing global has to end the test here instead of
    // crashing it.
    ASSERT_TRUE(box && segment);
    // The border has no value in the scripts above, so it is read from Chipmunk. An edge box is
    // built from segment shapes, so its first one can answer for the radius just as the single
    // segment does.
    EXPECT_EQ(0, cpSegmentShapeGetRadius(box->chipmunkShapes()[0]));
    EXPECT_EQ(1, cpSegmentShapeGetRadius(segment->chipmunkShapes()[0]));
    // Drops the globals so that no script value names these shapes after the test.
    run("box, seg = nil, nil");
}

// Put in front of each joint script: two separate bodies of mass 1 and the points v = (0, 0) and w
// = (3, 4). Both bodies sit at the origin, so the anchors v and w are sqrt(9 + 16) = 5 apart,
// which is the 5 seen in several expected results below.
const char* const kBodies =
    "local a, b = cc.PhysicsBody:create(1), cc.PhysicsBody:create(1) b:setVelocity({x = 0, y = 0}) "
    "local v = {x = 0, y = 0} local w = {x = 3, y = 4}\n";

// A joint's construct picks its overload by the number of arguments. The test also checks that the
// userdata carries the concrete joint class, and that setters hand back the same object so that
// calls can be chained.
TEST_F(PhysicsBindingsTest, JointsConstructByCountAndKeepTheirClass) {
    // PhysicsJointLimit without limits takes 0 and the anchor distance 5 as its range, and the
    // spring takes the same 5 as its rest length. PhysicsJointLimit accepts four or six arguments,
    // so five are refused. Giving one body twice yields nil, as a missing body does. getJoints
    // returns the very userdata that construct returned, which is why rawequal holds, and both
    // bodies list the joint. In the groove row v and w are the ends of the groove and (1, 2) is
    // the anchor on the second body.
    const std::vector<bindings_test::LuaCase> cases = {
        {"local j = cc.PhysicsJointLimit:construct(a, b, v, w) return tolua.type(j), j:getMin(), j:getMax()",
         "cc.PhysicsJointLimit, 0, 5"},
        {"local j = cc.PhysicsJointLimit:construct(a, b, v, w, 1, 2) return j:getMin(), j:getMax()", "1, 2"},
        {"return err(cc.PhysicsJointLimit.construct, cc.PhysicsJointLimit, a, b, v, w, 1)",
         "cc.PhysicsJointLimit:construct has wrong number of arguments: 5, was expecting 4"},
        {"return err(cc.PhysicsJointPin.construct, cc.PhysicsJointPin, a, b, v, 'x')",
         "cc.PhysicsJointPin:construct has wrong number of arguments: 4, was expecting 3"},
        {"return tolua.type(cc.PhysicsJointPin:construct(a, b, v)), "
         "tolua.type(cc.PhysicsJointPin:construct(a, b, "
         "v, w))",
         "cc.PhysicsJointPin, cc.PhysicsJointPin"},
        {"return tolua.type(cc.PhysicsJointRotaryLimit:construct(a, b)), "
         "err(cc.PhysicsJointRotaryLimit.construct, cc.PhysicsJointRotaryLimit, a, b, 1)",
         "cc.PhysicsJointRotaryLimit, cc.PhysicsJointRotaryLimit:construct has wrong number of arguments: 3, "
         "was "
         "expecting 4"},
        {"return err(cc.PhysicsJointMotor.construct, cc.PhysicsJointMotor, a, b)",
         "cc.PhysicsJointMotor:construct has wrong number of arguments: 2, was expecting 3\n "},
        {"return err(cc.PhysicsJointSpring.construct, cc.PhysicsJointSpring, a, b, 5, v, 1, 2)",
         "invalid arguments in function 'lua_veng_physics_PhysicsJointSpring_construct'"},
        // nil bodies reach the engine, which makes no joint of them.
        {"return cc.PhysicsJointDistance:construct(nil, b, v, w), cc.PhysicsJointGear:construct(a, a, 1, 2)",
         "nil, nil"},
        {"local j = cc.PhysicsJointPin:construct(a, b, v) local js = a:getJoints() "
         "return #js, tolua.type(js[1]), rawequal(js[1], j), #b:getJoints(), "
         "#cc.PhysicsBody:create():getJoints()",
         "1, cc.PhysicsJointPin, true, 1, 0"},
        {"local j = cc.PhysicsJointGear:construct(a, b, 1, 2) j:setTag(2.9) "
         "return j:getTag(), rawequal(j:setMaxForce(1):setEnable(false), j), j:getMaxForce(), j:isEnabled(), "
         "j:getPhase(), j:getRatio()",
         "2, true, 1, false, 1, 2"},
        {"local j = cc.PhysicsJointGear:construct(a, b, 1, 2) return err(j.setRatio, j, 1, 2)",
         "cc.PhysicsJointGear:setRatio has wrong number of arguments: 2, was expecting 1 \n"},
        {"local j = cc.PhysicsJointGear:construct(a, b, 1, 2) return err(j.setMaxForce, j, 'x')",
         "invalid arguments in function 'lua_veng_physics_PhysicsJoint_setMaxForce'"},
        {"local j = cc.PhysicsJointDistance:construct(a, b, v, w) j:setDistance(7) "
         "return j:getDistance(), rawequal(j:getBodyA(), a), rawequal(j:getBodyB(), b), j:getWorld(), "
         "j:createConstraints(), j:isCollisionEnabled()",
         "7, true, true, nil, true, true"},
        {"local j = cc.PhysicsJointSpring:construct(a, b, v, w, 10, 2) j:setAnchr1({x = 1, y = 1}) "
         "return j:getRestLength(), j:getStiffness(), j:getDamping(), j:getAnchr1().x, j:getAnchr2().y",
         "5, 10, 2, 1, 4"},
        {"local j = cc.PhysicsJointGroove:construct(a, b, v, w, {x = 1, y = 2}) j:setGrooveB({x = 9, y = 9}) "
         "return j:getGrooveA().x, j:getGrooveB().x, j:getAnchr2().y",
         "0, 9, 2"},
        {"local j = cc.PhysicsJointRatchet:construct(a, b, 0.5, 2) j:setAngle(1) "
         "return j:getPhase(), j:getRatchet(), j:getAngle()",
         "0.5, 2, 1"},
        {"local j = cc.PhysicsJointRotarySpring:construct(a, b, 3, 4) j:setRestAngle(1) "
         "return j:getStiffness(), j:getDamping(), j:getRestAngle()",
         "3, 4, 1"},
        {"local j = cc.PhysicsJointMotor:construct(a, b, 3) j:setRate(4) return j:getRate()", "4"},
        {"local j = cc.PhysicsJointRotaryLimit:construct(a, b, -1, 1) j:setMax(2) return j:getMin(), "
         "j:getMax()",
         "-1, 2"},
        {"return tolua.type(cc.PhysicsJointFixed:construct(a, b, v)), "
         "err(cc.PhysicsJointFixed.construct, cc.PhysicsJointFixed, a, b)",
         "cc.PhysicsJointFixed, cc.PhysicsJointFixed:construct has wrong number of arguments: 2, was "
         "expecting 3\n "},
    };
    // The bodies are made anew for each row, so a joint left over from one row cannot show up in
    // another row's getJoints. The script is printed on failure because the rows have no names.
    for (const auto& c : cases) EXPECT_EQ(c.expected, run(std::string(kBodies) + c.code)) << c.code;
}

// A world of a scene stepped by hand, with a floor. Scripts have no addBody
// or body:setPosition: joinWorld(world, body[, x, y]) does both through the
// engine. `dropped` lets a body fall onto the floor; `moving` tells whether
// a body's motion is still made of finite numbers.
const char* const kSteppedWorld =
    "local nan, inf = 0 / 0, math.huge local v, w = {x = 0, y = 0}, {x = 3, y = 4}\n"
    "local scene = cc.Scene:createWithPhysics() local world = scene:getPhysicsWorld()\n"
    "local function steps(n) for _ = 1, n or 30 do world:step(1 / 60) end end\n"
    "local function inWorld(...) for _, b in ipairs({...}) do joinWorld(world, b) end return ... end\n"
    "local function finite(...) for _, x in ipairs({...}) do if x ~= x or math.abs(x) == inf then "
    "return false end end return true end\n"
    "local function moving(b) local p, u = b:getPosition(), b:getVelocity() "
    "return finite(p.x, p.y, u.x, u.y, b:getRotation(), b:getAngularVelocity()) end\n"
    "inWorld(cc.PhysicsBody:createEdgeSegment({x = -100, y = 0}, {x = 100, y = 0}))\n"
    "local function dropped(b) joinWorld(world, b, 0, 5) steps() return b end\n";

// Values Chipmunk asserts on (and so would abort the process on) never reach
// it: each is clamped to what Chipmunk takes or refused, as the engine's
// getters show, and the worlds they are in keep stepping.
TEST_F(PhysicsBindingsTest, ValuesChipmunkAbortsOnAreClampedOrRefused) {
    // Each row sends a bad value through a setter or factory and reads back what the engine kept.
    // setStiffness(nan) after 5 leaves 5, while setDamping(-1) gives 0. setGrooveA(w) is refused
    // because the other end is already w, so x stays 0. 3e38 is finite but near the largest float,
    // about 3.4e38, so products with it overflow. steps() runs 30 steps of 1/60, half a second of
    // world time at normal speed. Results are compared as text, so the sign in the expected
    // rotation -0 counts.
    const std::vector<bindings_test::LuaCase> cases = {
        // Materials: below zero clamps to 0; not finite is refused (a new
        // shape takes 0, a setter keeps what it had).
        {"local b = dropped(cc.PhysicsBody:createBox({width = 2, height = 2}, "
         "{density = 1, restitution = -1, friction = -1})) return mat(b:getFirstShape():getMaterial()), "
         "moving(b)",
         "1/0/0, true"},
        {"local b = dropped(cc.PhysicsBody:createCircle(1, {density = 1, restitution = nan, friction = "
         "inf})) "
         "return mat(b:getFirstShape():getMaterial()), moving(b)",
         "1/0/0, true"},
        {"local b = cc.PhysicsBody:createEdgeChain(tri, {restitution = -inf, friction = nan}) "
         "return mat(b:getFirstShape():getMaterial())",
         "0/0/0"},
        {"local s = cc.PhysicsShapeCircle:create(1, {density = 1, restitution = 0.5, friction = 0.5}) "
         "s:setRestitution(-1) local r = s:getRestitution() s:setRestitution(nan):setFriction(inf) "
         "s:setMaterial({density = 2, restitution = 0.25, friction = -3}) local m = mat(s:getMaterial()) "
         "s:setMaterial({density = 2, restitution = nan, friction = 1}) return r, m, mat(s:getMaterial())",
         "0, 2/0.25/0, 2/0.25/1"},
        // Masses and moments: none that is not positive or not a number.
        {"local b = cc.PhysicsBody:create() b:setMass(-1) b:setMass(nan) b:setMoment(0) b:setMoment(nan) "
         "b:addMass(nan) b:addMoment(nan) return b:getMass(), b:getMoment()",
         "1, 200"},
        // An edge body (infinite mass) made dynamic falls as the heaviest body.
        {"local b = cc.PhysicsBody:createEdgeBox({width = 4, height = 4}) joinWorld(world, b, 50, 50) "
         "b:setDynamic(true) steps() return b:getMass() == inf, moving(b), b:getPosition().y < 50",
         "true, true, true"},
        // Resting twice, and again once asleep.
        {"local b = dropped(cc.PhysicsBody:createCircle(1)) b:setResting(true) b:setResting(true) steps() "
         "b:setResting(true) steps(1) return b:isResting()",
         "true"},
        // Motion that is not finite is refused.
        {"local b = cc.PhysicsBody:createCircle(1) joinWorld(world, b, nan, 0) b:setVelocity({x = inf, y = "
         "0}) "
         "b:setAngularVelocity(nan) b:applyForce({x = nan, y = 0}) "
         "b:applyImpulse({x = inf, y = 0}) b:applyTorque(nan) local p = b:getPosition() "
         "return p.x, b:getVelocity().x, b:getAngularVelocity(), b:getRotation()",
         "0, 0, 0, -0"},
        // Joints: a construct with a value Chipmunk cannot take gives none.
        {"local a, b = cc.PhysicsBody:create(), cc.PhysicsBody:create() "
         "return cc.PhysicsJointMotor:construct(a, b, nan), cc.PhysicsJointGear:construct(a, b, 0, 0), "
         "cc.PhysicsJointGear:construct(a, b, inf, 1), cc.PhysicsJointGroove:construct(a, b, w, w, v), "
         "cc.PhysicsJointSpring:construct(a, b, v, w, nan, 1), cc.PhysicsJointPin:construct(a, b, {x = "
         "inf}), "
         "cc.PhysicsJointLimit:construct(a, b, v, w, 0, nan), cc.PhysicsJointRotarySpring:construct(a, b, 1, "
         "inf), cc.PhysicsJointRatchet:construct(a, b, nan, 1), cc.PhysicsJointRotaryLimit:construct(a, b, "
         "-inf, 1), cc.PhysicsJointDistance:construct(a, b, v, {y = nan}), cc.PhysicsJointFixed:construct(a, "
         "b, "
         "{x = -inf})",
         "nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil, nil"},
        // ... and a setter keeps what it had; stiffness and damping clamp at 0.
        {"local a, b = cc.PhysicsBody:create(), cc.PhysicsBody:create() "
         "local g = cc.PhysicsJointGear:construct(a, b, 0, 2) g:setRatio(0):setRatio(nan):setPhase(inf) "
         "local m = cc.PhysicsJointMotor:construct(a, b, 3) m:setRate(nan) "
         "local l = cc.PhysicsJointLimit:construct(a, b, v, w, 1, 2) l:setMin(nan):setMax(inf) "
         "l:setAnchr1({x = nan}) local r = cc.PhysicsJointGroove:construct(a, b, v, w, v) "
         "r:setGrooveA(w):setGrooveB({x = nan}) "
         "return g:getRatio(), g:getPhase(), m:getRate(), l:getMin(), l:getMax(), l:getAnchr1().x, "
         "r:getGrooveA().x, r:getGrooveB().x",
         "2, 0, 3, 1, 2, 0, 0, 3"},
        {"local a, b = cc.PhysicsBody:create(), cc.PhysicsBody:create() "
         "local s = cc.PhysicsJointSpring:construct(a, b, v, w, -3, -4) local k, d = s:getStiffness(), "
         "s:getDamping() s:setStiffness(5):setStiffness(nan):setDamping(-1):setRestLength(inf) "
         "local t = cc.PhysicsJointRotarySpring:construct(a, b, -1, 2) t:setDamping(inf):setRestAngle(nan) "
         "return k, d, s:getStiffness(), s:getDamping(), s:getRestLength(), t:getStiffness(), "
         "t:getDamping(), "
         "t:getRestAngle()",
         "0, 0, 5, 0, 5, 0, 2, 0"},
        // Joints no body can give way to wait outside the world's space:
        // angle joints between bodies kept from turning, any joint between
        // static bodies. A body turning again lets its motor drive it.
        {"local a, b = inWorld(cc.PhysicsBody:createCircle(1), cc.PhysicsBody:createCircle(1)) "
         "a:setRotationEnable(false) b:setRotationEnable(false) "
         "for _, j in ipairs({cc.PhysicsJointFixed:construct(a, b, v), cc.PhysicsJointGear:construct(a, b, "
         "0, 1), "
         "cc.PhysicsJointRotarySpring:construct(a, b, 1, 1)}) do world:addJoint(j) end steps() "
         "return moving(a), moving(b)",
         "true, true"},
        {"local a, b = inWorld(cc.PhysicsBody:createCircle(1), cc.PhysicsBody:createCircle(1)) "
         "a:setRotationEnable(false) b:setRotationEnable(false) "
         "world:addJoint(cc.PhysicsJointMotor:construct(a, b, 2)) steps() local still = "
         "b:getAngularVelocity() "
         "b:setRotationEnable(true) steps() return still, moving(a), b:getAngularVelocity() ~= 0",
         "0, true, true"},
        {"local a, b = inWorld(cc.PhysicsBody:create(), cc.PhysicsBody:create()) a:setDynamic(false) "
         "b:setDynamic(false) world:addJoint(cc.PhysicsJointPin:construct(a, b, v)) "
         "world:addJoint(cc.PhysicsJointDistance:construct(a, b, v, w)) "
         "world:addJoint(cc.PhysicsJointGroove:construct(a, b, v, w, v)) steps() return a:getPosition().y",
         "0"},
        // Finite values whose motion would overflow stop the body instead.
        {"local a, b = inWorld(cc.PhysicsBody:createCircle(1), cc.PhysicsBody:createCircle(1)) "
         "joinWorld(world, b, 3, 4) world:addJoint(cc.PhysicsJointSpring:construct(a, b, v, v, 3e38, 3e38)) "
         "joinWorld(world, a, -50, 0) steps(60) return moving(a), moving(b)",
         "true, true"},
        {"local b = cc.PhysicsBody:createCircle(1, {density = 1, restitution = 3e38}) "
         "b:setVelocity({x = 0, y = -3e38}) dropped(b) return moving(b)",
         "true"},
        {"world:setSpeed(3e38) local b = dropped(cc.PhysicsBody:createBox({width = 1, height = 1})) "
         "return moving(b)",
         "true"},
    };
    // Has to be registered before the first script runs, because kSteppedWorld itself calls
    // joinWorld to place the floor. The lambda captures nothing, which is what lets it convert to
    // a plain Lua C function.
    lua_register(L, "joinWorld", [](lua_State* state) -> int {
        // The cast does not check the class of the userdata, so a script has to pass the world
        // first and the body second.
        auto* world = static_cast<veng::PhysicsWorld*>(tolua_tousertype(state, 1, nullptr));
        auto* body = static_cast<veng::PhysicsBody*>(tolua_tousertype(state, 2, nullptr));
        // A missing world or body makes the call do nothing, without a Lua error. A script with
        // such a mistake shows up through its expected values alone.
        if (!world || !body) return 0;
        // The body is added before it is moved. Some rows call joinWorld again on a body that
        // inWorld has already added, just to give it a position, so adding a body twice has to do
        // no harm.
        world->addBody(body);
        // The position is set only when both coordinates are given. They are passed on unchecked,
        // so the row that gives nan as x really reaches setPosition with it, and the refusal it
        // expects is the engine's.
        if (lua_gettop(state) >= 4)
            body->setPosition(veng::Vec2(float(lua_tonumber(state, 3)), float(lua_tonumber(state, 4))));
        // Returns nothing to Lua, which is why the helpers inWorld and dropped return the bodies
        // themselves.
        return 0;
    });
    // Running the whole prelude again gives each row its own scene, world and floor. Changes such
    // as setSpeed(3e38) therefore end with the row that made them.
    for (const auto& c : cases) EXPECT_EQ(c.expected, run(std::string(kSteppedWorld) + c.code)) << c.code;

    // Chipmunk holds the clamped coefficients, not the script's.
    run("clamped = cc.PhysicsShapeCircle:create(1, {restitution = -1, friction = 2}) "
        "clamped:setFriction(-2)");
    // The engine's getters could report a clamped value while Chipmunk still held the raw one, so
    // the shape is fetched to ask Chipmunk itself.
    auto* shape = global<veng::PhysicsShapeCircle>("clamped");
    ASSERT_NE(shape, nullptr);
    // Elasticity is Chipmunk's name for restitution. The shape was created with -1, so this covers
    // the clamp made at creation.
    EXPECT_EQ(0, cpShapeGetElasticity(shape->chipmunkShapes()[0]));
    // The shape started with friction 2 and was then set to -2. A result of 0 shows that the
    // setter both clamped the value and passed it on, since a skipped update would leave 2.
    EXPECT_EQ(0, cpShapeGetFriction(shape->chipmunkShapes()[0]));
    run("clamped = nil");
}

// A joint ends with either body (and with its world): the script's userdata
// is cut loose instead of reaching freed memory.
TEST_F(PhysicsBindingsTest, JointsTheEngineEndsAreCutLoose) {
    // The two bodies are created inside the call and no Lua variable keeps them. Just the joint's
    // userdata is stored, so the script can still reach the joint after its bodies have ended.
    run("j1 = cc.PhysicsJointPin:construct(cc.PhysicsBody:create(), cc.PhysicsBody:create(), {})");
    // Nothing else retains the bodies, so draining the pool ends them, and the joint ends with
    // them.
    bindings_test::drainPool();
    // j1 is still a userdata, but it no longer points at a joint, so the call is refused as a bad
    // self. getTag belongs to the base class, which is why the message names PhysicsJoint and not
    // PhysicsJointPin.
    EXPECT_EQ("invalid 'self' in function 'lua_veng_physics_PhysicsJoint_getTag'",
              run("return err(j1.getTag, j1)"));

    // A world without a scene, owned by this test and deleted by hand further down to see what its
    // end does to the bodies.
    auto* world = new veng::PhysicsWorld(nullptr);
    // The three joints link the pairs a-b, b-c and a-c. Ending j2 by itself and then removing b,
    // which ends j3, leaves j4 alive for the last step.
    run("a, b, c = cc.PhysicsBody:create(1), cc.PhysicsBody:create(1), cc.PhysicsBody:create(1) "
        "j2 = cc.PhysicsJointDistance:construct(a, b, {}, {x = 1}) "
        "j3 = cc.PhysicsJointMotor:construct(b, c, 1) j4 = cc.PhysicsJointGear:construct(a, c, 0, 1)");
    // The pool is not drained again in this test, so these plain pointers remain usable after b
    // has left the world.
    auto* a = global<veng::PhysicsBody>("a");
    auto* b = global<veng::PhysicsBody>("b");
    auto* c = global<veng::PhysicsBody>("c");
    for (veng::PhysicsBody* body : {a, b, c}) world->addBody(body);
    world->addJoint(global<veng::PhysicsJoint>("j2"));
    // j4 is not added to the world. Its end further down therefore comes through its bodies and
    // not through a list of joints in the world.
    world->addJoint(global<veng::PhysicsJoint>("j3"));
    EXPECT_EQ(a->getWorld(), world);
    // Leaving the world ends the joint; removing a body ends its joints.
    EXPECT_EQ("invalid 'self' in function 'lua_veng_physics_PhysicsJoint_getTag'",
              run("j2:removeFormWorld() return err(j2.getTag, j2)"));
    // By now j2 is gone, so j3 is the last joint of b. Removing b from the world ends j3 as well,
    // and b's own list must be empty afterwards instead of keeping a dead entry.
    EXPECT_EQ("invalid 'self' in function 'lua_veng_physics_PhysicsJointMotor_getRate', 0",
              run("b:removeFromWorld() return err(j3.getRate, j3), #b:getJoints()"));
    // The body itself lives on after leaving; only its link to the world is cleared.
    EXPECT_EQ(nullptr, b->getWorld());
    // The world's end removes its bodies, and so their last joint.
    delete world;
    // The two lengths are added so that one 0 covers both bodies: neither a nor c may still list
    // j4.
    EXPECT_EQ("invalid 'self' in function 'lua_veng_physics_PhysicsJoint_getTag', 0",
              run("return err(j4.getTag, j4), #a:getJoints() + #c:getJoints()"));
    run("a, b, c, j1, j2, j3, j4 = nil");
}

// The world of a scene: its generated setters and lookups, and the queries
// that call a Lua function per shape found.
TEST_F(PhysicsBindingsTest, WorldLookupsAndQueries) {
    // This scene serves as the value getScene returns; the world under test is made separately.
    // The reference taken here is given back at the end of the test.
    veng::Scene* scene = veng::Scene::create();
    scene->retain();
    // A world is made once Chipmunk is open, as a scene with physics makes it.
    ASSERT_TRUE(veng::chipmunk::loadChipmunk());
    // The test owns this world. It must be ended before the scene is released, because it was made
    // with a pointer to that scene.
    auto* world = new veng::PhysicsWorld(scene);
    // Pushes the world as a Lua value, which the next call takes off the stack and stores as a
    // global for the scripts.
    binding::push_result(L, world);
    lua_setglobal(L, "world");
    binding::push_result(L, scene);
    lua_setglobal(L, "scene");
    run("box = cc.PhysicsBody:createBox({width = 10, height = 10}) box:setTag(3) "
        "other = cc.PhysicsBody:createCircle(1) other:setTag(4)");
    // The box stays at the origin and covers -5 to 5 on both axes. The circle of radius 1 goes to
    // (50, 50), away from the box, so a point query can hit one without the other.
    world->addBody(global<veng::PhysicsBody>("box"));
    global<veng::PhysicsBody>("other")->setPosition(veng::Vec2(50, 50));
    world->addBody(global<veng::PhysicsBody>("other"));
    // The rows share one world and run in order; the gravity of -98 and the speed of 2 set in the
    // first row also drive the steps below. The ray from x = -100 to x = 100 enters the box at x =
    // -5, so its fraction is 95 / 200 = 0.475, and at y = 0 it misses the circle. The rectangle
    // covers both bodies: a handler that returns 1 is called twice, while one that returns 0.5
    // counts as a stop and is called once. A query with an unreadable rectangle must not keep its
    // function.
    expectTable({
        {"local g = world:setGravity({x = 0, y = -98}):setSpeed(2):getGravity() "
         "return tolua.type(world), g.x, g.y, world:getSpeed(), world:getSubsteps(), world:isAutoStep()",
         "cc.PhysicsWorld, 0, -98, 2, 1, true"},
        {"return cc.PhysicsWorld.DEBUGDRAW_NONE, cc.PhysicsWorld.DEBUGDRAW_ALL, "
         "world:setDebugDrawMask(cc.PhysicsWorld.DEBUGDRAW_ALL):getDebugDrawMask(), cc.PhysicsDebugDraw.new",
         "0, 7, 7, nil"},
        {"return rawequal(world:getScene(), scene), tolua.type(world:getScene())", "true, cc.Scene"},
        {"return err(world.getScene, world, 1)",
         "getScene has wrong number of arguments: 1, was expecting 0 \n"},
        {"return world:getShape({x = 100, y = 100}), #world:getShapes({x = 100, y = 100}), "
         "tolua.type(world:getShape({x = 1, y = 1})), #world:getShapes({x = 0, y = 0}), "
         "#world:getAllBodies(), "
         "rawequal(world:getBody(3), box), rawequal(box:getWorld(), world)",
         "nil, 0, cc.PhysicsShapeBox, 1, 2, true, true"},
        // Queries: over empty space the world comes back; after a call, nil.
        {"local n = 0 local r = world:queryPoint(function() n = n + 1 end, {x = 100, y = 100}) "
         "return rawequal(r, world), n",
         "true, 0"},
        {"local got local r = world:queryPoint(function(w, s) got = {w, s} return true end, {x = 1, y = 1}) "
         "return r, rawequal(got[1], world), rawequal(got[2], box:getFirstShape())",
         "nil, true, true"},
        {"local n = 0 local r = world:rayCast(function() n = n + 1 return true end, {x = -100, y = 0}, "
         "{x = 100, y = 0}) return r, n, world:queryRect(function() return true end, "
         "{x = -50, y = -50, width = 100, height = 100})",
         "nil, 1, nil"},
        {"local n = 0 world:queryRect(function() n = n + 1 return 1 end, {x = -50, y = -50, width = 100, "
         "height = 100}) return n",
         "2"},
        {"local n = 0 world:queryRect(function() n = n + 1 return 0.5 end, {x = -50, y = -50, width = 100, "
         "height = 100}) return n",
         "1"},
        {"local before = ids() local f = function() end "
         "return select('#', world:queryRect(f, 5)), ids() - before, holds(f)",
         "0, 0, false"},
        {"local info world:rayCast(function(w, i) info = i return true end, {x = -100, y = 0}, {x = 100, y = "
         "0}) "
         "local keys = {} for k in pairs(info) do keys[#keys + 1] = k end table.sort(keys) "
         "return table.concat(keys, ' '), rawequal(info.shape, box:getFirstShape()), info.contact.x, "
         "info.ended.x, close(info.fraction, 0.475)",
         "contact ended fraction normal shape start, true, -5, 100, true"},
        {"return err(world.queryPoint, world, print)",
         "queryPoint has wrong number of arguments: 1, was expecting 3 \n"},
        {"return err(world.rayCast, world, print, {})",
         "rayCast has wrong number of arguments: 2, was expecting 4 \n"},
        {"return err(world.removeBody, world, {})",
         "cc.PhysicsWorld:removeBody has wrong number of arguments: 1, was expecting 1 \n"},
        {"return err(world.setGravity, world, 1)",
         "invalid arguments in function 'lua_veng_physics_PhysicsWorld_setGravity'"},
    });
    // Stepping moves a body under gravity; removing by tag and by body.
    EXPECT_EQ(
        "true, true, 0, nil",
        run("world:step(0.1):step(0.1) local y = other:getPosition().y - 50 local v = other:getVelocity().y "
            "world:removeBody(3) world:removeBody(other) "
            "return y < 0, v < 0, #world:getAllBodies(), box:getWorld()"));
    // The bodies have already left the world through the script above, so the globals can be
    // cleared before the world ends.
    run("box, other = nil, nil");
    // Lua still has a userdata for this world. Ending it through deletePlainObject cuts that
    // userdata loose, as the next check shows.
    veng::deletePlainObject(world);
    EXPECT_EQ("invalid 'self' in function 'lua_veng_physics_PhysicsWorld_getSpeed'",
              run("return err(world.getSpeed, world)"));
    run("world, scene = nil, nil");
    // Balances the retain at the top. It comes after the world has ended, so the world's pointer
    // to the scene stays valid for as long as the world exists.
    scene->release();
}

// One stepped scene for the four contact kinds: two overlapping boxes in the
// world of a scene made with physics, a listener with a Lua handler for each
// kind, and what the handlers see and answer.
TEST_F(PhysicsBindingsTest, ContactHandlersInASteppedScene) {
    // Box a covers x from -5 to 5, and b, shifted by 8, covers 3 to 13, so they overlap by 2 and
    // touch in the first step. Gravity is 0, so nothing else moves them. Automatic stepping is
    // off, so contacts arise only in the explicit world:step calls. The nodes are retained because
    // a later row takes nb out of the scene and puts it back. An empty result means that the
    // script raised no error.
    EXPECT_EQ(
        "",
        run("scene = cc.Scene:createWithPhysics() scene:retain() world = scene:getPhysicsWorld() "
            "world:setGravity({x = 0, y = 0}) "
            "a = cc.PhysicsBody:createBox({width = 10, height = 10}) a:setContactTestBitmask(-1) "
            "b = cc.PhysicsBody:createBox({width = 10, height = 10}, {density = 1, restitution = 0, friction "
            "= 0.5}, {x = 8, y = 0}) "
            "world:setAutoStep(false) na = cc.Node:create() na:retain() na:setPhysicsBody(a) "
            "scene:addChild(na) "
            "nb = cc.Node:create() nb:retain() nb:setPhysicsBody(b) scene:addChild(nb) "
            "listener = cc.EventListenerPhysicsContact:create() "
            "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1) "
            "n = {begin = 0, pre = 0, post = 0, separate = 0, firstPre = 0} answer = false"));
    veng::Director* director = veng::Director::getInstance();
    // The new scene takes over during the next main loop. Only then do the nodes enter it and
    // their bodies join the world, so the loop has to run before the first step.
    director->replaceScene(global<veng::Scene>("scene"));
    director->mainLoop();
    // The rows build on one another through globals and must keep their order. Handler kinds 53 to
    // 56 stand for begin, pre-solve, post-solve and separate, and the contact reports them as
    // event codes 1 to 4. 53.9 is cut to 53, and 57 is refused without keeping the function. A
    // second handler for 54 replaces the first, so firstPre is no longer held and its count stays
    // 0. While answer is false, two steps give one begin call and no pre-solve call. In the last
    // row the handler still sees the body and shape it asked to remove.
    expectTable({
        {"return tolua.type(world), rawequal(world:getScene(), scene)", "cc.PhysicsWorld, true"},
        {"local before = ids() local r = {listener:registerScriptHandler(function() end, 57)} "
         "return #r, ids() - before",
         "0, 0"},
        {"return err(listener.registerScriptHandler, listener, print)",
         "'registerScriptHandler' has wrong number of arguments: 1, was expecting 2\n"},
        {"listener:registerScriptHandler(function(c) n.begin = n.begin + 1 "
         "  seen = {tolua.type(c), c:getEventCode(), c:getContactData(), rawequal(c:getPreContactData(), c), "
         "    rawequal(c:getShapeA(), a:getFirstShape()) or rawequal(c:getShapeB(), a:getFirstShape())} "
         "  return answer end, 53.9) "
         "firstPre = function() n.firstPre = n.firstPre + 1 return true end "
         "listener:registerScriptHandler(firstPre, 54) "
         "listener:registerScriptHandler(function(c, s) n.pre = n.pre + 1 keptPre = s "
         "  local chained = s:setFriction(0.2):setRestitution(1) "
         "  pre = {rawequal(chained, s), tolua.type(s), s.retain, close(s:getFriction(), 0.2), "
         "    s:getRestitution(), c:getEventCode()} "
         "  return true end, 54) "
         "listener:registerScriptHandler(function(c, s) n.post = n.post + 1 keptPost = s "
         "  post = {tolua.type(s), close(s:getFriction(), 0.2), c:getEventCode()} end, 55) "
         "listener:registerScriptHandler(function(c) n.separate = n.separate + 1 sep = c:getEventCode() end, "
         "56) "
         "return holds(firstPre)",
         "false"},
        // Begin answers false: the pair never reaches pre-solve.
        {"world:step(1 / 60) world:step(1 / 60) local d = seen[3] "
         "return n.begin, n.pre, n.post, seen[1], seen[2], #d.points > 0, d.POINT_MAX, math.abs(d.normal.x), "
         "seen[4], "
         "seen[5]",
         "1, 0, 0, cc.PhysicsContact, 1, true, 4, 1, true, true"},
        // The pair separates as a body leaves; back in and answered true, the
        // contact goes on through the second pre-solve function only.
        {"world:removeBody(b) local s = n.separate scene:removeChild(nb) scene:addChild(nb) answer = true "
         "world:step(1 / 60) "
         "return s, sep, n.begin, n.pre > 0, n.post > 0, n.firstPre, table.concat({tostring(pre[1]), pre[2], "
         "tostring(pre[3]), tostring(pre[4]), pre[5], pre[6]}, ' '), post[1], post[2], post[3]",
         "1, 4, 2, true, true, 0, true cc.PhysicsContactPreSolve nil true 1 2, cc.PhysicsContactPostSolve, "
         "true, 3"},
        // A record kept past its handler is cut loose.
        {"return err(keptPre.getFriction, keptPre), err(keptPost.getRestitution, keptPost)",
         "invalid 'self' in function 'lua_veng_physics_PhysicsContactPreSolve_getFriction', invalid 'self' "
         "in "
         "function 'lua_veng_physics_PhysicsContactPostSolve_getRestitution'"},
        // Changes a handler asks for during the step happen once it ends.
        {"listener:registerScriptHandler(function(c, s) "
         "  world:removeBody(b) a:removeShape(a:getFirstShape()) "
         "  inside = {rawequal(b:getWorld(), world), #a:getShapes()} return true end, 54) "
         "local s = n.separate world:step(1 / 60) "
         "return inside[1], inside[2], b:getWorld(), #a:getShapes(), n.separate - s, #world:getAllBodies()",
         "true, 1, nil, 0, 1, 1"},
    });
    // The dispatcher belongs to the director, which outlives this test, so a listener left in it
    // would still be called in later tests. The two release calls match the retain calls made
    // during setup.
    run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener) na:release() "
        "nb:release() "
        "listener, keptPre, keptPost, a, b, na, nb, firstPre = nil, nil, nil, nil, nil, nil, nil, nil");
    // An empty scene takes the place of the tested one, so that the director lets go of it. As
    // before, the change takes effect in the loop that follows.
    director->replaceScene(veng::Scene::create());
    director->mainLoop();
    // The scene's world goes with it; Lua's userdata of the world is cut loose.
    run("scene:release() scene = nil collectgarbage() collectgarbage()");
    // Gives up the references still waiting in the pool. After this nothing keeps the scene, and
    // its world ends with it.
    bindings_test::drainPool();
    // The global world is still set, so this reaches the binding with a userdata whose object has
    // ended.
    EXPECT_EQ("invalid 'self' in function 'lua_veng_physics_PhysicsWorld_getSpeed'",
              run("return err(world.getSpeed, world)"));
    run("world = nil");
}

// Registering a contact handler stores a callback into the listener: an
// object of another class, an ended listener or no object at all is refused
// as self, whatever the kind, and nothing is stored.
TEST_F(PhysicsBindingsTest, ContactHandlersRefuseAForeignSelf) {
    // Those the pool would end are kept until the test releases them.
    EXPECT_EQ(run("director = cc.Director:getInstance() "
                  "foreign = {cc.Sprite:create(), cc.Node:create(), director:getScheduler(), director, "
                  "  director:getEventDispatcher(), cc.EventListenerCustom:create('x', print)} "
                  "kept = {foreign[1], foreign[2], foreign[6]} "
                  "for _, o in ipairs(kept) do o:retain() end "
                  "local classes = {} for i, o in ipairs(foreign) do classes[i] = tolua.type(o) end "
                  "return table.concat(classes, ' ')"),
              "cc.Sprite cc.Node cc.Scheduler cc.Director cc.EventDispatcher cc.EventListenerCustom");
    // Adds three more values that are no live listener: one that has ended, a number and a string.
    // The retain and release cancel out, which leaves the listener with just its reference in the
    // pool.
    EXPECT_EQ(run("local ended = cc.EventListenerPhysicsContact:create() ended:retain() ended:release() "
                  "foreign[#foreign + 1] = ended foreign[#foreign + 1] = 0 foreign[#foreign + 1] = 'x'"),
              "");
    // Ends the listener added last. The sprite, the node and the custom listener survive because
    // the script retained them.
    bindings_test::drainPool();
    // The list has 6 + 3 = 9 entries, and the loop runs one index further so that nil is tried as
    // well. That makes 10 values times the 5 kinds 53 to 57, so 50 refusals. 57 is not a valid
    // kind, yet it must give the same message, which shows that self is checked first. Every call
    // passes a new function, so an unchanged ids() shows that none was stored.
    EXPECT_EQ(run("local register = cc.EventListenerPhysicsContact.registerScriptHandler "
                  "local before, refused, selves = ids(), 0, #foreign + 1 "
                  "for i = 1, selves do for kind = 53, 57 do "
                  "  if err(register, foreign[i], function() end, kind) == \"invalid 'self' in function "
                  "'lua_veng_physics_EventListenerPhysicsContact_registerScriptHandler'\" then "
                  "refused = refused + 1 end "
                  "end end "
                  "return refused == selves * 5, ids() - before"),
              "true, 0");
    // The objects are as they were: the director still runs its loop.
    veng::Director::getInstance()->mainLoop();
    // Runs the loop once more through the binding, then returns the three references taken at the
    // start. The globals are cleared so that no later script can reach these objects.
    EXPECT_EQ(run("director:mainLoop() for _, o in ipairs(kept) do o:release() end "
                  "foreign, kept, director = nil, nil, nil"),
              "");
}

// The contact listener forms and their filters, and their messages.
TEST_F(PhysicsBindingsTest, ContactListenerFormsFilter) {
    // s1 has group 2 and belongs to b1, s2 belongs to b2 with its group left at the default, and
    // s3 has no body at all. These differences are what the filters below tell apart.
    run("s1 = cc.PhysicsShapeCircle:create(1) s1:setGroup(2) s2 = cc.PhysicsShapeCircle:create(1) "
        "b1 = cc.PhysicsBody:create() b1:addShape(s1) b2 = cc.PhysicsBody:create() b2:addShape(s2) "
        "s3 = cc.PhysicsShapeCircle:create(1)");
    // The group 2.9 is cut to 2. A group listener matches as soon as one of the two shapes has its
    // group, and a nil shape simply does not match, so (nil, s1) is true. The body and shape
    // listeners accept their pair in either order. A body listener made with two nils matches
    // nothing here, and s3 without a body cannot match b2. A wrong count and a wrong type give
    // different messages.
    expectTable({
        {"local g = cc.EventListenerPhysicsContactWithGroup:create(2.9) "
         "return tolua.type(g), g:hitTest(s1, s2), g:hitTest(s2, s3), g:hitTest(nil, s1)",
         "cc.EventListenerPhysicsContactWithGroup, true, false, true"},
        {"local none = cc.EventListenerPhysicsContactWithBodies:create(nil, nil) "
         "local pair = cc.EventListenerPhysicsContactWithBodies:create(b1, b2) "
         "return tolua.type(none), none:hitTest(s1, s2), pair:hitTest(s2, s1), pair:hitTest(s1, s3)",
         "cc.EventListenerPhysicsContactWithBodies, false, true, false"},
        {"local l = cc.EventListenerPhysicsContactWithShapes:create(s1, s2) "
         "return tolua.type(l), l:hitTest(s2, s1), l:hitTest(s1, s3), type(l.registerScriptHandler)",
         "cc.EventListenerPhysicsContactWithShapes, true, false, function"},
        {"local l = cc.EventListenerPhysicsContactWithGroup:create(1) return err(l.hitTest, l, s1, s2, s3)",
         "cc.EventListenerPhysicsContactWithGroup:hitTest has wrong number of arguments: 3, was expecting 2 "
         "\n"},
        {"local l = cc.EventListenerPhysicsContactWithBodies:create(nil, nil) return err(l.hitTest, l, 1, "
         "s1)",
         "invalid arguments in function 'lua_veng_physics_EventListenerPhysicsContactWithBodies_hitTest'"},
        {"return err(cc.EventListenerPhysicsContactWithBodies.create, "
         "cc.EventListenerPhysicsContactWithBodies, "
         "b1, s1)",
         "invalid arguments in function 'lua_veng_physics_EventListenerPhysicsContactWithBodies_create'"},
        {"return err(cc.EventListenerPhysicsContactWithShapes.create, "
         "cc.EventListenerPhysicsContactWithShapes, "
         "s1)",
         "cc.EventListenerPhysicsContactWithShapes:create has wrong number of arguments: 1, was expecting "
         "2\n "},
        // No constructor of their own: "new" is their bases'.
        {"return rawget(cc.PhysicsContact, 'new'), cc.PhysicsContact.new == cc.EventCustom.new, "
         "rawget(cc.EventListenerPhysicsContact, 'new'), tolua.type(cc.EventListenerPhysicsContact:create())",
         "nil, true, nil, cc.EventListenerPhysicsContact"},
    });
    // Clears the globals so that later scripts cannot pick up these shapes and bodies.
    run("s1, s2, s3, b1, b2 = nil, nil, nil, nil, nil");
}

// A scene made with physics steps its world with the director's frames, at
// the world's update rate and only while it steps by itself, and moves the
// nodes of its bodies; a node's body joins when the node enters the scene
// and leaves when it exits.
TEST_F(PhysicsBindingsTest, SceneWorldStepsWithTheDirector) {
    // The director is shared by the whole process, so the test puts an empty scene in its place
    // again at the end.
    veng::Director* director = veng::Director::getInstance();
    veng::Scene* scene = veng::Scene::createWithPhysics();
    // Keeps the scene alive past its replacement, so that the test decides when the scene and its
    // world end.
    scene->retain();
    veng::PhysicsWorld* world = scene->getPhysicsWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getScene(), scene);
    // The counterpart to the scene above: one created the plain way has no world, so callers of
    // getPhysicsWorld must expect null.
    EXPECT_EQ(veng::Scene::create()->getPhysicsWorld(), nullptr);
    // The parent is moved to x = 100 so that the node's own position and its position in the world
    // differ. Without it, a mix-up of the two spaces would go unnoticed.
    veng::Node* parent = veng::Node::create();
    parent->setPosition(veng::Vec2(100, 0));
    scene->addChild(parent);
    veng::Node* node = veng::Node::create();
    node->setPosition(veng::Vec2(10, 200));
    parent->addChild(node);
    veng::PhysicsBody* body = veng::PhysicsBody::createCircle(5);
    node->setPhysicsBody(body);
    EXPECT_EQ(body->getNode(), node);
    EXPECT_EQ(body->getWorld(), nullptr);  // the node is not running yet

    // Makes the scene the running one. The node enters with it, and that is what puts the body
    // into the world.
    director->replaceScene(scene);
    director->mainLoop();
    // The updates below would prove nothing for a body outside the world, so the test stops here
    // if it did not join.
    ASSERT_EQ(body->getWorld(), world);
    // The parent's 100 plus the node's 10: the body works in world coordinates.
    EXPECT_FLOAT_EQ(110, body->getPosition().x);

    // With a rate of 2 the world steps on every second update, so the first of the next two calls
    // must leave the velocity exactly as it is.
    world->setUpdateRate(2);
    const float v0 = body->getVelocity().y;
    world->update(0.1f);
    EXPECT_EQ(v0, body->getVelocity().y);  // one frame of two
    world->update(0.1f);
    // Gravity points down by default, so a step that did run makes the vertical velocity smaller.
    EXPECT_LT(body->getVelocity().y, v0);
    // Back to one step per update, which the checks after this rely on.
    world->setUpdateRate(1);
    world->update(0.1f);
    // The node started at y = 200. The step moved the body, and the node has followed it.
    EXPECT_LT(node->getPosition().y, 200);
    // The body is at x = 110, so the node must get that position converted back into its parent's
    // space. Copying the body's x would give 110 here.
    EXPECT_FLOAT_EQ(10, node->getPosition().x);  // in its parent's space
    // Each round turns off one cause of stepping and keeps the other: first no automatic steps at
    // speed 1, then automatic steps at speed 0. Automatic stepping is left on after the loop.
    for (bool autoStep : {false, true}) {
        // Not stepping by itself, or at speed 0, the world stands still.
        world->setAutoStep(autoStep);
        world->setSpeed(autoStep ? 0 : 1);
        const float velocity = body->getVelocity().y;
        world->update(0.1f);
        // Exact equality is right here, since no step may run and so the value may not change at
        // all. The flag is printed to tell the two rounds apart.
        EXPECT_EQ(velocity, body->getVelocity().y) << autoStep;
    }
    // The last round left the speed at 0, which would hold the world still for the rest of the
    // test.
    world->setSpeed(1);
    // Substeps: a body at rest moves within one update of several steps.
    veng::PhysicsBody* other = veng::PhysicsBody::createCircle(5);
    // Kept by the test itself, because the body has no node and is removed from the world again
    // before the release below.
    other->retain();
    world->addBody(other);
    // A Chipmunk step moves bodies by their old velocity before it applies gravity. A body at rest
    // therefore stays where it is in a single step and moves from the second one on, so its fall
    // within one update shows that several steps ran.
    world->setSubsteps(4);
    world->update(0.1f);
    EXPECT_LT(other->getPosition().y, 0);
    world->removeBody(other);
    other->release();
    // Restores the single step per update before the director's own frame is tested.
    world->setSubsteps(1);

    // The director's frame steps it.
    const float y = node->getPosition().y;
    // Lets real time pass, so that the next frame has a time difference to step the world by. Two
    // loops in quick succession could leave too little movement to measure.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    director->mainLoop();
    EXPECT_LT(node->getPosition().y, y);

    // Off the scene, the body leaves the world and the node keeps it.
    node->retain();
    // setPhysicsBody(nullptr) below drops the node's reference, and the body is still examined
    // after that.
    body->retain();  // the node held the last reference
    // Leaving the running scene takes the body out of the world, but the tie between node and body
    // remains, so the node could enter a scene again with the same body.
    node->removeFromParent();
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(node->getPhysicsBody(), body);
    // Only this call ends the tie, and it must also clear the body's pointer back to the node.
    node->setPhysicsBody(nullptr);
    EXPECT_EQ(body->getNode(), nullptr);
    body->release();
    node->release();

    // Gives Lua a userdata for the world while the world is still alive, so that its state after
    // the scene's end can be checked.
    binding::push_result(L, world);
    lua_setglobal(L, "world");
    // The director has to let go of the scene first. The release after the loop and the drained
    // pool then remove what is left, and the world ends with its scene.
    director->replaceScene(veng::Scene::create());
    director->mainLoop();
    scene->release();
    bindings_test::drainPool();
    // The global still holds a userdata, but its world is gone, so even a plain getter is refused
    // instead of reading freed memory.
    EXPECT_EQ("invalid 'self' in function 'lua_veng_physics_PhysicsWorld_getScene'",
              run("return err(world.getScene, world)"));
    run("world = nil");
}

}  // namespace
