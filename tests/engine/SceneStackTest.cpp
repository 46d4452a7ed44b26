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
#include "tests/support/Frames.h"

namespace {

// frame() is one frame of a 60 Hz display, however long it takes; every(names)
// is heard(name) of each name, as "<name>: <events>" joined by " | ";
// stack(n) runs n (1 when nil) and pushes one new scene per name over it, a
// frame after each; fade(d, scene, name) is a watched cc.TransitionFade.
const char* kSceneStackPrelude = BINDINGS_TEST_NODE_EVENT_LOG
    "local function frame() stepFrames(1) end\n"
    "local function fade(d, scene, name) return watch(cc.TransitionFade:create(d, scene), name) end\n"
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

    void SetUp() override {
        LuaCallTest::SetUp();
        test_support::installStepFrames(L);
    }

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
        // and hears nothing; the scene in between never entered, and hears
        // its cleanup as it leaves the stack.
        {"stack('s1')\n"
         "director:pushScene(newScene('s2')) director:popScene() frame() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2')",
         "s1, s1: enter enterTransitionFinish | s2: cleanup"},
        {"stack('s1')\n"
         "director:pushScene(newScene('s2')) director:pushScene(newScene('s3'))\n"
         "director:popToRootScene() frame() frame()\n"
         "return named(director:getRunningScene()), every('s1', 's2', 's3')",
         "s1, s1: enter enterTransitionFinish | s2: cleanup | s3: cleanup"},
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
         " | s4: cleanup"},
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

// Whether a scene is cleaned up at a switch is its own affair: the scene
// under a push and a replace made in one frame never left the stack, so it
// comes back as it left (its update ticks, its children's actions run); the
// scene replaced before it ran left it, and hears its cleanup.
TEST_F(SceneStackTest, ASceneThatNeverLeftTheStackIsNotCleanedUp) {
    expectEachOnAFreshDirector({
        {"local s = stack('S')\n"
         "local ticks, child = 0, cc.Node:create()\n"
         "s.S:addChild(child) child:runAction(cc.RepeatForever:create(cc.RotateBy:create(1, 90)))\n"
         "s.S:scheduleUpdateWithPriorityLua(function() ticks = ticks + 1 end, 0)\n"
         "director:pushScene(newScene('A')) director:replaceScene(newScene('B')) frame()\n"
         "local first = named(director:getRunningScene())\n"
         "director:popScene() frame()\n"
         "ticks = 0 frame() frame()\n"
         "return first, named(director:getRunningScene()), ticks, child:getNumberOfRunningActions(),\n"
         "  every('S', 'A', 'B')",
         "B, S, 2, 1, S: " COVERED_THEN_BACK " | A: cleanup | B: " RUNNING_THEN_POPPED},
        // The same with a transition pushed and then replaced.
        {"stack('S')\n"
         "director:pushScene(fade(0.05, newScene('I'), 'T')) director:replaceScene(newScene('B')) frame()\n"
         "director:popScene() frame() frame()\n"
         "return named(director:getRunningScene()), every('S', 'T', 'I', 'B')",
         "S, S: " COVERED_THEN_BACK " | T: cleanup | I: cleanup | B: " RUNNING_THEN_POPPED},
    });
}

