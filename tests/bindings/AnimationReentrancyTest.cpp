// Handlers that run inside an animation player's own step (an armature's
// movement and frame events, a timeline's frame events and last frame, a
// skeleton's notifications) and do what a script may do there: step the
// player again, play or stop another animation, remove or drop the object.
// Each case tells what the handlers heard, how often and in which order.
#include <gtest/gtest.h>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "engine/studio/armature/ArmatureRecords.h"
#include "tests/bindings/LuaCallTable.h"

using bindings_test::LuaCase;

namespace {

// log(s) notes what was heard; logged() answers it, joined by spaces. f is
// the time of one armature or timeline frame. hero() is an armature with
// the bone "arm" and the movements of `moves` on the running scene;
// timeline(d, {frame, event}...) a timeline action of d frames with those
// event frames, playing once from frame 0 on a new node of the scene.
const char* kAnimationPrelude =
    "local director = cc.Director:getInstance()\n"
    "local am = director:getActionManager()\n"
    "am:removeAllActions()\n"
    "local notes = {}\n"
    "local function log(s) notes[#notes + 1] = s end\n"
    "local function logged() return table.concat(notes, ' ') end\n"
    "local f = 1 / 60\n"
    "local function hero()\n"
    "  local a = ccs.Armature:create('hero') a:addBone(ccs.Bone:create('arm'), '')\n"
    "  a:getAnimation():setAnimationData(moves) scene:addChild(a) return a\n"
    "end\n"
    "local function timeline(duration, ...)\n"
    "  local action = ccs.ActionTimeline:create() action:setDuration(duration)\n"
    "  local t = ccs.Timeline:create()\n"
    "  for _, p in ipairs({...}) do\n"
    "    local e = ccs.EventFrame:create() e:setFrameIndex(p[1]) e:setEvent(p[2]) t:addFrame(e)\n"
    "  end\n"
    "  action:addTimeline(t) local n = cc.Node:create() scene:addChild(n)\n"
    "  action:startWithTarget(n) action:gotoFrameAndPlay(0, false)\n"
    "  return action, n\n"
    "end\n"
    "local function skeleton()\n"
    "  local s = sp.SkeletonAnimation:create('spine/hero.json', 'spine/hero.atlas') scene:addChild(s)\n"
    "  return s\n"
    "end\n"
    "local function heard(t) return t.type .. ' ' .. t.animation .. (t.type == 'complete' and ' ' .. "
    "t.loopCount or '') end\n";

class AnimationReentrancyTest : public bindings_test::LuaCallTest {
protected:
    AnimationReentrancyTest() : LuaCallTest(kAnimationPrelude, bindings_test::kFixtures) {}

    // The studio and skeleton modules, a scene that has entered ("scene"),
    // and the armature movements ("moves"): "walk" of 6 frames, once, with
    // the events "a" and "b" at frames 2 and 3, and "run" of 4 frames,
    // looping, with the event "r" at frame 1.
    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
        lua_veng_spine_open(L);
        veng::Director* director = veng::Director::getInstance();
        director->runWithScene(veng::Scene::create());
        director->setNextDeltaTimeZero(true);
        director->mainLoop();
        pushGlobal(static_cast<veng::Node*>(director->getRunningScene()), "scene");

        auto* moves = veng::AnimationData::create();
        moves->addMovement(movement("walk", 6, false, {{2, "a"}, {3, "b"}}));
        moves->addMovement(movement("run", 4, true, {{1, "r"}}));
        pushGlobal(moves, "moves");
    }

    static veng::MovementData* movement(const char* name, int duration, bool loop,
                                        const std::vector<std::pair<int, const char*>>& events) {
        auto* movement = veng::MovementData::create();
        movement->name = name;
        movement->duration = duration;
        movement->loop = loop;
        auto* track = veng::MovementBoneData::create();
        track->name = "arm";
        for (const auto& event : events) {
            auto* frame = veng::FrameData::create();
            frame->frameID = event.first;
            frame->strEvent = event.second;
            track->addFrameData(frame);
        }
        movement->addMovementBoneData(track);
        return movement;
    }
};

