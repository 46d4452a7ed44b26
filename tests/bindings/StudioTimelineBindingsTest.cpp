// The timeline action, its timelines, the action cache, the action tag
// record and the timeline node of the studio module ("ccs") from Lua: the
// overloads and messages of their bindings, the play state the action
// keeps, and the action stepped by the director's frames.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/timeline/ActionTimeline.h"
#include "engine/studio/timeline/ActionTimelineCache.h"
#include "engine/studio/timeline/Frame.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// A timeline file: 10 frames, a named range, and one timeline with a
// position frame and two event frames.
const char* kWalkFile =
    R"({"duration": 10, "animations": [{"name": "walk", "startIndex": 2, "endIndex": 6}],
        "timelines": [{"actionTag": 7, "frames": [
            {"frame": "EventFrame", "frameIndex": 4, "event": "step"},
            {"frame": "PositionFrame", "frameIndex": 0, "x": 3, "y": 4},
            {"frame": "EventFrame", "frameIndex": 8, "event": "land"}]}]})";

class StudioTimelineBindingsTest : public bindings_test::LuaCallTest {
protected:
    StudioTimelineBindingsTest() : LuaCallTest("local cache = timelineCache ") {}

    void SetUp() override {
        work.write("walk.json", kWalkFile);
        work.write("broken.json", R"({"timelines": [{"frames": [{"frame": "NoSuchFrame"}]}]})");
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
        // The cache's getInstance comes with the module's hand-written half.
        tolua_pushusertype(L, veng::ActionTimelineCache::getInstance(), "ccs.ActionTimelineCache");
        lua_setglobal(L, "timelineCache");
    }

    void TearDown() override {
        EXPECT_EQ("", run("timelineCache = nil"));
        LuaCallTest::TearDown();
    }

    // Cases whose code is put together from parts.
    void expectBuilt(const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& [code, expected] : cases) EXPECT_EQ(expected, run(code)) << "for: " << code;
    }

    test_support::TempDir work;
};

TEST_F(StudioTimelineBindingsTest, ActionTimelineCallTable) {
    const std::string make = "local a = ccs.ActionTimeline:create() a:setDuration(10) ";
    const std::string state =
        " return a:getStartFrame(), a:getEndFrame(), a:getCurrentFrame(), a:isPlaying()";
    // Runs the action on a node far enough to reach its end frame.
    const std::string toEnd = " a:startWithTarget(cc.Node:create()) a:step(1) ";
    expectBuilt({
        // Each count reaches its own overload.
        {make + "a:gotoFrameAndPlay(1)" + state, "1, 10, 1, true"},
        {make + "a:gotoFrameAndPlay(8, false)" + toEnd + state, "8, 10, 10, false"},
        {make + "a:gotoFrameAndPlay(8, true)" + toEnd + state, "8, 10, 8, true"},
        {make + "a:gotoFrameAndPlay(1, 2, true)" + state, "1, 2, 1, true"},
        {make + "a:gotoFrameAndPlay(1, 5, 3, true)" + state, "1, 5, 3, true"},
        {make + "return err(a.gotoFrameAndPlay, a, 1, 'x')",
         "ccs.ActionTimeline:gotoFrameAndPlay has wrong number of arguments: 2, was expecting 4 \n"},
        {make + "return err(a.gotoFrameAndPlay, a)",
         "ccs.ActionTimeline:gotoFrameAndPlay has wrong number of arguments: 0, was expecting 4 \n"},
        {make + "a:gotoFrameAndPlay(2) a:gotoFrameAndPause(5)" + state, "5, 10, 5, false"},
        {make + "a:gotoFrameAndPlay(2) a:pause() local p = a:isPlaying() a:resume() return p, a:isPlaying()",
         "false, true"},
        // The function is not kept: the engine's callback is emptied.
        {make +
             "local called = false local r = a:setLastFrameCallFunc(function() called = true end) "
             "a:gotoFrameAndPlay(8, false)" +
             toEnd + "return rawequal(r, a), called, a:isPlaying()",
         "true, false, false"},
        {make + "return err(a.setLastFrameCallFunc, a)",
         "ccs.ActionTimeline:setLastFrameCallFunc has wrong number of arguments: 0, was expecting 1 \n"},
        {make + "a:addAnimationInfo({name = 'run'}) local i = a:getAnimationInfo('run') "
                "return i.name, i.startIndex, i.endIndex, a:IsAnimationInfoExists('run')",
         "run, 0, 0, true"},
        {make + "a:addAnimationInfo({name = 'run', startIndex = 3, endIndex = 6}) a:play('run', false)" +
             state,
         "3, 6, 3, true"},
        {make + "a:addAnimationInfo({name = 'run'}) a:removeAnimationInfo('run') "
                "return a:IsAnimationInfoExists('run'), a.isAnimationInfoExists",
         "false, nil"},
        {make + "return err(a.addAnimationInfo, a, 'run')",
         "invalid arguments in function 'lua_veng_studio_ActionTimeline_addAnimationInfo'"},
        {make + "local t = a:getTimelines() return type(t), #t", "table, 0"},
        {make +
             "local t = ccs.Timeline:create() a:addTimeline(t) a:addTimeline(t) local l = a:getTimelines() "
             "return #l, rawequal(l[1], t), rawequal(t:getActionTimeline(), a)",
         "1, true, true"},
        {make + "local t = ccs.Timeline:create() a:addTimeline(t) a:removeTimeline(t) "
                "return #a:getTimelines(), t:getActionTimeline()",
         "0, nil"},
        {make + "a:setTimeSpeed(2.5) a:setCurrentFrame(99) return a:getTimeSpeed(), a:getCurrentFrame(), "
                "a:getDuration()",
         "2.5, 0, 10"},
        {"return tolua.type(ccs.ActionTimeline:new()), ccs.ActionTimeline:new():init()",
         "ccs.ActionTimeline, true"},
    });
}

