// The 3-D physics classes from Lua: their registration, the constraint
// kinds with their overloads, defaults and messages, and the rigid bodies
// and shapes over Bullet with the values Bullet hands back.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "bindings/lua_module_entries.h"
#include "engine/physics3d/Physics3DComponent.h"
#include "engine/physics3d/Physics3DConstraint.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

using bindings_test::RegisteredClass;

// body(): a dynamic unit box; I: the identity; T5: a move of 5 along x;
// v(t): a vector as text, rounded; m15: a matrix one number short.
const char* const kPhysics3DPrelude =
    "local function box() return cc.Physics3DShape:createBox({x = 1, y = 1, z = 1}) end\n"
    "local function body() return cc.Physics3DRigidBody:create({mass = 1, shape = box()}) end\n"
    "local I = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}\n"
    "local T5 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}\n"
    "local m15 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}\n"
    "local function r(x) return ('%.3g'):format(x) end\n"
    "local function v(t) return r(t.x) .. ' ' .. r(t.y) .. ' ' .. r(t.z) end\n";

// Each test hands Lua chunks to run or expectTable and compares the returned values as text joined
// by a comma and a space. The prelude defines locals, which Lua shows only inside their own chunk,
// so a value that a later run or a C++ lookup needs has to be a Lua global, as h, c, s and b are
// in the tests below.
class Physics3DBindingsTest : public bindings_test::LuaCallTest {
protected:
    Physics3DBindingsTest() : LuaCallTest(kPhysics3DPrelude) {}

    void SetUp() override {
        // The base SetUp comes first because both module entries work on L. The 3-D module opens
        // before the physics module, whose PhysicsSprite3D names Sprite3D as its base.
        LuaCallTest::SetUp();
        lua_veng_3d_open(L);
        lua_veng_physics3d_open(L);
    }

    // Fetches a constraint from a Lua global and returns the Bullet object behind it as type C, so
    // a test can read values straight from Bullet instead of through the binding's getters. The
    // result is borrowed and must not be deleted.
    template <class C>
    C* nativeOf(const char* global) {
        auto* constraint = this->global<veng::Physics3DConstraint>(global);
        // The static_cast checks nothing at run time: C has to be the Bullet class that the global
        // was created as, for instance btHingeConstraint for a hinge. A missing global gives null,
        // and so does a constraint without a Bullet object, which is why callers assert the result
        // before using it.
        return constraint ? static_cast<C*>(constraint->getbtContraint()) : nullptr;
    }
};

TEST_F(Physics3DBindingsTest, TwelveClassesAfterTheirBasesWithTheirMethods) {
    // One expected registration: the C++ type with its Lua name and base name, and the number of
    // functions that the class table itself must hold.
    struct Case {
        RegisteredClass cls;
        int methods;  // generated and added
    };
    // A base from this list stands before the classes derived from it, so Physics3DObject precedes
    // Physics3DRigidBody. The sums keep the two sources of methods apart: 50 + 1 means that 51
    // functions are counted for the rigid body. Adding or removing a binding means changing the
    // number here.
    const Case cases[] = {
        {{typeid(veng::Physics3DConstraint), "Physics3DConstraint", "Ref"}, 12},
        {{typeid(veng::Physics3D6DofConstraint), "Physics3D6DofConstraint", "Physics3DConstraint"}, 13},
        {{typeid(veng::Physics3DObject), "Physics3DObject", "Ref"}, 10 + 1},
        {{typeid(veng::Physics3DRigidBody), "Physics3DRigidBody", "Physics3DObject"}, 50 + 1},
        {{typeid(veng::Physics3DWorld), "Physics3DWorld", "Ref"}, 15 + 1},
        {{typeid(veng::Physics3DSliderConstraint), "Physics3DSliderConstraint", "Physics3DConstraint"}, 66},
        {{typeid(veng::Physics3DComponent), "Physics3DComponent", "Component"}, 8 + 1},
        {{typeid(veng::Physics3DConeTwistConstraint), "Physics3DConeTwistConstraint", "Physics3DConstraint"},
         19},
        {{typeid(veng::Physics3DPointToPointConstraint), "Physics3DPointToPointConstraint",
          "Physics3DConstraint"},
         6},
        {{typeid(veng::PhysicsSprite3D), "PhysicsSprite3D", "Sprite3D"}, 5 + 1},
        {{typeid(veng::Physics3DHingeConstraint), "Physics3DHingeConstraint", "Physics3DConstraint"}, 22},
        {{typeid(veng::Physics3DShape), "Physics3DShape", "Ref"}, 7 + 3},
    };
    std::vector<RegisteredClass> classes;
    for (const Case& c : cases) {
        classes.push_back(c.cls);
        const std::string name = std::string("cc.") + c.cls.name;
        // pairs walks the class table's own keys, so methods reached through a base class do not
        // count. The pattern drops names that begin with an underscore or a dot, such as
        // metamethods; inside the brackets the dot is a plain character. The type test runs first,
        // which keeps k:find away from entries that are not functions. The count is compared as
        // text because run returns text.
        EXPECT_EQ(
            std::to_string(c.methods),
            run("local n = 0 for k, v in pairs(" + name +
                ") do if type(v) == 'function' and not k:find('^[_.]') then n = n + 1 end end return n"))
            << name;
    }
    bindings_test::expectRegistered(L, classes);
    // The three base classes offer no new to scripts, so the field reads as nil, while the kinds
    // in the next test do have one. The second row looks up two functions by name, which the
    // counts above could not tell from others.
    expectTable({
        {"return cc.Physics3DConstraint.new, cc.Physics3DObject.new, cc.Physics3DShape.new", "nil, nil, nil"},
        {"return type(cc.Physics3DHingeConstraint.create), type(cc.Physics3DObject.setCollisionCallback)",
         "function, function"},
    });
}

