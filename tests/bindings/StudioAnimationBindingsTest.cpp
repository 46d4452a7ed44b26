// The armature animation player, the bone tween, the armature data manager
// and the older editor actions of the studio module ("ccs") from Lua: the
// defaults and overloads their bindings pass on, their messages, and the
// player and tween that reach only their own methods.
#include <gtest/gtest.h>

#include <vector>

#include "bindings/lua_module_entries.h"
#include "engine/studio/action/ActionFrame.h"
#include "engine/studio/action/ActionManagerEx.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Runs short Lua snippets against the ccs bindings and compares what they return, joined as text,
// with an expected string. Where a call gives nothing readable back, the snippet returns the text
// that the engine noted in CallRecorder. SetUp opens the module and adds two Lua globals, recorded
// and clearRecorded, over that recorder. The constructor's prelude builds the player and manager
// on top of them, so it can only run after SetUp has finished. The last case goes past Lua and
// reads the engine object itself.
class StudioAnimationBindingsTest : public bindings_test::LuaCallTest {
protected:
    // The prelude's names are Lua locals, so a snippet sees them only when it is compiled in the
    // same chunk. clearRecorded() has to stay last: it drops what creating the armature, player
    // and manager noted, so that first() means the first call of the snippet itself. last() passes
    // no index, which recorded takes as a request for the newest note.
    StudioAnimationBindingsTest()
        : LuaCallTest(
              "local anim = ccs.ArmatureAnimation:create(ccs.Armature:create('a')) "
              "local manager = ccs.ArmatureDataManager:getInstance() "
              "local function last() return recorded() end "
              "local function first() return recorded(1) end clearRecorded() ") {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
        // The last call the engine noted, for the cases to read.
        // The last call the engine noted, or the nth since the case began.
        lua_pushcfunction(L, [](lua_State* state) -> int {
            // The strings belong to the recorder. Handing out their c_str() is enough, because
            // lua_pushstring makes its own copy.
            const auto& calls = veng::CallRecorder::calls();
            const lua_Integer n = luaL_optinteger(state, 1, 0);
            // Indexes count from 1 as in Lua, and a missing one arrives as 0, which selects the
            // newest note. With two notes, recorded(2) reads calls[1] and recorded(3) gives an
            // empty text rather than nil, so a call that was never noted shows up as a plain
            // mismatch.
            if (n <= 0)
                lua_pushstring(state, veng::CallRecorder::last().c_str());
            else
                lua_pushstring(state,
                               n <= static_cast<lua_Integer>(calls.size()) ? calls[n - 1].c_str() : "");
            return 1;
        });
        lua_setglobal(L, "recorded");
        lua_pushcfunction(L, [](lua_State*) -> int {
            veng::CallRecorder::clear();
            return 0;
        });
        // The prelude calls this by name, so it must be set before the first snippet runs.
        lua_setglobal(L, "clearRecorded");
    }
};

