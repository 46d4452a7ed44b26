// Every scene that leaves the director's stack, however it leaves (popScene,
// popToRootScene, popToSceneStackLevel, replaceScene, the director's end),
// hears "exit" if it was running and then "cleanup", once; a scene taken off
// the stack is never entered. Asked from the running scene and from
// handlers inside a switch, on a real Lua state with the real director.
#include <gtest/gtest.h>

#include "bindings/auto/lua_class_names.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/bindings/NodeEventLog.h"

namespace {

// every(names) is heard(name) of each name, as "<name>: <events>" joined by
// " | "; stack(n) runs n (1 when nil) and pushes one new scene per name
// over it, a frame after each.
const char* kSceneStackPrelude = BINDINGS_TEST_NODE_EVENT_LOG
    "local function every(...)\n"
    "  local out = {}\n"
    "  for _, name in ipairs({...}) do out[#out + 1] = name .. ': ' .. heard(name) end\n"
    "  return table.concat(out, ' | ')\n"
    "end\n"
    "local function stack(...)\n"
    "  local scenes = {}\n"
    "  for i, name in ipairs({...}) do\n"
    "    scenes[name] = newScene(name)\n"
    "    if i == 1 then director:runWithScene(scenes[name]) else director:pushScene(scenes[name]) end\n"
    "    frame()\n"
    "  end\n"
    "  return scenes\n"
    "end\n";

// The events of a scene that ran, was covered, and left the stack.
#define COVERED_THEN_POPPED "enter enterTransitionFinish exitTransitionStart exit cleanup"
// The events of a scene that ran and left the stack while running.
#define RUNNING_THEN_POPPED "enter enterTransitionFinish exitTransitionStart exit cleanup"
// The events of a scene that ran, was covered, and runs again.
#define COVERED_THEN_BACK "enter enterTransitionFinish exitTransitionStart exit enter enterTransitionFinish"

class SceneStackTest : public bindings_test::LuaCallTest {
protected:
    SceneStackTest() : LuaCallTest(kSceneStackPrelude) {}