TEST_F(Physics3DBindingsTest, ConstraintsMadeWithNewHaveTheirTypeAndNoBulletConstraint) {
    // With no Bullet object behind it, a slider has nowhere to keep a value: the setter still
    // returns the constraint for chaining, yet the damping of 2 reads back as 0, and isEnabled
    // answers false. The type number does not depend on Bullet. In the last row the reference
    // count of 1 shows that the world took no hold on the hinge it was offered.
    expectTable({
        {"return cc.Physics3DPointToPointConstraint:new():getConstraintType(), "
         "cc.Physics3DHingeConstraint:new():getConstraintType(), "
         "cc.Physics3DSliderConstraint:new():getConstraintType(), "
         "cc.Physics3DConeTwistConstraint:new():getConstraintType(), "
         "cc.Physics3D6DofConstraint:new():getConstraintType()",
         "1, 2, 3, 4, 5"},
        {"local s = cc.Physics3DSliderConstraint:new() "
         "return s:getbtContraint(), s:setDampingDirAng(2):getDampingDirAng(), s:isEnabled(), s:getBodyA()",
         "nil, 0, false, nil"},
        {"return err(cc.Physics3DHingeConstraint.new, cc.Physics3DHingeConstraint, 1)",
         "cc.Physics3DHingeConstraint:Physics3DHingeConstraint has wrong number of arguments: 1, was "
         "expecting 0 \n"},
        // A world takes no constraint without a Bullet one.
        {"local w = cc.Physics3DWorld:new() local h = cc.Physics3DHingeConstraint:new() "
         "return rawequal(w:addPhysics3DConstraint(h), w), h:getReferenceCount()",
         "true, 1"},
    });
}

TEST_F(Physics3DBindingsTest, ConstraintsFromCreateAnswerAsTheirKindAndAsRefs) {
    // The getters for the Bullet object and the user data hand Lua the constraint itself, which
    // rawequal proves, and no separate pointer object. The message endings differ by kind of call
    // and are compared exactly: methods on an instance end in a space and a newline, static
    // functions with one form in a newline and a space, and static functions with several forms in
    // nothing. A wrong count is reported as such, while a right count with an unusable value gives
    // the invalid arguments message.
    expectTable({
        {"local b = body() local c = cc.Physics3DHingeConstraint:create(b, I) "
         "return tolua.type(c), rawequal(c:getbtContraint(), c), rawequal(c:getBodyA(), b), c:getBodyB(), "
         "c:getReferenceCount(), c:isEnabled(), c:setEnabled(false):isEnabled()",
         "cc.Physics3DHingeConstraint, true, true, nil, 1, true, false"},
        {"local c = cc.Physics3DSliderConstraint:create(body(), body(), I, I, true) "
         "return tolua.type(c), c:getUseLinearReferenceFrameA(), "
         "c:setBreakingImpulse(5):getBreakingImpulse(), "
         "c:setOverrideNumSolverIterations(7):getOverrideNumSolverIterations()",
         "cc.Physics3DSliderConstraint, true, 5, 7"},
        {"local c = cc.Physics3DSliderConstraint:create(body(), body(), I, I, true) "
         "return rawequal(c:getUserData(), c), err(c.setUserData, c, 1), err(c.setUserData, c)",
         "true, invalid arguments in function 'lua_veng_physics3d_Physics3DConstraint_setUserData', "
         "cc.Physics3DConstraint:setUserData has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(cc.Physics3DSliderConstraint.create, cc.Physics3DSliderConstraint, body(), body(), I, "
         "I)",
         "cc.Physics3DSliderConstraint:create has wrong number of arguments: 4, was expecting 5\n "},
        {"return err(cc.Physics3DSliderConstraint.create, cc.Physics3DSliderConstraint, body(), body(), m15, "
         "I, "
         "true)",
         "invalid arguments in function 'lua_veng_physics3d_Physics3DSliderConstraint_create'"},
        // A kind that needs a body gives nil without one.
        {"return cc.Physics3DSliderConstraint:create(nil, body(), I, I, false), "
         "cc.Physics3DPointToPointConstraint:create(nil, {x = 1})",
         "nil, nil"},
    });
}

