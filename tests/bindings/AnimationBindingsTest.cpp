// cc.Animation, cc.AnimationFrame and cc.AnimationCache from Lua: the
// defaults the creators fill, the frame lists, the cache by name, and the
// references that keep frames and sprite frames alive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <typeinfo>

#include "bindings/auto/core/animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// a.png of the fixture folder is 32 x 16.

const char* kAnimationPrelude =
    "local rect = {x = 0, y = 0, width = 16, height = 16}\n"
    "local f1 = cc.SpriteFrame:create('a.png', rect)\n"
    "local f2 = cc.SpriteFrame:create('a.png', {x = 16, y = 0, width = 16, height = 16})\n"
    "local frames = {cc.AnimationFrame:create(f1, 2, {}), cc.AnimationFrame:create(f2, 1, {})}\n"
    "local cache = cc.AnimationCache:getInstance()\n";

// Each case starts from a fresh animation cache, with the fixture folder as
// the work directory.
class AnimationBindingsTest : public bindings_test::LuaCallTest {
protected:
    AnimationBindingsTest() : LuaCallTest(kAnimationPrelude, bindings_test::kFixtures) {}
};

TEST_F(AnimationBindingsTest, AnimationsFramesAndTheCache) {
    expectTable({
        // The sprite-frame creator fills the delay 0 and one loop, at every
        // count reading all it is given; delays narrow to float.
        {"local a = cc.Animation:createWithSpriteFrames({f1, f2}) "
         "local b = cc.Animation:createWithSpriteFrames({f1, f2}, 0.1) "
         "local c = cc.Animation:createWithSpriteFrames({f1, f2}, 0.1, 3) "
         "return tolua.type(a), a:getDelayPerUnit(), a:getLoops(), b:getDelayPerUnit(), b:getLoops(), "
         "c:getDelayPerUnit(), c:getLoops(), #c:getFrames(), c:getTotalDelayUnits()",
         "cc.Animation, 0, 1, 0.10000000149012, 1, 0.10000000149012, 3, 2, 2"},
        {"return err(cc.Animation.createWithSpriteFrames, cc.Animation, {f1}, 0.1, 3, 4)",
         "cc.Animation:createWithSpriteFrames has wrong number of arguments: 4, was expecting 1\n "},
        {"local e = cc.Animation.createWithSpriteFrames "
         "return err(e, cc.Animation, nil), err(e, cc.Animation, {f1}, 'x'), err(e, cc.Animation, {f1}, 0.1, "
         "{})",
         "invalid arguments in function 'lua_veng_Animation_createWithSpriteFrames', "
         "invalid arguments in function 'lua_veng_Animation_createWithSpriteFrames', "
         "invalid arguments in function 'lua_veng_Animation_createWithSpriteFrames'"},
        {"local a = cc.Animation:new() "
         "return a:initWithSpriteFrames({f1}), #a:getFrames(), a:getLoops(), a:initWithSpriteFrames({f1, "
         "f2}, 0.5, 2), "
         "#a:getFrames(), a:getDuration(), a:getLoops(), err(a.initWithSpriteFrames, a, nil, 1)",
         "true, 1, 1, true, 2, 1, 2, invalid arguments in function "
         "'lua_veng_Animation_initWithSpriteFrames'"},
        // create: frames and delay at two or three arguments, else nothing.
        {"local a = cc.Animation:create() local b = cc.Animation:create(frames, 0.2) "
         "local c = cc.Animation:create(frames, 0.2, 4) "
         "return #a:getFrames(), a:getLoops(), a:getDuration(), #b:getFrames(), b:getLoops(), c:getLoops()",
         "0, 1, 0, 2, 1, 4"},
        {"return err(cc.Animation.create, cc.Animation, frames), err(cc.Animation.create, cc.Animation, "
         "frames, 'x')",
         "cc.Animation:create has wrong number of arguments: 1, was expecting 0, "
         "cc.Animation:create has wrong number of arguments: 2, was expecting 0"},
        // Loops are unsigned both ways; one run lasts the frames' units
        // together times the delay per unit.
        {"local a = cc.Animation:create(frames, 0.25) "
         "return rawequal(a:setLoops(-1), a), a:getLoops(), a:getTotalDelayUnits(), a:getDuration()",
         "true, 4294967295, 3, 0.75"},
        {"local a = cc.Animation:create(frames, 0.25) frames[1]:setDelayUnits(5) a:setDelayPerUnit(0.5) "
         "return a:getTotalDelayUnits(), a:getDuration(), a:getDelayPerUnit()",
         "6, 3, 0.5"},
        // Frame lists come back as fresh arrays of the same frame objects.
        {"local a = cc.Animation:create(frames, 0.25) local x, y = a:getFrames(), a:getFrames() "
         "return rawequal(x, y), #x, tolua.type(x[1]), rawequal(x[1], frames[1]), rawequal(x[2], frames[2])",
         "false, 2, cc.AnimationFrame, true, true"},
        {"local a = cc.Animation:create(frames, 0.25, 3) a:setRestoreOriginalFrame(true) local c = a:clone() "
         "return tolua.type(c), rawequal(c, a), rawequal(c:getFrames()[2], frames[2]), c:getDuration(), "
         "c:getLoops(), c:getRestoreOriginalFrame(), cc.Animation:new():getRestoreOriginalFrame()",
         "cc.Animation, false, true, 0.75, 3, true, false"},
        // Items that are not animation frames are skipped.
        {"local a = cc.Animation:create(frames, 1) a:setFrames({cc.Sprite:new()}) local n = #a:getFrames() "
         "a:setFrames({f1, frames[2], cc.Node:create(), 5}) "
         "return n, #a:getFrames(), a:getDuration(), a:initWithAnimationFrames({f2, frames[1]}, 2, 1), "
         "#a:getFrames(), a:getDuration()",
         "0, 1, 1, true, 1, 4"},
        // Sprite frames added one by one count one unit each.
        {"local a = cc.Animation:new() a:addSpriteFrame(f1) a:addSpriteFrame(nil) "
         "a:addSpriteFrameWithTexture(f1:getTexture(), rect) a:addSpriteFrameWithFile('a.png') "
         "a:addSpriteFrameWithFile('missing.png') local last = a:getFrames()[3] "
         "return #a:getFrames(), a:getTotalDelayUnits(), rawequal(a:getFrames()[1]:getSpriteFrame(), f1), "
         "last:getSpriteFrame():getRect().width, last:getDelayUnits()",
         "3, 3, true, 32, 1"},
        {"local a = cc.Animation:new() return err(a.addSpriteFrameWithTexture, a, nil), "
         "err(a.addSpriteFrameWithTexture, a, f1:getTexture(), 5)",
         "cc.Animation:addSpriteFrameWithTexture has wrong number of arguments: 1, was expecting 2 \n, "
         "invalid arguments in function 'lua_veng_Animation_addSpriteFrameWithTexture'"},
        // Animation frames: user information travels as fresh tables.
        {"local f = cc.AnimationFrame:new() f:setUserInfo({a = 1, b = 'x'}) local u, v = f:getUserInfo(), "
         "f:getUserInfo() u.a = 7 local w = f:getUserInfo() "
         "return rawequal(u, v), w.a, w.b, f:getDelayUnits(), rawequal(f:setDelayUnits(1.5), f), "
         "f:getDelayUnits()",
         "false, 1, x, 0, true, 1.5"},
        {"local f = cc.AnimationFrame:create(f1, 2, {k = 'v'}) local c = f:clone() "
         "return tolua.type(c), rawequal(c, f), rawequal(c:getSpriteFrame(), f1), c:getDelayUnits(), "
         "c:getUserInfo().k, f:initWithSpriteFrame(nil, 3, {}), f:getSpriteFrame(), f:getUserInfo().k",
         "cc.AnimationFrame, false, true, 2, v, true, nil, nil"},
        {"return err(cc.AnimationFrame.create, cc.AnimationFrame, f1, 1, 5), "
         "err(cc.AnimationFrame.create, cc.AnimationFrame, f1, 1)",
         "invalid arguments in function 'lua_veng_AnimationFrame_create', "
         "cc.AnimationFrame:create has wrong number of arguments: 2, was expecting 3\n "},
        // The cache by name, under the name of the engine function it calls
        // for files.
        {"local a = cc.Animation:create() "
         "local before = cache:getAnimation('x') cache:addAnimation(a, 'x') "
         "return before, rawequal(cache:getAnimation('x'), a), rawequal(cc.AnimationCache:getInstance(), "
         "cache), "
         "cache:removeAnimation('x'):getAnimation('x')",
         "nil, true, true, nil"},
        {"return err(cache.addAnimations, cache), err(cache.addAnimations, cache, {})",
         "cc.AnimationCache:addAnimationsWithFile has wrong number of arguments: 0, was expecting 1 \n, "
         "invalid arguments in function 'lua_veng_AnimationCache_addAnimationsWithFile'"},
        {"return err(cache.addAnimationsWithDictionary, cache, 5, 'x'), cache:init(), "
         "tolua.type(cc.AnimationCache:new())",
         "invalid arguments in function 'lua_veng_AnimationCache_addAnimationsWithDictionary', true, "
         "cc.AnimationCache"},
        // An Animate plays a Lua-built animation for all its loops.
        {"return cc.Animate:create(cc.Animation:createWithSpriteFrames({f1, f2}, 0.5, 3)):getDuration()",
         "3"},
    });
}

