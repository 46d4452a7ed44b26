// The armature data records and the armature scene objects of the studio
// module ("ccs") from Lua: overloads and messages, what the records and the
// armature, bones and display managers keep, and the links back that they
// only watch.
#include <gtest/gtest.h>

#include "bindings/lua_module_entries.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Checks the ccs data records and armature objects by building them in Lua, linking them, and
// reading the links and values back through their getters. Nearly all of it is tables of a snippet
// and its expected text, where each snippet creates the objects it needs. The closing case is
// different: it keeps objects in Lua globals across several runs and drains the autorelease pool
// in between, to see what happens to links whose target is gone. SetUp must open the module before
// any snippet names ccs.
class StudioArmatureBindingsTest : public bindings_test::LuaCallTest {
protected:
    // The prelude is empty, so a row can rely on no ready-made object and leaves no shared local
    // behind for the next.
    StudioArmatureBindingsTest() : LuaCallTest("") {}

    void SetUp() override {
        // The base goes first because the module is opened on its Lua state, L.
        LuaCallTest::SetUp();
        // Without this the name ccs would be nil and the snippets would fail on their first index.
        lua_veng_studio_open(L);
    }
};

// Records made by a script have empty names, so lookups by name use '' for a hit and any other
// text for a miss. Lookups by position count from 0. With one display added, index 0 finds it,
// while 1 and -1 both answer nil instead of raising an error.
TEST_F(StudioArmatureBindingsTest, RecordsCallTable) {
    // The copy rows show which records may be a source: a frame takes a bone record's values but
    // refuses a display record, and a sprite display takes an armature display but refuses a plain
    // base record. The copied colour has a = 4 so that it cannot be mistaken for the default 255.
    // changeDisplayToTexture cuts the ending, 'hero.png' to 'hero', and leaves 'plain' alone.
    // Adding nil as a movement is accepted and leaves the count at 0.
    expectTable({
        {"return err(ccs.AnimationData.new, ccs.AnimationData, 1)",
         "ccs.AnimationData:AnimationData has wrong number of arguments: 1, was expecting 0 \n"},
        {"local d = ccs.BoneData:new() return err(d.getDisplayData, d)",
         "ccs.BoneData:getDisplayData has wrong number of arguments: 0, was expecting 1 \n"},
        {"local d = ccs.BoneData:new() return err(d.getDisplayData, d, {})",
         "invalid arguments in function 'lua_veng_studio_BoneData_getDisplayData'"},
        {"return err(ccs.DisplayData.changeDisplayToTexture, ccs.DisplayData)",
         "ccs.DisplayData:changeDisplayToTexture has wrong number of arguments: 0, was expecting 1\n "},
        // Inherited by the other display records' objects.
        {"return ccs.SpriteDisplayData:create():changeDisplayToTexture('hero.png'), "
         "ccs.DisplayData:changeDisplayToTexture('plain')",
         "hero, plain"},
        // A colour without "a" is opaque; missing components read as 0.
        {"local d = ccs.BaseData:create() d:setColor({r = 10}) local c = d:getColor() return c.r, c.g, c.b, "
         "c.a",
         "10, 0, 0, 255"},
        {"local c = ccs.BoneData:create():getColor() return c.r, c.a", "255, 255"},
        {"local f, b = ccs.FrameData:create(), ccs.BoneData:create() b:setColor({r = 1, g = 2, b = 3, a = "
         "4}) "
         "local r = f:copy(b) local c = f:getColor() return rawequal(r, f), c.r, c.g, c.b, c.a",
         "true, 1, 2, 3, 4"},
        {"local s = ccs.SpriteDisplayData:create() return rawequal(s:copy(ccs.ArmatureDisplayData:create()), "
         "s), "
         "err(s.copy, s, ccs.BaseData:create())",
         "true, invalid arguments in function 'lua_veng_studio_SpriteDisplayData_copy'"},
        {"local f = ccs.FrameData:create() return err(f.copy, f, ccs.DisplayData:create())",
         "invalid arguments in function 'lua_veng_studio_FrameData_copy'"},
        // Records keep what is added to them; a script's records have empty names.
        {"local a = ccs.AnimationData:create() local m = ccs.MovementData:create() a:addMovement(nil) "
         "local none = a:getMovementCount() a:addMovement(m) "
         "return none, a:getMovementCount(), rawequal(a:getMovement(''), m), a:getMovement('none')",
         "0, 1, true, nil"},
        {"local a = ccs.ArmatureData:create() local b = ccs.BoneData:create() a:addBoneData(b) "
         "return rawequal(a:getBoneData(''), b), a:getBoneData('x'), a:init()",
         "true, nil, true"},
        {"local b = ccs.BoneData:new() local d = ccs.ParticleDisplayData:create() b:addDisplayData(d) "
         "return tolua.type(b:getDisplayData(0)), b:getDisplayData(1), b:getDisplayData(-1)",
         "ccs.ParticleDisplayData, nil, nil"},
        {"local m = ccs.MovementBoneData:create() local f = ccs.FrameData:create() m:addFrameData(f) "
         "return rawequal(m:getFrameData(0), f), m:getFrameData(1)",
         "true, nil"},
        {"local m = ccs.MovementData:create() local b = ccs.MovementBoneData:create() "
         "m:addMovementBoneData(b) "
         "return rawequal(m:getMovementBoneData(''), b), m:getMovementBoneData('arm')",
         "true, nil"},
        {"local t = ccs.TextureData:create() local c = ccs.ContourData:create() "
         "local r = c:addVertex({x = 1, y = 2}) t:addContourData(c) "
         "return rawequal(r, c), rawequal(t:getContourData(0), c), t:getContourData(3)",
         "true, true, nil"},
        {"return tolua.type(ccs.ArmatureDisplayData:new()), tolua.type(ccs.ParticleDisplayData:create()), "
         "tolua.type(ccs.ContourData:new())",
         "ccs.ArmatureDisplayData, ccs.ParticleDisplayData, ccs.ContourData"},
    });
}

