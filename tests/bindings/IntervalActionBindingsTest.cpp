// The interval actions from cc.ActionCamera to cc.MoveTo from Lua: argument
// lists and their messages, and what the actions leave on a node when run
// to their end.
#include <gtest/gtest.h>

#include "bindings/auto/core/actions_interval.h"
#include "bindings/auto/core/node.h"
#include "engine/2d/Animation.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// The macro has to expand to a string literal, as it is joined to the one beside it. xyz turns a
// vector into one result such as "10 20 0"; a vector lacking x, y or z would raise a Lua error
// here, since nil can't be concatenated.
const char* kIntervalActionPrelude =
    BINDINGS_TEST_PLAY_ACTION "local function xyz(v) return v.x .. ' ' .. v.y .. ' ' .. v.z end\n";

// Gives each test a node shared between C++ and Lua, where it is the global `node`. The table rows
// use it chiefly as an argument of the wrong class, such as for cc.Animate.create or
// setReverseAction.
class IntervalActionBindingsTest : public bindings_test::LuaCallTest {
protected:
    IntervalActionBindingsTest() : LuaCallTest(kIntervalActionPrelude) {}

    void SetUp() override {
        // The base goes first because the pushes below use L, which belongs to it.
        LuaCallTest::SetUp();
        // Pairs with the release in TearDown, so the fixture holds a reference of its own for the
        // whole test, whatever the Lua side does with the node.
        node->retain();
        binding::push_result(L, node);
        // lua_setglobal pops the value pushed just above, so the stack is left as it was before
        // the push.
        lua_setglobal(L, "node");
    }

    void TearDown() override {
        node->release();
        LuaCallTest::TearDown();
    }

    // Made when the fixture is constructed, after the base and before SetUp. GoogleTest constructs
    // a fixture per test, so no position or opacity carries over from one test to the next.
    veng::Node* node = veng::Node::create();
};

