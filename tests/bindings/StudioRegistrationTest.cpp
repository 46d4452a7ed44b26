// The "ccs" module registration as a whole: its 55 classes with their Lua
// bases, "new" where they have one, their method counts and both type-name
// map entries, and what inheritance along those bases gives objects and
// class tables.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "bindings/lua_module_entries.h"
#include "engine/studio/action/ActionFrame.h"
#include "engine/studio/action/ActionManagerEx.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/ArmatureRecords.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/Skin.h"
#include "engine/studio/armature/Tween.h"
#include "engine/studio/components/EditorComponents.h"
#include "engine/studio/reader/EditorReaders.h"
#include "engine/studio/timeline/ActionTimeline.h"
#include "engine/studio/timeline/ActionTimelineCache.h"
#include "engine/studio/timeline/ActionTimelineNode.h"
#include "engine/studio/timeline/Frame.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

// Compares what the studio registration leaves in the Lua registry, in the ccs table and in the
// two type-name maps with a table of expected rows, then checks how method lookup and type tests
// follow the recorded bases. The first test calls the function declared here directly, because the
// module entry would add its hand-written methods to the counts. The second test calls that entry
// and works with live objects. Both send Lua chunks as text and compare the results as one
// comma-separated string, so registration has to come before the first chunk.
int lua_veng_studio_define_classes(lua_State* L);