TEST_F(StudioTimelineBindingsTest, TimelineDataAndNodeCallTable) {
    expectTable({
        {"local t = ccs.Timeline:create() return err(t.insertFrame, t, ccs.EventFrame:create(), 'x')",
         "invalid arguments in function 'lua_veng_studio_Timeline_insertFrame'"},
        // Frames come back under their own classes, in index order.
        {"local t = ccs.Timeline:create() local e = ccs.EventFrame:create() e:setFrameIndex(5) "
         "local p = ccs.PositionFrame:create() p:setFrameIndex(2) t:addFrame(e) t:addFrame(p) "
         "local f = t:getFrames() return #f, tolua.type(f[1]), tolua.type(f[2]), rawequal(e:getTimeline(), "
         "t)",
         "2, ccs.PositionFrame, ccs.EventFrame, true"},
        {"local t = ccs.Timeline:create() local a, b = ccs.AlphaFrame:create(), ccs.ZOrderFrame:create() "
         "t:addFrame(a) t:insertFrame(b, 0) local f = t:getFrames() t:removeFrame(a) "
         "return tolua.type(f[1]), #t:getFrames(), a:getTimeline()",
         "ccs.ZOrderFrame, 1, nil"},
        {"local t = ccs.Timeline:create() local f = ccs.AlphaFrame:create() t:addFrame(f) local n = "
         "cc.Node:create() "
         "t:setNode(n) return rawequal(t:getNode(), n), rawequal(f:getNode(), n)",
         "true, true"},
        {"local t = ccs.Timeline:create() t:setActionTag(4) t:addFrame(ccs.ScaleFrame:create()) local c = "
         "t:clone() "
         "return tolua.type(c), c:getActionTag(), tolua.type(c:getFrames()[1]), rawequal(c, t)",
         "ccs.Timeline, 4, ccs.ScaleFrame, false"},
        {"return ccs.ActionTimelineData:create(7):getActionTag(), "
         "ccs.ActionTimelineData:new():getActionTag()",
         "7, 0"},
        {"local d = ccs.ActionTimelineData:new() return d:init(3), d:setActionTag(5):getActionTag()",
         "true, 5"},
        {"return err(ccs.ActionTimelineData.create, ccs.ActionTimelineData)",
         "ccs.ActionTimelineData:create has wrong number of arguments: 0, was expecting 1\n "},
        {"local root, a = cc.Node:create(), ccs.ActionTimeline:create() "
         "local n = ccs.ActionTimelineNode:create(root, a) "
         "return tolua.type(n), rawequal(n:getRoot(), root), rawequal(n:getActionTimeline(), a), "
         "rawequal(root:getParent(), n)",
         "ccs.ActionTimelineNode, true, true, true"},
        {"local n = ccs.ActionTimelineNode:new() return err(n.init, n, cc.Node:create())",
         "ccs.ActionTimelineNode:init has wrong number of arguments: 1, was expecting 2 \n"},
    });
}

