// The hand-written half of the studio module: its messages, the armature
// movement, frame and load-progress events reaching Lua through the script
// host, the timeline's frame events, the custom GUI reader, and the module
// entry as the launch runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "bindings/manual/CustomGUIReader.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/studio/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/ArmatureRecords.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/reader/EditorReaders.h"
#include "engine/studio/timeline/ActionTimelineCache.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// Shared ground for the studio tests: a Lua state from LuaCallTest with the studio and UI modules
// opened on it, a work directory of its own, and helpers that drive the director by hand. No frame
// runs unless a test calls frames() or runScene(), so a test decides exactly when the autorelease
// pool drains and when posted work is carried out.
class StudioCallbacksTest : public bindings_test::LuaCallTest {
protected:
    // The Lua text given here supplies the helpers the scripts below lean on: ids(), compared
    // before and after a step as a count of stored functions, and holds(f), which tells whether
    // one given function is still stored.
    StudioCallbacksTest() : LuaCallTest(BINDINGS_TEST_STORED_FUNCTIONS) {}

    void SetUp() override {
        // The work directory is chosen before the base SetUp, so everything the base and the
        // module entries do already happens with it in place.
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
        // The entry must leave the Lua stack as it found it. Only the studio entry is measured:
        // the UI entry runs after the comparison.
        const int top = lua_gettop(L);
        lua_veng_studio_open(L);
        EXPECT_EQ(top, lua_gettop(L));
        // The custom GUI reader test needs the UI module, because its scripts make ccui.Widget
        // objects.
        lua_veng_ui_open(L);
    }

    // Runs the director's frames, a little apart.
    void frames(int count) {
        veng::Director* director = veng::Director::getInstance();
        for (int i = 0; i < count; ++i) {
            // The pause gives each frame some real time to measure, so that animations move on. It
            // also means that 200 frames take at least one second.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const int top = lua_gettop(L);
            director->mainLoop();
            // Callbacks into Lua run inside mainLoop, and one that left a value behind or popped
            // too many would show up here, on the very frame that did it. A failure returns from
            // this helper only; the calling test goes on.
            ASSERT_EQ(top, lua_gettop(L));
        }
    }

    // A scene run by the director, as the Lua global "scene".
    void runScene() {
        veng::Director* director = veng::Director::getInstance();
        director->runWithScene(veng::Scene::create());
        // The opening frame counts as taking no time, however long the set-up before it took.
        director->setNextDeltaTimeZero(true);
        director->mainLoop();
        // The scene is asked for after the frame has run, once the director has made it the
        // running one. It is pushed as a plain Node, and lua_setglobal pops it again, so the stack
        // stays level.
        binding::push_result(L, static_cast<veng::Node*>(director->getRunningScene()));
        lua_setglobal(L, "scene");
    }

    // A member of the fixture, so it lasts through SetUp, the test body and TearDown; googletest
    // destroys the fixture only after those.
    test_support::TempDir work;
};