namespace {

class StudioRegistrationTest : public bindings_test::LuaCallTest {
protected:
    StudioRegistrationTest() : LuaCallTest("") {}
};

// The registration alone (the module entry adds hand-written methods after it).
TEST_F(StudioRegistrationTest, EveryClassIsRegisteredInOrderAfterItsBase) {
    struct Row {
        // Bare name without the module: it is the field in ccs and the key of the class-name map,
        // while the loop puts "ccs." in front to get the Lua type name.
        const char* name;
        // The direct base with its module prefix, since bases come from both cc and ccs. The text
        // is pasted between quotes as a key into tolua_super.
        const char* base;  // "" for none
        // Held by reference because std::type_info cannot be copied. The object that typeid yields
        // lives until the program ends, so the rows can keep referring to it.
        const std::type_info& type;
        // Whether the class table itself holds "new". One that is merely inherited counts as
        // false, as for BatchNode, whose base cc.Node has one.
        bool hasNew;
        // Functions stored in the class table itself, with "new" and "create" among them:
        // ParticleDisplayData has 2 even though it adds no further method. Inherited methods are
        // left out.
        int methods;
    };
    // A base needs no row of its own. ccs.ProcessBase is named by Tween and ArmatureAnimation but
    // is not listed, and the base check still works because it only looks for the name in
    // tolua_super. A binding that gains or loses a method needs its row changed and the total of
    // 450 below as well.
    const Row rows[] = {
        {"ActionTimelineNode", "cc.Node", typeid(veng::ActionTimelineNode), true, 7},
        {"ActionFrame", "cc.Ref", typeid(veng::ActionFrame), true, 11},
        {"ActionRotationFrame", "ccs.ActionFrame", typeid(veng::ActionRotationFrame), true, 4},
        {"Frame", "cc.Ref", typeid(veng::Frame), false, 15},
        {"BlendFuncFrame", "ccs.Frame", typeid(veng::BlendFuncFrame), true, 4},
        {"ScaleFrame", "ccs.Frame", typeid(veng::ScaleFrame), true, 7},
        {"Tween", "ccs.ProcessBase", typeid(veng::Tween), true, 8},
        {"ContourData", "cc.Ref", typeid(veng::ContourData), true, 4},
        {"ComAudio", "cc.Component", typeid(veng::ComAudio), false, 28},
        {"ActionTimeline", "cc.Action", typeid(veng::ActionTimeline), true, 27},
        {"InnerActionFrame", "ccs.Frame", typeid(veng::InnerActionFrame), true, 12},
        {"ActionTimelineData", "cc.Ref", typeid(veng::ActionTimelineData), true, 5},
        {"DisplayData", "cc.Ref", typeid(veng::DisplayData), true, 4},
        {"ArmatureDisplayData", "ccs.DisplayData", typeid(veng::ArmatureDisplayData), true, 2},
        {"MovementData", "cc.Ref", typeid(veng::MovementData), true, 4},
        {"ArmatureDataManager", "cc.Ref", typeid(veng::ArmatureDataManager), false, 19},
        {"ColorFrame", "ccs.Frame", typeid(veng::ColorFrame), true, 4},
        {"BatchNode", "cc.Node", typeid(veng::BatchNode), false, 1},
        {"BaseData", "cc.Ref", typeid(veng::BaseData), true, 4},
        {"FrameData", "ccs.BaseData", typeid(veng::FrameData), true, 3},
        {"Timeline", "cc.Ref", typeid(veng::Timeline), true, 15},
        {"ComController", "cc.Component", typeid(veng::ComController), true, 3},
        {"BoneData", "ccs.BaseData", typeid(veng::BoneData), true, 5},
        {"ComRender", "cc.Component", typeid(veng::ComRender), false, 4},
        {"SkewFrame", "ccs.Frame", typeid(veng::SkewFrame), true, 6},
        {"RotationSkewFrame", "ccs.SkewFrame", typeid(veng::RotationSkewFrame), true, 2},
        {"ParticleDisplayData", "ccs.DisplayData", typeid(veng::ParticleDisplayData), true, 2},
        {"ActionFadeFrame", "ccs.ActionFrame", typeid(veng::ActionFadeFrame), true, 4},
        {"VisibleFrame", "ccs.Frame", typeid(veng::VisibleFrame), true, 4},
        {"PositionFrame", "ccs.Frame", typeid(veng::PositionFrame), true, 8},
        {"RotationFrame", "ccs.Frame", typeid(veng::RotationFrame), true, 4},
        {"ArmatureData", "cc.Ref", typeid(veng::ArmatureData), true, 5},
        {"ActionObject", "cc.Ref", typeid(veng::ActionObject), true, 18},
        {"Skin", "cc.Sprite", typeid(veng::Skin), true, 8},
        {"MovementBoneData", "cc.Ref", typeid(veng::MovementBoneData), true, 5},
        {"EventFrame", "ccs.Frame", typeid(veng::EventFrame), true, 5},
        {"DisplayManager", "cc.Ref", typeid(veng::DisplayManager), true, 20},
        {"GUIReader", "cc.Ref", typeid(veng::GUIReader), false, 7},
        {"ArmatureAnimation", "ccs.ProcessBase", typeid(veng::ArmatureAnimation), true, 15},
        {"Armature", "cc.Node", typeid(veng::Armature), true, 24},
        {"SpriteDisplayData", "ccs.DisplayData", typeid(veng::SpriteDisplayData), true, 3},
        {"ActionManagerEx", "cc.Ref", typeid(veng::ActionManagerEx), false, 6},
        {"Bone", "cc.Node", typeid(veng::Bone), true, 35},
        {"ZOrderFrame", "ccs.Frame", typeid(veng::ZOrderFrame), true, 4},
        {"ActionTintFrame", "ccs.ActionFrame", typeid(veng::ActionTintFrame), true, 4},
        {"TextureData", "cc.Ref", typeid(veng::TextureData), true, 5},
        {"ActionMoveFrame", "ccs.ActionFrame", typeid(veng::ActionMoveFrame), true, 4},
        {"SceneReader", "", typeid(veng::SceneReader), false, 7},
        {"ActionTimelineCache", "", typeid(veng::ActionTimelineCache), false, 11},
        {"AlphaFrame", "ccs.Frame", typeid(veng::AlphaFrame), true, 4},
        {"AnimationData", "cc.Ref", typeid(veng::AnimationData), true, 5},
        {"AnchorPointFrame", "ccs.Frame", typeid(veng::AnchorPointFrame), true, 4},
        {"ActionScaleFrame", "ccs.ActionFrame", typeid(veng::ActionScaleFrame), true, 6},
        {"TextureFrame", "ccs.Frame", typeid(veng::TextureFrame), true, 4},
        {"ComAttribute", "cc.Component", typeid(veng::ComAttribute), false, 11},
    };
    // Has to run before the loop, which reads the maps, the registry and the ccs table that this
    // call fills.
    lua_veng_studio_define_classes(L);
    // An assertion that ends the test at once, so a row dropped from the table is reported before
    // any of the per-class checks.
    ASSERT_EQ(55u, std::size(rows));
    int methods = 0, withNew = 0, classes = 0;
    for (const Row& row : rows) {
        const std::string lua = std::string("ccs.") + row.name;
        // The key is the compiler's own spelling of the type name, so the row takes it from typeid
        // rather than writing it out; the spelling differs between compilers.
        EXPECT_EQ(lua, luaTypeByRttiName(L)[row.type.name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[row.name]);
        // The class's own functions (no metamethods, no tolua++ fields), its
        // "new" and its direct base as tolua++ records them.
        // Without a base, no registered Lua class is among its bases.
        const std::string base = *row.base ? "reg.tolua_super[class]['" + std::string(row.base) + "']"
                                           : "(function() for k in pairs(reg.tolua_super[class] or {}) do "
                                             "if reg[k] and k ~= 'tolua_commonclass' and not k:find('^const "
                                             "') then return false end end "
                                             "return true end)()";
        // For Frame the expected text is "15, false, true". The chunk iterates with pairs and asks
        // for "new" with rawget, and neither follows the metatable, so inherited entries cannot
        // raise the count or stand in for a missing "new". A plain class.new would find the base's
        // and hide the difference.
        EXPECT_EQ(std::to_string(row.methods) + ", " + (row.hasNew ? "true" : "false") + ", true",
                  run("local reg = debug.getregistry() local class = ccs." + std::string(row.name) +
                      " local n = 0 for k, v in pairs(class) do "
                      "if type(v) == 'function' and not k:find('^[_.]') then n = n + 1 end end "
                      "return n, rawget(class, 'new') ~= nil, " +
                      base))
            << lua;
        // Adds up the expected figure, not one read from Lua, so the total checks the table
        // itself: a count changed in one row fails below until the total is changed too.
        methods += row.methods;
        withNew += row.hasNew ? 1 : 0;
        // Compared at the end with the number of keys in ccs. With each row already found there,
        // an equal count means no further key exists, whether a class, a function or a constant.
        ++classes;
    }
    EXPECT_EQ(450, methods);
    // The other ten rows, among them Frame, GUIReader and SceneReader, are expected to have no
    // "new" of their own.
    EXPECT_EQ(45, withNew);
    // Nothing else is registered in "ccs" by the registration.
    EXPECT_EQ(std::to_string(classes), run("local n = 0 for _ in pairs(ccs) do n = n + 1 end return n"));
}

// Follows the bases from three sides: the flattened tolua_super record, where RotationSkewFrame
// lists SkewFrame, Frame and cc.Ref alike; argument tests that accept a derived object; and method
// lookup through class tables. The lookup stops where a base has no entries to offer, so retain is
// nil on ArmatureAnimation, and calling "new" on ccs.Frame raises an error that pcall turns into
// false.
TEST_F(StudioRegistrationTest, InheritanceFollowsTheRegisteredBases) {
    lua_veng_studio_open(L);
    // Each pair is a chunk and its expected results in order. rawequal compares the userdata
    // themselves without any __eq metamethod, so true means the very same Lua value came back.
    expectTable({
        {"local r = debug.getregistry() local super = r.tolua_super[r['ccs.RotationSkewFrame']] "
         "return super['ccs.SkewFrame'], super['ccs.Frame'], super['cc.Ref']",
         "true, true, true"},
        // An argument test for cc.Ref and for ccs.Frame passes a RotationSkewFrame.
        {"local f = ccs.RotationSkewFrame:create() local n = cc.Node:create() "
         "local t = ccs.Timeline:create() t:addFrame(f) "
         "return rawequal(n:setUserObject(f), n), tolua.type(t:getFrames()[1]), f:getSkewX(), "
         "f:getFrameIndex()",
         "true, ccs.RotationSkewFrame, 0, 0"},
        // Pushed under its own class, also where the binding names ccs.Frame.
        {"local t = ccs.Timeline:create() t:addFrame(ccs.EventFrame:create()) "
         "return tolua.type(t:getFrames()[1]), tolua.type(t:getFrames()[1]:clone())",
         "ccs.EventFrame, ccs.EventFrame"},
        {"return (pcall(function() return ccs.ActionTimelineCache:new() end)), "
         "(pcall(function() return ccs.Frame:new() end)), (pcall(function() return ccs.ActionManagerEx:new() "
         "end))",
         "false, false, false"},
        // Class tables find their bases' entries as objects do: ccs.BatchNode
        // has no "new" of its own and builds a plain node with cc.Node's.
        {"local n = ccs.BatchNode:new() return tolua.type(n), rawget(ccs.BatchNode, 'new'), "
         "ccs.SpriteDisplayData:create():changeDisplayToTexture('a.png'), "
         "rawequal(ccs.Skin:create().addChild, cc.Node.addChild), "
         "rawequal(ccs.SpriteDisplayData.changeDisplayToTexture, ccs.DisplayData.changeDisplayToTexture)",
         "cc.Node, nil, a, true, true"},
        // The player and the tween reach only their own methods.
        {"return ccs.ArmatureAnimation.retain, ccs.Tween.release, ccs.ArmatureAnimation:new().retain",
         "nil, nil, nil"},
    });
}

}  // namespace
