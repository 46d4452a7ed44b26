// The skeleton module "sp" from Lua: renderers and animations from the
// fixtures' skeleton file, the hand-written methods of sp.SkeletonAnimation,
// and the event tables its handlers receive while the director steps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "bindings/manual/LuaSkeletonAnimation.h"
#include "bindings/manual/lua_veng_spine_manual.h"
#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/spine/SkeletonAnimation.h"
#include "runtime/LuaHandler.h"
#include "runtime/LuaTypeNames.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/TempDir.h"

namespace {

// Snippets call the locals defined in this prelude, so prelude and snippet have to form one Lua
// chunk. In turn, a local made by one snippet is gone in the next, and whatever must outlast a
// run() is kept in a global, such as s, heard or frames. hero() leaves the scale out altogether
// when it gets none, so that create is called with two arguments and not with a trailing nil.
class SpineBindingsTest : public bindings_test::LuaCallTest {
protected:
    // BINDINGS_TEST_STORED_FUNCTIONS has to expand to string literals, because mere adjacency
    // joins it to the Lua text that follows.
    SpineBindingsTest()
        : LuaCallTest(
              BINDINGS_TEST_STORED_FUNCTIONS
              "local function hero(scale)\n"
              "  if scale then return sp.SkeletonAnimation:create('spine/hero.json', 'spine/hero.atlas', "
              "scale) end\n"
              "  return sp.SkeletonAnimation:create('spine/hero.json', 'spine/hero.atlas')\n"
              "end\n"
              "local function renderer() return sp.SkeletonRenderer:new('spine/hero.json', "
              "'spine/hero.atlas') end\n"
              "local function blend(r) local b = r:getBlendFunc() return b.src .. ' ' .. b.dst end\n",
              bindings_test::kFixtures) {}

    void SetUp() override {
        // The base goes first, because the lines after it already work on L.
        LuaCallTest::SetUp();
        // The opener answers 1 and yet must leave the stack as high as it found it. Taking the
        // height beforehand keeps the check independent of what the base left there.
        const int top = lua_gettop(L);
        EXPECT_EQ(1, lua_veng_spine_open(L));
        EXPECT_EQ(top, lua_gettop(L));
        // The hook captures this fixture, so it must not outlive it; TearDown takes it out again.
        // Lines are kept in the order they were logged.
        veng::setLogHook([this](const std::string& line) { _log.push_back(line); });
    }

    void TearDown() override {
        // Cleared before the base tears down, so that nothing logged from there on is pushed into
        // a fixture that is going away.
        veng::setLogHook({});
        LuaCallTest::TearDown();
    }

    // Runs one frame of a fresh scene, the Lua global "scene", whose
    // children the director's scheduler steps.
    veng::Director* runScene() {
        veng::Director* director = veng::Director::getInstance();
        veng::Scene* scene = veng::Scene::create();
        director->runWithScene(scene);
        // With the next delta forced to zero, the real time spent on setting up does not enter
        // this one frame. Later time comes from the tests, which call the scheduler's update()
        // with seconds of their own choosing.
        director->setNextDeltaTimeZero(true);
        director->mainLoop();
        // The cast settles the type the scene is pushed as. The snippets need only Node's methods
        // on it, addChild and getChildrenCount.
        pushGlobal(static_cast<veng::Node*>(scene), "scene");
        return director;
    }