TEST_F(StudioCallbacksTest, MessagesAndResultsCallTable) {
    // Each row is a Lua chunk and its results joined by ", ". Messages are compared to the last
    // character, including double spaces and trailing newlines. Counts leave out self, which is
    // why getInstance called with a dot and no arguments at all reports -1 (0 - 1). Wrapping a
    // call in select('#', ...) tells "returned nothing" (0) from "returned nil" (1).
    expectTable({
        {"local b = ccs.Bone:create('b') return err(b.setIgnoreMovementBoneData, b)",
         "'setIgnoreMovementBoneData' function of Bone  has wrong number of arguments: 0, was expecting 1\n"},
        {"local b = ccs.Bone:create('b') return err(b.getIgnoreMovementBoneData, b, 1)",
         "'getIgnoreMovementBoneData' function of Bone  has wrong number of arguments: 1, was expecting 0\n"},
        {"local b = ccs.Bone:create('b') return select('#', b:setIgnoreMovementBoneData(1)), "
         "b:getIgnoreMovementBoneData(), b:isIgnoreMovementBoneData()",
         "0, true, true"},
        {"return err(ccs.ActionTimelineCache.getInstance)",
         "ccs.ActionTimelineCache:getInstance has wrong number of arguments: -1, was expecting 0\n "},
        {"local c = ccs.ActionTimelineCache:getInstance() return tolua.type(c), "
         "rawequal(c, ccs.ActionTimelineCache:getInstance()), "
         "tolua.type(c:createActionFromJson('none.json'))",
         "ccs.ActionTimelineCache, true, nil"},
        {"local a = ccs.ArmatureAnimation:new() return err(a.setMovementEventCallFunc, a)",
         "'setMovementEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 0, was "
         "expecting "
         "1\n"},
        {"local a = ccs.ArmatureAnimation:new() return err(a.setFrameEventCallFunc, a, print, print)",
         "'setFrameEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 2, was "
         "expecting "
         "1\n"},
        {"local a = ccs.ArmatureAnimation:new() return select('#', a:setMovementEventCallFunc(print)), "
         "select('#', a:setFrameEventCallFunc(nil))",
         "0, 0"},
        {"local t = ccs.ActionTimeline:create() return err(t.setFrameEventCallFunc, t), "
         "select('#', t:setFrameEventCallFunc(print))",
         "'setFrameEventCallFunc' function of ActionTimeline has wrong number of arguments: 0, was expecting "
         "1\n, "
         "0"},
        {"local m = ccs.ArmatureDataManager:getInstance() return err(m.addArmatureFileInfoAsync, m, 'a', "
         "'b', 'c')",
         "'addArmatureFileInfoAsync' function of ArmatureDataManager has wrong number of arguments: 3, was "
         "expecting 2\n"},
        {"local m = ccs.ArmatureDataManager:getInstance() return err(m.addArmatureFileInfoAsync, m, {}, "
         "print)",
         "invalid arguments in function 'lua_veng_studio_ArmatureDataManager_addArmatureFileInfoAsync'"},
        {"return err(ccs.CustomGUIReader.create, ccs.CustomGUIReader, 'X', print)",
         "ccs.CustomGUIReader:create has wrong number of arguments: 2, was expecting 3"},
        {"return err(ccs.CustomGUIReader.create, ccs.CustomGUIReader, {}, print, print)",
         "ccs.CustomGUIReader:create has wrong number of arguments: 3, was expecting 3"},
        {"return err(ccs.Bone.setIgnoreMovementBoneData, cc.Node:create(), true)",
         "invalid 'self' in function 'lua_veng_studio_Bone_setIgnoreMovementBoneData'"},
    });
}

// The launch's entry: the 55 classes, the custom GUI reader, the additions.
TEST_F(StudioCallbacksTest, TheEntryRegistersTheWholeModule) {
    // The 56 is the 55 classes plus the custom reader; the additions are functions placed on
    // classes already counted. The second row skips keys starting with "_" or ".", which are
    // metamethods and bookkeeping, and uses rawget so that an inherited create would not pass. The
    // two CSLoader functions are looked up in cc, not ccs.
    expectTable({
        {"local n = 0 for _ in pairs(ccs) do n = n + 1 end return n, tolua.type(ccs.CustomGUIReader), "
         "debug.getregistry().tolua_super[debug.getregistry()['ccs.CustomGUIReader']]['cc.Ref']",
         "56, class ccs.CustomGUIReader, true"},
        // The reader's class holds its create alone.
        {"local n = 0 for k, v in pairs(ccs.CustomGUIReader) do "
         "if type(v) == 'function' and not k:find('^[_.]') then n = n + 1 end end "
         "return n, rawget(ccs.CustomGUIReader, 'create') ~= nil",
         "1, true"},
        {"return type(ccs.ArmatureAnimation.setMovementEventCallFunc), "
         "type(ccs.ArmatureAnimation.setFrameEventCallFunc), "
         "type(ccs.ArmatureDataManager.addArmatureFileInfoAsync), "
         "type(ccs.Bone.setIgnoreMovementBoneData), type(ccs.Bone.getIgnoreMovementBoneData), "
         "type(ccs.ActionTimelineCache.getInstance), type(ccs.ActionTimeline.setFrameEventCallFunc), "
         "type(cc.CSLoader.createNode), type(cc.CSLoader.createTimeline)",
         "function, function, function, function, function, function, function, function, function"},
    });
    // Readers are found under their class by their plain and run-time names.
    EXPECT_EQ("ccs.CustomGUIReader", luaTypeByClassName(L)["CustomGUIReader"]);
    // The run-time name is taken from typeid because its spelling differs between compilers; a
    // literal would tie the test to one of them.
    EXPECT_EQ("ccs.CustomGUIReader", luaTypeByRttiName(L)[typeid(studio::CustomGUIReader).name()]);
}

