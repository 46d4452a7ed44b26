// The ease actions from Lua: their argument lists and messages, the inner
// action they hand back, and every curve moving a node from its start to
// the inner action's end, stepped by hand and through the director's frames.
#include <gtest/gtest.h>

#include <string>

#include "bindings/auto/core/actions_ease.h"
#include "bindings/auto/core/node.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

const char* kEaseActionPrelude = "local function move() return cc.MoveTo:create(1, {x = 100, y = 0}) end\n";

// Every concrete ease, made the way a script makes it: rate eases with the
// rate 2, the Bezier ease with parameters that reach 1.
const char* const kEases[] = {
    "EaseIn",
    "EaseOut",
    "EaseInOut",
    "EaseExponentialIn",
    "EaseExponentialOut",
    "EaseExponentialInOut",
    "EaseSineIn",
    "EaseSineOut",
    "EaseSineInOut",
    "EaseElasticIn",
    "EaseElasticOut",
    "EaseElasticInOut",
    "EaseBounceIn",
    "EaseBounceOut",
    "EaseBounceInOut",
    "EaseBackIn",
    "EaseBackOut",
    "EaseBackInOut",
    "EaseBezierAction",
    "EaseQuadraticActionIn",
    "EaseQuadraticActionOut",
    "EaseQuadraticActionInOut",
    "EaseQuarticActionIn",
    "EaseQuarticActionOut",
    "EaseQuarticActionInOut",
    "EaseQuinticActionIn",
    "EaseQuinticActionOut",
    "EaseQuinticActionInOut",
    "EaseCircleActionIn",
    "EaseCircleActionOut",
    "EaseCircleActionInOut",
    "EaseCubicActionIn",
    "EaseCubicActionOut",
    "EaseCubicActionInOut",
};

std::string makeEase(const std::string& name) {
    if (name == "EaseIn" || name == "EaseOut" || name == "EaseInOut")
        return "cc." + name + ":create(move(), 2)";
    if (name == "EaseBezierAction")
        return "(function() local e = cc.EaseBezierAction:create(move()) "
               "e:setBezierParamer(0, 0.5, 0.5, 1) return e end)()";
    return "cc." + name + ":create(move())";
}

class EaseActionBindingsTest : public bindings_test::LuaCallTest {
protected:
    EaseActionBindingsTest() : LuaCallTest(kEaseActionPrelude) {}
};

TEST_F(EaseActionBindingsTest, ListsMessagesAndInnerActions) {
    expectTable({
        {"return err(cc.EaseIn.create, cc.EaseIn, move())",
         "cc.EaseIn:create has wrong number of arguments: 1, was expecting 2\n "},
        {"return cc.EaseIn:create(move(), 3):getRate(), cc.EaseRateAction:create(move(), 4):getRate(), "
         "cc.EaseRateAction.new",
         "3, 4, nil"},
        {"return err(cc.EaseRateAction.create, cc.EaseRateAction, move(), 'x')",
         "invalid arguments in function 'lua_veng_EaseRateAction_create'"},
        // The elastic creators pick the engine function by count; a bad
        // argument at a matching count is a count error too.
        {"local a, b = cc.EaseElasticOut:create(move()), cc.EaseElasticOut:create(move(), 0.45) "
         "return tolua.type(a), a:getPeriod(), tolua.type(b), b:getPeriod()",
         "cc.EaseElasticOut, 0.30000001192093, cc.EaseElasticOut, 0.44999998807907"},
        {"return err(cc.EaseElasticOut.create, cc.EaseElasticOut)",
         "cc.EaseElasticOut:create has wrong number of arguments: 0, was expecting 2"},
        {"return err(cc.EaseElasticOut.create, cc.EaseElasticOut, move(), {})",
         "cc.EaseElasticOut:create has wrong number of arguments: 2, was expecting 2"},
        {"local e = cc.EaseElasticIn:new() return e:initWithAction(move()), e:getPeriod(), e:getDuration()",
         "true, 0.30000001192093, 1"},
        {"local e = cc.EaseElasticInOut:new() return e:initWithAction(move(), 0.5), e:getPeriod()",
         "true, 0.5"},
        {"return err(cc.EaseElastic.initWithAction, cc.EaseElasticIn:new())",
         "cc.EaseElastic:initWithAction has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(cc.EaseElastic.initWithAction, cc.EaseElasticIn:new(), move(), 'x')",
         "invalid arguments in function 'lua_veng_EaseElastic_initWithAction'"},
        {"return cc.EaseElastic.new, cc.EaseElastic.create, cc.EaseBounce.new", "nil, nil, nil"},
        // A node is not an interval action; nil is, as a missing one.
        {"return err(cc.EaseSineIn.create, cc.EaseSineIn, cc.Node:create())",
         "invalid arguments in function 'lua_veng_EaseSineIn_create'"},
        {"return cc.EaseSineIn:create(nil), cc.EaseSineIn:new():initWithAction(nil)", "nil, false"},
        {"return err(cc.EaseBezierAction:new().setBezierParamer, cc.EaseBezierAction:new(), 1, 2, 3)",
         "cc.EaseBezierAction:setBezierParamer has wrong number of arguments: 3, was expecting 4 \n"},
        {"return err(cc.EaseSineIn.create, cc.EaseSineIn)",
         "cc.EaseSineIn:create has wrong number of arguments: 0, was expecting 1\n "},
        // The inner action comes back under its own class.
        {"local m = move() local e = cc.EaseBackIn:create(m) local i = e:getInnerAction() "
         "return tolua.type(i), rawequal(i, m), cc.EaseBackIn:new():getInnerAction()",
         "cc.MoveTo, true, nil"},
        {"local e = cc.EaseCubicActionIn:new() return e:initWithAction(move()), "
         "tolua.type(e:getInnerAction())",
         "true, cc.MoveTo"},
    });
}

