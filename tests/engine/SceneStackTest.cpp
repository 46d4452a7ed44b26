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

    // Each case (its code, then what it returns) starts with a director of
    // its own, with no scene yet.
    void expectEachOnAFreshDirector(const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& c : cases) {
            veng::Director::destroyInstance();
            EXPECT_EQ(c.second, run(c.first)) << "for: " << c.first;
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

// A transition taken off the stack before it finished has run once it
// hears its cleanup: its own cleanup handler that pushes it again is
// refused, as a later push is, and the scene under it runs on.
TEST_F(SceneStackTest, ATransitionsCleanupHandlerDoesNotPutItBack) {
    expectEachOnAFreshDirector({
        {"stack('R') local t = fade(1, newScene('B'), 'T') director:pushScene(t) frame() frame()\n"
         "hooks['T cleanup'] = function() director:pushScene(t) end\n"
         "director:popScene() for _ = 1, 6 do frame() end\n"
         "return named(director:getRunningScene()), every('T', 'B')",
         "R, T: " RUNNING_THEN_POPPED " | B: enter exit cleanup"},
    });
}

namespace {

// verdict(final[, names[, places]]) checks what every scene of `names`
// heard against the rule: each enters and exits in turns, hears each
// transition event at most once a turn and nothing after its cleanup; a
// scene on the final stack (names in `final`) is never cleaned up and only
// its top runs, not hidden; any other scene that heard anything left the
// stage once, cleanup last. A transition that the final stack still names
// (its place: a key of `places`) may have handed over: it and the chain of
// incoming scenes `places` gives it are only checked for turns. The names
// are R, base, A, B, T and X unless given, the places {T = {'B'}}. Answers
// "ok" or the faults.
const char* kVerdict =
    "local function verdict(final, names, places)\n"
    "  names = names or {'R', 'base', 'A', 'B', 'T', 'X'}\n"
    "  places = places or {T = {'B'}}\n"
    "  local faults, kept, lenient = {}, {}, {}\n"
    "  for _, name in ipairs(final) do\n"
    "    kept[name] = true\n"
    "    if places[name] then\n"
    "      lenient[name] = true\n"
    "      for _, link in ipairs(places[name]) do kept[link], lenient[link] = true, true end\n"
    "    end\n"
    "  end\n"
    "  local top = final[#final] or 'nil'\n"
    "  local running = director:getRunningScene()\n"
    "  if named(running) ~= top then\n"
    "    faults[#faults + 1] = 'runs ' .. named(running) .. ', not ' .. top\n"
    "  end\n"
    "  if running and not running:isVisible() then faults[#faults + 1] = 'runs hidden' end\n"
    "  for _, name in ipairs(names) do\n"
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
    "    local place = lenient[name]\n"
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

// Transitions given as another's incoming scene, pushed where they are
// already, finished unpushed or made anew on the stack. Their frames last a
// quarter of a second (tick()), and so their durations are exact in frames.
namespace {

const char* kTick = "local function tick(n) stepFrames(n or 1, 0.25) end\n";

// The running scene's name after each of n ticks, joined by spaces.
const char* kRunningEachTick =
    "local function runningEachTick(n)\n"
    "  local ran = {}\n"
    "  for _ = 1, n do tick() ran[#ran + 1] = named(director:getRunningScene()) end\n"
    "  return table.concat(ran, ' ')\n"
    "end\n";

}  // namespace

// A transition whose incoming scene is another transition enters it with
// its own; the inner one's time starts when the outer one hands over to it,
// and it then runs for its own duration and hands over to its incoming
// scene. Each scene hears its events once, in pairs; a finish asked of the
// inner one while the outer one runs changes nothing.
TEST_F(SceneStackTest, ATransitionGivenAsAnotherOnesIncomingSceneRunsAfterIt) {
    const std::string lived = "enter enterTransitionFinish exitTransitionStart exit cleanup";
    const std::string pushed = "T T T U U U U B, A, A: " COVERED_THEN_BACK " | T: " + lived +
                               " | U: " + lived + " | V:  | B: " + lived;
    const std::string ticks = std::string(kTick) + kRunningEachTick;
    const std::string afterwards =
        "director:popScene() tick(2)\n"
        "return ran, named(director:getRunningScene()), every('A', 'T', 'U', 'V', 'B')";
    expectEachOnAFreshDirector({
        {ticks +
             "stack('R', 'A')\n"
             "director:pushScene(fade(0.5, fade(1, newScene('B'), 'U'), 'T'))\n"
             "local ran = runningEachTick(8)\n" +
             afterwards,
         pushed},
        {ticks +
             "stack('R', 'A')\n"
             "local u = fade(1, newScene('B'), 'U')\n"
             "director:pushScene(fade(0.5, u, 'T'))\n"
             "local ran = runningEachTick(1)\n"
             "u:finish()\n"
             "ran = ran .. ' ' .. runningEachTick(7)\n" +
             afterwards,
         pushed},
        // Three deep, replacing the scene that runs; the pop of the last
        // scene ends the director.
        {ticks +
             "stack('A')\n"
             "director:replaceScene(fade(0.5, fade(0.5, fade(0.5, newScene('B'), 'V'), 'U'), 'T'))\n"
             "local ran = runningEachTick(8)\n" +
             afterwards,
         "T T T U U V V B, nil, A: " RUNNING_THEN_POPPED " | T: " + lived + " | U: " + lived +
             " | V: " + lived + " | B: enter enterTransitionFinish exit cleanup"},
    });
}

// A place on the stack chains at most 64 transitions (entering and leaving
// it go down the chain one transition inside the other): a longer chain is
// refused by every call that would put it there, and by a transition made
// anew on the stack; the stack stays as it was.
// chain(n) is n fades, each the incoming scene of the one after, down to a
// new scene B.
#define CHAIN_OF_FADES                                           \
    "local function chain(n)\n"                                  \
    "  local s = newScene('B')\n"                                \
    "  for i = 1, n do s = cc.TransitionFade:create(0, s) end\n" \
    "  return s\n"                                               \
    "end\n"

TEST_F(SceneStackTest, AChainOfTransitionsIsBounded) {
    expectEachOnAFreshDirector({
        {CHAIN_OF_FADES "stack('R', 'A') director:pushScene(chain(64)) stepFrames(200)\n"
                        "director:popScene() frame() frame()\n"
                        "return named(director:getRunningScene()), heard('B')",
         "A, enter enterTransitionFinish exitTransitionStart exit cleanup"},
        {CHAIN_OF_FADES "stack('R', 'A') director:pushScene(chain(65)) stepFrames(200)\n"
                        "return named(director:getRunningScene()), heard('B')",
         "A, "},
        {CHAIN_OF_FADES "stack('R', 'A') director:replaceScene(chain(65)) stepFrames(200)\n"
                        "return named(director:getRunningScene()), heard('B')",
         "A, "},
        {CHAIN_OF_FADES "director:runWithScene(chain(65)) stepFrames(4)\n"
                        "return named(director:getRunningScene()), heard('B')",
         "nil, "},
        // Made anew down a chain of 32 with a chain of 32 below it, and then
        // of 33.
        {CHAIN_OF_FADES "stack('R', 'A')\n"
                        "local inner = fade(0, newScene('C'), 'U')\n"
                        "local outer = inner\n"
                        "for i = 1, 31 do outer = cc.TransitionFade:create(0, outer) end\n"
                        "director:pushScene(outer) director:pushScene(newScene('X'))\n"
                        "local first = inner:initWithDuration(0, chain(32))\n"
                        "local second = inner:initWithDuration(0, chain(33))\n"
                        "frame() director:popScene() stepFrames(200)\n"
                        "return first, second, named(director:getRunningScene()), heard('C'), heard('B')",
         "true, false, B, cleanup, enter enterTransitionFinish"},
    });
}

// A transition takes one place on the stack: pushed again while it is there
// (in the same frame, or from its incoming scene's enter, the outgoing
// scene's exitTransitionStart or a scheduled function while it runs), or
// pushed inside another transition while it is there, it is refused; it
// runs once, and a pop of its incoming scene goes back to the scene under
// it.
TEST_F(SceneStackTest, ATransitionOnTheStackIsNotPutOnItAgain) {
    const char* const again = "director:pushScene(director:getRunningScene())";
    const std::pair<const char*, std::string> moments[] = {
        {"in the same frame", "director:pushScene(t) director:pushScene(t)\n"},
        {"from the incoming scene's enter",
         std::string("hooks['B enter'] = function() ") + again + " end\ndirector:pushScene(t)\n"},
        {"from the outgoing scene's exitTransitionStart",
         std::string("hooks['A exitTransitionStart'] = function() ") + again +
             " end\ndirector:pushScene(t)\n"},
        {"from a scheduled function while it runs",
         std::string("local id\n"
                     "id = director:getScheduler():scheduleScriptFunc(function()\n"
                     "  if named(director:getRunningScene()) ~= 'T' then return end\n"
                     "  director:getScheduler():unscheduleScriptEntry(id) ") +
             again +
             "\n"
             "end, 0, false)\n"
             "director:pushScene(t)\n"},
        {"inside another transition", "director:pushScene(t) director:pushScene(fade(0.5, t, 'X'))\n"},
    };
    for (const auto& moment : moments) {
        veng::Director::destroyInstance();
        EXPECT_EQ("T T T B, A, A: " COVERED_THEN_BACK " | T: " RUNNING_THEN_POPPED
                  " | B: " RUNNING_THEN_POPPED " | X: ",
                  run(std::string(kTick) + kRunningEachTick +
                      "stack('R', 'A')\n"
                      "local t = fade(0.5, newScene('B'), 'T')\n" +
                      moment.second +
                      "local ran = runningEachTick(4)\n"
                      "director:popScene() tick(4)\n"
                      "return ran, named(director:getRunningScene()), every('A', 'T', 'B', 'X')"))
            << moment.first;
    }
    // Put in the place of the scene that covers it.
    veng::Director::destroyInstance();
    EXPECT_EQ("Y Y Y Y, A, A: " COVERED_THEN_BACK " | T: cleanup | B: cleanup | Y: " RUNNING_THEN_POPPED,
              run(std::string(kTick) + kRunningEachTick +
                  "stack('R', 'A')\n"
                  "local t = fade(0.5, newScene('B'), 'T')\n"
                  "director:pushScene(t) director:pushScene(newScene('Y')) director:replaceScene(t)\n"
                  "local ran = runningEachTick(4)\n"
                  "director:popToSceneStackLevel(2) tick(2)\n"
                  "return ran, named(director:getRunningScene()), every('A', 'T', 'B', 'Y')"));
    veng::Director::destroyInstance();
}

// finish() on a transition that has no place on the stack hands nothing
// over and hides nothing; the transition, pushed afterwards, still runs.
TEST_F(SceneStackTest, FinishingATransitionNobodyPushedChangesNothing) {
    expectEachOnAFreshDirector({
        {"stack('R', 'A')\n"
         "local t = fade(0.5, newScene('B'), 'T')\n"
         "t:finish()\n"
         "local visible = director:getRunningScene():isVisible()\n"
         "frame() frame()\n"
         "return visible, named(director:getRunningScene()), director:getRunningScene():isVisible(),\n"
         "  every('A', 'T', 'B')",
         "true, A, true, A: enter enterTransitionFinish | T:  | B: "},
        // Finished before it is pushed, it runs in full.
        {"stack('R', 'A')\n"
         "local t = fade(0.5, newScene('B'), 'T')\n"
         "t:finish() director:pushScene(t)\n"
         "stepFrames(1, 0.25) local first = named(director:getRunningScene())\n"
         "stepFrames(1, 0.25) local second = named(director:getRunningScene())\n"
         "stepFrames(2, 0.25)\n"
         "return first, second, named(director:getRunningScene()), every('T', 'B')",
         "T, T, B, T: " RUNNING_THEN_POPPED " | B: enter enterTransitionFinish"},
        // Popped before it ran, and waiting under another scene.
        {"stack('R', 'A')\n"
         "local t = fade(0.5, newScene('B'), 'T')\n"
         "director:pushScene(t) director:popScene() t:finish() frame()\n"
         "return named(director:getRunningScene()), director:getRunningScene():isVisible(), every('T', 'B')",
         "A, true, T: cleanup | B: cleanup"},
        {"stack('R', 'A')\n"
         "local t = fade(0.5, newScene('B'), 'T')\n"
         "director:pushScene(t) director:pushScene(newScene('X')) t:finish()\n"
         "local visible = director:getRunningScene():isVisible()\n"
         "frame()\n"
         "local first = named(director:getRunningScene())\n"
         "director:popScene() stepFrames(4, 0.25)\n"
         "return visible, first, named(director:getRunningScene()), every('A', 'T', 'B')",
         "true, X, B, A: enter enterTransitionFinish exitTransitionStart exit | T: " RUNNING_THEN_POPPED
         " | B: enter enterTransitionFinish"},
    });
}

// A transition made anew while it waits on the stack (covered, before it ran
// or after) lets its former incoming scene go as a pop would: that scene
// hears its exit if it was entered, then its cleanup, at once; the new one
// runs when the transition does. One the stack refuses is not taken.
TEST_F(SceneStackTest, ATransitionMadeAnewOnTheStackLetsItsFormerIncomingSceneGo) {
    const std::string runs =
        "local b = heard('B')\n"
        "frame() director:popScene() stepFrames(6, 0.25)\n"
        "return remade, b, named(director:getRunningScene()), every('T', 'B', 'C')";
    expectEachOnAFreshDirector({
        {"stack('R', 'A')\n"
         "local t = fade(0.5, newScene('B'), 'T')\n"
         "director:pushScene(t) director:pushScene(newScene('X'))\n"
         "local remade = t:initWithDuration(0.5, newScene('C'))\n" +
             runs,
         "true, cleanup, C, T: " RUNNING_THEN_POPPED " | B: cleanup | C: enter enterTransitionFinish"},
        {"stack('R', 'A')\n"
         "local t = fade(0.5, newScene('B'), 'T')\n"
         "director:pushScene(t) stepFrames(1, 0.25) director:pushScene(newScene('X')) frame()\n"
         "local remade = t:initWithDuration(0.5, newScene('C'))\n" +
             runs,
         "true, enter exit cleanup, C, T: enter enterTransitionFinish exitTransitionStart exit enter "
         "enterTransitionFinish exitTransitionStart exit cleanup | B: enter exit cleanup | C: enter "
         "enterTransitionFinish"},
        // The inner transition of a nested pair.
        {"stack('R', 'A')\n"
         "local u = fade(0.5, newScene('B'), 'U')\n"
         "local t = fade(0.5, u, 'T')\n"
         "director:pushScene(t) director:pushScene(newScene('X'))\n"
         "local remade = u:initWithDuration(0.5, newScene('C'))\n" +
             runs,
         "true, cleanup, C, T: " RUNNING_THEN_POPPED " | B: cleanup | C: enter enterTransitionFinish"},
        // Refused: a transition on the stack already, and a chain that leads
        // back; the former incoming scene stays and runs.
        {"stack('R', 'A')\n"
         "local t = fade(0.5, newScene('B'), 'T')\n"
         "director:pushScene(t) director:pushScene(newScene('X'))\n"
         "local remade = t:initWithDuration(0.5, fade(0.5, t, 'C'))\n" +
             runs,
         "false, , B, T: " RUNNING_THEN_POPPED " | B: enter enterTransitionFinish | C: "},
        {"stack('R', 'A')\n"
         "local k, u = fade(0.5, newScene('C'), 'K'), fade(0.5, newScene('B'), 'U')\n"
         "local t = fade(0.5, u, 'T')\n"
         "director:pushScene(k) director:pushScene(t) director:pushScene(newScene('X'))\n"
         "local remade = u:initWithDuration(0.5, k)\n" +
             runs,
         "false, , B, T: " RUNNING_THEN_POPPED " | B: enter enterTransitionFinish | C: "},
    });
}

namespace {

// A transition shape set up over a fresh director, with the stack it leaves
// (a transition standing for its place) and the chains of incoming scenes of
// those places.
struct TransitionShape {
    const char* name;
    const char* setUp;
    const char* stack;
    const char* places;
};

const char* const kNested = "{T = {'U', 'B'}, U = {'B'}}";
const char* const kPlain = "{T = {'B'}}";
const char* const kMadeAnew = "{T = {'C'}}";

const TransitionShape kTransitionShapes[] = {
    // A transition whose incoming scene is a transition.
    {"nested, pushed", "stack('R', 'A') director:pushScene(fade(0.5, fade(0.5, newScene('B'), 'U'), 'T'))",
     "{'R', 'A', 'T'}", kNested},
    {"nested, the outer one running",
     "stack('R', 'A') director:pushScene(fade(0.5, fade(0.5, newScene('B'), 'U'), 'T')) tick()",
     "{'R', 'A', 'T'}", kNested},
    {"nested, the inner one running",
     "stack('R', 'A') director:pushScene(fade(0.5, fade(0.5, newScene('B'), 'U'), 'T')) tick(5)",
     "{'R', 'A', 'U'}", kNested},
    {"nested, replacing",
     "stack('R', 'A') director:replaceScene(fade(0.5, fade(0.5, newScene('B'), 'U'), 'T')) tick()",
     "{'R', 'T'}", kNested},
    {"nested, run with", "director:runWithScene(fade(0.5, fade(0.5, newScene('B'), 'U'), 'T'))", "{'T'}",
     kNested},
    {"nested, run with, the inner one running",
     "director:runWithScene(fade(0.5, fade(0.5, newScene('B'), 'U'), 'T')) tick(5)", "{'U'}", kNested},
    // The same transition pushed where it is already.
    {"pushed twice",
     "stack('R', 'A') local t = fade(0.5, newScene('B'), 'T') director:pushScene(t) "
     "director:pushScene(t)",
     "{'R', 'A', 'T'}", kPlain},
    {"pushed again while it runs",
     "stack('R', 'A') director:pushScene(fade(0.5, newScene('B'), 'T')) tick() "
     "director:pushScene(director:getRunningScene())",
     "{'R', 'A', 'T'}", kPlain},
    {"pushed again inside another",
     "stack('R', 'A') local t = fade(0.5, newScene('B'), 'T') director:pushScene(t) "
     "director:pushScene(fade(0.5, t, 'U'))",
     "{'R', 'A', 'T'}", kPlain},
    {"pushed again, covered",
     "stack('R', 'A') local t = fade(0.5, newScene('B'), 'T') director:pushScene(t) "
     "director:pushScene(newScene('X')) director:pushScene(t)",
     "{'R', 'A', 'T', 'X'}", kPlain},
    {"run with, pushed again",
     "local t = fade(0.5, newScene('B'), 'T') director:runWithScene(t) director:pushScene(t)", "{'T'}",
     kPlain},
    // finish() asked of a transition with no place of its own to hand over.
    {"finished, nobody pushed", "stack('R', 'A') fade(0.5, newScene('B'), 'T'):finish()", "{'R', 'A'}",
     kPlain},
    {"finished, waiting under another",
     "stack('R', 'A') local t = fade(0.5, newScene('B'), 'T') director:pushScene(t) "
     "director:pushScene(newScene('X')) t:finish()",
     "{'R', 'A', 'T', 'X'}", kPlain},
    {"finished, covered while it ran",
     "stack('R', 'A') local t = fade(0.5, newScene('B'), 'T') director:pushScene(t) tick() "
     "director:pushScene(newScene('X')) tick() t:finish()",
     "{'R', 'A', 'T', 'X'}", kPlain},
    {"finished, then run with", "local t = fade(0.5, newScene('B'), 'T') t:finish() director:runWithScene(t)",
     "{'T'}", kPlain},
    // Made anew while waiting on the stack.
    {"made anew, waiting",
     "stack('R', 'A') local t = fade(0.5, newScene('B'), 'T') director:pushScene(t) "
     "director:pushScene(newScene('X')) t:initWithDuration(0.5, newScene('C'))",
     "{'R', 'A', 'T', 'X'}", kMadeAnew},
    {"made anew, covered while it ran",
     "stack('R', 'A') local t = fade(0.5, newScene('B'), 'T') director:pushScene(t) tick() "
     "director:pushScene(newScene('X')) tick() t:initWithDuration(0.5, newScene('C'))",
     "{'R', 'A', 'T', 'X'}", kMadeAnew},
    {"made anew, the inner one of a pair",
     "stack('R', 'A') local u = fade(0.5, newScene('B'), 'U') director:pushScene(fade(0.5, u, 'T')) "
     "director:pushScene(newScene('X')) u:initWithDuration(0.5, newScene('C'))",
     "{'R', 'A', 'T', 'X'}", "{T = {'U', 'C'}, U = {'C'}}"},
    {"made anew, run with",
     "local t = fade(0.5, newScene('B'), 'T') director:runWithScene(t) director:pushScene(newScene('X')) "
     "t:initWithDuration(0.5, newScene('C'))",
     "{'T', 'X'}", kMadeAnew},
};

}  // namespace

// Every stack call made after each transition shape keeps the rule: what
// each scene hears (enter, exit and cleanup once, in pairs; nothing after
// the cleanup), and the scene that runs once the transitions left on top
// have handed over (the call carried out on the stack the shape left).
TEST_F(SceneStackTest, EveryStackCallAfterEachTransitionShapeKeepsTheRule) {
    const HandlerCall calls[] = {
        {"director:pushScene(newScene('P'))", "function(s) s[#s + 1] = 'P' return s end"},
        {"director:popScene()", "function(s) table.remove(s) return s end"},
        {"director:popToRootScene()", "function(s) return {s[1]} end"},
        {"director:popToSceneStackLevel(2)", "function(s) return {s[1], s[2]} end"},
        {"director:replaceScene(newScene('Q'))", "function(s) s[#s] = 'Q' return s end"},
        // Refused while a scene runs or waits to: the stack stays.
        {"director:runWithScene(newScene('W'))", "function(s) return s end"},
    };
    for (const TransitionShape& shape : kTransitionShapes) {
        for (const HandlerCall& call : calls) {
            veng::Director::destroyInstance();
            const std::string code =
                std::string(kVerdict) + kTick + shape.setUp + "\n" + call.call +
                "\n"
                "tick(16)\n"
                "local places = " +
                shape.places +
                "\n"
                "local final = (" +
                call.stackFrom + ")(" + shape.stack +
                ")\n"
                // A place left on top has handed over to the end of its chain.
                "while places[final[#final]] do\n"
                "  local chain = places[final[#final]]\n"
                "  final[#final] = chain[#chain]\n"
                "end\n"
                "return verdict(final, {'R', 'A', 'T', 'U', 'B', 'C', 'X', 'P', 'Q', 'W'}, "
                "places)";
            EXPECT_EQ("ok", run(code)) << call.call << " after " << shape.name;
        }
    }
    veng::Director::destroyInstance();
}

// A transition's two scenes count as its children for loops: neither may be
// the transition or lie above it, through child lists or other transitions'
// scenes, so no walk (drawing, entering, letting go) goes round without end.
// The outgoing scene is the running one when the transition is made: one
// made while another transition runs carries that one, which may then not
// take it as its incoming scene, however it has run since.
TEST_F(SceneStackTest, ATransitionsScenesNeverLeadBackToIt) {
    // R runs, and T is made meanwhile: R is T's outgoing scene. The script
    // keeps both until the case ends.
    const std::string maker = std::string(kTick) +
                              "stack('S', 'A')\n"
                              "local r = fade(0.25, newScene('I'), 'R') r:retain()\n"
                              "director:pushScene(r) tick()\n"
                              "local t = fade(0.25, newScene('J'), 'T') t:retain()\n";
    const std::string outcome =
        "tick(8)\n"
        "r:release() t:release()\n"
        "return remade, named(director:getRunningScene())";
    // A transition added below a scene it carries, and the scene that runs.
    const std::string below =
        "local refused = t:getParent() == nil\n"
        "frame() frame()\n"
        "return refused, named(director:getRunningScene())";
    expectEachOnAFreshDirector({
        // R handed over, then made anew with T, and pushed or replacing.
        {maker + "tick(3)\nlocal remade = r:initWithDuration(0.25, t)\ndirector:pushScene(r)\n" + outcome,
         "false, I"},
        {maker + "tick(3)\nlocal remade = r:initWithDuration(0.25, t)\ndirector:replaceScene(r)\n" + outcome,
         "false, I"},
        // ... or T pushed, which draws R.
        {maker + "tick(3)\nlocal remade = r:initWithDuration(0.25, t)\ndirector:pushScene(t)\n" + outcome,
         "false, J"},
        // R taken off before it handed over (cleaned up), then made anew.
        {maker +
             "director:popScene() tick()\nlocal remade = r:initWithDuration(0.25, t)\n"
             "director:pushScene(r)\n" +
             outcome,
         "false, A"},
        // T added to R, which it holds.
        {maker + "r:addChild(t)\nlocal remade = t:getParent() == nil\n" + outcome, "true, I"},
        // Added to the scene it was made under, to a node below it, or to
        // its incoming scene.
        {"stack('S')\n"
         "local t = fade(0.25, newScene('I'), 'T')\n"
         "director:getRunningScene():addChild(t)\n" +
             below,
         "true, S"},
        {"stack('S')\n"
         "local n = cc.Node:create() director:getRunningScene():addChild(n)\n"
         "local t = fade(0.25, newScene('I'), 'T')\n"
         "n:addChild(t)\n" +
             below,
         "true, S"},
        {"stack('S')\n"
         "local i = newScene('I') local t = fade(0.25, i, 'T')\n"
         "i:addChild(t) director:pushScene(t)\n" +
             below,
         "true, T"},
        // Made under the scene that runs: that one would be its outgoing
        // scene.
        {"stack('S')\n"
         "local t = watch(cc.TransitionFade:new(), 'T') director:getRunningScene():addChild(t)\n"
         "local remade = t:initWithDuration(0.25, newScene('I'))\n"
         "frame() frame()\n"
         "return remade, named(director:getRunningScene())",
         "false, S"},
    });
}

// A chain of transitions, each the incoming scene of the next, holds 64 of
// them at most as it is made, on the stack or off it: made one by one and
// let go, the chain ends there, and a transition made anew cannot lengthen
// one.
TEST_F(SceneStackTest, AChainOfTransitionsIsBoundedAsItIsMade) {
    expectEachOnAFreshDirector({
        {"stack('S')\n"
         "local s, made = newScene('B'), 0\n"
         "for i = 1, 200000 do\n"
         "  local t = cc.TransitionFade:create(0, s)\n"
         "  if not t then break end\n"
         "  s, made = t, made + 1\n"
         "end\n"
         "s = nil collectgarbage() frame() collectgarbage() frame()\n"
         "return made, named(director:getRunningScene())",
         "64, S"},
        // The 64th made anew to lead to another chain.
        {CHAIN_OF_FADES "stack('S')\n"
                        "local top, bottom = cc.TransitionFade:create(0, newScene('B')), nil\n"
                        "bottom = top\n"
                        "for i = 2, 40 do top = cc.TransitionFade:create(0, top) end\n"
                        "local short = bottom:initWithDuration(0, chain(24))\n"
                        "local long = bottom:initWithDuration(0, chain(25))\n"
                        "return short, long",
         "true, false"},
    });
}

// The scenes a transition carries count below it for depth: the chains of
// nodes through transitions and their scenes stay within the depth bound
// that the walks can take, and the script whose call would pass it hears
// the bound's error.
TEST_F(SceneStackTest, TheNodesBelowATransitionsScenesCountForDepth) {
    const std::string deepScene =
        "local tooDeep = 'addition of a child that would nest nodes deeper than 1000 in function '\n"
        "local function deepScene(name, n)\n"
        "  local s = newScene(name) local bottom = s\n"
        "  for i = 1, n do local c = cc.Node:create() bottom:addChild(c) bottom = c end\n"
        "  return s, bottom\n"
        "end\n";
    expectEachOnAFreshDirector({
        // Made over a running scene 998 nodes deep: two transitions fit
        // above it, the third is refused.
        {deepScene + "local s = deepScene('S', 997) director:runWithScene(s) frame()\n"
                     "local t1 = cc.TransitionFade:create(0, newScene('I'))\n"
                     "local t2 = cc.TransitionFade:create(0, t1)\n"
                     "local e = err(cc.TransitionFade.create, cc.TransitionFade, 0, t2)\n"
                     "return t2 ~= nil, e == tooDeep .. \"'lua_veng_TransitionFade_create'\"",
         "true, true"},
        // A running scene a transition carries has it above: one node less
        // goes below.
        {deepScene + "local s = deepScene('S', 0) director:runWithScene(s) frame()\n"
                     "local held = cc.TransitionFade:create(0, newScene('I'))\n"
                     "local bottom, added = s, 0\n"
                     "while pcall(bottom.addChild, bottom, cc.Node:create()) do\n"
                     "  bottom, added = bottom:getChildren()[1], added + 1\n"
                     "end\n"
                     "return added",
         "998"},
        // Scenes 901 nodes deep, each holding a transition to the one before
        // at its deepest node: every one is refused, and what is pushed runs
        // and goes.
        {deepScene +
             "director:runWithScene(newScene('S')) frame()\n"
             "local below, taken, e = nil, 0, nil\n"
             "for k = 1, 40 do\n"
             "  local s, bottom = deepScene('d' .. k, 900)\n"
             "  if below then\n"
             "    e = err(bottom.addChild, bottom, below)\n"
             "    if e == 'no error' then taken = taken + 1 end\n"
             "  end\n"
             "  below = cc.TransitionFade:create(0, s)\n"
             "end\n"
             "director:pushScene(below) for _ = 1, 4 do frame() end\n"
             "director:popScene() below = nil collectgarbage() frame() collectgarbage() frame()\n"
             "return taken, e == tooDeep .. \"'lua_veng_Node_addChild'\", named(director:getRunningScene())",
         "0, true, S"},
    });
}

// A transition made while another hands over (from a handler of the
// incoming scene's) has that one as its outgoing scene; once cleaned up off
// the stage, a transition lets its outgoing scene go, so a run of such
// scene changes holds no chain of all the transitions before, and goes on
// past the depth bound.
TEST_F(SceneStackTest, TransitionsEachMadeAsTheOneBeforeHandsOverRunWithoutEnd) {
    expectEachOnAFreshDirector({
        {"local count = 0\n"
         "local function onward()\n"
         "  count = count + 1\n"
         "  if count < 1500 then hooks['S' .. count .. ' enterTransitionFinish'] = onward end\n"
         "  director:replaceScene(cc.TransitionFade:create(0, newScene('S' .. count)))\n"
         "end\n"
         "stack('A') onward()\n"
         "for _ = 1, 5000 do if count == 1500 then break end frame() end\n"
         "frame() frame()\n"
         "return count, named(director:getRunningScene())",
         "1500, S1500"},
    });
}

// Random stack calls (pushes, replaces and pops to a level), with scenes and
// transitions made at any moment and kept for later (transitions to a scene
// made before, transitions made anew with another and pushed again,
// finished at any time): whatever the order, every walk ends, and each
// scene hears its enters and exits in turns. Each seed is one run of a few
// hundred calls; the script keeps all it made until the run ends.
TEST_F(SceneStackTest, RandomStackCallsWithTransitionsMadeAnewKeepTheWalksFinite) {
    const char* const calls =
        "local seed = ...\n"
        "local function random(n)\n"
        "  seed = (seed * 1103515245 + 12345) % 2147483648\n"
        "  return math.floor(seed / 65536) % n + 1\n"
        "end\n"
        "local made, names = {}, {}\n"
        // Mostly among the last few made: they meet more often.
        "local function any(last) return made[#made + 1 - random(math.min(#made, last or 6))] end\n"
        "local function isTransition(s) return s.initWithDuration ~= nil end\n"
        "local function make()\n"
        "  local name = 'n' .. (#names + 1)\n"
        "  local s\n"
        "  if #made > 0 and random(2) == 1 then s = cc.TransitionFade:create(random(3) * 0.05, any())\n"
        "  else s = cc.Scene:create() end\n"
        "  if not s then return any() end\n"
        "  watch(s, name):retain() made[#made + 1], names[#names + 1] = s, name\n"
        "  return s\n"
        "end\n"
        "director:runWithScene(make()) frame()\n"
        "for _ = 1, 600 do\n"
        "  local call = random(12)\n"
        "  if call <= 2 then director:pushScene(random(2) == 1 and make() or any())\n"
        "  elseif call == 3 then director:replaceScene(random(2) == 1 and make() or any())\n"
        "  elseif call == 4 then director:popToSceneStackLevel(random(3))\n"
        "  elseif call <= 7 then\n"
        "    local t = any()\n"
        "    if isTransition(t) and t:initWithDuration(random(3) * 0.05, any(2)) and random(2) == 1 then\n"
        "      director:pushScene(t) stepFrames(1, 0.05)\n"
        "    end\n"
        "  elseif call == 8 then\n"
        "    local t = any()\n"
        "    if isTransition(t) then t:finish() end\n"
        "  elseif call == 9 or call == 10 then make()\n"
        "  else stepFrames(1, 0.05) end\n"
        "end\n"
        "director:endToLua() frame()\n"
        "for _, s in ipairs(made) do s:release() end\n"
        "local faults = {}\n"
        "for _, name in ipairs(names) do\n"
        "  local on = false\n"
        "  for e in heard(name):gmatch('%S+') do\n"
        "    if e == 'enter' then\n"
        "      if on then faults[#faults + 1] = name .. ' enters twice' end\n"
        "      on = true\n"
        "    elseif e == 'exit' then\n"
        "      if not on then faults[#faults + 1] = name .. ' exits off the stage' end\n"
        "      on = false\n"
        "    end\n"
        "  end\n"
        "end\n"
        "return #faults == 0 and 'ok' or table.concat(faults, '; ')\n";
    for (int seed = 1; seed <= 20; ++seed) {
        veng::Director::destroyInstance();
        EXPECT_EQ("ok",
                  run("return (function(...)\n" + std::string(calls) + "end)(" + std::to_string(seed) + ")"))
            << "seed " << seed;
    }
    veng::Director::destroyInstance();
}