// Bones are found by the name they were created with, and a parent is given by name too, with ''
// for the top level. The parent therefore has to be in the armature before a child that names it.
// A top-level bone answers the armature itself from getParent, but nil from getParentBone.
TEST_F(StudioArmatureBindingsTest, ArmatureCallTable) {
    // When no form of create fits, the message gives a count even if the type was at fault, which
    // is why ('a', {}) reads as 2 where 2 was expected. In the bone row the order matters: c is
    // moved to the top level before p is removed with true, and the row then expects c to be found
    // while p has lost both its entry and its armature. The init row relies on Lua evaluating a
    // return list from left to right, so the name reads x before the second init makes it y.
    expectTable({
        {"return err(ccs.Armature.create, ccs.Armature, {})",
         "ccs.Armature:create has wrong number of arguments: 1, was expecting 2"},
        {"return err(ccs.Armature.create, ccs.Armature, 'a', {})",
         "ccs.Armature:create has wrong number of arguments: 2, was expecting 2"},
        {"local a = ccs.Armature:create('a', nil) return tolua.type(a), a:getName(), a:getParentBone()",
         "ccs.Armature, a, nil"},
        {"local b = ccs.Bone:create('p') local a = ccs.Armature:create('a', b) "
         "return rawequal(a:getParentBone(), b)",
         "true"},
        // Called with a dot, the name is the class table's place: no argument.
        {"local a = ccs.Armature.create('a') return tolua.type(a), a:getName()", "ccs.Armature, "},
        {"local a = ccs.Armature:new() return err(a.init, a, 'x', nil, 1)",
         "ccs.Armature:init has wrong number of arguments: 3, was expecting 1 \n"},
        {"local a = ccs.Armature:new() return a:init('x'), a:getName(), a:init('y', nil), a:getName()",
         "true, x, true, y"},
        {"local a = ccs.Armature:create('a') return err(a.addBone, a, ccs.Bone:create('b'), 'p', 1)",
         "ccs.Armature:addBone has wrong number of arguments: 3, was expecting 2 \n"},
        {"local a = ccs.Armature:create('a') return err(a.addBone, a, {}, 'p')",
         "invalid arguments in function 'lua_veng_studio_Armature_addBone'"},
        {"local a, b = ccs.Armature:create('a'), ccs.Bone:create('b') a:addBone(b, '') "
         "return rawequal(a:getBone('b'), b), rawequal(b:getArmature(), a), rawequal(b:getParent(), a), "
         "a:getBone('x')",
         "true, true, true, nil"},
        // The bone table is a copy.
        {"local a = ccs.Armature:create('a') a:addBone(ccs.Bone:create('b'), '') local d = a:getBoneDic() "
         "local kept = tolua.type(d.b) d.b = nil d.c = 1 local again = a:getBoneDic() "
         "return kept, tolua.type(again.b), again.c, tolua.type(a:getBone('b'))",
         "ccs.Bone, ccs.Bone, nil, ccs.Bone"},
        {"local a = ccs.Armature:create('a') local p, c = ccs.Bone:create('p'), ccs.Bone:create('c') "
         "a:addBone(p, '') a:addBone(c, 'p') local parent = rawequal(c:getParentBone(), p) "
         "a:changeBoneParent(c, '') local moved = c:getParentBone() a:removeBone(p, true) "
         "return parent, moved, a:getBone('p'), p:getArmature(), rawequal(a:getBone('c'), c)",
         "true, nil, nil, nil, true"},
        {"local a = ccs.Armature:create('a') local b = a:getBlendFunc() a:setBlendFunc({src = 1, dst = 0}) "
         "local c = a:getBlendFunc() return b.src, b.dst, c.src, c.dst",
         "1, 771, 1, 0"},
        {"local a = ccs.Armature:create('a') a:setVersion(2.5) local o = a:getOffsetPoints() "
         "return a:getVersion(), o.x, o.y, a:getArmatureTransformDirty(), a:getBoneAtPoint(1, 2)",
         "2.5, 0, 0, true, nil"},
        {"local a, d = ccs.Armature:create('a'), ccs.ArmatureData:create() a:setArmatureData(d) "
         "local n = ccs.BatchNode:create() a:setBatchNode(n) "
         "return rawequal(a:getArmatureData(), d), rawequal(a:getBatchNode(), n)",
         "true, true"},
    });
}

