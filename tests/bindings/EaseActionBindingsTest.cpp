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

const char* kEaseActionPrelude = BINDINGS_TEST_CLASSES_BELOW
    "local function move() return cc.MoveTo:create(1, {x = 100, y = 0}) end\n"
    "local function moveBy() return cc.MoveBy:create(1, {x = 100, y = 0}) end\n";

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

// Every ease a script can make, found among the registered classes (those
// below cc.ActionEase with a creator), each made with parameters of its own:
// a rate of 3, a period of 0.45, Bezier values that are not their own
// mirror. mirrorOf names the class of an ease's reverse.
const char* kEveryEase = R"(
eases = classesBelow('cc.ActionEase', 'create')
function makeEase(name)
  local class = cc[name:sub(4)]
  local ok, e = pcall(class.create, class, moveBy())
  if not ok then e = class:create(moveBy(), 3) end
  if e.setPeriod then e:setPeriod(0.45) end
  if e.setBezierParamer then e:setBezierParamer(0.1, 0.8, 0.3, 0.95) end
  return e
end
function mirrorOf(name)
  if name:sub(-5) == 'InOut' then return name end
  if name:sub(-2) == 'In' then return name:sub(1, -3) .. 'Out' end
  if name:sub(-3) == 'Out' then return name:sub(1, -4) .. 'In' end
  return name
end
function parameters(e)
  return tolua.type(e) .. ' ' .. (e.getRate and e:getRate() or '-') .. ' ' ..
         (e.getPeriod and e:getPeriod() or '-') .. ' ' .. e:getDuration()
end
)";

// A clone is the same ease around a copy of the inner action; a reverse is
// the mirror class with the same rate or period, around the inner action's
// reverse. Neither is nil.
TEST_F(EaseActionBindingsTest, EveryEaseClonesAndReversesWithItsParameters) {
    ASSERT_EQ("", run(kEveryEase));
    EXPECT_EQ("35, cc.EaseBackIn, cc.EaseRateAction",
              run("local has = {} for _, n in ipairs(eases) do has[n] = n end "
                  "return #eases, has['cc.EaseBackIn'], has['cc.EaseRateAction']"));
    EXPECT_EQ(
        "",
        run("local wrong = {}\n"
            "for _, name in ipairs(eases) do\n"
            "  local e = makeEase(name) local c, r = e:clone(), e:reverse()\n"
            "  local want = 'cc.' .. mirrorOf(name:sub(4)) .. parameters(e):sub(#name + 1)\n"
            "  if not c or parameters(c) ~= parameters(e) or tolua.type(c:getInnerAction()) ~= 'cc.MoveBy'\n"
            "      or rawequal(c:getInnerAction(), e:getInnerAction()) then\n"
            "    wrong[#wrong + 1] = 'clone of ' .. name .. ': ' .. (c and parameters(c) or 'nil')\n"
            "  end\n"
            "  if not r or parameters(r) ~= want or tolua.type(r:getInnerAction()) ~= 'cc.MoveBy' then\n"
            "    wrong[#wrong + 1] = 'reverse of ' .. name .. ': ' .. (r and parameters(r) or 'nil')\n"
            "  end\n"
            "end\n"
            "return table.concat(wrong, '; ')"));
    expectTable({
        {"local r = cc.EaseIn:create(moveBy(), 2):reverse() return tolua.type(r), r:getRate()",
         "cc.EaseOut, 2"},
        // Without an inner action: a copy of the ease alone, and no reverse.
        {"local e = cc.EaseElasticOut:new() e:setPeriod(0.5) local c = e:clone() "
         "return tolua.type(c), c:getPeriod(), c:getInnerAction(), e:reverse()",
         "cc.EaseElasticOut, 0.5, nil, nil"},
        // An inner action without a reverse gives none.
        {"return cc.EaseSineIn:create(cc.MoveTo:create(1, {x = 5})):reverse(), "
         "cc.EaseRateAction:create(cc.MoveTo:create(1, {x = 5}), 2):reverse()",
         "nil, nil"},
        // An ease of an ease copies and mirrors all the way down.
        {"local e = cc.EaseSineIn:create(cc.EaseIn:create(moveBy(), 3)) local c, r = e:clone(), e:reverse() "
         "return tolua.type(c:getInnerAction()), rawequal(c:getInnerAction(), e:getInnerAction()), "
         "tolua.type(r), tolua.type(r:getInnerAction()), r:getInnerAction():getRate()",
         "cc.EaseIn, false, cc.EaseSineOut, cc.EaseOut, 3"},
        // The ease's own duration is kept, and the copy has not run.
        {"local e = cc.EaseBackOut:create(moveBy()) e:setDuration(2) local n = cc.Node:create() "
         "e:startWithTarget(n) e:step(0) e:step(0.5) local c = e:clone() "
         "return c:getDuration(), c:getElapsed(), e:reverse():getDuration()",
         "2, 0, 2"},
    });
}