// Every curve starts at the inner action's start and ends at its end, and
// passes through the middle where its family says.
TEST_F(EaseActionBindingsTest, EveryCurveEndsWhereItsInnerActionEnds) {
    EXPECT_EQ(34u, sizeof(kEases) / sizeof(kEases[0]));
    for (const char* name : kEases) {
        EXPECT_EQ("cc." + std::string(name) + ", 1, 0, 100",
                  run("local e = " + makeEase(name) +
                      " local n = cc.Node:create() e:startWithTarget(n) "
                      "e:update(0) local x0 = n:getPositionX() e:update(1) "
                      "return tolua.type(e), e:getDuration(), x0, n:getPositionX()"))
            << name;
    }
    // Halfway: the in curves lag, the out curves lead, the in-out ones meet.
    expectTable({
        {"local e = cc.EaseIn:create(move(), 2) local n = cc.Node:create() e:startWithTarget(n) "
         "e:update(0.5) "
         "return n:getPositionX()",
         "25"},
        {"local e = cc.EaseQuadraticActionOut:create(move()) local n = cc.Node:create() e:startWithTarget(n) "
         "e:update(0.5) return n:getPositionX()",
         "75"},
        {"local e = cc.EaseCubicActionInOut:create(move()) local n = cc.Node:create() e:startWithTarget(n) "
         "e:update(0.5) return n:getPositionX()",
         "50"},
        {"local e = cc.EaseBounceOut:create(move()) local n = cc.Node:create() e:startWithTarget(n) "
         "e:update(0.25) return n:getPositionX() > 25",
         "true"},
        {"local e = cc.EaseBackIn:create(move()) local n = cc.Node:create() e:startWithTarget(n) "
         "e:update(0.2) return n:getPositionX() < 0",
         "true"},
    });
}

// Run by the director, each ease lasts its inner action's second of frames
// (60 Hz frames, however long they take) and leaves its node at the end.
TEST_F(EaseActionBindingsTest, EveryEaseRunsThroughTheDirectorsFrames) {
    veng::Director* director = veng::Director::getInstance();
    veng::Scene* scene = veng::Scene::create();
    director->runWithScene(scene);
    director->setNextDeltaTimeZero(true);
    director->mainLoop();
    binding::push_result(L, static_cast<veng::Node*>(scene));
    lua_setglobal(L, "scene");
    ASSERT_EQ("", run("nodes = {}"));
    for (const char* name : kEases) {
        ASSERT_EQ("", run(std::string("local n = cc.Node:create() scene:addChild(n) nodes['") + name +
                          "'] = n n:runAction(" + makeEase(name) + ")"));
    }
    float seconds = 0;
    while (seconds < 1.2f) {
        test_support::stepFrames(1);
        seconds += director->getDeltaTime();
        if (seconds < 0.8f) {
            ASSERT_EQ("1", run("return nodes.EaseSineIn:getNumberOfRunningActions()")) << "after " << seconds;
        }
    }
    for (const char* name : kEases) {
        EXPECT_EQ("100, 0", run(std::string("local n = nodes['") + name +
                                "'] return n:getPositionX(), n:getNumberOfRunningActions()"))
            << name;
    }
    ASSERT_EQ("", run("nodes = nil scene = nil"));
    veng::Director::destroyInstance();
}

}  // namespace