// Each row pairs a Lua chunk with its results joined by ", ". Absent vector fields read as 0:
// MoveTo with {y = 5} from (1, 1, 1) ends at "0 5 0". Opacity wraps: 300 is 256 + 44, so 44 is
// left, and -1 leaves 255.
TEST_F(IntervalActionBindingsTest, ListsMessagesAndEndValues) {
    // Messages are compared to the last character, so the trailing " \n" or "\n " in some of them
    // matters. Their counts leave out self, and a right count with a wrong type gives the same
    // message: MoveBy.create given 1 and 5 reports 2 while expecting 2.
    expectTable({
        // Moves: a table is always the three-dimensional vector.
        {"return xyz(play(cc.MoveBy:create(1, {x = 10, y = 20})):getPosition3D())", "10 20 0"},
        {"return xyz(play(cc.MoveTo:create(1, {x = 1, y = 2, z = 3})):getPosition3D())", "1 2 3"},
        {"local n = cc.Node:create() n:setPosition3D({x = 1, y = 1, z = 1}) "
         "local a = cc.MoveTo:new() local ok = a:initWithDuration(2, {y = 5}) "
         "return ok, a:getDuration(), xyz(play(a, n):getPosition3D())",
         "true, 2, 0 5 0"},
        {"return err(cc.MoveBy.create, cc.MoveBy, 1, 5)",
         "cc.MoveBy:create has wrong number of arguments: 2, was expecting 2"},
        {"return err(cc.MoveBy.create, cc.MoveBy, 1)",
         "cc.MoveBy:create has wrong number of arguments: 1, was expecting 2"},
        {"return err(cc.MoveTo:new().initWithDuration, cc.MoveTo:new(), 1, 'x')",
         "cc.MoveTo:initWithDuration has wrong number of arguments: 2, was expecting 2 \n"},
        // The function of ActionFloat is counted and never read.
        {"local a = cc.ActionFloat:create(2, 0, 100, nil) return tolua.type(a), a:getDuration()",
         "cc.ActionFloat, 2"},
        {"local called = false play(cc.ActionFloat:create(1, 0, 1, function() called = true end)) return "
         "called",
         "false"},
        {"return cc.ActionFloat:new():initWithDuration(1, 0, 1, 42)", "true"},
        {"return err(cc.ActionFloat.create, cc.ActionFloat, 2, 0, 100)",
         "cc.ActionFloat:create has wrong number of arguments: 3, was expecting 4\n "},
        {"local a = cc.ActionTween:create(1, nil, 0, 1) return tolua.type(a), a:getDuration(), "
         "cc.ActionTween.new",
         "cc.ActionTween, 1, nil"},
        // Bezier configurations have no reader: always invalid.
        {"return err(cc.BezierTo:new().initWithDuration, cc.BezierTo:new(), 1, {})",
         "invalid arguments in function 'lua_veng_BezierTo_initWithDuration'"},
        {"return err(cc.BezierBy:new().initWithDuration, cc.BezierBy:new(), 1, nil)",
         "invalid arguments in function 'lua_veng_BezierBy_initWithDuration'"},
        // Point arrays: only nil passes; a missing array is refused.
        {"return cc.CardinalSplineTo:new():getPoints()", "nil"},
        {"return err(cc.CardinalSplineTo:new().initWithDuration, cc.CardinalSplineTo:new(), 1, node, 0.5)",
         "invalid arguments in function 'lua_veng_CardinalSplineTo_initWithDuration'"},
        {"return cc.CardinalSplineTo:new():initWithDuration(1, nil, 0.5)", "false"},
        {"local s = cc.CardinalSplineTo:new() return rawequal(s:updatePosition({x = 1}), s)", "true"},
        {"return err(cc.CatmullRomTo.initWithDuration, cc.CardinalSplineTo:new(), 1, nil)",
         "invalid 'self' in function 'lua_veng_CatmullRomTo_initWithDuration'"},
        {"return tolua.type(cc.CardinalSplineBy:new()), tolua.type(cc.CatmullRomBy:new())",
         "cc.CardinalSplineBy, cc.CardinalSplineBy"},
        // Opacity bytes keep their low 8 bits.
        {"local n = cc.Node:create() n:setOpacity(0) return play(cc.FadeTo:create(1, 300), n):getOpacity()",
         "44"},
        {"local n = cc.Node:create() n:setOpacity(10) return play(cc.FadeTo:create(1, -1), n):getOpacity()",
         "255"},
        {"local n = cc.Node:create() n:setOpacity(0) return play(cc.FadeIn:create(0.5), n):getOpacity()",
         "255"},
        {"return play(cc.FadeOut:create(0.5)):getOpacity()", "0"},
        {"local f = cc.FadeIn:new() local n = cc.Node:create() n:setOpacity(0) "
         "return rawequal(f:setReverseAction(cc.FadeTo:create(1, 7)), f), play(f, n):getOpacity()",
         "true, 255"},
        {"return err(cc.FadeOut:new().setReverseAction, cc.FadeOut:new(), node)",
         "invalid arguments in function 'lua_veng_FadeOut_setReverseAction'"},
        // Jumps land exactly; blinking ends with the visibility it began with.
        {"return xyz(play(cc.JumpBy:create(1, {x = 5}, 10, 2)):getPosition3D())", "5 0 0"},
        {"return xyz(play(cc.JumpTo:create(1, {x = 7, y = 8}, 3, 2.9)):getPosition3D())", "7 8 0"},
        {"return err(cc.JumpBy.create, cc.JumpBy, 1, 5, 10, 2)",
         "invalid arguments in function 'lua_veng_JumpBy_create'"},
        {"local n = cc.Node:create() n:setVisible(false) return play(cc.Blink:create(1.5, 3.7), "
         "n):isVisible()",
         "false"},
        {"return cc.Blink:new():initWithDuration(1, 2), cc.DelayTime:create(2):getDuration()", "true, 2"},
        // Camera vectors.
        {"local c = cc.ActionCamera:new() c:setEye(1, 2, 3) local a = xyz(c:getEye()) "
         "c:setEye({x = 1, y = 2, z = 3}) return a, xyz(c:getEye())",
         "1 2 3, 1 2 3"},
        {"local c = cc.ActionCamera:new() c:setUp({x = 1}) c:setCenter({z = 4}) return xyz(c:getUp()), "
         "xyz(c:getCenter())",
         "1 0 0, 0 0 4"},
        {"return err(cc.ActionCamera:new().setEye, cc.ActionCamera:new(), 1, 2)",
         "cc.ActionCamera:setEye has wrong number of arguments: 2, was expecting 1 \n"},
        {"return err(cc.ActionCamera:new().setEye, cc.ActionCamera:new(), 5)",
         "cc.ActionCamera:setEye has wrong number of arguments: 1, was expecting 1 \n"},
        // Animations: nil makes nothing; other classes do not pass.
        {"return err(cc.Animate.create, cc.Animate, node)",
         "invalid arguments in function 'lua_veng_Animate_create'"},
        {"return cc.Animate:create(nil), cc.Animate:new():initWithAnimation(nil), "
         "cc.Animate:new():getAnimation()",
         "nil, false, nil"},
        {"return err(cc.FadeIn.new, cc.FadeIn, 1)",
         "cc.FadeIn:FadeIn has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

TEST_F(IntervalActionBindingsTest, AnimateLastsItsAnimationTimesItsLoops) {
    // Four delay units of 0.25 seconds, run twice.
    veng::Animation* animation = veng::Animation::create();
    veng::SpriteFrame* frame = veng::SpriteFrame::create("a.png", veng::Rect(0, 0, 1, 1));
    // Adding one sprite frame twice makes two animation frames with delays of their own. Only the
    // front one is raised to 3 units below, so the total is 3 + 1 = 4.
    animation->addSpriteFrame(frame);
    animation->addSpriteFrame(frame);
    animation->getFrames().front()->setDelayUnits(3);
    animation->setDelayPerUnit(0.25f);
    animation->setLoops(2);
    veng::Animate* animate = veng::Animate::create(animation);
    // A null action ends the test here, before retain is called on it.
    ASSERT_NE(nullptr, animate);
    // Keeps the action alive across both run calls below, which reach it through a Lua global; the
    // release at the end gives this reference back.
    animate->retain();
    binding::push_result(L, animate);
    lua_setglobal(L, "animate");
    // One pass lasts 4 x 0.25 = 1 second, the animation's duration; two loops make the action's 2.
    // After steps of 0 and 1.9 it is not yet done, and 0.1 more brings it to 2. The rawequal
    // result shows that a clone shares the animation instead of copying it.
    EXPECT_EQ("cc.Animate, 2, cc.Animation, 1, true, false, true",
              run("local n = cc.Node:create() animate:startWithTarget(n) animate:step(0) animate:step(1.9)\n"
                  "local early = animate:isDone() animate:step(0.1)\n"
                  "local a = animate:getAnimation()\n"
                  "return tolua.type(animate), animate:getDuration(), tolua.type(a), a:getDuration(),"
                  " rawequal(animate:clone():getAnimation(), a), early, animate:isDone()"));
    // Relies on the global set above outliving the first run call.
    EXPECT_EQ("nil", run("animate:setAnimation(nil) return animate:getAnimation()"));
    animate->release();
}

// With a real point array getPoints pushes nothing, yet the caller gets the spline itself: Lua
// takes a C function's results from the top of its stack, where self still lies. With no array the
// getter answers nil, as a row of the table above shows.
TEST_F(IntervalActionBindingsTest, PointsOfASplinePushNoValue) {
    // Made with new, so the test owns the first reference: there is no retain to match the release
    // at the end.
    auto* spline = new veng::CatmullRomTo();
    veng::PointArray* points = veng::PointArray::create(2);
    points->addControlPoint(veng::Vec2(1, 2));
    // Succeeds with an array, where the table's row passing nil for the points gets false.
    ASSERT_TRUE(spline->initWithDuration(1.5f, points));
    // Pushed through a base class pointer on purpose: the expected cc.CatmullRomTo shows that the
    // Lua type follows the object's actual class, not the pointer's.
    binding::push_result(L, static_cast<veng::CardinalSplineTo*>(spline));
    lua_setglobal(L, "spline");
    EXPECT_EQ("cc.CatmullRomTo, 1.5, true, cc.CatmullRomTo",
              run("return tolua.type(spline), spline:getDuration(), rawequal(spline:getPoints(), spline),"
                  " tolua.type(spline:clone())"));
    spline->release();
}

}  // namespace