// Run by the director side by side, on nodes of their own, a clone follows
// its original's path frame by frame; a reverse, from the end, follows it
// backwards (at time s it is where the original was at 1 - s); and a
// sequence of an ease and its reverse goes there and back along the path.
TEST_F(EaseActionBindingsTest, ClonesFollowAndReversesRetraceThePathFrameByFrame) {
    pushRunningScene();
    ASSERT_EQ("", run(kEveryEase));
    ASSERT_EQ("",
              run("runs = {}\n"
                  "for _, name in ipairs(eases) do\n"
                  "  local run = {nodes = {}, x = {}}\n"
                  "  for _, kind in ipairs({'original', 'clone', 'reverse', 'there and back'}) do\n"
                  "    local n = cc.Node:create() scene:addChild(n) run.nodes[kind] = n run.x[kind] = {}\n"
                  "  end\n"
                  "  local e, way = makeEase(name), makeEase(name)\n"
                  "  local c, r = e:clone(), e:reverse()\n"
                  "  run.nodes.original:runAction(e) run.nodes.clone:runAction(c)\n"
                  "  run.nodes.reverse:setPositionX(100) run.nodes.reverse:runAction(r)\n"
                  "  run.nodes['there and back']:runAction(cc.Sequence:create(way, way:reverse()))\n"
                  "  runs[name] = run\n"
                  "end\n"
                  "function record()\n"
                  "  for _, run in pairs(runs) do\n"
                  "    for kind, n in pairs(run.nodes) do table.insert(run.x[kind], n:getPositionX()) end\n"
                  "  end\n"
                  "end"));
    // Frames of 1/16 s: after frame k each action has run (k - 1)/16 s.
    constexpr int kFrames = 33;
    for (int frame = 0; frame < kFrames; ++frame) {
        test_support::stepFrames(1, 1.0f / 16);
        ASSERT_EQ("", run("record()"));
    }
    EXPECT_EQ("", run("local wrong = {}\n"
                      "local function expect(name, kind, k, got, want)\n"
                      "  if math.abs(got - want) > 1e-3 then\n"
                      "    local s = (k - 1) / 16\n"
                      "    local text = string.format('%s %s after %g s: %g', name, kind, s, got)\n"
                      "    wrong[#wrong + 1] = text .. ', not ' .. want\n"
                      "  end\n"
                      "end\n"
                      "for name, run in pairs(runs) do\n"
                      "  local x = run.x\n"
                      "  for k = 1, 17 do\n"
                      "    expect(name, 'clone', k, x.clone[k], x.original[k])\n"
                      "    expect(name, 'reverse', k, x.reverse[k], x.original[18 - k])\n"
                      "    expect(name, 'there', k, x['there and back'][k], x.original[k])\n"
                      "    expect(name, 'back', 16 + k, x['there and back'][16 + k], x.original[18 - k])\n"
                      "  end\n"
                      "end\n"
                      "return table.concat(wrong, '\\n')"));
    // The paths are curves: the cubic in ease is at 12.5 halfway, and its
    // reverse a quarter of the way back where the original was at 3/4.
    EXPECT_EQ("12.50, 42.19",
              run("local x = runs['cc.EaseIn'].x "
                  "return string.format('%.2f', x.original[9]), string.format('%.2f', x.reverse[5])"));
    ASSERT_EQ("", run("runs = nil"));
}

}  // namespace