TEST_F(StudioTimelineBindingsTest, CacheCallTable) {
    expectTable({
        {"return err(ccs.ActionTimelineCache.createAction, 'walk.json')",
         "ccs.ActionTimelineCache:createAction has wrong number of arguments: 0, was expecting 1\n "},
        {"local a = ccs.ActionTimelineCache:createAction('walk.json') local t = a:getTimelines()[1] "
         "local i = a:getAnimationInfo('walk') "
         "return tolua.type(a), a:getDuration(), t:getActionTag(), #t:getFrames(), i.startIndex, i.endIndex",
         "ccs.ActionTimeline, 10, 7, 3, 2, 6"},
        {"return ccs.ActionTimelineCache:createAction('missing.json'), "
         "cache:createActionFromJson('broken.json')",
         "nil, nil"},
        // The cache keeps what it loaded; creating makes a copy each time.
        {"local a = cache:loadAnimationActionWithFile('walk.json') "
         "return rawequal(a, cache:loadAnimationActionWithFile('walk.json')), "
         "rawequal(a, cache:createActionFromJson('walk.json'))",
         "true, false"},
        {"local a = cache:loadAnimationActionWithContent('inline', '{\"duration\": 3}') "
         "return a:getDuration(), rawequal(a, cache:loadAnimationActionWithFile('inline'))",
         "3, true"},
        {"return cache:createActionWithFlatBuffersFile('walk.csb'), tolua.type(cache:purge())",
         "nil, ccs.ActionTimelineCache"},
        {"return err(cache.removeAction, cache)",
         "ccs.ActionTimelineCache:removeAction has wrong number of arguments: 0, was expecting 1 \n"},
        {"return rawequal(ccs.ActionTimelineCache:destroyInstance(), ccs.ActionTimelineCache), "
         "err(cache.purge, cache)",
         "true, invalid 'self' in function 'lua_veng_studio_ActionTimelineCache_purge'"},
    });
}

// A timeline's action and node, and a frame's timeline, are watched, not held.
TEST_F(StudioTimelineBindingsTest, TimelinesOnlyWatchTheirActionAndNode) {
    ASSERT_EQ("",
              run("timeline = ccs.Timeline:create() timeline:retain() "
                  "ccs.ActionTimeline:create():addTimeline(timeline) timeline:setNode(cc.Node:create())"));
    bindings_test::drainPool();
    EXPECT_EQ("nil, nil", run("return timeline:getActionTimeline(), timeline:getNode()"));
    EXPECT_EQ("", run("timeline:release() timeline = nil"));
}

// Stepping passes event frames to the action's callback and gives the node
// the values of the keyframes it reaches.
TEST_F(StudioTimelineBindingsTest, SteppingRaisesEventFramesAndAppliesKeyframes) {
    veng::ActionTimeline* action = veng::ActionTimelineCache::createAction("walk.json");
    ASSERT_NE(nullptr, action);
    std::vector<std::string> events;
    action->setFrameEventCallFunc([&events](veng::Frame* frame) {
        events.push_back(static_cast<veng::EventFrame*>(frame)->getEvent());
    });
    veng::Node* node = veng::Node::create();
    action->startWithTarget(node);
    action->gotoFrameAndPlay(0, false);
    EXPECT_EQ(3, node->getPositionX());
    action->step(3 * veng::ActionTimeline::kFrameInterval);
    EXPECT_EQ(std::vector<std::string>{}, events);
    action->step(2 * veng::ActionTimeline::kFrameInterval);
    EXPECT_EQ(std::vector<std::string>{"step"}, events);
    action->step(1);  // past the end: the frame at 8 is passed on the way
    EXPECT_EQ((std::vector<std::string>{"step", "land"}), events);
    EXPECT_EQ(10, action->getCurrentFrame());
    EXPECT_FALSE(action->isPlaying());

    // A range that ends before the event frame never reaches it.
    events.clear();
    action->play("walk", false);
    action->step(1);
    EXPECT_EQ(std::vector<std::string>{"step"}, events);
    EXPECT_EQ(6, action->getCurrentFrame());
}