// These creates have several forms. A form is tried when the argument count fits, and if its
// values do not convert, the call falls through to the count error. That is how a message can read
// 2, was expecting 2: the count was right and the value was not.
TEST_F(Physics3DBindingsTest, PointToPointConeTwistAndSixDegreeCreatesTryTheirFormsByCount) {
    // Vector fields that are left out read as 0, so {x = 1, y = 2} gives 1 2 0. A matrix is 16
    // numbers with the translation in elements 13 to 15, so T5 shows its 5 at [13]. The one-body
    // 6-degree form stores its body as B and leaves A nil, the reverse of the other kinds. In
    // isLimited, axis 1 is linear y, whose limits are 0 and 0 and therefore locked; the indices 9
    // and -1 lie outside the six axes and answer false.
    expectTable({
        {"local b = body() local c = cc.Physics3DPointToPointConstraint:create(b, {x = 1, y = 2}) "
         "return v(c:getPivotPointInA()), c:getBodyB(), v(c:setPivotPointInA({z = 3}):getPivotPointInA())",
         "1 2 0, nil, 0 0 3"},
        {"local a, b = body(), body() local c = cc.Physics3DPointToPointConstraint:create(a, b, {x = 1}, {y "
         "= 1}) "
         "return v(c:getPivotPointInB()), rawequal(c:getBodyB(), b)",
         "0 1 0, true"},
        {"return err(cc.Physics3DPointToPointConstraint.create, cc.Physics3DPointToPointConstraint, body(), "
         "body(), "
         "{})",
         "cc.Physics3DPointToPointConstraint:create has wrong number of arguments: 3, was expecting 2"},
        {"local c = cc.Physics3DConeTwistConstraint:create(body(), T5) return c:getAFrame()[13], "
         "c:getBodyB()",
         "5, nil"},
        {"local b = body() local c = cc.Physics3DConeTwistConstraint:create(body(), b, I, T5) "
         "return c:getBFrame()[13], rawequal(c:getBodyB(), b)",
         "5, true"},
        // A vector is no matrix: the one-body form fails and the count error follows.
        {"return err(cc.Physics3DConeTwistConstraint.create, cc.Physics3DConeTwistConstraint, body(), {x = "
         "1})",
         "cc.Physics3DConeTwistConstraint:create has wrong number of arguments: 2, was expecting 2"},
        {"local b = body() local c = cc.Physics3D6DofConstraint:create(b, T5, true) "
         "return c:getBodyA(), rawequal(c:getBodyB(), b), c:getConstraintType()",
         "nil, true, 5"},
        {"local c = cc.Physics3D6DofConstraint:create(body(), body(), I, I, false) "
         "return v(c:setLinearLowerLimit({x = 1}):getLinearLowerLimit()), "
         "v(c:setAngularUpperLimit({y = 0.5}):getAngularUpperLimit()), c:isLimited(1), c:isLimited(9), "
         "c:isLimited(-1), c:setUseFrameOffset(true):getUseFrameOffset()",
         "1 0 0, 0 0.5 0, true, false, false, true"},
        {"return err(cc.Physics3D6DofConstraint.create, cc.Physics3D6DofConstraint, body(), body())",
         "cc.Physics3D6DofConstraint:create has wrong number of arguments: 2, was expecting 5"},
    });
}

TEST_F(Physics3DBindingsTest, HingeCreateTriesEachFormWithAndWithoutItsBoolean) {
    // The frame origin tells the forms apart: the pivot {x = 1} of the
    // vector forms, the move of T5 of the matrix forms, 0 for T5 read as a
    // vector.
    struct Case {
        const char* arguments;
        float originX;
        // The value that Bullet must report; it is false both when the script passes false and
        // when the form is called without its boolean, as the rows here do.
        bool useReferenceFrameA;
        bool twoBodies;
    };
    // The count alone does not pick the form. Four arguments can be a body, two vectors and a
    // boolean, or two bodies and two matrices, so the types decide. In the row with T5 and {y =
    // 1}, the third argument is a table and no boolean, so the matrix form is refused and the
    // vector form takes over; T5 has no x, y or z field, which makes the pivot 0 instead of 5.
    const Case cases[] = {
        {"a, T5", 5, false, false},
        {"a, T5, true", 5, true, false},
        {"a, {x = 1}, {y = 1}", 1, false, false},
        {"a, {x = 1}, {y = 1}, true", 1, true, false},
        {"a, T5, {y = 1}", 0, false, false},
        {"a, b, T5, T5", 5, false, true},
        {"a, b, T5, T5, true", 5, true, true},
        {"a, b, {x = 1}, {}, {y = 1}, {y = 1}", 1, false, true},
        {"a, b, {x = 1}, {}, {y = 1}, {y = 1}, true", 1, true, true},
    };
    for (const Case& c : cases) {
        // The names a, b and h are assigned without local, because the lookup of h from C++ and
        // the later getBodyB chunk both run after this chunk has ended. Each round overwrites them
        // with fresh objects.
        EXPECT_EQ("cc.Physics3DHingeConstraint",
                  run(std::string("a, b = body(), body() h = cc.Physics3DHingeConstraint:create(") +
                      c.arguments + ") return tolua.type(h)"))
            << c.arguments;
        auto* hinge = nativeOf<btHingeConstraint>("h");
        // The assertion stops the whole test here, since the next lines dereference the pointer.
        // The argument text is printed to show which row failed.
        ASSERT_NE(nullptr, hinge) << c.arguments;
        EXPECT_FLOAT_EQ(c.originX, static_cast<float>(hinge->getAFrame().getOrigin().x())) << c.arguments;
        EXPECT_EQ(c.useReferenceFrameA, hinge->getUseReferenceFrameA()) << c.arguments;
        EXPECT_EQ(c.twoBodies ? "true" : "false", run("return h:getBodyB() ~= nil")) << c.arguments;
    }
    // No form takes eight arguments, so the first row ends in the count error. The 15-number
    // matrix has the right count but does not convert, and it ends in the same error. A nil body
    // does convert, so that call raises no error and returns nil.
    expectTable({
        {"local a = body() return err(cc.Physics3DHingeConstraint.create, cc.Physics3DHingeConstraint, a, a, "
         "T5, "
         "T5, true, 1, 2, 3)",
         "cc.Physics3DHingeConstraint:create has wrong number of arguments: 8, was expecting 4"},
        {"return err(cc.Physics3DHingeConstraint.create, cc.Physics3DHingeConstraint, body(), m15)",
         "cc.Physics3DHingeConstraint:create has wrong number of arguments: 2, was expecting 4"},
        {"return cc.Physics3DHingeConstraint:create(nil, I)", "nil"},
    });
}