namespace {

// The ways a scene pushed through a transition is taken off again, with
// the scene that runs after them.
struct TakenOff {
    const char* call;
    const char* runsAfter;
};
const TakenOff kTakenOff[] = {
    {"director:popScene()", "base"},
    {"director:popToRootScene()", "S0"},
    {"director:popToSceneStackLevel(1)", "S0"},
    {"director:replaceScene(newScene('R'))", "R"},
    {"director:restart()", "nil"},
    {"director:endToLua()", "nil"},
};

// The moments of the transition at which it is asked: `before` runs before
// the transition is pushed, `during` after its first frame.
struct Moment {
    const char* name;
    const char* before;
    const char* during;
};

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// A scene pushed through a transition and taken off while it runs leaves
// the stage once ("exit", then "cleanup"), however and whenever it is
// taken off; and the call is never lost, even in the frame in which the
// transition finishes: the scene asked for runs.
TEST_F(SceneStackTest, AnIncomingSceneTakenOffDuringItsTransitionLeavesOnceAndTheCallHolds) {
    const Moment moments[] = {
        {"a scheduled function", "",
         "local id\n"
         "id = director:getScheduler():scheduleScriptFunc(function()\n"
         "  director:getScheduler():unscheduleScriptEntry(id) CALL\n"
         "end, 0, false)\n"},
        {"the incoming scene's enter", "hooks['I enter'] = function() CALL end\n", ""},
        {"the transition's enterTransitionFinish", "hooks['T enterTransitionFinish'] = function() CALL end\n",
         ""},
        {"the frame it finishes, after the finish", "", "t:finish() CALL\n"},
        {"the frame it finishes, before the finish", "", "CALL t:finish()\n"},
        {"the incoming scene's enterTransitionFinish",
         "hooks['I enterTransitionFinish'] = function() CALL end\n", ""},
    };
    for (const Moment& moment : moments) {
        for (const TakenOff& way : kTakenOff) {
            const std::string code =
                replaceAll(std::string("stack('S0', 'base')\n") + moment.before +
                               "local t = fade(0.05, newScene('I'), 'T')\n"
                               "director:pushScene(t) frame()\n" +
                               moment.during +
                               "for _ = 1, 8 do frame() end\n"
                               "return named(director:getRunningScene()), every('base', 'I', 'T')",
                           "CALL", way.call);
            const std::string runsAfter = way.runsAfter;
            const bool ends = runsAfter == "nil";
            const bool handedOver = std::string(moment.name) == "the incoming scene's enterTransitionFinish";
            // The director's end and restart take the scenes off with no
            // exit transition; the base scene comes back only for a pop.
            const std::string base =
                runsAfter == "base" ? "enter enterTransitionFinish exitTransitionStart exit enter "
                                      "enterTransitionFinish"
                : runsAfter == "R"  ? "enter enterTransitionFinish exitTransitionStart exit"
                                    : "enter enterTransitionFinish exitTransitionStart exit cleanup";
            const std::string in =
                handedOver ? "enter enterTransitionFinish exit cleanup" : "enter exit cleanup";
            const std::string transition = std::string("enter enterTransitionFinish ") +
                                           (ends && !handedOver ? "" : "exitTransitionStart ") +
                                           "exit cleanup";
            veng::Director::destroyInstance();
            EXPECT_EQ(runsAfter + ", base: " + base + " | I: " + in + " | T: " + transition, run(code))
                << way.call << " from " << moment.name;
        }
    }
    veng::Director::destroyInstance();
}

// Asked from the exit handler of the scene a pop leaves, every call that
// takes the scene being returned to off the stack agrees: it is cleaned up
// there and never entered, and the switch goes straight to the scene asked
// for, in the same frame.
TEST_F(SceneStackTest, CallsFromAnExitDuringASwitchGoStraightToTheSceneAskedFor) {
    const TakenOff calls[] = {
        {"director:popScene()", "S0"},
        {"director:popToRootScene()", "S0"},
        {"director:popToSceneStackLevel(1)", "S0"},
        {"director:replaceScene(newScene('R'))", "R"},
    };
    for (const TakenOff& call : calls) {
        veng::Director::destroyInstance();
        EXPECT_EQ(std::string(call.runsAfter) + ", " + call.runsAfter +
                      ", base: " COVERED_THEN_POPPED " | A: " RUNNING_THEN_POPPED,
                  run(std::string("stack('S0', 'base', 'A')\n"
                                  "hooks['A exit'] = function() ") +
                      call.call +
                      " end\n"
                      "director:popScene() frame()\n"
                      "local first = named(director:getRunningScene())\n"
                      "frame()\n"
                      "return first, named(director:getRunningScene()), every('base', 'A')"))
            << call.call;
    }
    veng::Director::destroyInstance();
}

// A covered scene that its own handler takes off the stack while it is
// being covered hears its cleanup; the scene pushed over it never ran.
TEST_F(SceneStackTest, ASceneTakenOffTheStackWhileBeingCoveredIsCleanedUp) {
    for (const char* event : {"exit", "exitTransitionStart"}) {
        for (const char* call : {"director:popToRootScene()", "director:popToSceneStackLevel(1)"}) {
            veng::Director::destroyInstance();
            EXPECT_EQ("R, R: " COVERED_THEN_BACK " | A: " COVERED_THEN_POPPED " | B: cleanup",
                      run(std::string("stack('R', 'A')\n"
                                      "hooks['A ") +
                          event + "'] = function() " + call +
                          " end\n"
                          "director:pushScene(newScene('B')) frame() frame()\n"
                          "return named(director:getRunningScene()), every('R', 'A', 'B')"))
                << call << " from " << event;
        }
    }
    veng::Director::destroyInstance();
}

// A transition runs once: once it has handed over, a handler that puts it
// back (replaceScene(getRunningScene()) while the hand-over runs) is
// refused, and its incoming scene runs on, entered once and never cleaned
// up.
TEST_F(SceneStackTest, AFinishedTransitionIsNotPutBack) {
    expectEachOnAFreshDirector({
        {"stack('R', 'A')\n"
         "hooks['B enterTransitionFinish'] = function() director:replaceScene(director:getRunningScene()) "
         "end\n"
         "director:pushScene(fade(0.02, newScene('B'), 'T')) for _ = 1, 6 do frame() end\n"
         "return named(director:getRunningScene()), every('A', 'B', 'T')",
         "B, A: enter enterTransitionFinish exitTransitionStart exit | B: enter enterTransitionFinish"
         " | T: enter enterTransitionFinish exitTransitionStart exit cleanup"},
        {"stack('R', 'A')\n"
         "hooks['A exit'] = function() director:replaceScene(director:getRunningScene()) end\n"
         "director:pushScene(fade(0.02, newScene('B'), 'T')) for _ = 1, 6 do frame() end\n"
         "return named(director:getRunningScene()), every('A', 'B', 'T')",
         "B, A: enter enterTransitionFinish exitTransitionStart exit | B: enter enterTransitionFinish"
         " | T: enter enterTransitionFinish exitTransitionStart exit cleanup"},
        {"stack('R', 'A')\n"
         "hooks['A cleanup'] = function() director:replaceScene(director:getRunningScene()) end\n"
         "director:replaceScene(fade(0.02, newScene('B'), 'T')) for _ = 1, 6 do frame() end\n"
         "return named(director:getRunningScene()), every('A', 'B', 'T')",
         "B, A: " RUNNING_THEN_POPPED " | B: enter enterTransitionFinish"
         " | T: enter enterTransitionFinish exitTransitionStart exit cleanup"},
    });
}

namespace {

// verdict(final, running) checks what every scene heard against the rule:
// each enters and exits in turns, hears each transition event at most once
// a turn and nothing after its cleanup; a scene on the final stack (names
// in `final`) is never cleaned up and only its top runs; any other scene
// that heard anything left the stage once, cleanup last. A transition that
// the final stack still names (its place) may have handed over: it and its
// incoming scene 'B' are only checked for turns. Answers "ok" or the faults.
const char* kVerdict =
    "local function verdict(final)\n"
    "  local faults, kept = {}, {}\n"
    "  for _, name in ipairs(final) do kept[name] = true end\n"
    "  if kept.T then kept.B = true end\n"
    "  local top = final[#final] or 'nil'\n"
    "  if named(director:getRunningScene()) ~= top then\n"
    "    faults[#faults + 1] = 'runs ' .. named(director:getRunningScene()) .. ', not ' .. top\n"
    "  end\n"
    "  for _, name in ipairs({'R', 'base', 'A', 'B', 'T', 'X'}) do\n"
    "    local on, cleaned, finished, started, fault = false, false, false, false\n"
    "    local said = heard(name)\n"
    "    for e in said:gmatch('%S+') do\n"
    "      if cleaned then fault = fault or e .. ' after the cleanup' end\n"
    "      if e == 'enter' then\n"
    "        if on then fault = fault or 'enter twice' end\n"
    "        on, finished, started = true, false, false\n"
    "      elseif e == 'exit' then\n"
    "        if not on then fault = fault or 'exit off the stage' end\n"
    "        on = false\n"
    "      elseif e == 'enterTransitionFinish' then\n"
    "        if not on or finished then fault = fault or 'enterTransitionFinish out of turn' end\n"
    "        finished = true\n"
    "      elseif e == 'exitTransitionStart' then\n"
    "        if not on or started then fault = fault or 'exitTransitionStart out of turn' end\n"
    "        started = true\n"
    "      elseif e == 'cleanup' then\n"
    "        if on then fault = fault or 'cleanup on the stage' end\n"
    "        cleaned = true\n"
    "      end\n"
    "    end\n"
    "    local place = kept.T and (name == 'T' or name == 'B')\n"
    "    if fault then\n"
    "    elseif kept[name] and not place and cleaned then fault = 'cleaned up on the stack'\n"
    "    elseif kept[name] and not place and on ~= (name == top) then\n"
    "      fault = on and 'on the stage, covered' or 'off the stage, on top'\n"
    "    elseif not kept[name] and said ~= '' and not cleaned then fault = 'left with no cleanup'\n"
    "    end\n"
    "    if fault then faults[#faults + 1] = name .. ': ' .. fault .. ' (' .. said .. ')' end\n"
    "  end\n"
    "  return #faults == 0 and 'ok' or table.concat(faults, '; ')\n"
    "end\n";

// A switch from the stack R, base, A (A running) and the stack it leaves
// ('T' standing for a transition's place).
struct Switch {
    const char* call;
    const char* stackAfter;
};

// A stack call made from a handler, and the stack it leaves of `stack`.
struct HandlerCall {
    const char* call;
    const char* stackFrom;  // Lua: a function of `stack` answering the stack left
};

}  // namespace

// Every stack call, from every event of every scene and transition that a
// switch involves, keeps the rule: what each scene hears, and the scene
// that runs after (the call carried out on the stack the switch left).
TEST_F(SceneStackTest, EveryStackCallFromEveryEventOfASwitchKeepsTheRule) {
    const Switch switches[] = {
        {"director:pushScene(newScene('B'))", "{'R', 'base', 'A', 'B'}"},
        {"director:popScene()", "{'R', 'base'}"},
        {"director:replaceScene(newScene('B'))", "{'R', 'base', 'B'}"},
        {"director:popToRootScene()", "{'R'}"},
        {"director:pushScene(fade(0.05, newScene('B'), 'T'))", "{'R', 'base', 'A', 'T'}"},
        {"director:replaceScene(fade(0.05, newScene('B'), 'T'))", "{'R', 'base', 'T'}"},
    };
    const HandlerCall calls[] = {
        {"director:popScene()", "function(s) table.remove(s) return s end"},
        {"director:popToRootScene()", "function(s) return {s[1]} end"},
        {"director:popToSceneStackLevel(1)", "function(s) return {s[1]} end"},
        {"director:replaceScene(newScene('X'))", "function(s) s[#s] = 'X' return s end"},
        {"director:pushScene(newScene('X'))", "function(s) s[#s + 1] = 'X' return s end"},
        {"director:endToLua()", "function() return {} end"},
        {"director:restart()", "function() return {} end"},
    };
    int fired = 0, cases = 0;
    for (const Switch& change : switches) {
        for (const char* scene : {"R", "base", "A", "B", "T"}) {
            for (const char* event :
                 {"enter", "enterTransitionFinish", "exitTransitionStart", "exit", "cleanup"}) {
                for (const HandlerCall& call : calls) {
                    veng::Director::destroyInstance();
                    const std::string code = std::string(kVerdict) + "stack('R', 'base', 'A')\n" +
                                             "local fired = false\n" + "hooks['" + scene + " " + event +
                                             "'] = function() fired = true " + call.call + " end\n" +
                                             change.call +
                                             "\n"
                                             "for _ = 1, 10 do frame() end\n"
                                             "local after = " +
                                             change.stackAfter +
                                             "\n"
                                             // Unasked, a transition has handed over by now.
                                             "if not fired then for i, name in ipairs(after) do if name == "
                                             "'T' then after[i] = 'B' end "
                                             "end end\n"
                                             "return fired and 1 or 0, verdict(fired and (" +
                                             call.stackFrom + ")(after) or after)";
                    const std::string result = run(code);
                    ++cases;
                    fired += result.rfind("1, ", 0) == 0;
                    EXPECT_EQ("ok", result.substr(result.find(", ") + 2))
                        << call.call << " from " << scene << " " << event << " after " << change.call;
                }
            }
        }
    }
    // The table reaches the handlers it means to (many of these events come
    // in none of the switches: a covered scene enters in few).
    EXPECT_GT(fired, cases / 5);
    veng::Director::destroyInstance();
}