// A looping play keeps its time: each loop takes its frames' time, and the
// time a step goes past the end frame carries into the next loop, however
// many loops the step covers. Steps of a frame and a half (1/40 s) read
// back against the frames they make; a loop of no frames ends at every
// step, and a time too large for a float to tell its frames apart starts
// the loop from its beginning.
TEST_F(StudioTimelineBindingsTest, ALoopingPlayKeepsItsTime) {
    const std::string reads =
        "local function reads(a, steps)\n"
        "  a:startWithTarget(cc.Node:create())\n"
        "  local seen = {}\n"
        "  for _, dt in ipairs(steps) do a:step(dt) seen[#seen + 1] = a:getCurrentFrame() end\n"
        "  return table.concat(seen, ' ')\n"
        "end\n"
        "local function ofTen(start, stop) local a = ccs.ActionTimeline:create() a:setDuration(10)\n"
        "  a:gotoFrameAndPlay(start, stop, true) return a end\n"
        "local f = 1 / 40\n";
    expectTable({
        // 1.5, 3, ... 9, 10.5 (0.5), 12 (2), 13.5 (3.5), 15 (5).
        {(reads + "return reads(ofTen(0, 10), {f, f, f, f, f, f, f, f, f, f})").c_str(),
         "1 3 4 6 7 9 0 2 3 5"},
        // 2 + 60.6 frames, in loops of 5 from 2: 2.6; 4.1; 5.6; 11.6, 6.6.
        {(reads + "return reads(ofTen(2, 7), {1.01, f, f, 0.1})").c_str(), "2 4 5 6"},
        // 123 frames: 3; 4.5; 60005.25: 5.25.
        {(reads + "return reads(ofTen(0, 10), {2.05, f, 1000 + 1 / 80})").c_str(), "3 4 5"},
        {(reads + "return reads(ofTen(4, 4), {f, 1, f})").c_str(), "4 4 4"},
        {(reads + "local a = ofTen(0, 10) a:setTimeSpeed(1e30) return reads(a, {f, f})").c_str(), "0 0"},
    });
}

// The director's frames step the action: the current frame advances, stops
// on the end frame, or wraps to the start frame when the play loops.
TEST_F(StudioTimelineBindingsTest, TheDirectorsFramesStepTheAction) {
    veng::Director* director = veng::Director::getInstance();
    veng::Scene* scene = veng::Scene::create();
    director->runWithScene(scene);
    director->setNextDeltaTimeZero(true);
    director->mainLoop();
    binding::push_result(L, static_cast<veng::Node*>(scene));
    lua_setglobal(L, "scene");
    ASSERT_EQ("", run("once = ccs.ActionTimeline:create() once:setDuration(12) once:setTimeSpeed(6) "
                      "looped = ccs.ActionTimeline:create() looped:setDuration(12) looped:setTimeSpeed(6) "
                      "local n = cc.Node:create() scene:addChild(n) n:runAction(once) n:runAction(looped) "
                      "once:gotoFrameAndPlay(0, false) looped:gotoFrameAndPlay(2, true)"));
    int last = 0;
    int lastLooped = 2;
    bool wrapped = false;
    for (int i = 0; i < 400 && !(wrapped && run("return once:isPlaying()") == "false"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        director->mainLoop();
        const int current = std::stoi(run("return once:getCurrentFrame()"));
        EXPECT_GE(current, last);
        last = current;
        const int looped = std::stoi(run("return looped:getCurrentFrame()"));
        if (looped < lastLooped) wrapped = true;
        lastLooped = looped;
        EXPECT_GE(looped, 2);
        EXPECT_EQ("true", run("return looped:isPlaying()"));
    }
    EXPECT_EQ("12, false", run("return once:getCurrentFrame(), once:isPlaying()"));
    EXPECT_TRUE(wrapped);
    EXPECT_EQ("", run("scene = nil once = nil looped = nil"));
    // The next tests get a director of their own.
    veng::Director::destroyInstance();
}

}  // namespace