TEST_F(Physics3DBindingsTest, LimitsTakeTheirDefaultsAndCountTheRequiredArguments) {
    // Passing just the two required limits leaves softness, bias and relaxation to the binding,
    // which has to fill in 0.9, 0.3 and 1.
    run("h = cc.Physics3DHingeConstraint:create(body(), I) h:setLimit(1, 2)");
    auto* hinge = nativeOf<btHingeConstraint>("h");
    ASSERT_NE(nullptr, hinge);
    // The limits are compared with a tolerance because Bullet stores a hinge's range as a centre
    // and a half width: 1 and 2 become 1.5 and 0.5, and the getters compute the ends again.
    EXPECT_NEAR(1, hinge->getLowerLimit(), 1e-5);
    EXPECT_NEAR(2, hinge->getUpperLimit(), 1e-5);
    EXPECT_FLOAT_EQ(0.9f, hinge->getLimitSoftness());
    EXPECT_FLOAT_EQ(0.3f, hinge->getLimitBiasFactor());
    EXPECT_FLOAT_EQ(1.0f, hinge->getLimitRelaxationFactor());
    // Optional arguments fill from the left: the third and fourth set softness and bias, and the
    // omitted fifth is again 1. This call also leaves h with the limits -1 and 1, which the table
    // at the end of the test reads.
    run("h:setLimit(-1, 1, 0.5, 0.6)");
    EXPECT_FLOAT_EQ(0.5f, hinge->getLimitSoftness());
    EXPECT_FLOAT_EQ(0.6f, hinge->getLimitBiasFactor());
    EXPECT_FLOAT_EQ(1.0f, hinge->getLimitRelaxationFactor());

    // The cone needs three spans, two for swing and one for twist, before its optional values
    // start. Its default softness is 1, not the hinge's 0.9, so the two sets of defaults must not
    // be shared.
    run("c = cc.Physics3DConeTwistConstraint:create(body(), I) c:setLimit(0.5, 0.25, 1)");
    auto* cone = nativeOf<btConeTwistConstraint>("c");
    ASSERT_NE(nullptr, cone);
    EXPECT_FLOAT_EQ(1.0f, cone->getLimitSoftness());
    EXPECT_FLOAT_EQ(0.3f, cone->getBiasFactor());
    EXPECT_FLOAT_EQ(1.0f, cone->getRelaxationFactor());
    // The count error names the fewest arguments accepted, even when too many are passed: six
    // arguments to the hinge give expecting 2, though up to five are allowed. An optional argument
    // that is present is still checked, so a string or a table in its place is an error and does
    // not fall back to the default.
    expectTable({
        {"return r(c:getSwingSpan1()), r(c:getSwingSpan2()), r(c:getTwistSpan())", "0.5, 0.25, 1"},
        {"return r(h:getLowerLimit()), r(h:getUpperLimit())", "-1, 1"},
        {"return err(c.setLimit, c, 1, 2)",
         "cc.Physics3DConeTwistConstraint:setLimit has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(h.setLimit, h, 1, 2, 3, 4, 5, 6)",
         "cc.Physics3DHingeConstraint:setLimit has wrong number of arguments: 6, was expecting 2 \n"},
        {"return err(h.setLimit, h, 1, 2, 'x')",
         "invalid arguments in function 'lua_veng_physics3d_Physics3DHingeConstraint_setLimit'"},
        {"return err(c.setLimit, c, 1, 2, 3, {})",
         "invalid arguments in function 'lua_veng_physics3d_Physics3DConeTwistConstraint_setLimit'"},
    });
}

