// Handlers that switch scenes while the director is switching them: the
// scenes the director still touches stay alive (each case's scenes are made
// in frames before the switch, so only the director holds them), requests
// made from a handler are the next switch, and every scene hears its
// "enter", "exit" and "cleanup" in pairs.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/NodeEventLog.h"

namespace {

class SceneReentrancyTest : public bindings_test::LuaCallTest {
protected:
    SceneReentrancyTest() : LuaCallTest(BINDINGS_TEST_NODE_EVENT_LOG) {}

    // Each case starts with a director of its own, with no scene yet.
    void expectEachOnAFreshDirector(const std::vector<bindings_test::LuaCase>& cases) {
        for (const auto& c : cases) {
            veng::Director::destroyInstance();
            EXPECT_EQ(c.expected, run(c.code)) << "for: " << c.code;
        }
    }
};

TEST_F(SceneReentrancyTest, ExitHandlersSwitchingWhileTheDirectorReturnsToAnEarlierScene) {
    expectEachOnAFreshDirector({
        // popScene from the exit handler of a node of the scene popped: the
        // last scene leaves the stack, cleaned up there and never entered
        // again, and the director ends.
        {"director:runWithScene(newScene('s1')) frame()\n"
         "local s2, n = newScene('s2'), node('n')\n"
         "s2:addChild(n) director:pushScene(s2) frame()\n"
         "hooks['n exit'] = function() director:popScene() end\n"
         "director:popScene() frame()\n"
         "local first = named(director:getRunningScene())\n"
         "frame()\n"
         "return first, named(director:getRunningScene()), heard('s1')",
         "nil, nil, enter enterTransitionFinish exitTransitionStart exit cleanup"},
        // replaceScene from there: the scene returned to leaves the stack,
        // and the switch goes straight to the replacement.
        {"director:runWithScene(newScene('s1')) frame()\n"
         "local s2, n = newScene('s2'), node('n')\n"
         "s2:addChild(n) director:pushScene(s2) frame()\n"
         "hooks['n exit'] = function() director:replaceScene(newScene('s3')) end\n"
         "director:popScene() frame()\n"
         "local first = named(director:getRunningScene())\n"
         "frame()\n"
         "return first, named(director:getRunningScene()), heard('s1'), heard('s3')",
         "s3, s3, enter enterTransitionFinish exitTransitionStart exit cleanup, enter enterTransitionFinish"},
        // pushScene from there: the popped scene is still cleaned up, the
        // scene returned to is kept for the pop of the pushed one.
        {"director:runWithScene(newScene('s1')) frame()\n"
         "local s2, n = newScene('s2'), node('n')\n"
         "s2:addChild(n) director:pushScene(s2) frame()\n"
         "hooks['n exit'] = function() director:pushScene(newScene('s3')) end\n"
         "director:popScene() frame()\n"
         "local first = named(director:getRunningScene())\n"
         "frame()\n"
         "local second = named(director:getRunningScene())\n"
         "director:popScene() frame()\n"
         "return first, second, named(director:getRunningScene()), heard('s1'), heard('s2')",
         "s1, s3, s1, enter enterTransitionFinish exitTransitionStart exit enter enterTransitionFinish "
         "exitTransitionStart exit enter enterTransitionFinish, "
         "enter enterTransitionFinish exitTransitionStart exit cleanup"},
        // popToRootScene from there takes the scene being returned to off
        // the stack: it is cleaned up there and never entered, and the
        // switch goes on to the root scene.
        {"director:runWithScene(newScene('s1')) frame()\n"
         "director:pushScene(newScene('s2')) frame()\n"
         "local s3, n = newScene('s3'), node('n')\n"
         "s3:addChild(n) director:pushScene(s3) frame()\n"
         "hooks['n exit'] = function() director:popToRootScene() end\n"
         "director:popScene() frame()\n"
         "local first = named(director:getRunningScene())\n"
         "frame()\n"
         "return first, named(director:getRunningScene()), heard('s2')",
         "s1, s1, enter enterTransitionFinish exitTransitionStart exit cleanup"},
    });
}

TEST_F(SceneReentrancyTest, HandlersEndingTheDirectorOrSettingItsNodes) {
    expectEachOnAFreshDirector({
        // Ended from a scene's enter handler: the scene runs until the next
        // frame ends the director.
        {"local s1 = newScene('s1')\n"
         "hooks['s1 enter'] = function() director:endToLua() end\n"
         "director:runWithScene(s1) frame()\n"
         "local first = named(director:getRunningScene())\n"
         "frame()\n"
         "return first, named(director:getRunningScene()), heard('s1')",
         "s1, nil, enter enterTransitionFinish exit cleanup"},
        // A frame asked for by an exit handler while the director ends is
        // not run: the scene pushed there never enters.
        {"local s1 = newScene('s1')\n"
         "director:runWithScene(s1) frame()\n"
         "hooks['s1 exit'] = function() director:pushScene(newScene('s2')) director:drawScene() end\n"
         "director:endToLua() frame()\n"
         "return named(director:getRunningScene()), heard('s1'), heard('s2')",
         "nil, enter enterTransitionFinish exit cleanup, "},
        // The notification node's exit handler sets another one while it is
        // being replaced: the last one set stays, the one in between never
        // entered.
        {"local n1 = node('n1')\n"
         "director:setNotificationNode(n1) frame()\n"
         "local n2, n3 = node('n2'), node('n3')\n"
         "hooks['n1 exit'] = function() director:setNotificationNode(n3) end\n"
         "director:setNotificationNode(n2)\n"
         "local running = n2:isRunning()\n"
         "frame()\n"
         "return named(director:getNotificationNode()), heard('n1'), heard('n2'), heard('n3'), running",
         "n3, enter enterTransitionFinish exit cleanup, , enter enterTransitionFinish, false"},
        // A restart asked for by a script: the running scene leaves once; a
        // scene its exit handler pushes runs at the frame after.
        {"director:runWithScene(newScene('s1')) frame()\n"
         "hooks['s1 exit'] = function() director:pushScene(newScene('s2')) director:drawScene() end\n"
         "director:restart() frame()\n"
         "local first = named(director:getRunningScene())\n"
         "frame()\n"
         "return first, named(director:getRunningScene()), heard('s1'), heard('s2')",
         "nil, s2, enter enterTransitionFinish exit cleanup, enter enterTransitionFinish"},
    });
}

TEST_F(SceneReentrancyTest, TransitionsLeftEarlyLetTheirScenesGoOnce) {
    expectEachOnAFreshDirector({
        // A finished transition whose incoming scene is replaced before the
        // hand-over: that scene leaves the stage and is cleaned up.
        {"director:runWithScene(newScene('s1')) frame()\n"
         "local s2 = newScene('s2'):retain()\n"
         "local t = cc.TransitionFade:create(10, s2)\n"
         "director:replaceScene(t) frame()\n"
         "t:finish() director:replaceScene(newScene('s3')) frame()\n"
         "local running = s2:isRunning()\n"
         "s2:release()\n"
         "return named(director:getRunningScene()), heard('s2'), running, heard('s1')",
         "s3, enter exit cleanup, false, enter enterTransitionFinish exitTransitionStart exit cleanup"},
        // popToRootScene over a pushed transition: the scene the transition
        // leaves exits once, with the director's pop; its incoming scene
        // leaves with it.
        {"director:runWithScene(newScene('s1')) frame()\n"
         "director:pushScene(newScene('s2')) frame()\n"
         "director:pushScene(cc.TransitionFade:create(10, newScene('s3'))) frame()\n"
         "director:popToRootScene() frame()\n"
         "return named(director:getRunningScene()), heard('s2'), heard('s3'), heard('s1')",
         "s1, enter enterTransitionFinish exitTransitionStart exit cleanup, enter exit cleanup, "
         "enter enterTransitionFinish exitTransitionStart exit enter enterTransitionFinish"},
        // A running transition refuses to be made anew: the scene it entered
        // leaves with it, cleaned up.
        {"director:runWithScene(newScene('s1')) frame()\n"
         "local t = cc.TransitionFade:create(10, newScene('s2'))\n"
         "director:replaceScene(t) frame()\n"
         "local again = t:initWithDuration(1, newScene('s3'))\n"
         "director:replaceScene(newScene('s4')) frame()\n"
         "return again, heard('s2'), heard('s3'), named(director:getRunningScene())",
         "false, enter exit cleanup, , s4"},
    });
}

}  // namespace