// Adding a display does not show it: the rows call changeDisplayWithIndex or changeDisplayWithName
// before they read the render node. A skin gives a node and type 0, while an armature display
// record without its armature gives no node and type 1. Removing the display that is current
// leaves the index at -1.
TEST_F(StudioArmatureBindingsTest, BoneSkinAndDisplayCallTable) {
    // The second argument of changeDisplayWithIndex is what isForceChangeDisplay reads back.
    // Matrices come over as flat tables, so a 4x4 transform has length 16. containPoint takes two
    // numbers or one point table, and both forms are tried with the same point. A skin made from
    // an image that cannot be found is nil, not an empty skin. An empty name leaves nothing
    // between the commas of the expected text, as in "ccs.Bone, , n".
    expectTable({
        {"local b = ccs.Bone:create('b') return err(b.removeFromParent, b)",
         "ccs.Bone:removeFromParent has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(ccs.Bone.create, ccs.Bone, 1, 2)",
         "ccs.Bone:create has wrong number of arguments: 2, was expecting 0"},
        {"local b = ccs.Bone:create() return tolua.type(b), b:getName(), ccs.Bone:create('n'):getName()",
         "ccs.Bone, , n"},
        // nil takes the node form (a display without a node); a record needs one.
        {"local b = ccs.Bone:create('b') b:addDisplay(nil, 0) b:changeDisplayWithIndex(0, true) "
         "local m = b:getDisplayManager() return m:getCurrentDisplayIndex(), b:getDisplayRenderNode(), "
         "m:isForceChangeDisplay()",
         "0, nil, true"},
        {"local b, s = ccs.Bone:create('b'), ccs.Skin:create() b:addDisplay(s, 0) "
         "b:changeDisplayWithIndex(0, true) "
         "local n = b:getDisplayRenderNode() return tolua.type(n), rawequal(n, s), rawequal(s:getBone(), b), "
         "b:getDisplayRenderNodeType()",
         "ccs.Skin, true, true, 0"},
        {"local b = ccs.Bone:create('b') b:addDisplay(ccs.ArmatureDisplayData:create(), 0) "
         "b:changeDisplayWithIndex(0, false) return b:getDisplayRenderNode(), b:getDisplayRenderNodeType()",
         "nil, 1"},
        {"local b = ccs.Bone:create('b') return err(b.addDisplay, b, {}, 0)",
         "ccs.Bone:addDisplay has wrong number of arguments: 2, was expecting 2 \n"},
        {"local b = ccs.Bone:create('b') local n = cc.Node:create() n:setName('shown') b:addDisplay(n, 0) "
         "b:addDisplay(ccs.Skin:create(), 1) b:changeDisplayWithName('shown', false) "
         "local m = b:getDisplayManager() local first = m:getCurrentDisplayIndex() b:removeDisplay(0) "
         "return first, m:getCurrentDisplayIndex(), #m:getDecorativeDisplayList()",
         "0, -1, 0"},
        {"local b = ccs.Bone:create('b') return rawequal(b:setBlendDirty(true), b), b:isBlendDirty(), "
         "b:getColliderDetector(), #b:getNodeToArmatureTransform()",
         "true, true, nil, 16"},
        {"local b = ccs.Bone:create('b') return tolua.type(b:getTweenData()), tolua.type(b:getWorldInfo()), "
         "tolua.type(b:getDisplayManager()), b:isIgnoreMovementBoneData(), b:isTransformDirty()",
         "ccs.FrameData, ccs.BaseData, ccs.DisplayManager, false, true"},
        {"local p, c = ccs.Bone:create('p'), ccs.Bone:create('c') p:addChildBone(c) local linked = "
         "rawequal(c:getParentBone(), p) local r = c:removeFromParent(false) "
         "return linked, rawequal(r, c), c:getParentBone()",
         "true, true, nil"},
        {"local b, d = ccs.Bone:create('b'), ccs.BoneData:create() local a = ccs.Armature:create('c') "
         "b:setBoneData(d) b:setChildArmature(a) "
         "return rawequal(b:getBoneData(), d), rawequal(b:getChildArmature(), a)",
         "true, true"},
        // A bone made by "new" has had no init: it has no display manager.
        {"local b = ccs.Bone:new() b:addDisplay(cc.Node:create(), 0) return b:getDisplayManager(), "
         "b:getDisplayRenderNode()",
         "nil, nil"},
        {"return tolua.type(ccs.BatchNode:create())", "ccs.BatchNode"},
        {"return err(ccs.Skin.create, ccs.Skin, 1, 2)",
         "ccs.Skin:create has wrong number of arguments: 2, was expecting 0"},
        {"local s = ccs.Skin:create() return ccs.Skin:create('missing.png'), s:getDisplayName(), "
         "#s:getNodeToWorldTransformAR(), rawequal(s:updateArmatureTransform(), s)",
         "nil, , 16, true"},
        {"local m = ccs.DisplayManager:create(ccs.Bone:create('b')) "
         "return tolua.type(m), m:containPoint(1, 2), m:containPoint({x = 1, y = 2}), m:isVisible(), "
         "m:setVisible(false):isVisible()",
         "ccs.DisplayManager, false, false, true, false"},
        {"local m = ccs.DisplayManager:new() return err(m.containPoint, m)",
         "ccs.DisplayManager:containPoint has wrong number of arguments: 0, was expecting 1 \n"},
        {"local m = ccs.DisplayManager:new() local s = m:getContentSize() local r = m:getBoundingBox() "
         "return s.width, r.height, m:getAnchorPoint().x, m:getAnchorPointInPoints().y",
         "0, 0, 0, 0"},
    });
}