TEST_F(Physics3DBindingsTest, HingeAndConeTwistProperties) {
    // getHingeAngle takes either nothing or two matrices; one matrix, or a pair with a short one,
    // falls through to the error of the form without arguments, hence expecting 0. Setting the
    // frames with T5 first moves A's origin to 5 and leaves B's at 0, which shows that the two are
    // not swapped. GetPointForAngle at angle 0 turns the point (2, 0, 0) about the y axis, so its
    // y stays 0.
    expectTable({
        {"local h = cc.Physics3DHingeConstraint:create(body(), I) "
         "return type(h:getHingeAngle()), type(h:getHingeAngle(I, T5)), err(h.getHingeAngle, h, I), "
         "err(h.getHingeAngle, h, I, m15)",
         "number, number, cc.Physics3DHingeConstraint:getHingeAngle has wrong number of arguments: 1, was "
         "expecting 0 \n, cc.Physics3DHingeConstraint:getHingeAngle has wrong number of arguments: 2, was "
         "expecting 0 \n"},
        {"local h = cc.Physics3DHingeConstraint:create(body(), I) h:enableAngularMotor(true, 2, 3) "
         "return h:getEnableAngularMotor(), h:getMotorTargetVelosity(), h:getMaxMotorImpulse(), "
         "h:setAngularOnly(true):getAngularOnly(), h:enableMotor(false):getEnableAngularMotor()",
         "true, 2, 3, true, false"},
        {"local h = cc.Physics3DHingeConstraint:create(body(), I) h:setFrames(T5, I) "
         "return h:getAFrame()[13], h:getFrameOffsetA()[13], h:getBFrame()[13], #h:getFrameOffsetB(), "
         "err(h.setFrames, h, m15, I), rawequal(h:setAxis({}), h)",
         "5, 5, 0, 16, invalid arguments in function "
         "'lua_veng_physics3d_Physics3DHingeConstraint_setFrames', "
         "true"},
        {"local c = cc.Physics3DConeTwistConstraint:create(body(), I) "
         "local p = c:GetPointForAngle(0, 2) "
         "return c:setFixThresh(0.5):getFixThresh(), type(p), r(p.y), type(c:getTwistAngle()), "
         "c:setFrames(I, T5):getBFrame()[13], c:getFrameOffsetB()[13]",
         "0.5, table, 0, number, 5, 5"},
        {"local c = cc.Physics3DConeTwistConstraint:create(body(), I) "
         "return "
         "rawequal(c:setDamping(0.1):setMaxMotorImpulse(1):setMaxMotorImpulseNormalized(1):enableMotor(true),"
         " "
         "c), err(c.GetPointForAngle, c, 1)",
         "true, cc.Physics3DConeTwistConstraint:GetPointForAngle has wrong number of arguments: 1, was "
         "expecting 2 \n"},
    });
}

TEST_F(Physics3DBindingsTest, SliderPropertiesAreBulletsOwn) {
    // Each entry is the common ending of a setter and a getter, so the names must match the
    // binding letter for letter. The value 0.25 used below is exact in a float and, as an angle,
    // lies far inside one turn, so it comes back unchanged from the angle limits too.
    const char* const numbers[] = {
        "DampingDirAng",          "DampingDirLin",         "DampingLimAng",       "DampingLimLin",
        "DampingOrthoAng",        "DampingOrthoLin",       "RestitutionDirAng",   "RestitutionDirLin",
        "RestitutionLimAng",      "RestitutionLimLin",     "RestitutionOrthoAng", "RestitutionOrthoLin",
        "SoftnessDirAng",         "SoftnessDirLin",        "SoftnessLimAng",      "SoftnessLimLin",
        "SoftnessOrthoAng",       "SoftnessOrthoLin",      "LowerLinLimit",       "UpperLinLimit",
        "LowerAngLimit",          "UpperAngLimit",         "MaxLinMotorForce",    "MaxAngMotorForce",
        "TargetLinMotorVelocity", "TargetAngMotorVelocity"};
    // The slider is a global because the loops and the closing table share it across many chunks.
    // Values therefore carry over from one check to the next, and a new row must not count on a
    // fresh slider.
    run("s = cc.Physics3DSliderConstraint:create(body(), body(), I, I, false)");
    for (const char* p : numbers) {
        EXPECT_EQ("0.25", run(std::string("return r(s:set") + p + "(0.25):get" + p + "())")) << p;
    }
    // Both values are set and read in one chunk, so a getter that answers a constant fails
    // whichever value it returns.
    for (const char* p : {"PoweredLinMotor", "PoweredAngMotor", "UseFrameOffset"}) {
        EXPECT_EQ("true, false", run(std::string("return s:set") + p + "(true):get" + p + "(), s:set" + p +
                                     "(false):get" + p + "()"))
            << p;
    }
    // An upper angle of 7 radians is more than one turn, so Bullet stores 7 - 6.283, which prints
    // as 0.717.
    expectTable({
        // Bullet keeps angle limits within one turn.
        {"return r(s:setUpperAngLimit(7):getUpperAngLimit())", "0.717"},
        {"return s:getLinearPos(), s:getAngularPos(), s:getUseLinearReferenceFrameA(), "
         "s:setFrames(T5, I):getFrameOffsetA()[13], #s:getFrameOffsetB()",
         "0, 0, false, 5, 16"},
        {"return err(s.setDampingDirAng, s)",
         "cc.Physics3DSliderConstraint:setDampingDirAng has wrong number of arguments: 0, was expecting 1 "
         "\n"},
        {"return err(s.setDampingDirAng, s, 'x')",
         "invalid arguments in function 'lua_veng_physics3d_Physics3DSliderConstraint_setDampingDirAng'"},
    });
}