    // Engine log lines since the last clear. A test that checks them clears the list first,
    // because creating skeletons or running earlier rows may have logged too.
    std::vector<std::string> _log;
};

TEST_F(SpineBindingsTest, TheModuleRegistersBothClassesAndTheAdditions) {
    EXPECT_EQ("sp.SkeletonRenderer", luaTypeByRttiName(L)[typeid(spine::SkeletonRenderer).name()]);
    EXPECT_EQ("sp.SkeletonAnimation", luaTypeByRttiName(L)[typeid(spine::SkeletonAnimation).name()]);
    // The hand-written C++ subclass shares the Lua name of its base. An object whose dynamic type
    // is LuaSkeletonAnimation is thus looked up as sp.SkeletonAnimation, which is what hero() is
    // expected to report in the next test.
    EXPECT_EQ("sp.SkeletonAnimation", luaTypeByRttiName(L)[typeid(LuaSkeletonAnimation).name()]);
    // This second map is keyed by the bare class name, without the module prefix.
    EXPECT_EQ("sp.SkeletonAnimation", luaTypeByClassName(L)["SkeletonAnimation"]);
    EXPECT_EQ("sp.SkeletonRenderer", luaTypeByClassName(L)["SkeletonRenderer"]);
    // The registry holds each class's metatable under its type name, and tolua_super maps a
    // metatable to the set of names it may pass for. In the second row rawget sees only what a
    // class table holds itself, so 8 means that none of the eight names is merely inherited, and
    // nil for 'new' means that the constructor has to come from the renderer.
    expectTable({
        {"local r = debug.getregistry() "
         "return r.tolua_super[r['sp.SkeletonRenderer']]['cc.Node'], "
         "r.tolua_super[r['sp.SkeletonAnimation']]['sp.SkeletonRenderer']",
         "true, true"},
        // The additions, and no constructor of its own.
        {"local n = 0 for _, m in ipairs({'create', 'registerSpineEventHandler', "
         "'unregisterSpineEventHandler', "
         "'setBlendFunc', 'addAnimation', 'setAnimation', 'setMix', 'clearTrack'}) do "
         "if type(rawget(sp.SkeletonAnimation, m)) == 'function' then n = n + 1 end end "
         "return n, rawget(sp.SkeletonAnimation, 'new'), type(rawget(sp.SkeletonRenderer, 'new'))",
         "8, nil, function"},
    });
}

TEST_F(SpineBindingsTest, SkeletonsComeFromTheirFiles) {
    // Each row is a chunk and its return values as text, joined by a comma and a space. The 'red'
    // skin is in the fixture and 'blue' is not, so setSkin answers true and then false. rawequal
    // checks that a call hands back the very userdata it was made on, which is what makes chaining
    // work. A missing file gives nil from createWithFile and not an error.
    expectTable({
        {"return tolua.type(hero()), tolua.type(sp.SkeletonRenderer:new()), tolua.type(renderer())",
         "sp.SkeletonAnimation, sp.SkeletonRenderer, sp.SkeletonRenderer"},
        // The subclass reaches the renderer's constructor, which builds a
        // plain renderer.
        {"return tolua.type(sp.SkeletonAnimation:new())", "sp.SkeletonRenderer"},
        {"return tolua.type(sp.SkeletonRenderer:createWithFile('spine/hero.json', 'spine/hero.atlas', 2)), "
         "sp.SkeletonRenderer:createWithFile('spine/missing.json', 'spine/hero.atlas')",
         "sp.SkeletonRenderer, nil"},
        // Skins are the data's; an empty renderer has none.
        {"local r = renderer() return r:setSkin('red'), r:setSkin('blue'), "
         "sp.SkeletonRenderer:new():setSkin('red')",
         "true, false, false"},
        {"local r = sp.SkeletonRenderer:new() return rawequal(r:initWithFile('spine/hero.json', "
         "'spine/hero.atlas'), r), r:setSkin('red')",
         "true, true"},
        // The runtime record has no Lua class: the call answers the renderer.
        {"local r = renderer() return rawequal(r:getSkeleton(), r)", "true"},
        {"local r = renderer() r:setTimeScale(0.5) r:setDebugSlotsEnabled(true) "
         "return r:getTimeScale(), r:getDebugSlotsEnabled(), r:getDebugBonesEnabled(), "
         "r:setOpacityModifyRGB(true):isOpacityModifyRGB()",
         "0.5, true, false, true"},
        {"local r = renderer() return rawequal(r:setBlendFunc({src = 770, dst = 1}), r), blend(r)",
         "true, 770 1"},
        // A file argument that is no text is an empty name: a skeleton
        // without data.
        {"local s = sp.SkeletonAnimation:create({}, 'spine/hero.atlas') "
         "return tolua.type(s), rawequal(s:setAnimation(0, 'walk', true), s)",
         "sp.SkeletonAnimation, true"},
    });
    // Globals, because the C++ side reads both skeletons back after the chunk has ended. The first
    // is made without a scale and gets 1; 0.25 has an exact binary form, so comparing floats for
    // equality holds.
    ASSERT_EQ("", run("s1 = hero() s3 = hero(0.25)"));
    EXPECT_EQ(1.0f, global<LuaSkeletonAnimation>("s1")->getScale());
    EXPECT_EQ(0.25f, global<LuaSkeletonAnimation>("s3")->getScale());
    // Otherwise the two globals would go on naming the skeletons until the Lua state closes.
    ASSERT_EQ("", run("s1 = nil s3 = nil"));
}

TEST_F(SpineBindingsTest, Messages) {
    // The texts are matched to the letter, trailing spaces and line breaks included. Counts leave
    // out self, so create with 'a' alone reports 1, while argument numbers include it, so the
    // first argument after self is #2. Where a function has several forms, a value that fits none
    // of them ends in the count message even if the count was right: new({}, 'spine/hero.atlas')
    // reports 2, was expecting 2. A function with a single form names the invalid arguments
    // instead.
    expectTable({
        {"return err(sp.SkeletonAnimation.create, sp.SkeletonAnimation, 'a')",
         "'createWithFile' function of SkeletonAnimation has wrong number of arguments: 1, was expecting "
         "2\n"},
        {"return err(sp.SkeletonAnimation.create, sp.SkeletonAnimation, 'a', 'b', 1, 2)",
         "'createWithFile' function of SkeletonAnimation has wrong number of arguments: 4, was expecting "
         "2\n"},
        {"return err(sp.SkeletonRenderer.new, sp.SkeletonRenderer, 'spine/hero.json')",
         "sp.SkeletonRenderer:SkeletonRenderer has wrong number of arguments: 1, was expecting 2 \n"},
        {"return err(sp.SkeletonRenderer.new, sp.SkeletonRenderer, {}, 'spine/hero.atlas')",
         "sp.SkeletonRenderer:SkeletonRenderer has wrong number of arguments: 2, was expecting 2 \n"},
        {"local r = renderer() return err(r.initWithData, r, {})",
         "invalid arguments in function 'lua_veng_spine_SkeletonRenderer_initWithData'"},
        {"local r = renderer() return err(r.initWithData, r, {}, true)",
         "invalid arguments in function 'lua_veng_spine_SkeletonRenderer_initWithData'"},
        {"local r = renderer() return err(r.initWithData, r)",
         "sp.SkeletonRenderer:initWithData has wrong number of arguments: 0, was expecting 1 \n"},
        {"local r = renderer() return err(r.initWithFile, r, 'spine/hero.json', {})",
         "sp.SkeletonRenderer:initWithFile has wrong number of arguments: 2, was expecting 2 \n"},
        {"local s = hero() return err(s.clearTrack, s, 1, 2)",
         "sp.SkeletonAnimation:clearTrack has wrong number of arguments: 2, was expecting 0 \n"},
        {"local s = hero() return err(s.setTrackStartListener, s, nil, function() end)",
         "invalid arguments in function 'lua_veng_spine_SkeletonAnimation_setTrackStartListener'"},
        {"local s = hero() return err(s.setTrackEndListener, s, nil, function() end)",
         "invalid arguments in function 'lua_veng_spine_SkeletonAnimation_setTrackEndListener'"},
        {"local s = hero() return err(s.setTrackCompleteListener, s, nil, function() end)",
         "invalid arguments in function 'lua_veng_spine_SkeletonAnimation_setTrackCompleteListener'"},
        {"local s = hero() return err(s.setTrackEventListener, s, nil, function() end)",
         "invalid arguments in function 'lua_veng_spine_SkeletonAnimation_setTrackEventListener'"},
        {"local s = hero() return err(s.setStartListener, s)",
         "sp.SkeletonAnimation:setStartListener has wrong number of arguments: 0, was expecting 1 \n"},
        {"local s = hero() return err(s.setMix, s, 'walk', 'idle', 'x')",
         "invalid arguments in function 'lua_veng_spine_SkeletonAnimation_setMix'"},
        {"local s = hero() return err(s.addAnimation, s, 0, 'walk')",
         "addAnimation has wrong number of arguments: 2, was expecting 3 \n"},
        {"local s = hero() return err(s.setAnimation, s, 0, 'walk', true, 0)",
         "setAnimation has wrong number of arguments: 4, was expecting 3 \n"},
        {"local s = hero() return err(s.registerSpineEventHandler, s, 'f', 0)",
         "error in function 'registerSpineEventHandler'.\n     argument #2 is 'string'; '[not function]' "
         "expected.\n"},
        {"local s = hero() return err(s.registerSpineEventHandler, s, function() end, 0, 1)",
         "error in function 'registerSpineEventHandler'.\n     argument #4 is 'number'; '[no object]' "
         "expected.\n"},
        {"local s = hero() return err(s.unregisterSpineEventHandler, s, 'x')",
         "error in function 'unregisterScriptHandler'.\n     argument #2 is 'string'; 'number' expected.\n"},
        {"return err(sp.SkeletonAnimation.setAnimation, cc.Node:create(), 0, 'walk', true)",
         "invalid 'self' in function 'lua_veng_spine_SkeletonAnimation_setAnimation'"},
    });
}

TEST_F(SpineBindingsTest, BlendFunctionsAndAnimationCalls) {
    // select('#', ...) counts the returned values and so tells no result from a returned nil.
    // setBlendFunc answers nothing when given two numbers and the skeleton when given a table.
    // With 'a' as a factor it changes nothing: blend(s) still reads the 770 1 set just before. Lua
    // evaluates the returned expressions from left to right here, so blend(s) sees the state after
    // the call.
    expectTable({
        {"local s = hero() return select('#', s:setBlendFunc(1, 771)), blend(s)", "0, 1 771"},
        {"local s = hero() return rawequal(s:setBlendFunc({src = 1, dst = 771}), s), blend(s)",
         "true, 1 771"},
        {"local s = hero() s:setBlendFunc(770, 1) return select('#', s:setBlendFunc('a', 1)), blend(s)",
         "0, 770 1"},
        // An argument that does not read returns nothing and plays nothing.
        {"local s = hero() return select('#', s:setAnimation({}, 'walk', true)), "
         "select('#', s:addAnimation(0, 'walk', {}, 1))",
         "0, 0"},
        {"local s = hero() return rawequal(s:setAnimation(0, 'walk', true), s), "
         "rawequal(s:addAnimation(0, 'idle', true), s), rawequal(s:addAnimation(0, 'jump', false, 0.5), s), "
         "rawequal(s:setMix('walk', 'idle', 0.2), s), rawequal(s:clearTrack(), s), rawequal(s:clearTracks(), "
         "s)",
         "true, true, true, true, true, true"},
    });
    // The comparison below is with the whole list, so lines from the rows above must go first. It
    // also requires that hero() itself logs nothing.
    _log.clear();
    // An unknown animation name is no Lua error: the call still answers the skeleton, and only the
    // log line tells that nothing was found. Both setAnimation and addAnimation do so.
    EXPECT_EQ("true", run("local s = hero() return rawequal(s:setAnimation(0, 'missing', false), s)"));
    EXPECT_EQ("true", run("local s = hero() return rawequal(s:addAnimation(1, 'gone', false, 1), s)"));
    EXPECT_EQ(
        (std::vector<std::string>{"Spine: Animation not found: missing", "Spine: Animation not found: gone"}),
        _log);
}

// One skeleton in the running scene, stepped by the director's scheduler:
// each notification reaches its handler as one table.
TEST_F(SpineBindingsTest, NotificationsArriveAsEventTables) {
    veng::Director* director = runScene();
    // Time is passed straight to the scheduler, so each step is exact and does not depend on how
    // fast the test runs.
    auto step = [&](float seconds) { director->getScheduler()->update(seconds); };
    // Reading the notes also empties the list, so each expectation covers just what was heard
    // since the one before. A call that is left out would shift its notes into the next check.
    auto heard = [&] { return run("local t = heard heard = {} return table.concat(t, ' | ')"); };

    // A note reads type, track, animation, loop count, then the event's name, integer, float and
    // string if there is one, then the number of keys. A plain notification has 4 keys, and
    // eventData makes the fifth, so the count would also show a stray field. Only kind 3, the
    // events, is registered at first, which is why starting the animation is not heard.
    ASSERT_EQ("",
              run("s = hero() scene:addChild(s) heard = {}\n"
                  "function note(t)\n"
                  "  local keys = 0 for _ in pairs(t) do keys = keys + 1 end\n"
                  "  local e = t.eventData\n"
                  "  local data = e and (' ' .. e.name .. ' ' .. e.intValue .. ' ' .. e.floatValue .. ' ' "
                  ".. e.stringValue) or ''\n"
                  "  heard[#heard + 1] = t.type .. ' ' .. t.trackIndex .. ' ' .. t.animation .. ' ' .. "
                  "t.loopCount .. data .. ' #' .. keys\n"
                  "end\n"
                  "s:registerSpineEventHandler(note, 3)\n"
                  "s:setAnimation(0, 'walk', false)"));
    step(0);  // the scheduler's first tick of a new update only starts its clock
    // The event lies later than 0.25 and no later than 0.75 seconds: the first step passes without
    // it and the second reaches it.
    step(0.25f);
    EXPECT_EQ("", heard());
    step(0.5f);
    EXPECT_EQ("event 0 walk 0 step 7 2.25 left #5", heard());

    // Every kind, a looping animation's loops counted.
    ASSERT_EQ("", run("for kind = 0, 2 do s:registerSpineEventHandler(note, kind) end "
                      "s:setAnimation(0, 'walk', true)"));
    // Both notes come from within setAnimation, before any step: the entry that is replaced ends
    // first, then the new one starts.
    EXPECT_EQ("end 0 walk 0 #4 | start 0 walk 0 #4", heard());
    // The new entry counts from 0, so with loops of one second this step finishes the first. The
    // next one goes on to 2.75: the second loop's event, its end at 2, then the third loop's
    // event, but not yet its end. A single step may thus report several loops, in the order of
    // their times.
    step(1.0f);
    EXPECT_EQ("event 0 walk 0 step 7 2.25 left #5 | complete 0 walk 1 #4", heard());
    step(1.75f);
    EXPECT_EQ(
        "event 0 walk 0 step 7 2.25 left #5 | complete 0 walk 2 #4 | event 0 walk 0 step 7 2.25 left #5",
        heard());

    // A queued animation follows the one before it; an event without values
    // of its own carries its record's.
    ASSERT_EQ("", run("s:setAnimation(1, 'jump', false) s:addAnimation(1, 'idle', true, 0)"));
    // addAnimation only queues, so idle is not heard until jump is over. With a delay of 0 it
    // starts where jump ends, inside the same step.
    EXPECT_EQ("start 1 jump 0 #4", heard());
    step(0.25f);
    // Track 0 is reported before track 1. Its walk comes to 3.0 seconds here and so completes loop
    // 3.
    EXPECT_EQ(
        "complete 0 walk 3 #4 | event 1 jump 0 step 1 0.5 dust #5 | complete 1 jump 1 #4 | "
        "end 1 jump 0 #4 | start 1 idle 0 #4",
        heard());

    // The time scale speeds the steps up; clearing a track ends it.
    ASSERT_EQ("", run("s:clearTrack(0) s:setTimeScale(2)"));
    // The loop count is 0 although three loops were completed: of all the notes here, only those
    // of type complete carry a count.
    EXPECT_EQ("end 0 walk 0 #4", heard());
    // At a time scale of 2 this quarter second counts as half a second of animation, enough for
    // one loop of idle.
    step(0.25f);
    EXPECT_EQ("complete 1 idle 1 #4", heard());

    // A handler that clears the tracks stops the step there.
    ASSERT_EQ("", run("s:registerSpineEventHandler(function(t) note(t) s:clearTracks() end, 3) "
                      "s:setAnimation(0, 'walk', true)"));
    // Track 1 still plays idle from before, which is why the next step reports two ends. The
    // handler notes its event first and then clears, so both ends are heard from inside it. The
    // step amounts to two seconds at the scale of 2, yet no complete follows, because no track is
    // left to go on with.
    EXPECT_EQ("start 0 walk 0 #4", heard());
    step(1.0f);
    EXPECT_EQ("event 0 walk 0 step 7 2.25 left #5 | end 0 walk 0 #4 | end 1 idle 0 #4", heard());
    step(1.0f);
    EXPECT_EQ("", heard());

    // A handler may let go of the skeleton's last reference: it goes once
    // the step is over.
    bindings_test::drainPool();
    // Draining the pool first leaves the scene as the last owner, so removeFromParent in the
    // complete handler drops the final reference while the skeleton is still in its own update.
    // The Lua global s does not keep it alive.
    ASSERT_EQ("", run("s:registerSpineEventHandler(function(t) note(t) s:removeFromParent() end, 2) "
                      "s:setAnimation(0, 'idle', true)"));
    EXPECT_EQ("start 0 idle 0 #4", heard());
    step(0.25f);
    EXPECT_EQ("complete 0 idle 1 #4", heard());
    // s still holds its userdata, but the engine object behind it is gone, and isnull tells so.
    EXPECT_EQ("true, 0", run("return tolua.isnull(s), scene:getChildrenCount()"));
    ASSERT_EQ("", run("s = nil"));
}

TEST_F(SpineBindingsTest, HandlerIdsLiveUntilReplacedUnregisteredOrDestroyed) {
    // f counts its calls, and the count must still be 0 in the last row that reads it: every row
    // that sets an animation has seen to it that f is not reached.
    ASSERT_EQ("", run("s = hero() calls = 0 function f() calls = calls + 1 end function g() end"));
    // This pointer stays valid only until the pool is drained further down.
    auto* skeleton = global<spine::SkeletonAnimation>("s");
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::ofEngine();
    // The rows run in order and build on each other. g, filed for kind 2 in the second row, stays
    // there until the last one takes it out, and the f filed for kind 0 in the row before that is
    // the single entry left for the checks below. Differences of ids() are used, so functions
    // filed elsewhere do not matter.
    expectTable({
        // An unknown type installs and files nothing, and keeps no function.
        {"local before = ids() local n = select('#', s:registerSpineEventHandler(f, 7)) "
         "s:setAnimation(0, 'walk', false) return n, ids() - before, holds(f), calls",
         "0, 0, false, 0"},
        // Registering a type again releases the first function.
        {"local before = ids() s:registerSpineEventHandler(f, 2) s:registerSpineEventHandler(g, 2) "
         "return ids() - before, holds(f), holds(g)",
         "1, false, true"},
        // Any other number unregisters the start handler; the listener stays
        // and calls nothing.
        {"s:registerSpineEventHandler(f, 0) local had = holds(f) s:unregisterSpineEventHandler(9) "
         "s:setAnimation(0, 'walk', false) return had, holds(f), calls",
         "true, false, 0"},
        {"s:registerSpineEventHandler(f, 0) s:unregisterSpineEventHandler(0) s:setAnimation(0, 'idle', "
         "false) "
         "return holds(f), calls",
         "false, 0"},
        // Clearing the listener leaves the function filed.
        {"s:registerSpineEventHandler(f, 0) s:setStartListener(nil) s:setAnimation(0, 'walk', false) "
         "return holds(f), calls",
         "true, 0"},
        {"s:unregisterSpineEventHandler(2) return holds(g)", "false"},
    });
    // Asserted, since the result is dereferenced in the next check.
    ASSERT_NE(nullptr, handlers->handlersOf(skeleton));
    // Just one pair may be left. Looking it up by the plain number 64 has to give the same id as
    // the entry under HANDLER_SKELETON_START, which ties the constant to that number.
    EXPECT_EQ(
        (ScriptHandlerMgr::HandlerIds{{veng::HANDLER_SKELETON_START, handlers->findHandler(skeleton, 64)}}),
        ScriptHandlerMgr::idsOf(*handlers->handlersOf(skeleton)));

    // The skeleton's end releases all its functions.
    ASSERT_EQ("", run("for kind = 0, 3 do s:registerSpineEventHandler(function() end, kind) end "
                      "before = ids()"));
    // Four and not five: the function for kind 0 replaces the f that was still filed there.
    EXPECT_EQ(4u, handlers->handlersOf(skeleton)->size());
    // The collector takes care of the Lua side and the drained pool of the engine's reference; the
    // checks come after both.
    ASSERT_EQ("", run("s = nil collectgarbage()"));
    bindings_test::drainPool();
    // The skeleton is destroyed by now, so its pointer serves as a lookup key only and must not be
    // dereferenced.
    EXPECT_EQ(nullptr, handlers->handlersOf(skeleton));
    // before is a global because it was taken in an earlier chunk, with all four functions still
    // filed.
    EXPECT_EQ("4", run("return before - ids()"));
}

// A looping animation of any duration its file may give: every frame ends,
// having reported a bounded number of loops with integer counts. A duration
// the file cannot give leaves the skeleton without data, so it has no such
// animation.
TEST_F(SpineBindingsTest, EveryFrameOfALoopingAnimationEnds) {
    veng::Director* director = runScene();
    // Declared outside the loop, so the directory stays for all cases.
    test_support::TempDir work;
    const std::string atlas = std::string(bindings_test::kFixtures) + "spine/hero.atlas";
    struct Case {
        const char* duration;
        // Frames that completed loops, most and fewest loops in one, largest count.
        const char* heard;
    } cases[] = {
        {"1e-20", "9, 1000, 1000, 2147483647"},
        {"1e-11", "9, 1000, 1000, 2147483647"},
        {"0.05", "9, 1, 1, 9"},
        {"0", "1, 1, 1, 1"},
        {"-1", "no animation"},
        {"1e39", "no animation"},
        {"NaN", "no animation"},
    };
    int file = 0;
    // Every frame is 0.05 seconds. At a duration of 0.05 that is one loop a frame, 9 after nine
    // frames. At 1e-11 it would be 5 billion loops, so the frame reports 1000 and the count stops
    // at 2147483647, the largest 32-bit signed integer. A duration of 0 completes once and then no
    // more. 1e39 is beyond the range of a float, and a negative number or NaN is refused as well.
    for (const Case& c : cases) {
        // The running number gives each case a file name of its own, so no case can be answered
        // with a skeleton loaded for another.
        const std::string path = work.write("skeleton" + std::to_string(++file) + ".json",
                                            std::string(R"({"animations": {"a": {"duration": )") +
                                                c.duration + "}}}");
        // The last log line decides below whether the animation was found, so lines of the case
        // before must not be left.
        _log.clear();
        // The handler adds to the newest element of frames, so an element has to be there before a
        // loop completes; the loop below appends one before each update. The assert comes before
        // the counting, so a count that is out of range or not whole is not tallied and the result
        // differs.
        ASSERT_EQ("", run("s = sp.SkeletonAnimation:create('" + path + "', '" + atlas +
                          "') scene:addChild(s) frames = {}\n"
                          "s:registerSpineEventHandler(function(t)\n"
                          "  local n = t.loopCount\n"
                          "  assert(n >= 1 and n <= 2147483647 and n == math.floor(n), n)\n"
                          "  frames[#frames] = frames[#frames] + 1 largest = math.max(largest or 0, n)\n"
                          "end, 2)\n"
                          "s:setAnimation(0, 'a', true)"));
        director->getScheduler()->update(0);  // a newly scheduled update only starts its clock
        for (int frame = 0; frame < 9; ++frame) {
            ASSERT_EQ("", run("frames[#frames + 1] = 0"));
            director->getScheduler()->update(0.05f);
        }
        // A skeleton without data logs that it has no animation "a" when it is set, and this must
        // still be the last line after nine frames. An empty log means that it was found.
        const bool found = _log.empty() || _log.back() != "Spine: Animation not found: a";
        // Frames without a completed loop are skipped, so the fewest is taken among the others
        // only. For a duration of 0 this gives 1 although eight frames report nothing.
        EXPECT_EQ(c.heard, found ? run("local completing, most, fewest = 0, 0, math.huge\n"
                                       "for _, n in ipairs(frames) do if n > 0 then\n"
                                       "  completing = completing + 1\n"
                                       "  most, fewest = math.max(most, n), math.min(fewest, n)\n"
                                       "end end\n"
                                       "return completing, most, fewest, largest")
                                 : "no animation")
            << "duration " << c.duration;
        // Out of the scene, so the updates of the next case no longer step this one. largest has
        // to be reset too, or its maximum would carry over.
        ASSERT_EQ("", run("s:removeFromParent() s = nil largest = nil frames = nil"));
    }
}

// A notification for a track without an entry names no animation.
TEST_F(SpineBindingsTest, ATrackWithoutAnEntryGivesAnEmptyAnimationName) {
    // f joins t.animation to a string, which fails in Lua on nil. The name therefore has to arrive
    // as an empty string.
    ASSERT_EQ("", run("s = hero() seen = nil function f(t) seen = t.type .. ' ' .. t.trackIndex .. ' [' .. "
                      "t.animation .. ']' end"));
    lua_getglobal(L, "f");
    // store() reads the function from the top of the stack and leaves it there, hence the pop.
    LuaHandler function = LuaHandler::store(L, -1);
    lua_pop(L, 1);
    auto* skeleton = global<spine::SkeletonAnimation>("s");
    // The callback is called directly, with type 1 for end and a track 5 that was never used.
    // borrow() passes the handler on and leaves it with this function, which needs it twice more.
    lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(skeleton, function.borrow(), 1, 5, 0,
                                                                        nullptr);
    EXPECT_EQ("end 5 []", run("return seen"));
    // Without a skeleton the callback answers 0.
    EXPECT_EQ(0, lua_veng_spine_SkeletonAnimation_registerSpineEventHandler_callback(nullptr, function.borrow(),
                                                                                     1, 5, 0, nullptr));
    // Released with s.
    ScriptHandlerMgr::ofEngine()->setHandler(skeleton, std::move(function), veng::HANDLER_SKELETON_END);
    ASSERT_EQ("", run("s = nil"));
}

}  // namespace
