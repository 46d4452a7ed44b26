// The actions from cc.OrbitCamera to cc.ToggleVisibility from Lua, actions
// composed and stepped through the director's frames, clones, and the
// registration of every action class of the two groups.
#include <gtest/gtest.h>

#include <typeinfo>

extern "C" {
#include "lua.h"
}

#include <tolua++.h>

#include "bindings/auto/core/actions_composite.h"
#include "bindings/auto/core/actions_instant.h"
#include "bindings/auto/core/actions_interval.h"
#include "bindings/auto/core/actions_transform.h"
#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// Each helper turns a result into one plain value that a table row can compare. pair takes the
// new-then-init path instead of a creator and drops the boolean that initWithTwoActions returns,
// so it suits two real actions only. xy and rgb join numbers with spaces, so a position reads "5
// 0" while separate Lua results read "5, 0". They are Lua locals, so only code compiled in the
// same chunk as this text can call them.
const char* kActionCompositionPrelude = BINDINGS_TEST_PLAY_ACTION
    "local function pair(one, two) local s = cc.Sequence:new() s:initWithTwoActions(one, two) return s end\n"
    "local function xy(n) return n:getPositionX() .. ' ' .. n:getPositionY() end\n"
    "local function rgb(c) return c.r .. ' ' .. c.g .. ' ' .. c.b end\n";

// Every test gets a fresh fixture object from gtest, and with it a node of its own, so a row that
// changes the shared node cannot affect another test.
class ActionCompositionBindingsTest : public bindings_test::LuaCallTest {
protected:
    ActionCompositionBindingsTest() : LuaCallTest(kActionCompositionPrelude) {}

    // This override replaces the base's SetUp, so the base has to be called by hand, and first,
    // before the node is published to Lua.
    void SetUp() override {
        LuaCallTest::SetUp();
        // Rows that need a target without building one use this global, such as the TargetedAction
        // rows, where a clone is checked to point at this very node.
        pushGlobal(node, "node");
    }

    // The initialiser runs as the fixture is constructed, so the pointer is set before SetUp hands
    // it to Lua. The fixture itself neither retains nor releases the node.
    veng::Node* node = veng::Node::create();
};