// createMesh counts points, not triangles: six points make two triangles, two points make none and
// give nil, and a count one above the table's length is an argument error. A heightfield works
// alike: 3 by 3 needs the nine heights given, 4 by 3 would need twelve and is refused, and 1 by 1
// has no cell between its samples and gives nil. Its ninth argument is optional.
TEST_F(Physics3DBindingsTest, ShapesOfEveryKind) {
    expectTable({
        {"return box():getShapeType(), cc.Physics3DShape:createSphere(1):getShapeType(), "
         "cc.Physics3DShape:createCylinder(1, 2):getShapeType(), cc.Physics3DShape:createCapsule(1, "
         "2):getShapeType()",
         "1, 2, 3, 4"},
        {"local s = box() return rawequal(s:getbtShape(), s), tolua.type(s)", "true, cc.Physics3DShape"},
        {"return err(cc.Physics3DShape.createBox, cc.Physics3DShape, 1), "
         "err(cc.Physics3DShape.createSphere, cc.Physics3DShape)",
         "invalid arguments in function 'lua_veng_physics3d_Physics3DShape_createBox', "
         "cc.Physics3DShape:createSphere has wrong number of arguments: 0, was expecting 1\n "},
        // "cc.Vec3" is no class scripts can hand over: only nil, and then no points.
        {"return cc.Physics3DShape:createConvexHull(nil, 0), err(cc.Physics3DShape.createConvexHull, "
         "cc.Physics3DShape, {{x = 1}}, 1), err(cc.Physics3DShape.createConvexHull, cc.Physics3DShape, nil, "
         "3), "
         "err(cc.Physics3DShape.createConvexHull, cc.Physics3DShape, nil)",
         "nil, invalid arguments in function 'lua_veng_physics3d_Physics3DShape_createConvexHull', "
         "invalid arguments in function 'lua_veng_physics3d_Physics3DShape_createConvexHull', "
         "cc.Physics3DShape:createConvexHull has wrong number of arguments: 1, was expecting 2\n "},
        {"local p = {{x = 0}, {x = 1}, {y = 1}, {z = 1}, {x = 1, z = 1}, {y = 1, z = 1}} "
         "return cc.Physics3DShape:createMesh(p, 6):getShapeType(), cc.Physics3DShape:createMesh(p, 2), "
         "cc.Physics3DShape:createMesh({}, 0), err(cc.Physics3DShape.createMesh, cc.Physics3DShape, p, #p + "
         "1), "
         "err(cc.Physics3DShape.createMesh, cc.Physics3DShape, p)",
         "6, nil, nil, invalid arguments in function 'lua_veng_physics3d_Physics3DShape_createMesh', "
         "cc.Physics3DShape:createMesh has wrong number of arguments: 1, was expecting 2\n "},
        {"local h = {0, 1, 2, 3, 4, 5, 6, 7, 8} "
         "return cc.Physics3DShape:createHeightfield(3, 3, h, 1, 0, 8, true, false):getShapeType(), "
         "cc.Physics3DShape:createHeightfield(3, 3, h, 1, 0, 8, false, true, true):getShapeType(), "
         "cc.Physics3DShape:createHeightfield(1, 1, h, 1, 0, 8, true, false), "
         "err(cc.Physics3DShape.createHeightfield, cc.Physics3DShape, 4, 3, h, 1, 0, 8, true, false), "
         "err(cc.Physics3DShape.createHeightfield, cc.Physics3DShape, 3, 3, h, 1, 0, 8, true)",
         "7, 7, nil, invalid arguments in function 'lua_veng_physics3d_Physics3DShape_createHeightfield', "
         "cc.Physics3DShape:createHeightfield has wrong number of arguments: 7, was expecting 8\n "},
        {"return cc.Physics3DShape:createCompoundShape(5):getShapeType(), "
         "err(cc.Physics3DShape.createCompoundShape, cc.Physics3DShape)",
         "8, cc.Physics3DShape:createCompoundShape has wrong number of arguments: 0, was expecting 1\n "},
    });
}

TEST_F(Physics3DBindingsTest, CompoundChildrenKeepThePreviousShapeOrMatrixForUnusableItems) {
    // The four items yield three children. The first sets shape s1 and matrix m1. In the second,
    // 42 is no shape, so s1 stays and m2 takes effect. The string is no table and adds no child.
    // The last has no matrix, so s3 is placed with m2. The order of the items therefore decides
    // the result. The shapes are globals so that C++ can compare their addresses.
    run("s1, s3 = box(), cc.Physics3DShape:createSphere(1) "
        "local m1 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1} "
        "local m2 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1} "
        "c = cc.Physics3DShape:createCompoundShape({{s1, m1}, {42, m2}, 'skipped', {s3}}) "
        "e = cc.Physics3DShape:createCompoundShape(5)");
    auto* s1 = global<veng::Physics3DShape>("s1");
    auto* s3 = global<veng::Physics3DShape>("s3");
    auto* compound = global<veng::Physics3DShape>("c");
    ASSERT_NE(nullptr, compound);
    const auto& children = compound->getCompoundChildren();
    ASSERT_EQ(3u, children.size());
    EXPECT_EQ(s1, children[0].first);
    // Index 12 in C++ is element 13 in Lua, the x translation: 1 comes from m1 and 2 from m2.
    EXPECT_EQ(1.f, children[0].second.m[12]);
    EXPECT_EQ(s1, children[1].first);
    EXPECT_EQ(2.f, children[1].second.m[12]);
    EXPECT_EQ(s3, children[2].first);
    EXPECT_EQ(2.f, children[2].second.m[12]);
    // The Bullet compound is counted as well, because the wrapper's list and Bullet's own children
    // are two records that have to agree. The cast relies on the shape having come from
    // createCompoundShape.
    EXPECT_EQ(3, static_cast<btCompoundShape*>(compound->getbtShape())->getNumChildShapes());
    // An argument that is no table still makes a compound shape, one without children.
    EXPECT_TRUE(global<veng::Physics3DShape>("e")->getCompoundChildren().empty());
}