// Armature events from the director's frames: a movement's start and end with
// three values, a frame event with four.
TEST_F(StudioCallbacksTest, ArmatureEventsReachLua) {
    runScene();  // its first frame drains the pool: the records come after it
    // From here until setAnimationData takes the records, no frame may run and no pool may drain:
    // nothing else holds this one, and the script in between needs it alive.
    auto* data = veng::AnimationData::create();
    auto* movement = veng::MovementData::create();
    movement->name = "walk";
    movement->duration = 6;
    // A movement that doesn't loop comes to an end, which is what brings the third event.
    movement->loop = false;
    auto* track = veng::MovementBoneData::create();
    // The track moves the bone of the same name, so "arm" has to match the bone the script adds to
    // the hero.
    track->name = "arm";
    auto* frame = veng::FrameData::create();
    // Frame 2 lies inside the duration of 6, so the event falls after the start and before the
    // end, and the order of the three events is fixed.
    frame->frameID = 2;
    frame->strEvent = "step";
    track->addFrameData(frame);
    movement->addMovementBoneData(track);
    data->addMovement(movement);
    // note() writes each call down as its argument count followed by the type of every argument,
    // giving lines such as "3 ccs.Armature number string". firstFunction is registered first and
    // replaced at once by note, and it is a global so that later scripts can ask whether it is
    // still stored.
    ASSERT_EQ(
        "",
        run("hero = ccs.Armature:create('hero') hero:addBone(ccs.Bone:create('arm'), '') "
            "scene:addChild(hero) events = {} "
            "local function note(...) local v = {select('#', ...), ...} "
            "for i = 2, #v do v[i] = tolua.type(v[i]) == 'nil' and tostring(v[i]) or tolua.type(v[i]) end "
            "events[#events + 1] = table.concat(v, ' ') end "
            "firstFunction = function() events[#events + 1] = 'first' end "
            "hero:getAnimation():setMovementEventCallFunc(firstFunction) "
            "hero:getAnimation():setMovementEventCallFunc(note) "
            "hero:getAnimation():setFrameEventCallFunc(note)"));
    auto* hero = global<veng::Armature>("hero");
    ASSERT_NE(nullptr, hero);
    // The animation data can only be attached now, since the hero was made by the script, and it
    // must be there before play('walk') looks the movement up.
    hero->getAnimation()->setAnimationData(data);
    // The first wrapper goes with the frame's pool; its function with it.
    EXPECT_EQ("true", run("return holds(firstFunction)"));
    // No frame has run since the script, so the pool is drained by hand; the same question before
    // and after shows that the drain is what lets the function go.
    bindings_test::drainPool();
    EXPECT_EQ("false", run("return holds(firstFunction)"));
    ASSERT_EQ("", run("hero:getAnimation():play('walk')"));
    // How many frames the movement needs depends on real time, so the loop polls for the state it
    // wants and gives up after 200 frames. On giving up, the checks below report what did arrive.
    for (int i = 0; i < 200 && run("return hero:getAnimation():getCurrentMovementID(), #events") != "walk, 3";
         ++i)
        frames(1);
    // Two more frames give a surplus event the chance to arrive; without them the count of 3 would
    // only repeat the loop's own condition.
    frames(2);
    EXPECT_EQ("3", run("return #events"));
    EXPECT_EQ("3 ccs.Armature number string", run("return events[1]"));
    // A frame event hands over the bone, not the armature, then the event's name and two frame
    // numbers.
    EXPECT_EQ("4 ccs.Bone string number number", run("return events[2]"));
    EXPECT_EQ("3 ccs.Armature number string", run("return events[3]"));
    // The values themselves: the start (0) and the end (1) of "walk".
    EXPECT_EQ("", run("events = {} hero:getAnimation():setMovementEventCallFunc(function(a, t, id) "
                      "events[#events + 1] = t .. ' ' .. id .. ' ' .. tostring(rawequal(a, hero)) end) "
                      "hero:getAnimation():setFrameEventCallFunc(function(b, name, origin, current) "
                      "events[#events + 1] = b:getName() .. ' ' .. name .. ' ' .. origin end) "
                      "hero:getAnimation():play('walk')"));
    // Setting new callbacks on the same animation and playing again must bring the same three
    // events, now with their values noted.
    for (int i = 0; i < 200 && run("return #events") != "3"; ++i) frames(1);
    // The "true" means Lua received the very userdata it holds as hero, not a second one for the
    // same object. The 2 is the frameID set above; the fourth value, current, is accepted but not
    // compared.
    EXPECT_EQ("0 walk true, arm step 2, 1 walk true", run("return events[1], events[2], events[3]"));
    // A nil callback replaces the earlier one and calls nothing.
    EXPECT_EQ("", run("events = {} hero:getAnimation():setMovementEventCallFunc(nil) "
                      "hero:getAnimation():setFrameEventCallFunc(nil) hero:getAnimation():play('walk')"));
    // There is no event to wait for here, so a fixed number of frames, at least 100 ms in all,
    // stands in for the polling.
    frames(20);
    EXPECT_EQ("0", run("return #events"));
    // Globals keep what they refer to reachable from Lua, so they are cleared once the test has
    // finished with them.
    EXPECT_EQ("", run("scene = nil hero = nil firstFunction = nil events = nil"));
}