// Rows that expect a default leave the argument out and read the note: play('run', 10) arrives as
// 10, -1. The list forms note how many entries got through, so {3, 'x', 4} counts 2. They read
// first() so that notes which follow cannot hide the call.
TEST_F(StudioAnimationBindingsTest, AnimationAndTweenCallTable) {
    // A wrong count and a wrong type give different messages: play with 4 arguments reports the
    // count and names the smallest accepted one, while play('run', 'x') has an allowed count and
    // reports invalid arguments. rawequal checks that a getter answers the very Lua object that
    // was set, not a second wrapper for it. The row expecting 0 movements follows one that gave
    // the player 1, so each of the two needs its own player.
    expectTable({
        {"anim:play('run') return last()", "ArmatureAnimation::play(\"run\", -1, -1)"},
        {"anim:play('run', 10) return last()", "ArmatureAnimation::play(\"run\", 10, -1)"},
        {"anim:play('run', 10, 0) return last()", "ArmatureAnimation::play(\"run\", 10, 0)"},
        {"anim:playWithNames({'a'}) return first()", "ArmatureAnimation::playWithNames(1, -1, true)"},
        {"anim:playWithIndexes({3, 'x', 4}, 5, false) return first()",
         "ArmatureAnimation::playWithIndexes(2, 5, false)"},
        {"anim:playWithIndex(2) return last()", "ArmatureAnimation::playWithIndex(2, -1, -1)"},
        {"return err(anim.play, anim)",
         "ccs.ArmatureAnimation:play has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(anim.play, anim, 'run', 1, 2, 3)",
         "ccs.ArmatureAnimation:play has wrong number of arguments: 4, was expecting 1 \n"},
        {"return err(anim.play, anim, 'run', 'x')",
         "invalid arguments in function 'lua_veng_studio_ArmatureAnimation_play'"},
        {"return err(anim.playWithNames, anim)",
         "ccs.ArmatureAnimation:playWithNames has wrong number of arguments: 0, was expecting 1 \n"},
        // Only its own methods: nothing of cc.Ref, and no cc.Ref argument test passes.
        {"return anim.retain, (pcall(function() anim:retain() end)), "
         "err(cc.Node.setUserObject, cc.Node:create(), anim)",
         "nil, false, invalid arguments in function 'lua_veng_Node_setUserObject'"},
        {"local m = ccs.MovementData:create() local d = ccs.AnimationData:create() d:addMovement(m) "
         "anim:setAnimationData(d) anim:setSpeedScale(2) anim:play('') "
         "return rawequal(anim:getAnimationData(), d), anim:getMovementCount(), anim:getSpeedScale(), "
         "anim:getCurrentMovementID() == '', tolua.type(anim)",
         "true, 1, 2, true, ccs.ArmatureAnimation"},
        {"anim:play('none') return anim:getCurrentMovementID() == '', anim:getMovementCount()", "true, 0"},
        {"return rawequal(ccs.ArmatureAnimation:new():init(nil), true), tolua.type(ccs.Tween:new())",
         "true, ccs.Tween"},
        {"local t = ccs.Tween:create(ccs.Bone:create('b')) local none = t:getAnimation() "
         "t:setAnimation(anim) "
         "return none, rawequal(t:getAnimation(), anim), t.retain",
         "nil, true, nil"},
        {"local t = ccs.Tween:new() t:play(ccs.MovementBoneData:create(), 1, 2, 3, 4) return last()",
         "Tween::play(<MovementBoneData>, 1, 2, 3, 4)"},
        {"local t = ccs.Tween:new() return err(t.play, t, nil, 1, 2, 3)",
         "ccs.Tween:play has wrong number of arguments: 4, was expecting 5 \n"},
        {"local a = ccs.Armature:create('a') local b = ccs.Bone:create('b') a:addBone(b, '') "
         "return tolua.type(a:getAnimation()), tolua.type(b:getTween())",
         "ccs.ArmatureAnimation, ccs.Tween"},
    });
}