TEST_F(Physics3DBindingsTest, RigidBodyCallsReachBullet) {
    // Each row makes its own body of mass 1, so the sums are easy to follow. Forces of 1 along x
    // and 2 along y add up to 1 2 0, and since the second acts at the centre, the torque is just
    // the 3 applied directly. Two impulses of 1 on mass 1 give a speed of 2. A mass of 2 gives an
    // inverse of 0.5. A single number as angular factor applies to the three axes, and a string
    // fits neither form and ends in the count error.
    expectTable({
        {"local b = body() return tolua.type(b), b:getObjType(), r(b:getInvMass()), "
         "rawequal(b:getRigidBody(), b), "
         "b:isKinematic(), b:setKinematic(true):isKinematic()",
         "cc.Physics3DRigidBody, 1, 1, true, false, true"},
        {"local b = body() return r(b:setFriction(0.25):getFriction()), "
         "r(b:setRestitution(0.5):getRestitution()), "
         "r(b:setRollingFriction(0.125):getRollingFriction()), r(b:setHitFraction(0.5):getHitFraction()), "
         "r(b:setCcdMotionThreshold(2):getCcdMotionThreshold()), "
         "r(b:setCcdSweptSphereRadius(3):getCcdSweptSphereRadius())",
         "0.25, 0.5, 0.125, 0.5, 2, 3"},
        {"local b = body() b:setDamping(0.25, 0.5) "
         "return r(b:getLinearDamping()), r(b:getAngularDamping()), v(b:setGravity({y = -1}):getGravity()), "
         "v(b:setLinearVelocity({x = 2}):getLinearVelocity()), v(b:setAngularVelocity({z = "
         "1}):getAngularVelocity())",
         "0.25, 0.5, 0 -1 0, 2 0 0, 0 0 1"},
        {"local b = body() return v(b:setAngularFactor(0.5):getAngularFactor()), "
         "v(b:setAngularFactor({x = 1}):getAngularFactor()), v(b:setLinearFactor({y = "
         "1}):getLinearFactor()), "
         "err(b.setAngularFactor, b, 'x')",
         "0.5 0.5 0.5, 1 0 0, 0 1 0, "
         "cc.Physics3DRigidBody:setAngularFactor has wrong number of arguments: 1, was expecting 1 \n"},
        {"local b = body() b:applyCentralForce({x = 1}) b:applyForce({y = 2}, {}) b:applyTorque({z = 3}) "
         "return v(b:getTotalForce()), v(b:getTotalTorque())",
         "1 2 0, 0 0 3"},
        {"local b = body() b:applyCentralImpulse({x = 1}) b:applyImpulse({x = 1}, {}) "
         "return v(b:getLinearVelocity())",
         "2 0 0"},
        {"local b = body() b:setMassProps(2, {x = 1, y = 1, z = 1}) "
         "return r(b:getInvMass()), v(b:getInvInertiaDiagLocal()), b:getCenterOfMassTransform()[14], "
         "b:setCenterOfMassTransform(T5):getWorldTransform()[13]",
         "0.5, 1 1 1, 0, 5"},
        {"local b = body() return rawequal(b:getUserData(), b), rawequal(b:getCollisionCallback(), b), "
         "b:needCollisionCallback(), b:setMask(3):getMask(), b:getPhysicsWorld(), "
         "err(b.setUserData, b, 1), err(b.init, b, {})",
         "true, true, false, 3, nil, "
         "invalid arguments in function 'lua_veng_physics3d_Physics3DObject_setUserData', "
         "invalid arguments in function 'lua_veng_physics3d_Physics3DRigidBody_init'"},
        {"local b = cc.Physics3DRigidBody:new() return tolua.type(b), r(b:getInvMass()), "
         "rawequal(b:getRigidBody(), b)",
         "cc.Physics3DRigidBody, 0, true"},
        {"return err(cc.Physics3DRigidBody.create, cc.Physics3DRigidBody, 5), "
         "err(cc.Physics3DRigidBody.create, cc.Physics3DRigidBody)",
         "invalid arguments in function 'lua_veng_physics3d_Physics3DRigidBody_create', "
         "cc.Physics3DRigidBody:create has wrong number of arguments: 0, was expecting 1\n "},
    });
}