// The load's progress arrives on later frames, after the binding's own frame
// has drained the pool; the wrapper and its function go after the last.
TEST_F(StudioCallbacksTest, LoadProgressArrivesOnLaterFrames) {
    runScene();
    // Both forms of the call are used: one file with a function, and three files with a function.
    // The test writes none of these files, and the progress comes all the same. The extra
    // parentheses in tostring((...)) cut the arguments down to the first, while select('#', ...)
    // counts them all.
    ASSERT_EQ("", run("progress = {} before = ids() local m = ccs.ArmatureDataManager:getInstance() "
                      "m:addArmatureFileInfoAsync('hero.json', function(...) "
                      "progress[#progress + 1] = select('#', ...) .. ':' .. tostring((...)) end) "
                      "m:addArmatureFileInfoAsync('i.png', 'p.plist', 'c.json', function(p) "
                      "progress[#progress + 1] = 'four:' .. p end)"));
    bindings_test::drainPool();
    // After the drain nothing has been reported, yet both functions are still stored: the pending
    // loads keep their wrappers alive, not the pool.
    EXPECT_EQ("0, 2", run("return #progress, ids() - before"));
    frames(3);
    // Each load reports 0.5 and then 1, and the two take turns: both halves arrive before either
    // load finishes.
    EXPECT_EQ("1:0.5, four:0.5, 1:1, four:1", run("return table.concat(progress, ', ')"));
    bindings_test::drainPool();
    EXPECT_EQ("0", run("return ids() - before"));
    EXPECT_EQ("", run("scene = nil progress = nil before = nil"));
}

// Reports dropped unrun (the scheduler's posted work cleared, as a replaced
// scheduler's is) let go of the wrapper and its function all the same, after
// the first report or before it.
TEST_F(StudioCallbacksTest, DroppedLoadProgressFreesItsWrapper) {
    runScene();
    veng::Scheduler* scheduler = veng::Director::getInstance()->getScheduler();
    // With 0 the work is cleared before any report has run; with 1 a single frame delivers the
    // first report and the rest is dropped.
    for (const int framesBefore : {0, 1}) {
        SCOPED_TRACE(framesBefore);
        ASSERT_EQ("", run("progress = 0 before = ids() "
                          "ccs.ArmatureDataManager:getInstance():addArmatureFileInfoAsync('hero.json', "
                          "function() progress = progress + 1 end)"));
        frames(framesBefore);
        scheduler->removeAllFunctionsToBePerformedInEngineThread();
        // In the pass with 0 frames nothing has drained the pool since the binding ran, so it is
        // done here before the functions are counted.
        bindings_test::drainPool();
        // These frames would carry out any report that had survived the clearing, and progress
        // would then be higher than framesBefore.
        frames(2);
        // The expected results are "0, 0" in the first pass and "1, 0" in the second: as many
        // reports as frames, and no function left over.
        EXPECT_EQ(std::to_string(framesBefore) + ", 0", run("return progress, ids() - before"));
    }
    EXPECT_EQ("", run("scene = nil progress = nil before = nil"));
}