// The manager is a singleton, so what one row adds must not reach another: the texture row expects
// next() to find an empty table after its own removal. The armature row empties its returned table
// and still finds the record, as that table is a copy.
TEST_F(StudioAnimationBindingsTest, DataManagerCallTable) {
    // addArmatureFileInfo takes one or three arguments. Two fit neither form, and three with a
    // table in the middle fit no form by type, so that row too reports a count, here 3. An omitted
    // last text reaches the engine as "". After destroyInstance the old manager variable is still
    // a Lua value, but a method called on it fails on its self.
    expectTable({
        {"return err(manager.addArmatureFileInfo, manager, 'a', 'b')",
         "ccs.ArmatureDataManager:addArmatureFileInfo has wrong number of arguments: 2, was expecting 1 \n"},
        {"return err(manager.addArmatureFileInfo, manager, 'a', {}, 'c')",
         "ccs.ArmatureDataManager:addArmatureFileInfo has wrong number of arguments: 3, was expecting 1 \n"},
        {"manager:addArmatureFileInfo('a.json') local one = last() manager:addArmatureFileInfo('i', 'p', "
         "'c') "
         "return one, last()",
         "ArmatureDataManager::addArmatureFileInfo(\"a.json\"), "
         "ArmatureDataManager::addArmatureFileInfo(\"i\", \"p\", \"c\")"},
        {"manager:addAnimationData('id', nil) return last(), manager:getAnimationData('id')",
         "ArmatureDataManager::addAnimationData(\"id\", null, \"\"), nil"},
        {"local d = ccs.ArmatureData:create() manager:addArmatureData('hero', d, 'h.json') "
         "local all = manager:getArmatureDatas() all.hero = nil "
         "return last(), rawequal(manager:getArmatureData('hero'), d), "
         "tolua.type(manager:getArmatureDatas().hero)",
         "ArmatureDataManager::addArmatureData(\"hero\", <ArmatureData>, \"h.json\"), true, "
         "ccs.ArmatureData"},
        {"manager:addTextureData('t', ccs.TextureData:create()) manager:removeTextureData('t') "
         "return manager:getTextureData('t'), next(manager:getTextureDatas())",
         "nil, nil"},
        {"return err(manager.addTextureData, manager, 't')",
         "ccs.ArmatureDataManager:addTextureData has wrong number of arguments: 1, was expecting 2 \n"},
        {"manager:addSpriteFrameFromFile('p', 'i') return last(), manager:isAutoLoadSpriteFile(), "
         "manager:init()",
         "ArmatureDataManager::addSpriteFrameFromFile(\"p\", \"i\", \"\"), false, true"},
        // destroyInstance answers the class table, so getInstance chains on it.
        {"local again = ccs.ArmatureDataManager:destroyInstance():getInstance() "
         "return tolua.type(again), rawequal(again, manager), err(manager.init, manager)",
         "ccs.ArmatureDataManager, false, invalid 'self' in function "
         "'lua_veng_studio_ArmatureDataManager_init'"},
        {"return err(ccs.ArmatureDataManager.getInstance, ccs.ArmatureDataManager, 1)",
         "ccs.ArmatureDataManager:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"return (pcall(function() return ccs.ArmatureDataManager:new() end)), ccs.ArmatureDataManager.new",
         "false, nil"},
    });
}