// Each row pairs Lua code with the text of its results, joined by ", ". Rows built on play read
// the node's state after the action has run, and rows built on err compare the whole message, down
// to the space and line break that some of them end with. That ending differs between calls, so a
// change in the bindings' message text shows up here.
TEST_F(ActionCompositionBindingsTest, ListsMessagesAndEndValues) {
    // Some expected values come from arithmetic. A tint of 300 keeps 300 - 256 = 44; TintBy adds
    // to the node's colour, so blue is 30 + 300 = 330, which keeps 74, and green is 20 - 20 = 0.
    // ScaleBy multiplies a scale of 2 by 2 and 3 to give 4 and 6, while SkewBy adds 2 and 3 to 1
    // to give 3 and 4. Fields left out of a table count as 0, so {x = 5} places at "5 0".
    expectTable({
        // Rotations: a number is an angle, a table a vector, two numbers the skew rotations.
        {"return play(cc.RotateBy:create(1, 90)):getRotation()", "90"},
        {"local r = play(cc.RotateBy:create(1, {x = 10, y = 20})):getRotation3D() return r.x, r.y, r.z",
         "10, 20, 0"},
        {"local n = play(cc.RotateTo:create(1, 10, 20)) return n:getRotationSkewX(), n:getRotationSkewY()",
         "10, 20"},
        {"return err(cc.RotateBy.create, cc.RotateBy, 1, nil)",
         "cc.RotateBy:create has wrong number of arguments: 2, was expecting 2"},
        {"return err(cc.RotateTo:new().initWithDuration, cc.RotateTo:new(), 1, 45)",
         "cc.RotateTo:initWithDuration has wrong number of arguments: 2, was expecting 3 \n"},
        {"return cc.RotateTo:new():initWithDuration(1, {z = 5}), cc.RotateBy:new():initWithDuration(1, 5)",
         "true, true"},
        // Scales choose by count.
        {"local n = play(cc.ScaleTo:create(1, 2)) return n:getScaleX(), n:getScaleY(), n:getScaleZ()",
         "2, 2, 2"},
        {"local n = play(cc.ScaleTo:create(1, 2, 3)) return n:getScaleX(), n:getScaleY(), n:getScaleZ()",
         "2, 3, 1"},
        {"local n = play(cc.ScaleTo:create(1, 2, 3, 4)) return n:getScaleX(), n:getScaleY(), n:getScaleZ()",
         "2, 3, 4"},
        {"local n = cc.Node:create() n:setScale(2) play(cc.ScaleBy:create(1, 2, 3), n) return n:getScaleX(), "
         "n:getScaleY()",
         "4, 6"},
        {"return err(cc.ScaleTo.create, cc.ScaleTo, 1)",
         "cc.ScaleTo:create has wrong number of arguments: 1, was expecting 4"},
        {"local n = cc.Node:create() n:setSkewX(1) n:setSkewY(1) play(cc.SkewBy:create(1, 2, 3), n) "
         "local a, b = n:getSkewX(), n:getSkewY() play(cc.SkewTo:create(1, -1, 0), n) return a, b, "
         "n:getSkewX()",
         "3, 4, -1"},
        // Tints: colour tables and bytes keep the low 8 bits.
        {"return rgb(play(cc.TintTo:create(1, {r = 255})):getColor())", "255 0 0"},
        {"return play(cc.TintTo:create(1, 300, 0, 0)):getColor().r", "44"},
        {"return err(cc.TintTo:new().initWithDuration, cc.TintTo:new(), 1, {r = 255})",
         "cc.TintTo:initWithDuration has wrong number of arguments: 2, was expecting 4 \n"},
        {"local n = cc.Node:create() n:setColor({r = 10, g = 20, b = 30}) "
         "return rgb(play(cc.TintBy:create(1, 5, -20, 300), n):getColor())",
         "15 0 74"},
        // Instant actions.
        {"local p = cc.Node:create() local c = cc.Node:create() p:addChild(c) "
         "play(cc.RemoveSelf:create(), c) return p:getChildrenCount()",
         "0"},
        {"return err(cc.RemoveSelf.create, cc.RemoveSelf, true, 1)",
         "cc.RemoveSelf:create has wrong number of arguments: 2, was expecting 0\n "},
        {"return err(cc.RemoveSelf:new().init, cc.RemoveSelf:new())",
         "cc.RemoveSelf:init has wrong number of arguments: 0, was expecting 1 \n"},
        {"return xy(play(cc.Place:create({x = 5})))", "5 0"},
        {"return err(cc.Place.create, cc.Place, 5)", "invalid arguments in function 'lua_veng_Place_create'"},
        {"local n = play(cc.ToggleVisibility:create()) local a = n:isVisible() "
         "play(cc.ToggleVisibility:create(), n) "
         "return a, n:isVisible()",
         "false, true"},
        {"local n = cc.Node:create() n:setVisible(false) return play(cc.Show:create(), n):isVisible()",
         "true"},
        {"return err(cc.StopGrid.create, cc.StopGrid, 1)",
         "cc.StopGrid:create has wrong number of arguments: 1, was expecting 0\n "},
        {"return tolua.type(cc.ReuseGrid:create(2)), cc.ReuseGrid:new():initWithTimes(3), "
         "tolua.type(cc.Show:new())",
         "cc.ReuseGrid, true, cc.Show"},
        {"return cc.ProgressTo:create(2, 50):getDuration(), cc.ProgressFromTo:new():initWithDuration(1, 0, "
         "100)",
         "2, true"},
        {"return err(cc.OrbitCamera.create, cc.OrbitCamera, 1, 1, 0, 0, 180, 0)",
         "cc.OrbitCamera:create has wrong number of arguments: 6, was expecting 7\n "},
        {"local o = cc.OrbitCamera:create(1, 1, 0, 0, 180, 0, 0) o:setEye(1, 2, 3) return tolua.type(o), "
         "o:getEye().z",
         "cc.OrbitCamera, 3"},
        // Wrapped actions: finite-time actions for Repeat, interval ones for RepeatForever and Speed.
        {"local r = cc.Repeat:create(cc.Hide:create(), 3) return tolua.type(r), "
         "tolua.type(r:getInnerAction())",
         "cc.Repeat, cc.Hide"},
        {"return err(cc.RepeatForever.create, cc.RepeatForever, cc.Hide:create())",
         "invalid arguments in function 'lua_veng_RepeatForever_create'"},
        {"return err(cc.Speed.create, cc.Speed, cc.Hide:create(), 2)",
         "invalid arguments in function 'lua_veng_Speed_create'"},
        {"return cc.Repeat:create(cc.DelayTime:create(1), 2.7):getDuration()", "2"},
        {"local s = cc.Speed:create(cc.DelayTime:create(1), 2) return rawequal(s:setSpeed(0.5), s), "
         "s:getSpeed()",
         "true, 0.5"},
        {"local d = cc.DelayTime:create(1) local s = cc.Speed:new() s:setInnerAction(d) "
         "return rawequal(s:getInnerAction(), d), s.getDuration",
         "true, nil"},
        {"local f = cc.RepeatForever:new() local ok = f:initWithAction(cc.MoveBy:create(1, {x = 1})) "
         "return ok, tolua.type(f:getInnerAction())",
         "true, cc.MoveBy"},
        {"return err(cc.Sequence:new().initWithTwoActions, cc.Sequence:new(), cc.Hide:create())",
         "cc.Sequence:initWithTwoActions has wrong number of arguments: 1, was expecting 2 \n"},
        {"local s = cc.Sequence:new() return s:initWithTwoActions(cc.DelayTime:create(1), cc.Hide:create()), "
         "s:getDuration()",
         "true, 1"},
        {"local s = cc.Spawn:new() return s:initWithTwoActions(cc.DelayTime:create(1), "
         "cc.DelayTime:create(2)), s:getDuration()",
         "true, 2"},
        {"local s = cc.Spawn:new() s:initWithTwoActions(cc.Hide:create(), cc.MoveBy:create(1, {x = 2})) "
         "local n = play(s) return n:isVisible(), xy(n)",
         "false, 2 0"},
        {"local n = cc.Node:create() local t = cc.TargetedAction:create(n, cc.MoveBy:create(1, {x = 3})) "
         "play(t) "
         "return xy(n), rawequal(t:getForcedTarget(), n)",
         "3 0, true"},
        // A missing action or target makes nothing.
        {"return cc.Repeat:create(nil, 2), cc.RepeatForever:create(nil), cc.Speed:create(nil, 1), "
         "cc.TargetedAction:create(nil, cc.Hide:create())",
         "nil, nil, nil, nil"},
        {"return cc.Repeat:new():initWithAction(nil, 2), "
         "cc.Sequence:new():initWithTwoActions(cc.Hide:create(), nil), "
         "cc.TargetedAction:new():initWithTarget(node, nil), cc.Repeat:new():getInnerAction()",
         "false, false, false, nil"},
        {"return err(cc.ToggleVisibility.new, cc.ToggleVisibility, 1)",
         "cc.ToggleVisibility:ToggleVisibility has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

// Lua passes plain numbers, while the engine stores narrower integers. This test reads the stored
// values through the C++ getters, which shows the conversion itself and not only its effect on a
// node.
TEST_F(ActionCompositionBindingsTest, NarrowedIntegersReachTheEngine) {
    // The four names are Lua globals on purpose: they outlive the chunk, so the C++ side can fetch
    // them by name afterwards. The empty string expected here means the chunk neither failed nor
    // returned anything.
    ASSERT_EQ("", run("tint = cc.TintBy:create(1, 40000, 0, 0)\n"
                      "wrapped = cc.Repeat:create(cc.Hide:create(), -1)\n"
                      "truncated = cc.Repeat:create(cc.Hide:create(), 2.7)\n"
                      "grid = cc.ReuseGrid:create(3.9)"));
    // The delta is kept as a signed 16-bit number, so 40000 wraps to 40000 - 65536 = -25536.
    EXPECT_EQ(-25536, global<veng::TintBy>("tint")->getDeltaRed());
    // A count of -1 becomes the largest unsigned 32-bit value, 2^32 - 1, so it means a huge number
    // of runs and not none.
    EXPECT_EQ(4294967295u, global<veng::Repeat>("wrapped")->getTimes());
    // Fractions are cut off, not rounded: 2.7 gives 2 here and 3.9 gives 3 below, where rounding
    // would give 3 and 4.
    EXPECT_EQ(2u, global<veng::Repeat>("truncated")->getTimes());
    EXPECT_EQ(3, global<veng::ReuseGrid>("grid")->getTimes());
}

// The composed actions run on the director's frames, with the frame time
// of each frame (a 60 Hz display's, however long the frames take on a busy
// machine).
TEST_F(ActionCompositionBindingsTest, ComposedActionsRunThroughTheDirectorsFrames) {
    veng::Director* director = veng::Director::getInstance();
    veng::Scene* scene = veng::Scene::create();
    // The scene is started and one frame is run before any action exists, so the actions added
    // below meet a scene that is already running and are not stepped by the start-up frame.
    director->runWithScene(scene);
    // This has to come before mainLoop, since it applies to the next frame: the time spent on
    // setting up is then not taken as a step.
    director->setNextDeltaTimeZero(true);
    director->mainLoop();
    // The push leaves one value on the Lua stack and lua_setglobal takes it off again, so the
    // stack is level before the loop starts to compare its height.
    binding::push_result(L, static_cast<veng::Node*>(scene));  // the director holds it
    lua_setglobal(L, "scene");
    // The mover's pair lasts 0.5 + 0.5 = 1 s and moves 20, so two runs take 2 s and end at x = 40.
    // The doomed node removes itself after 0.05 s. The victim's 5 s move at speed 2 needs 2.5 s,
    // longer than the loop below, so its action cannot have finished when the node is removed.
    ASSERT_EQ("", run("mover = cc.Node:create() scene:addChild(mover)\n"
                      "mover:runAction(cc.Repeat:create(pair(cc.MoveBy:create(0.5, {x = 10}),"
                      " cc.MoveBy:create(0.5, {x = 10})), 2))\n"
                      "doomed = cc.Node:create() scene:addChild(doomed)\n"
                      "doomed:runAction(pair(cc.DelayTime:create(0.05), cc.RemoveSelf:create()))\n"
                      "victim = cc.Node:create() scene:addChild(victim)\n"
                      "victim:runAction(cc.Speed:create(cc.MoveBy:create(5, {x = 1}), 2))"));
    ASSERT_EQ("3", run("return scene:getChildrenCount()"));

    // The first frame starts the actions; its time does not count toward them.
    float seconds = 0;
    int frames = 0;
    // The frame that starts the actions is counted in seconds but not by the actions, so at 60 Hz
    // the mover ends near 2.017 on this clock. Running to 2.2 leaves room for that frame and for
    // rounding.
    while (seconds < 2.2f) {
        // The stack height is taken before each frame and compared after it, so a frame that
        // leaves a value behind fails at once and not only when the stack has grown large.
        const int top = lua_gettop(L);
        test_support::stepFrames(1);
        ASSERT_EQ(top, lua_gettop(L));
        seconds += director->getDeltaTime();
        // By the third frame the victim's action has started and been stepped twice. The false
        // argument asks for removal without cleanup, so stopping the action is left to the node's
        // own destruction.
        if (++frames == 3) {
            // Freed while its action runs: the action goes with it.
            ASSERT_EQ("", run("scene:removeChild(victim, false)"));
        }
        // This guards against the repeat running too fast. With the starting frame uncounted, x is
        // at most about 20 * (1.9 - 0.017) = 37.7 here, clearly short of 40.
        if (seconds < 1.9f) {
            ASSERT_EQ("true", run("return mover:getPositionX() < 40")) << "after " << seconds << " s";
        }
    }
    // The mover has covered 2 * (10 + 10) = 40 and has no action left. The other two Lua variables
    // still exist, but tolua.isnull reports that their nodes are gone, so the mover is the scene's
    // one remaining child.
    EXPECT_EQ("40, 0, true, true, 1",
              run("return mover:getPositionX(), mover:getNumberOfRunningActions(),"
                  " tolua.isnull(doomed), tolua.isnull(victim), scene:getChildrenCount()"));
    // The next tests get a director of their own.
    veng::Director::destroyInstance();
}

// Cloning is tested twice: first on bare objects, for the class of the copy, then on filled ones,
// for what the copy carries over.
TEST_F(ActionCompositionBindingsTest, ClonesKeepTheirClass) {
    // These classes can be cloned straight after new, with no init call, so the wrappers among
    // them are copied while they hold no inner action. ActionTween is not in the list; the table
    // further down makes it with create.
    const char* madeByNew[] = {"ActionCamera", "ActionFloat", "Animate",          "BezierBy",
                               "BezierTo",     "Blink",       "CardinalSplineBy", "CardinalSplineTo",
                               "DelayTime",    "FadeIn",      "FadeOut",          "FadeTo",
                               "JumpBy",       "JumpTo",      "MoveBy",           "MoveTo",
                               "OrbitCamera",  "Place",       "ProgressFromTo",   "ProgressTo",
                               "RemoveSelf",   "Repeat",      "RepeatForever",    "ReuseGrid",
                               "RotateBy",     "RotateTo",    "ScaleBy",          "ScaleTo",
                               "Sequence",     "Show",        "SkewBy",           "SkewTo",
                               "Spawn",        "Speed",       "StopGrid",         "TargetedAction",
                               "TintBy",       "TintTo",      "ToggleVisibility"};
    for (const char* cls : madeByNew) {
        const std::string lua = std::string("cc.") + cls;
        // The type name shows that the copy is of the same class and not of a base, and rawequal
        // shows that it is another object. A failed class does not stop the loop, and the streamed
        // name tells which one it was.
        EXPECT_EQ(lua + ", false", run("local a = " + lua +
                                       ":new() local c = a:clone() "
                                       "return tolua.type(c), rawequal(a, c)"))
            << cls;
    }
    // A copied wrapper gets its own copy of the inner action, while a copied TargetedAction keeps
    // the same target node. Durations survive too: two runs of 1 s give 2, and a 1 s move followed
    // by an instant Place gives 1.
    expectTable({
        {"local a = cc.ActionTween:create(1, 'k', 0, 1) local c = a:clone() return tolua.type(c), "
         "c:getDuration()",
         "cc.ActionTween, 1"},
        {"local r = cc.Repeat:create(cc.MoveBy:create(1, {x = 1}), 2) local c = r:clone() "
         "return tolua.type(c:getInnerAction()), rawequal(c:getInnerAction(), r:getInnerAction()), "
         "c:getDuration()",
         "cc.MoveBy, false, 2"},
        {"local s = cc.Speed:create(cc.FadeIn:create(1), 3) local c = s:clone() "
         "return tolua.type(c:getInnerAction()), c:getSpeed()",
         "cc.FadeIn, 3"},
        {"local t = cc.TargetedAction:create(node, cc.Hide:create()):clone() return "
         "rawequal(t:getForcedTarget(), node)",
         "true"},
        {"local c = pair(cc.MoveBy:create(1, {x = 1}), cc.Place:create({x = 1})):clone() "
         "return tolua.type(c), c:getDuration()",
         "cc.Sequence, 1"},
        {"local c = cc.TintTo:create(2, {g = 9}):clone() return rgb(play(c):getColor()), c:getDuration()",
         "0 9 0, 2"},
    });
}

TEST_F(ActionCompositionBindingsTest, ClassesRegisterUnderTheirBases) {
    // Each entry holds the C++ type, its Lua name and the Lua name of its direct base. The
    // direction varies by family, so a base cannot be guessed from the suffix: MoveTo derives from
    // MoveBy, but ScaleBy derives from ScaleTo. Speed sits directly under Action, which fits the
    // earlier row where its getDuration is nil.
    const std::vector<bindings_test::RegisteredClass> classes = {
        {typeid(veng::ActionCamera), "ActionCamera", "ActionInterval"},
        {typeid(veng::ActionFloat), "ActionFloat", "ActionInterval"},
        {typeid(veng::ActionTween), "ActionTween", "ActionInterval"},
        {typeid(veng::Animate), "Animate", "ActionInterval"},
        {typeid(veng::BezierBy), "BezierBy", "ActionInterval"},
        {typeid(veng::BezierTo), "BezierTo", "BezierBy"},
        {typeid(veng::Blink), "Blink", "ActionInterval"},
        {typeid(veng::CardinalSplineBy), "CardinalSplineBy", "CardinalSplineTo"},
        {typeid(veng::CardinalSplineTo), "CardinalSplineTo", "ActionInterval"},
        {typeid(veng::CatmullRomBy), "CatmullRomBy", "CardinalSplineBy"},
        {typeid(veng::CatmullRomTo), "CatmullRomTo", "CardinalSplineTo"},
        {typeid(veng::DelayTime), "DelayTime", "ActionInterval"},
        {typeid(veng::FadeIn), "FadeIn", "FadeTo"},
        {typeid(veng::FadeOut), "FadeOut", "FadeTo"},
        {typeid(veng::FadeTo), "FadeTo", "ActionInterval"},
        {typeid(veng::JumpBy), "JumpBy", "ActionInterval"},
        {typeid(veng::JumpTo), "JumpTo", "JumpBy"},
        {typeid(veng::MoveBy), "MoveBy", "ActionInterval"},
        {typeid(veng::MoveTo), "MoveTo", "MoveBy"},
        {typeid(veng::OrbitCamera), "OrbitCamera", "ActionCamera"},
        {typeid(veng::Place), "Place", "ActionInstant"},
        {typeid(veng::ProgressFromTo), "ProgressFromTo", "ActionInterval"},
        {typeid(veng::ProgressTo), "ProgressTo", "ActionInterval"},
        {typeid(veng::RemoveSelf), "RemoveSelf", "ActionInstant"},
        {typeid(veng::Repeat), "Repeat", "ActionInterval"},
        {typeid(veng::RepeatForever), "RepeatForever", "ActionInterval"},
        {typeid(veng::ReuseGrid), "ReuseGrid", "ActionInstant"},
        {typeid(veng::RotateBy), "RotateBy", "ActionInterval"},
        {typeid(veng::RotateTo), "RotateTo", "ActionInterval"},
        {typeid(veng::ScaleBy), "ScaleBy", "ScaleTo"},
        {typeid(veng::ScaleTo), "ScaleTo", "ActionInterval"},
        {typeid(veng::Sequence), "Sequence", "ActionInterval"},
        {typeid(veng::Show), "Show", "ActionInstant"},
        {typeid(veng::SkewBy), "SkewBy", "SkewTo"},
        {typeid(veng::SkewTo), "SkewTo", "ActionInterval"},
        {typeid(veng::Spawn), "Spawn", "ActionInterval"},
        {typeid(veng::Speed), "Speed", "Action"},
        {typeid(veng::StopGrid), "StopGrid", "ActionInstant"},
        {typeid(veng::TargetedAction), "TargetedAction", "ActionInterval"},
        {typeid(veng::TintBy), "TintBy", "ActionInterval"},
        {typeid(veng::TintTo), "TintTo", "ActionInterval"},
        {typeid(veng::ToggleVisibility), "ToggleVisibility", "ActionInstant"},
    };
    // The fixed count catches a row dropped by accident, which the check below could not notice
    // because it only sees the rows it is given. Adding a class means changing both the table and
    // this number.
    EXPECT_EQ(42u, classes.size());
    bindings_test::expectRegistered(L, classes);
}

}  // namespace
