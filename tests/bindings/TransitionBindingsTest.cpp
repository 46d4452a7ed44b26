// The scene transitions from Lua: the creators' argument lists and messages,
// the easing hooks, and a transition handed to the director running for its
// duration before the incoming scene takes over.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <typeinfo>

extern "C" {
#include "lua.h"
}
#include <tolua++.h>

#include "bindings/auto/core/node.h"
#include "bindings/auto/core/transition_effects.h"
#include "bindings/auto/core/transition_moves.h"
#include "bindings/auto/core/transitions.h"
#include "engine/2d/Transition.h"
#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/renderer/Material.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// The scene is a valid incoming scene; the node is a plain cc.Node, passed where a scene is
// required to provoke the type errors. Neither may be called t, because made() below relies on t
// being a global.
const char* kTransitionPrelude =
    "local scene = cc.Scene:create()\n"
    "local node = cc.Node:create()\n";

class TransitionBindingsTest : public bindings_test::LuaCallTest {
protected:
    TransitionBindingsTest() : LuaCallTest(kTransitionPrelude) {}

    // The engine object of the transition `code` returns (kept as the global t).
    template <class T>
    T* made(const std::string& code) {
        // An empty result means the assignment ran without an error and returned nothing. A local
        // t in the prelude would catch this assignment and leave the global unset.
        EXPECT_EQ("", run("t = " + code));
        lua_getglobal(L, "t");
        // tolua returns an untyped pointer, which dynamic_cast can't take, so it goes through
        // veng::Ref first. An object of another class then gives nullptr, which is why callers
        // assert on the result before using it.
        auto* object = dynamic_cast<T*>(static_cast<veng::Ref*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        // The pointer is borrowed, with no retain. The next call overwrites t, so a test should
        // finish with one transition before it makes another.
        return object;
    }
};

TEST_F(TransitionBindingsTest, CreatorsChooseTheirListByCount) {
    // Creators with an optional last argument try each list that fits and, when none does, end in
    // the count message, even for a wrong type: a fade given 7 as its colour reports "3, was
    // expecting 3". TransitionCrossFade has a single list and names invalid arguments instead. The
    // line ends of the messages differ between creators and are compared exactly.
    expectTable({
        {"return tolua.type(cc.TransitionFade:create(0.5, scene)), "
         "tolua.type(cc.TransitionFade:create(0.5, scene, {r = 255, g = 0, b = 0}))",
         "cc.TransitionFade, cc.TransitionFade"},
        {"return err(cc.TransitionFade.create, cc.TransitionFade, 0.5, scene, 7)",
         "cc.TransitionFade:create has wrong number of arguments: 3, was expecting 3"},
        {"return err(cc.TransitionFade.create, cc.TransitionFade, 0.5, node)",
         "cc.TransitionFade:create has wrong number of arguments: 2, was expecting 3"},
        {"return tolua.type(cc.TransitionFlipX:create(0.5, scene, 1)), "
         "tolua.type(cc.TransitionFlipX:create(0.5, scene))",
         "cc.TransitionFlipX, cc.TransitionFlipX"},
        {"return err(cc.TransitionFlipX.create, cc.TransitionFlipX, 0.5, scene, nil)",
         "cc.TransitionFlipX:create has wrong number of arguments: 3, was expecting 3"},
        {"return err(cc.TransitionCrossFade.create, cc.TransitionCrossFade, 0.5, node)",
         "invalid arguments in function 'lua_veng_TransitionCrossFade_create'"},
        {"return err(cc.TransitionPageTurn.create, cc.TransitionPageTurn, 1, scene)",
         "cc.TransitionPageTurn:create has wrong number of arguments: 2, was expecting 3\n "},
        {"return tolua.type(cc.TransitionPageTurn:create(1, scene, true))", "cc.TransitionPageTurn"},
        {"return err(cc.TransitionSceneOriented.create, cc.TransitionSceneOriented, 1, scene)",
         "cc.TransitionSceneOriented:create has wrong number of arguments: 2, was expecting 3\n "},
        {"return tolua.type(cc.TransitionSceneOriented:create(1, scene, 5))", "cc.TransitionSceneOriented"},
        // Without an incoming scene there is nothing to hand over to.
        {"return cc.TransitionCrossFade:create(1, nil), cc.TransitionFade:create(1, nil), "
         "cc.TransitionZoomFlipY:create(1, nil, 0), cc.TransitionCrossFade:new():initWithDuration(1, nil)",
         "nil, nil, nil, false"},
        {"return err(cc.TransitionSlideInT.new, cc.TransitionSlideInT, 1)",
         "cc.TransitionSlideInT:TransitionSlideInT has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

// Each argument list reaches the engine's creator of the same parameters.
TEST_F(TransitionBindingsTest, CreatorsPassTheirArguments) {
    veng::TransitionFade* fade = made<veng::TransitionFade>("cc.TransitionFade:create(0.5, scene)");
    ASSERT_NE(nullptr, fade);
    // Without a colour argument the fade goes through black.
    EXPECT_EQ(veng::Color3B(0, 0, 0), fade->getFadeColor());
    EXPECT_FLOAT_EQ(0.5f, fade->getDuration());
    fade = made<veng::TransitionFade>("cc.TransitionFade:create(0.5, scene, {r = 255, b = 7})");
    ASSERT_NE(nullptr, fade);
    // The table has no g, and a missing channel reads as 0.
    EXPECT_EQ(veng::Color3B(255, 0, 7), fade->getFadeColor());
    auto* flip = made<veng::TransitionFlipX>("cc.TransitionFlipX:create(0.5, scene, 0)");
    ASSERT_NE(nullptr, flip);
    // The 0 given here leads to LEFT_OVER, while the call without an orientation below gets
    // RIGHT_OVER. As the two differ, a binding that dropped the argument would fail.
    EXPECT_EQ(veng::TransitionScene::Orientation::LEFT_OVER, flip->getOrientation());
    flip = made<veng::TransitionFlipX>("cc.TransitionFlipX:create(0.5, scene)");
    ASSERT_NE(nullptr, flip);
    EXPECT_EQ(veng::TransitionScene::Orientation::RIGHT_OVER, flip->getOrientation());
    auto* oriented = made<veng::TransitionSceneOriented>("cc.TransitionSceneOriented:create(1, scene, 7)");
    ASSERT_NE(nullptr, oriented);
    // The number arrives unchanged, so the binding neither limits it nor replaces it with a
    // default.
    EXPECT_EQ(7, static_cast<int>(oriented->getOrientation()));
    auto* page = made<veng::TransitionPageTurn>("cc.TransitionPageTurn:create(1, scene, true)");
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(page->isBackwards());
    // Clearing the global drops Lua's hold on the last transition, so it doesn't linger in the
    // state.
    EXPECT_EQ("", run("t = nil"));
}

TEST_F(TransitionBindingsTest, TransitionsAnswerTheirMethods) {
    // The durations show that a transition's own action takes the transition's time: 2 seconds for
    // the slide, 3 for the page turn. An inherited method reports under the class that defines it,
    // so TransitionFadeUp names TransitionFadeTR. The function taken from cc.TransitionEaseScene
    // refuses a TransitionFadeTR as self, so such calls must go through the object's own class.
    // Objects made with new() have no incoming scene until initWithDuration, which the row with
    // TransitionCrossFade shows by reading getInScene before and after it.
    expectTable({
        {"local t = cc.TransitionFadeBL:create(1, scene) "
         "return tolua.type(t:easeActionWithAction(cc.DelayTime:create(1))), t:easeActionWithAction(nil)",
         "cc.DelayTime, nil"},
        {"local t = cc.TransitionMoveInR:create(1, scene) "
         "local a = t:action() return tolua.type(a), a:getDuration(), tolua.type(t:easeActionWithAction(a))",
         "cc.MoveTo, 1, cc.MoveTo"},
        {"local t = cc.TransitionSlideInB:create(2, scene) return t:action():getDuration()", "2"},
        {"return cc.TransitionPageTurn:create(3, scene, false):actionWithSize({width = 4, height = "
         "4}):getDuration()",
         "3"},
        {"local t = cc.TransitionFadeUp:create(1, scene) return err(t.actionWithSize, t, 4)",
         "invalid arguments in function 'lua_veng_TransitionFadeTR_actionWithSize'"},
        {"return err(cc.TransitionEaseScene.easeActionWithAction, cc.TransitionFadeTR:create(1, scene), "
         "cc.DelayTime:create(1))",
         "invalid 'self' in function 'lua_veng_TransitionEaseScene_easeActionWithAction'"},
        {"local t = cc.TransitionRotoZoom:create(1, scene) "
         "return rawequal(t:finish(), t), rawequal(t:hideOutShowIn(), t), t:getDuration(), "
         "rawequal(t:getInScene(), scene), tolua.type(t:getInScene())",
         "true, true, 1, true, cc.Scene"},
        {"local t = cc.TransitionCrossFade:new() "
         "return t:getInScene(), t:initWithDuration(1, scene), rawequal(t:getInScene(), scene), "
         "t:getDuration()",
         "nil, true, true, 1"},
        {"local t = cc.TransitionFade:new() "
         "return t:initWithDuration(2, scene, {r = 1}), err(t.initWithDuration, t, 2, scene, 'red')",
         "true, cc.TransitionFade:initWithDuration has wrong number of arguments: 3, was expecting 3 \n"},
        {"local t = cc.TransitionPageTurn:new() return t:initWithDuration(1, scene, true)", "true"},
        {"local t = cc.TransitionSceneOriented:new() return err(t.initWithDuration, t, 1, scene, 'up')",
         "invalid arguments in function 'lua_veng_TransitionSceneOriented_initWithDuration'"},
        {"return cc.TransitionProgressRadialCW:create(0.25, scene):getDuration()", "0.25"},
    });
}

// The 41 classes are registered and recorded in both type-name maps.
TEST(TransitionRegistrationTest, ClassesAreInBothTypeNameMaps) {
    // Only the type-name maps are read here, so the test needs a state but not the fixture's
    // prelude objects.
    lua_State* L = bindings_test::openState();
    const std::vector<std::pair<const std::type_info*, const char*>> classes = {
        {&typeid(veng::RenderState), "RenderState"},
        {&typeid(veng::Pass), "Pass"},
        {&typeid(veng::Technique), "Technique"},
        {&typeid(veng::Material), "Material"},
        {&typeid(veng::TransitionScene), "TransitionScene"},
        {&typeid(veng::TransitionSceneOriented), "TransitionSceneOriented"},
        {&typeid(veng::TransitionEaseScene), "TransitionEaseScene"},
        {&typeid(veng::TransitionCrossFade), "TransitionCrossFade"},
        {&typeid(veng::TransitionFade), "TransitionFade"},
        {&typeid(veng::TransitionFadeBL), "TransitionFadeBL"},
        {&typeid(veng::TransitionFadeDown), "TransitionFadeDown"},
        {&typeid(veng::TransitionFadeTR), "TransitionFadeTR"},
        {&typeid(veng::TransitionFadeUp), "TransitionFadeUp"},
        {&typeid(veng::TransitionFlipAngular), "TransitionFlipAngular"},
        {&typeid(veng::TransitionFlipX), "TransitionFlipX"},
        {&typeid(veng::TransitionFlipY), "TransitionFlipY"},
        {&typeid(veng::TransitionJumpZoom), "TransitionJumpZoom"},
        {&typeid(veng::TransitionMoveInB), "TransitionMoveInB"},
        {&typeid(veng::TransitionMoveInL), "TransitionMoveInL"},
        {&typeid(veng::TransitionMoveInR), "TransitionMoveInR"},
        {&typeid(veng::TransitionMoveInT), "TransitionMoveInT"},
        {&typeid(veng::TransitionPageTurn), "TransitionPageTurn"},
        {&typeid(veng::TransitionProgress), "TransitionProgress"},
        {&typeid(veng::TransitionProgressHorizontal), "TransitionProgressHorizontal"},
        {&typeid(veng::TransitionProgressInOut), "TransitionProgressInOut"},
        {&typeid(veng::TransitionProgressOutIn), "TransitionProgressOutIn"},
        {&typeid(veng::TransitionProgressRadialCCW), "TransitionProgressRadialCCW"},
        {&typeid(veng::TransitionProgressRadialCW), "TransitionProgressRadialCW"},
        {&typeid(veng::TransitionProgressVertical), "TransitionProgressVertical"},
        {&typeid(veng::TransitionRotoZoom), "TransitionRotoZoom"},
        {&typeid(veng::TransitionShrinkGrow), "TransitionShrinkGrow"},
        {&typeid(veng::TransitionSlideInB), "TransitionSlideInB"},
        {&typeid(veng::TransitionSlideInL), "TransitionSlideInL"},
        {&typeid(veng::TransitionSlideInR), "TransitionSlideInR"},
        {&typeid(veng::TransitionSlideInT), "TransitionSlideInT"},
        {&typeid(veng::TransitionSplitCols), "TransitionSplitCols"},
        {&typeid(veng::TransitionSplitRows), "TransitionSplitRows"},
        {&typeid(veng::TransitionTurnOffTiles), "TransitionTurnOffTiles"},
        {&typeid(veng::TransitionZoomFlipAngular), "TransitionZoomFlipAngular"},
        {&typeid(veng::TransitionZoomFlipX), "TransitionZoomFlipX"},
        {&typeid(veng::TransitionZoomFlipY), "TransitionZoomFlipY"},
    };
    // The count guards the list itself: a row lost in an edit fails here, where the loop would
    // just check fewer classes. It is made up of 4 material classes and 37 transitions.
    ASSERT_EQ(41u, classes.size());
    for (const auto& c : classes) {
        const std::string lua = std::string("cc.") + c.second;
        // One map is keyed by the compiler's RTTI name, the other by the bare class name without
        // "cc."; both must lead to the same Lua name.
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.first->name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.second]);
    }
}

// replaceScene with a transition: the transition runs for its duration of
// the director's frames, then the incoming scene runs; each scene reports
// its node events in order.
TEST_F(TransitionBindingsTest, ReplacingThroughATransitionSwitchesAfterItsDuration) {
    // This is the same director that the Lua snippets reach through cc.Director:getInstance(), so
    // the test can set scenes from Lua and step frames from C++.
    veng::Director* director = veng::Director::getInstance();
    // The incoming scene is held while the frames drain the autorelease pool.
    ASSERT_EQ("", run("s1 = cc.Scene:create() s2 = cc.Scene:create():retain() events = {s1 = {}, s2 = {}} "
                      "local handlers = ScriptHandlerMgr:getInstance() "
                      "for name, s in pairs({s1 = s1, s2 = s2}) do "
                      "  handlers:registerScriptHandler(s, function(e) table.insert(events[name], e) end, 0) "
                      "end "
                      "cc.Director:getInstance():runWithScene(s1)"));
    // The scene is entered within this frame; the events checked next depend on it.
    director->mainLoop();
    // The snippet gives the type name only if s1 itself is running, and false otherwise. It also
    // empties the list of s1, so that the final check sees just what the transition caused.
    ASSERT_EQ("cc.Scene, enter enterTransitionFinish",
              run("local running = cc.Director:getInstance():getRunningScene() "
                  "local entered = table.concat(events.s1, ' ') events.s1 = {} "
                  "return rawequal(running, s1) and tolua.type(running), entered"));

    ASSERT_EQ("cc.TransitionFade", run("local t = cc.TransitionFade:create(0.5, s2) "
                                       "cc.Director:getInstance():replaceScene(t) return tolua.type(t)"));
    // The clock is read before the frame that brings the transition in, so the time measured can't
    // come out shorter than the transition's run.
    const auto start = std::chrono::steady_clock::now();
    director->mainLoop();
    // While it runs, the transition is itself the director's running scene; s2 takes that place
    // only when it ends.
    ASSERT_EQ("cc.TransitionFade", run("return tolua.type(cc.Director:getInstance():getRunningScene())"));

    // Frames until s2 runs; the transition must have lasted 0.5 s of the
    // director's frames (and of the clock) by then.
    float framesTime = 0;
    bool switched = false;
    // The limit of 5 seconds keeps a transition that never ends from hanging the test; switched
    // then stays false and the assertion after the loop fails.
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        // Real time has to pass between frames for the transition to advance. At 20 ms a frame,
        // 0.5 s takes about 25 rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        director->mainLoop();
        // Read after mainLoop(), this is the step the frame just used, so the sum follows the
        // director's own time.
        framesTime += director->getDeltaTime();
        if (run("return rawequal(cc.Director:getInstance():getRunningScene(), s2)") == "true") {
            switched = true;
            break;
        }
    }
    ASSERT_TRUE(switched);
    // Both bounds are lower ones, because a slow machine may stretch the frames but must not make
    // the transition end early.
    EXPECT_GE(framesTime, 0.5f);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Each scene notes its events in its own list, so this fixes the order within a scene but not
    // between the two. The cleanup at the end of the list of s1 marks a replace; a push would
    // leave it out.
    EXPECT_EQ("exitTransitionStart exit cleanup | enter enterTransitionFinish",
              run("return table.concat(events.s1, ' ') .. ' | ' .. table.concat(events.s2, ' ')"));
    // The release balances the retain() made when s2 was created, and clearing the globals lets
    // Lua drop its references to the scenes and the event lists.
    ASSERT_EQ("", run("s2:release() s1, s2, events = nil, nil, nil"));
}

// A push through a transition keeps the outgoing scene for the pop (no
// cleanup); a switch that comes before the transition ends leaves its
// incoming scene exited, the outgoing one cleaned up after a replace, and
// the scene switched to running.
TEST(TransitionDirectorTest, PushesKeepTheOutgoingSceneAndEarlySwitchesExitTheIncoming) {
    // Starting from a new director keeps scenes left by earlier tests off the stack. The pointer
    // must be fetched after this call, as one taken before would dangle.
    veng::Director::destroyInstance();
    veng::Director* director = veng::Director::getInstance();
    veng::Scene* s1 = veng::Scene::create();
    veng::Scene* s2 = veng::Scene::create();
    veng::Scene* s3 = veng::Scene::create();
    // The director drops scenes as it switches and frames drain the autorelease pool, yet all
    // three are inspected until the end, so the test holds its own reference to each.
    for (veng::Scene* s : {s1, s2, s3}) s->retain();
    director->runWithScene(s1);
    director->mainLoop();
    // This action serves as a marker: cleanup removes a scene's actions, so the count on s1 later
    // tells whether cleanup ran. At 100 seconds it can't finish by itself during the test.
    s1->runAction(veng::DelayTime::create(100));

    // With a duration of 0 the transition is over within the few frames stepped below, without any
    // waiting.
    director->pushScene(veng::TransitionCrossFade::create(0, s2));
    for (int i = 0; i < 3; ++i) director->mainLoop();
    EXPECT_EQ(s2, director->getRunningScene());
    EXPECT_TRUE(s2->isRunning());
    EXPECT_FALSE(s1->isRunning());
    // The scene has left the stage but its action is still there, so the push did not clean it up.
    EXPECT_EQ(1, s1->getNumberOfRunningActions());
    director->popScene();
    director->mainLoop();
    // The pop leads back to s1 itself, not to the transition that covered it.
    EXPECT_EQ(s1, director->getRunningScene());
    EXPECT_TRUE(s1->isRunning());
    EXPECT_FALSE(s2->isRunning());

    // Ten seconds are far more than the next frames take, so the replace by s3 is sure to fall in
    // the middle of the fade.
    director->replaceScene(veng::TransitionFade::create(10, s2));
    director->mainLoop();
    // The incoming scene already counts as running during the fade, although the director names
    // the transition as its running scene.
    EXPECT_TRUE(s2->isRunning());
    EXPECT_NE(nullptr, dynamic_cast<veng::TransitionFade*>(director->getRunningScene()));
    director->replaceScene(s3);
    director->mainLoop();
    EXPECT_EQ(s3, director->getRunningScene());
    EXPECT_TRUE(s3->isRunning());
    // The fade never reached its end, so s2 must be exited through the transition being dropped;
    // otherwise it would stay marked as running off the stage.
    EXPECT_FALSE(s2->isRunning());
    EXPECT_FALSE(s1->isRunning());
    // The marker action, still counted as 1 after the push, is now gone.
    EXPECT_EQ(0, s1->getNumberOfRunningActions());  // the fade came by a replace

    // The director goes first, giving up its hold on s3 while the test's references still keep the
    // scenes valid; the loop then balances the retains made at the start.
    veng::Director::destroyInstance();
    for (veng::Scene* s : {s1, s2, s3}) s->release();
}

}  // namespace