// The frame kinds differ in what getAction accepts: the rotation frame takes a second frame, while
// the move frame refuses it as one argument too many.
TEST_F(StudioAnimationBindingsTest, EditorActionsCallTable) {
    // An explicit nil counts as an argument: playActionByName('a', 'b', nil) selects the
    // three-argument form and notes null, while leaving it out selects the two-argument form.
    // Setters and play return their object, which lets o:play():isPlaying() chain. The times 0.25
    // and 0.5 are exact in binary, so they print the same after passing through a float. stop()
    // puts the current time back from 3 to 0.
    expectTable({
        {"local f = ccs.ActionMoveFrame:new() return err(f.getAction, f, 1, ccs.ActionFrame:new())",
         "ccs.ActionMoveFrame:getAction has wrong number of arguments: 2, was expecting 1 \n"},
        {"local f = ccs.ActionRotationFrame:new() local r = f:getAction(1, ccs.ActionFrame:new()) return r, "
         "last()",
         "nil, ActionRotationFrame::getAction(1, <ActionFrame>)"},
        {"local f = ccs.ActionFrame:new() return err(f.getAction, f, 1, {})",
         "ccs.ActionFrame:getAction has wrong number of arguments: 2, was expecting 1 \n"},
        {"local f = ccs.ActionScaleFrame:new() f:getAction(2) return last()",
         "ActionScaleFrame::getAction(2)"},
        {"local f = ccs.ActionFadeFrame:new() return err(f.getAction, f, 'x')",
         "invalid arguments in function 'lua_veng_studio_ActionFadeFrame_getAction'"},
        {"local m = ccs.ActionManagerEx:getInstance() local r = m:playActionByName('a', 'b', nil) return r, "
         "last()",
         "nil, ActionManagerEx::playActionByName(\"a\", \"b\", null)"},
        {"local m = ccs.ActionManagerEx:getInstance() m:playActionByName('a', 'b') return last()",
         "ActionManagerEx::playActionByName(\"a\", \"b\")"},
        {"local m = ccs.ActionManagerEx:getInstance() return err(m.playActionByName, m, 'a')",
         "ccs.ActionManagerEx:playActionByName has wrong number of arguments: 1, was expecting 2 \n"},
        {"local m = ccs.ActionManagerEx:getInstance() return err(m.playActionByName, m, 'a', 'b', {})",
         "ccs.ActionManagerEx:playActionByName has wrong number of arguments: 3, was expecting 2 \n"},
        {"local m = ccs.ActionManagerEx:getInstance() return rawequal(m, ccs.ActionManagerEx:getInstance()), "
         "m:getActionByName('a', 'b'), rawequal(m:releaseActions(), m)",
         "true, nil, true"},
        {"local o = ccs.ActionObject:new() return err(o.play, o, {})",
         "ccs.ActionObject:play has wrong number of arguments: 1, was expecting 0 \n"},
        {"local o = ccs.ActionObject:new() o:play(cc.CallFunc:new()) local a = o:isPlaying() o:pause() "
         "return a, o:isPlaying(), o:play():isPlaying()",
         "true, false, true"},
        {"local o = ccs.ActionObject:new() return err(o.addActionNode, o, cc.Node:create())",
         "invalid arguments in function 'lua_veng_studio_ActionObject_addActionNode'"},
        {"local o = ccs.ActionObject:new() return rawequal(o:addActionNode(nil), o), last(), "
         "rawequal(o:removeActionNode(nil), o)",
         "true, ActionObject::addActionNode(null), true"},
        {"local o = ccs.ActionObject:new() o:setName('walk') o:setLoop(true) o:setUnitTime(0.5) "
         "o:setCurrentTime(2) return o:getName(), o:getLoop(), o:getUnitTime(), o:getCurrentTime(), "
         "o:getTotalTime()",
         "walk, true, 0.5, 2, 0"},
        {"local o = ccs.ActionObject:new() o:play() o:simulationActionUpdate(0.25) local t = "
         "o:getCurrentTime() "
         "o:updateToFrameByTime(3) local u = o:getCurrentTime() o:stop() "
         "return t, u, o:getCurrentTime(), o:isPlaying()",
         "0.25, 3, 0, false"},
        {"local f = ccs.ActionTintFrame:new() f:setColor({r = 1, g = 2, b = 3}) local c = f:getColor() "
         "local m = ccs.ActionMoveFrame:new() m:setPosition({x = 4, y = 5}) "
         "return c.r, c.g, c.b, m:getPosition().x, m:getPosition().y",
         "1, 2, 3, 4, 5"},
        {"local f = ccs.ActionFrame:new() f:setFrameIndex(3) f:setFrameTime(0.5) f:setFrameType(2) "
         "f:setEasingType(7) return f:getFrameIndex(), f:getFrameTime(), f:getFrameType(), "
         "f:getEasingType(), "
         "f.getEasingParameter",
         "3, 0.5, 2, 7, nil"},
        {"return err(ccs.ActionManagerEx.getInstance, ccs.ActionManagerEx, 1)",
         "ccs.ActionManagerEx:getInstance has wrong number of arguments: 1, was expecting 0\n "},
    });
}

// Numbers only reach the engine's easing parameters.
TEST_F(StudioAnimationBindingsTest, EasingParametersSkipWhatIsNoNumber) {
    // The frame is a Lua global because a local would end with this run, and the next step looks
    // it up by name from C++. The text sits between two numbers to show that it is skipped and
    // does not end the list.
    ASSERT_EQ("true", run("frame = ccs.ActionScaleFrame:new() "
                          "return rawequal(frame:setEasingParameter({1, 'x', 2}), frame)"));
    // Lua has no getter for these values, so they are read from the engine object: {1, 'x', 2}
    // must arrive as 1 and 2, closed up, with no 0 in the gap.
    EXPECT_EQ((std::vector<float>{1, 2}), global<veng::ActionFrame>("frame")->getEasingParameter());
    // Drops the global's reference, so the frame does not stay reachable through it.
    EXPECT_EQ("", run("frame = nil"));
}

}  // namespace