// The links back from a bone to its armature and parent, and from a skin to
// its bone, are watched, not held.
TEST_F(StudioArmatureBindingsTest, BackLinksAreWatchedNotHeld) {
    // retain() keeps the bone and the skin alive past the pool. The armature 'a' and the bones 'c'
    // and 'p' get no retain and no variable, so nothing in the script holds them. The empty result
    // also shows that the setup raised no error.
    ASSERT_EQ("", run("bone = ccs.Bone:create('b') bone:retain() skin = ccs.Skin:create() skin:retain() "
                      "ccs.Armature:create('a'):addBone(bone, '') skin:setBone(ccs.Bone:create('c')) "
                      "ccs.Bone:create('p'):addChildBone(bone)"));
    // Objects from create stay alive until the pool drains, so before this step the links would
    // still answer and the case would prove nothing.
    bindings_test::drainPool();
    // All three targets must be gone by now. A link that held its target would have kept it alive
    // and returned an object here, so nil shows both that the link does not own and that it is
    // cleared when its target dies.
    EXPECT_EQ("nil, nil, nil", run("return bone:getArmature(), bone:getParentBone(), skin:getBone()"));
    // Balances the two retains. The releases come before the globals are cleared, since afterwards
    // the script has no name left to call them through.
    EXPECT_EQ("", run("bone:release() skin:release() bone = nil skin = nil"));
}

}  // namespace