    // Each case starts with a director of its own, with no scene yet.
    void expectEachOnAFreshDirector(const std::vector<bindings_test::LuaCase>& cases) {
        for (const auto& c : cases) {
            veng::Director::destroyInstance();
            EXPECT_EQ(c.expected, run(c.code)) << "for: " << c.code;
        }
        veng::Director::destroyInstance();
    }
};

TEST_F(SceneStackTest, EveryPoppedSceneHearsItsExitThenItsCleanupOnce) {
    expectEachOnAFreshDirector({
        {"stack('s1', 's2')\n"
         "director:popScene() frame() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2')",
         "s1, s1: " COVERED_THEN_BACK " | s2: " RUNNING_THEN_POPPED},
        // The covered scenes popToRootScene takes off are cleaned up as they
        // go, the running one at the switch.
        {"stack('s1', 's2', 's3')\n"
         "director:popToRootScene() frame() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2', 's3')",
         "s1, s1: " COVERED_THEN_BACK " | s2: " COVERED_THEN_POPPED " | s3: " RUNNING_THEN_POPPED},
        {"stack('s1', 's2', 's3', 's4')\n"
         "director:popToSceneStackLevel(2) frame() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2', 's3', 's4')",
         "s2, s1: enter enterTransitionFinish exitTransitionStart exit | s2: " COVERED_THEN_BACK
         " | s3: " COVERED_THEN_POPPED " | s4: " RUNNING_THEN_POPPED},
        // A level at or above the stack's height pops nothing.
        {"stack('s1', 's2')\n"
         "director:popToSceneStackLevel(2) frame() director:popToSceneStackLevel(5) frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2')",
         "s2, s1: enter enterTransitionFinish exitTransitionStart exit | s2: enter enterTransitionFinish"},
        {"stack('s1', 's2')\n"
         "director:replaceScene(newScene('s3')) frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2', 's3')",
         "s3, s1: enter enterTransitionFinish exitTransitionStart exit | s2: " RUNNING_THEN_POPPED
         " | s3: enter enterTransitionFinish"},
        // The end takes every scene off: the running one exits (no
        // transition starts), and each covered one is cleaned up.
        {"stack('s1', 's2', 's3')\n"
         "director:endToLua() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2', 's3')",
         "nil, s1: " COVERED_THEN_POPPED " | s2: " COVERED_THEN_POPPED
         " | s3: enter enterTransitionFinish exit cleanup"},
        {"stack('s1', 's2')\n"
         "director:popToSceneStackLevel(0) frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2')",
         "nil, s1: " COVERED_THEN_POPPED " | s2: enter enterTransitionFinish exit cleanup"},
        {"stack('s1', 's2')\n"
         "director:popScene() director:popScene() frame() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2')",
         "nil, s1: " COVERED_THEN_POPPED " | s2: enter enterTransitionFinish exit cleanup"},
    });
}

TEST_F(SceneStackTest, ScenesPushedAndPoppedBeforeASwitchNeverRun) {
    expectEachOnAFreshDirector({
        // Back to the running scene before the switch: it stays on the stage
        // and hears nothing; the scene in between never entered.
        {"stack('s1')\n"
         "director:pushScene(newScene('s2')) director:popScene() frame() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2')",
         "s1, s1: enter enterTransitionFinish | s2: "},
        {"stack('s1')\n"
         "director:pushScene(newScene('s2')) director:pushScene(newScene('s3'))\n"
         "director:popToRootScene() frame() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2', 's3')",
         "s1, s1: enter enterTransitionFinish | s2:  | s3: "},
    });
}

TEST_F(SceneStackTest, PopsAskedFromHandlersInsideASwitch) {
    expectEachOnAFreshDirector({
        // popToSceneStackLevel from the exit handler of the scene a pop
        // leaves: the scene that pop was returning to is off the stack
        // again, cleaned up there and never entered; the switch enters the
        // scene asked for instead, in the same frame.
        {"local s = stack('s1', 's2', 's3', 's4')\n"
         "hooks['s4 exit'] = function() director:popToSceneStackLevel(2) end\n"
         "director:popScene() frame()\n"
         "local first = named(director:getRunningScene())\n"
         "frame()\n"
         "return first, named(director:getRunningScene()), every('s2', 's3', 's4')",
         "s2, s2, s2: " COVERED_THEN_BACK " | s3: " COVERED_THEN_POPPED " | s4: " RUNNING_THEN_POPPED},
        {"local s = stack('s1', 's2', 's3')\n"
         "hooks['s3 exit'] = function() director:popToRootScene() end\n"
         "director:replaceScene(newScene('s4')) frame()\n"
         "local first = named(director:getRunningScene())\n"
         "frame()\n"
         "return first, named(director:getRunningScene()), every('s1', 's2', 's3', 's4')",
         "s1, s1, s1: " COVERED_THEN_BACK " | s2: " COVERED_THEN_POPPED " | s3: " RUNNING_THEN_POPPED
         " | s4: "},
        // From the enter handler of the scene pushed: it runs already, and
        // leaves at the next switch.
        {"stack('s1', 's2')\n"
         "local s3 = newScene('s3')\n"
         "hooks['s3 enter'] = function() director:popToRootScene() end\n"
         "director:pushScene(s3) frame()\n"
         "local first = named(director:getRunningScene())\n"
         "frame()\n"
         "return first, named(director:getRunningScene()), every('s1', 's2', 's3')",
         "s3, s1, s1: " COVERED_THEN_BACK " | s2: " COVERED_THEN_POPPED " | s3: " RUNNING_THEN_POPPED},
        // From a covered scene's cleanup handler, while popToRootScene
        // cleans it up: the pops are taken in turn, each scene once.
        {"stack('s1', 's2', 's3', 's4')\n"
         "hooks['s3 cleanup'] = function() director:popToRootScene() end\n"
         "director:popToSceneStackLevel(2) frame() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2', 's3', 's4')",
         "s1, s1: " COVERED_THEN_BACK " | s2: " COVERED_THEN_POPPED " | s3: " COVERED_THEN_POPPED
         " | s4: " RUNNING_THEN_POPPED},
    });
}

}  // namespace