// Movement events give (armature, type, movement); frame events (bone,
// event, origin frame, current frame). The armature is stepped through its
// node's update, as its scheduler steps it.
TEST_F(AnimationReentrancyTest, ArmatureHandlersMayStepReplayOrStop) {
    expectTable({
        // Handlers that step the armature again: every event once, in order.
        {"local h = hero() local an = h:getAnimation() "
         "an:setMovementEventCallFunc(function(_, t, id) log(t .. id) h:update(f) end) "
         "an:setFrameEventCallFunc(function(_, e) log(e) h:update(4 * f) end) "
         "an:play('walk') h:update(4 * f) log('|') h:update(4 * f) h:update(4 * f) return logged()",
         "0walk a b | 1walk"},
        // The start of one movement plays another: the step ends there, and
        // the new one starts before its frames are heard.
        {"local h = hero() local an = h:getAnimation() "
         "an:setMovementEventCallFunc(function(_, t, id) log(t .. id) if id == 'walk' then an:play('run') "
         "end end) "
         "an:setFrameEventCallFunc(function(_, e) log(e) end) "
         "an:play('walk') h:update(4 * f) log('|') h:update(2 * f) return logged()",
         "0walk | 0run r"},
        // A frame event replays the movement: the old play's later events
        // are not heard; the new play hears them all.
        {"local h = hero() local an = h:getAnimation() local again = true "
         "an:setMovementEventCallFunc(function(_, t, id) log(t .. id) end) "
         "an:setFrameEventCallFunc(function(_, e) log(e) if again then again = false an:play('walk') end "
         "end) "
         "an:play('walk') h:update(4 * f) log('|') h:update(4 * f) return logged()",
         "0walk a | 0walk a b"},
        // A frame event stops the play on a frame: nothing more is heard.
        {"local h = hero() local an = h:getAnimation() "
         "an:setMovementEventCallFunc(function(_, t, id) log(t .. id) end) "
         "an:setFrameEventCallFunc(function(_, e) log(e) an:gotoAndPause(0) end) "
         "an:play('walk') h:update(4 * f) h:update(8 * f) return logged()",
         "0walk a"},
        // A frame event adds frames to the track being walked, or takes the
        // bone off: the frames that were there are heard, while the bone is.
        {"local h = hero() local an = h:getAnimation() "
         "an:setMovementEventCallFunc(function(_, t, id) log(t .. id) end) "
         "an:setFrameEventCallFunc(function(_, e) log(e) if e == 'a' then "
         "  local track = moves:getMovement('walk'):getMovementBoneData('arm') "
         "  for _ = 1, 40 do track:addFrameData(ccs.FrameData:create()) end end end) "
         "an:play('walk') h:update(4 * f) return logged()",
         "0walk a b"},
        {"local h = hero() local an = h:getAnimation() "
         "an:setMovementEventCallFunc(function(_, t, id) log(t .. id) end) "
         "an:setFrameEventCallFunc(function(bone, e) log(e) h:removeBone(bone, false) end) "
         "an:play('walk') h:update(4 * f) return logged(), h:getBone('arm')",
         "0walk a, nil"},
        // The end of a loop steps again and plays the other movement.
        {"local h = hero() local an = h:getAnimation() "
         "an:setMovementEventCallFunc(function(_, t, id) log(t .. id) "
         "  if t == 2 then h:update(f) an:play('walk') end end) "
         "an:setFrameEventCallFunc(function(_, e) log(e) end) "
         "an:play('run') h:update(1.5 * f) h:update(4 * f) log('|') h:update(8 * f) return logged()",
         "0run r 2run | 0walk a b 1walk"},
    });
}

// An armature whose only owner is the scene, removed by its own frame
// event: the step goes on with a live armature, which goes after it.
TEST_F(AnimationReentrancyTest, AnArmatureMayBeRemovedByItsOwnEvent) {
    ASSERT_EQ("", run("victim = hero() local an = victim:getAnimation() "
                      "an:setFrameEventCallFunc(function(bone, e) log(e .. ' ' .. bone:getName()) "
                      "  victim:removeFromParent() victim:update(f) end) "
                      "an:setMovementEventCallFunc(function(a, t) log(t .. ' ' .. a:getName()) end) "
                      "an:play('walk') _G.logged = logged"));
    bindings_test::drainPool();
    EXPECT_EQ("0 hero a arm b arm, true",
              run("victim:update(4 * f) return _G.logged(), tolua.isnull(victim)"));
    EXPECT_EQ("", run("victim = nil"));
}

// Load progress arrives through work posted to the scheduler; a handler
// that runs a frame of its own from there hears each report once.
TEST_F(AnimationReentrancyTest, LoadProgressMayRunAFrame) {
    EXPECT_EQ("0.5 1",
              run("local m = ccs.ArmatureDataManager:getInstance() "
                  "m:addArmatureFileInfoAsync('hero.json', function(p) log(p) director:mainLoop() end) "
                  "for i = 1, 4 do director:mainLoop() end return logged()"));
}