// A timeline stepped past an event frame hands the frame to its function;
// a new function releases the one before.
TEST_F(StudioCallbacksTest, TimelineFrameEventsReachLua) {
    // The script retains the timeline because it is used again after this call. It calls step(1)
    // itself, past the event at frame 3, so the callback runs inside the script and no director
    // frame is needed. The count is taken with the first function already stored, so replacing it
    // should leave the count unchanged.
    ASSERT_EQ(
        "",
        run("seen = {} action = ccs.ActionTimeline:create() action:retain() action:setDuration(10) "
            "local t = ccs.Timeline:create() local e = ccs.EventFrame:create() e:setFrameIndex(3) "
            "e:setEvent('hit') t:addFrame(e) action:addTimeline(t) "
            "first = function() seen[#seen + 1] = 'first' end action:setFrameEventCallFunc(first) "
            "before = ids() action:setFrameEventCallFunc(function(...) "
            "seen[#seen + 1] = select('#', ...) .. ' ' .. tolua.type((...)) .. ' ' .. (...):getEvent() end) "
            "action:startWithTarget(cc.Node:create()) action:gotoFrameAndPlay(0, false) action:step(1)"));
    // The nil for seen[2] shows that the event came once. Here the replaced function is gone at
    // once, with no drain in between, unlike the armature's.
    EXPECT_EQ("1 ccs.EventFrame hit, nil, false, 0",
              run("return seen[1], seen[2], holds(first), ids() - before"));
    // The timeline's end releases its function too.
    EXPECT_EQ("", run("after = ids() action:release() action = nil"));
    // The script gave up its own retain, but the pool still has its hold from create; the timeline
    // ends when that goes too.
    bindings_test::drainPool();
    // The count was taken while the timeline still held its function, so its end shows as one
    // fewer.
    EXPECT_EQ("-1", run("return ids() - after"));
    EXPECT_EQ("", run("seen = nil first = nil before = nil after = nil"));
}

TEST_F(StudioCallbacksTest, CustomGUIReaderMakesAndDescribesWidgets) {
    // Three cases: a custom class as the child of a built-in widget and without options, a custom
    // class as the root with nested options, and a class whose create function yields no widget.
    work.write("plain.json", R"({"classname": "Widget", "children": [{"classname": "X"}]})");
    work.write("nested.json", R"({"classname": "X", "options": {"a": [1, 2], "b": {"c": "d"}}})");
    work.write("other.json", R"({"classname": "Y"})");
    // In the first row got[1] is the argument count, 3, so the name, widget and options follow at
    // 2 to 4. Options arrive as compact JSON text, and as "{}" where the file has none. When
    // create gives back nothing or the number 5, the second function isn't called, so called stays
    // 0.
    expectTable({
        {"local made, got = nil, {} ccs.CustomGUIReader:create('X', function() made = ccui.Widget:create() "
         "return made end, function(...) got = {select('#', ...), ...} end) "
         "local root = ccs.GUIReader:getInstance():widgetFromJsonFile('plain.json') "
         "local child = root:getChildren()[1] "
         "return tolua.type(root), rawequal(child, made), got[1], got[2], rawequal(got[3], made), got[4]",
         "ccui.Widget, true, 3, X, true, {}"},
        {"local got ccs.CustomGUIReader:create('X', function() return ccui.Widget:create() end, "
         "function(name, widget, options) got = options end) "
         "local w = ccs.GUIReader:getInstance():widgetFromJsonFile('nested.json') return tolua.type(w), got",
         "ccui.Widget, {\"a\":[1,2],\"b\":{\"c\":\"d\"}}"},
        // A create function that returns nothing, or no object, makes no widget.
        {"local called = 0 ccs.CustomGUIReader:create('Y', function() end, function() called = called + 1 "
         "end) "
         "local none = ccs.GUIReader:getInstance():widgetFromJsonFile('other.json') "
         "ccs.CustomGUIReader:create('Y', function() return 5 end, function() called = called + 1 end) "
         "return none, ccs.GUIReader:getInstance():widgetFromJsonFile('other.json'), called",
         "nil, nil, 0"},
        {"local r = ccs.CustomGUIReader:create('Z', 1, 2) return tolua.type(r), "
         "ccs.GUIReader:getInstance():widgetFromJsonFile('missing.json')",
         "ccs.CustomGUIReader, nil"},
    });
}

}  // namespace