TEST_F(AnimationBindingsTest, LoadingFromFilesOrDictionariesIsOnlyNoted) {
    veng::CallRecorder::clear();
    EXPECT_EQ("true", run("return rawequal(cache:addAnimations('a.plist'), cache)"));
    EXPECT_EQ("AnimationCache::addAnimationsWithFile(\"a.plist\")", veng::CallRecorder::last());
    EXPECT_EQ("", run("cache:addAnimationsWithDictionary({animations = {}}, 'b.plist')"));
    EXPECT_EQ("AnimationCache::addAnimationsWithDictionary({...}, \"b.plist\")", veng::CallRecorder::last());
}

// An animation frame holds its sprite frame beyond the script's reference
// and the pool's; a replaced sprite frame gets its reference back.
TEST_F(AnimationBindingsTest, AFrameKeepsItsSpriteFrameAlive) {
    EXPECT_EQ("", run("_G.af = cc.AnimationFrame:new() af:retain()\n"
                      "_G.old = cc.SpriteFrame:create('a.png', rect) old:retain()\n"
                      "af:setSpriteFrame(old) af:setSpriteFrame(f2)\n"));
    bindings_test::drainPool();
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ("16, 1, 1",
              run("return af:getSpriteFrame():getRect().x, af:getSpriteFrame():getReferenceCount(), "
                  "old:getReferenceCount()"));
    EXPECT_EQ("", run("old:release() af:release() _G.af = nil _G.old = nil"));
}