// A timeline's frame events give the event frame.
TEST_F(AnimationReentrancyTest, TimelineHandlersMayStepReplayOrStop) {
    expectTable({
        // A handler that steps the timeline again: every event once.
        {"local t = timeline(10, {2, 'e2'}, {3, 'e3'}) "
         "t:setFrameEventCallFunc(function(e) log(e:getEvent()) t:step(1) end) "
         "t:step(1) t:step(1) return logged(), t:isPlaying()",
         "e2 e3, false"},
        // A looping play: each loop a step covers (six of ten frames in a
        // second) hears its event once.
        {"local t = timeline(10, {2, 'e2'}) t:gotoFrameAndPlay(0, true) "
         "t:setFrameEventCallFunc(function(e) log(e:getEvent()) t:step(1) end) "
         "t:step(1) log('|') t:step(1) return logged()",
         "e2 e2 e2 e2 e2 e2 | e2 e2 e2 e2 e2 e2"},
        // Run by the action manager, which the handler steps again.
        {"local t, n = timeline(10, {2, 'e2'}, {3, 'e3'}) n:runAction(t) "
         "t:setFrameEventCallFunc(function(e) log(e:getEvent()) am:update(1) end) "
         "am:update(0) am:update(1) am:update(1) return logged()",
         "e2 e3"},
        // An event replays the timeline: the rest of the old step is not
        // heard, the new play hears it all.
        {"local t = timeline(10, {2, 'e2'}, {3, 'e3'}) local again = true "
         "t:setFrameEventCallFunc(function(e) log(e:getEvent()) "
         "  if again then again = false t:gotoFrameAndPlay(0, false) end end) "
         "t:step(1) log('|') t:step(1) return logged(), t:isPlaying()",
         "e2 | e2 e3, false"},
        // An event stops the timeline on a frame.
        {"local t = timeline(10, {2, 'e2'}, {3, 'e3'}) "
         "t:setFrameEventCallFunc(function(e) log(e:getEvent()) t:gotoFrameAndPause(0) end) "
         "t:step(1) t:step(1) return logged(), t:isPlaying(), t:getCurrentFrame()",
         "e2, false, 0"},
        // An event removes the timeline's node, and with it the action.
        {"local t, n = timeline(10, {2, 'e2'}, {3, 'e3'}) n:runAction(t) "
         "t:setFrameEventCallFunc(function(e) log(e:getEvent()) n:removeFromParent() am:update(1) end) "
         "am:update(0) am:update(1) am:update(1) return logged(), n:getNumberOfRunningActions()",
         "e2 e3, 0"},
    });
}

TEST_F(AnimationReentrancyTest, SkeletonHandlersMayStepReplayOrStop) {
    expectTable({
        // Handlers that step the skeleton again: each notification once.
        {"local s = skeleton() "
         "s:registerSpineEventHandler(function(t) log(heard(t)) s:update(0.5) end, 2) "
         "s:registerSpineEventHandler(function(t) log(heard(t)) s:update(0.5) end, 3) "
         "s:setAnimation(0, 'walk', true) s:update(0.75) log('|') s:update(0.5) return logged()",
         "event walk | complete walk 1"},
        // An event sets another animation and steps again: the old step
        // ends there.
        {"local s = skeleton() "
         "s:registerSpineEventHandler(function(t) log(heard(t)) end, 0) "
         "s:registerSpineEventHandler(function(t) log(heard(t)) end, 1) "
         "s:registerSpineEventHandler(function(t) log(heard(t)) end, 2) "
         "s:registerSpineEventHandler(function(t) log(heard(t)) s:setAnimation(0, 'idle', true) s:update(1) "
         "end, 3) "
         "s:setAnimation(0, 'walk', true) s:update(0.75) log('|') s:update(0.5) return logged()",
         "start walk event walk end walk start idle | complete idle 1"},
    });
}

// A skeleton whose only owner is the scene, removed by its own event and
// stepped again there.
TEST_F(AnimationReentrancyTest, ASkeletonMayBeRemovedByItsOwnEvent) {
    ASSERT_EQ("", run("victim = skeleton() "
                      "victim:registerSpineEventHandler(function(t) log(heard(t)) victim:removeFromParent() "
                      "  victim:update(1) victim:setAnimation(0, 'idle', false) end, 3) "
                      "victim:setAnimation(0, 'walk', false) _G.logged = logged"));
    bindings_test::drainPool();
    EXPECT_EQ("event walk, true", run("victim:update(0.75) return _G.logged(), tolua.isnull(victim)"));
    EXPECT_EQ("", run("victim = nil"));
}

}  // namespace