// Bullet is built without its assertions, so it aborts on none of the
// values scripts can pass: bodies, shapes and constraints made of values
// that are not finite, negative or zero step in a world without ending the
// process, and each setter keeps what Bullet keeps.
TEST_F(Physics3DBindingsTest, HostileValuesStepInAWorld) {
    // This text goes in front of each case, so each case has a world of its own. The helper adds a
    // body, steps the world 30 times by 1/60, half a second in total, and then returns its
    // remaining arguments, so the expected text appears once the steps have finished.
    const std::string world =
        "local nan, inf = 0 / 0, math.huge local world = cc.Physics3DWorld:new()\n"
        "local function within(b, ...) world:addPhysics3DObject(b) for _ = 1, 30 do world:stepSimulate(1 / "
        "60) "
        "end return ... end\n";
    // In the shapes case the bodies pile up in one world: seven from the loop and one more with a
    // nan mass, so the first body goes through eight rounds of 30 steps, 240 in total. In the
    // constraints case the positions in cs matter: 2 is the hinge, 3 the slider, 4 the cone twist
    // and 5 the 6-degree kind. Body a joins the world before the constraints, and b joins inside
    // the helper just before stepping.
    const std::vector<bindings_test::LuaCase> cases = {
        {"local b = body() b:setFriction(nan):setRestitution(-1):setRollingFriction(inf):setHitFraction(nan) "
         "b:setDamping(nan, -1) b:setCcdMotionThreshold(nan):setCcdSweptSphereRadius(-inf) "
         "return within(b, 'stepped')",
         "stepped"},
        {"local b = body() b:setMassProps(nan, {x = nan}) b:setLinearVelocity({x = "
         "inf}):setAngularVelocity({y = "
         "nan}) b:setGravity({z = nan}):setLinearFactor({x = inf}):setAngularFactor(nan) "
         "b:applyCentralForce({x = inf}) b:applyTorque({y = nan}) b:applyImpulse({x = nan}, {y = inf}) "
         "b:setCenterOfMassTransform({nan, 0, 0, 0, 0, nan, 0, 0, 0, 0, nan, 0, inf, nan, 0, 1}) "
         "return within(b, 'stepped')",
         "stepped"},
        {"local b = body() b:setMassProps(-5, {x = -1, y = 0, z = 0}) b:setInvInertiaDiagLocal({x = -inf}) "
         "return within(b, 'stepped')",
         "stepped"},
        {"local shapes = {cc.Physics3DShape:createBox({x = nan, y = -1, z = inf}), "
         "cc.Physics3DShape:createSphere(nan), cc.Physics3DShape:createSphere(-1), "
         "cc.Physics3DShape:createCylinder(inf, nan), cc.Physics3DShape:createCapsule(-1, nan), "
         "cc.Physics3DShape:createHeightfield(2, 2, {nan, inf, -inf, 0}, nan, inf, -inf, true, true), "
         "cc.Physics3DShape:createMesh({{x = nan}, {y = inf}, {z = -inf}, {x = 3e38}, {y = -3e38}, {z = 1}}, "
         "6)} "
         "for _, s in ipairs(shapes) do "
         "  within(cc.Physics3DRigidBody:create({mass = 1, shape = s, localInertia = {x = nan}})) end "
         "return within(cc.Physics3DRigidBody:create({mass = nan, shape = box()}), #shapes)",
         "7"},
        {"local a, b = body(), body() world:addPhysics3DObject(a) "
         "local cs = {cc.Physics3DPointToPointConstraint:create(a, b, {x = nan}, {y = inf}), "
         "cc.Physics3DHingeConstraint:create(a, b, {x = nan}, {y = inf}, {z = nan}, {x = inf}), "
         "cc.Physics3DSliderConstraint:create(a, b, {nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, I, "
         "true), "
         "cc.Physics3DConeTwistConstraint:create(a, b, I, I), cc.Physics3D6DofConstraint:create(a, b, I, I, "
         "true)} "
         "cs[2]:setLimit(nan, inf) cs[2]:enableAngularMotor(true, nan, inf) cs[4]:setLimit(nan, -inf, inf) "
         "cs[5]:setLinearLowerLimit({x = nan}) cs[5]:setAngularUpperLimit({y = -inf}) "
         "cs[3]:setLowerLinLimit(inf) cs[3]:setUpperAngLimit(nan) "
         "for _, c in ipairs(cs) do c:setBreakingImpulse(nan) world:addPhysics3DConstraint(c) end "
         "return within(b, #cs)",
         "5"},
    };
    // The text comparison matters less than reaching it: an abort inside Bullet would end the test
    // process before run returned. On failure the case's code is printed without the shared
    // opening text.
    for (const auto& c : cases) EXPECT_EQ(c.expected, run(world + c.code)) << c.code;
}

TEST_F(Physics3DBindingsTest, ABodyNotesConstraintsWithoutKeepingThem) {
    // Adding c a second time changes nothing, so the count is 2. Indices start at 0, and removing
    // index 0 moves d down into its place. Removal accepts an index or the constraint itself; nil
    // is taken as a constraint, removes nothing and returns the body, while a string fits neither
    // form. Index 5 is past the end and gives nil.
    expectTable({
        {"local b = body() local c = cc.Physics3DHingeConstraint:create(b, I) "
         "local d = cc.Physics3DPointToPointConstraint:create(b, {}) "
         "b:addConstraint(c):addConstraint(d):addConstraint(c) local n = b:getConstraintCount() "
         "local first = rawequal(b:getConstraint(0), c) "
         "b:removeConstraint(0) local afterIndex = rawequal(b:getConstraint(0), d) "
         "b:removeConstraint(d) "
         "return n, first, afterIndex, b:getConstraintCount(), b:getConstraint(5), "
         "err(b.removeConstraint, b, 'x')",
         "2, true, true, 0, nil, "
         "cc.Physics3DRigidBody:removeConstraint has wrong number of arguments: 1, was expecting 1 \n"},
        {"local b = body() return rawequal(b:removeConstraint(nil), b), b:getConstraintCount()", "true, 0"},
    });
    // The pool's drain ends a constraint that only the body noted.
    run("b = body() b:retain() b:addConstraint(cc.Physics3DHingeConstraint:create(b, I))");
    // The retain before this call carries the body through the drain. The constraint has no such
    // hold, because addConstraint does not retain it, and it has to take itself off the body's
    // list as it ends, or the body would keep a dangling pointer.
    bindings_test::drainPool();
    // The count is stored before release, which balances the earlier retain and may end the body,
    // so b must not be used after it.
    EXPECT_EQ("0", run("local n = b:getConstraintCount() b:release() return n"));
}

}  // namespace