// destroyInstance releases the cache: a userdata the script still holds is
// cut loose, and the next getInstance is a new cache.
TEST_F(AnimationBindingsTest, DestroyingTheCacheCutsItsUserdataLoose) {
    EXPECT_EQ("true, invalid 'self' in function 'lua_veng_AnimationCache_getAnimation', false, nil",
              run("local a = cc.Animation:create() cache:addAnimation(a, 'x')\n"
                  "local back = rawequal(cc.AnimationCache:destroyInstance(), cc.AnimationCache)\n"
                  "local fresh = cc.AnimationCache:getInstance()\n"
                  "return back, err(cache.getAnimation, cache, 'x'), rawequal(fresh, cache), "
                  "fresh:getAnimation('x')"));
}

TEST_F(AnimationBindingsTest, ThreeClassesRegisterInBothMaps) {
    bindings_test::expectRegistered(L, {{typeid(veng::Animation), "Animation", "Ref"},
                                        {typeid(veng::AnimationCache), "AnimationCache", "Ref"},
                                        {typeid(veng::AnimationFrame), "AnimationFrame", "Ref"}});
    EXPECT_EQ("20, 9, 10, true",
              run("local function own(t) local n = 0\n"
                  "  for k, v in pairs(t) do if type(v) == 'function' and not k:match('^[_.]') then n = n + "
                  "1 end end\n"
                  "  return n end\n"
                  "return own(cc.Animation), own(cc.AnimationCache), own(cc.AnimationFrame), "
                  "cc.AnimationFrame:new().retain ~= nil"));
}

}  // namespace
