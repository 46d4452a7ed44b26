// The timeline keyframes of the studio module ("ccs") from Lua: their
// registration, the values they keep at their declared types, clone keeping
// the frame's class, and the node and timeline that a frame only watches.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "bindings/lua_module_entries.h"
#include "engine/studio/timeline/Frame.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Runs short Lua scripts against the studio module's keyframe classes and compares their joined
// results with expected strings. SetUp opens the module on the base fixture's state; run then
// takes one script, and expectTable a list of scripts with their results. Globals set by one run
// are still there for the next in the same test, which the node test needs because it drains the
// pool between two scripts. The last test does without Lua and holds the engine's frame to the
// same rule for its timeline.
class TimelineFrameBindingsTest : public bindings_test::LuaCallTest {
protected:
    TimelineFrameBindingsTest() : LuaCallTest("") {}

    void SetUp() override {
        // The base goes first: the studio classes are registered over cc.Ref, and the scripts also
        // use cc.Node, which nothing in this class opens.
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
    }
};

// Each class's Lua methods, "new" included, as its registration adds them.
TEST_F(TimelineFrameBindingsTest, EveryFrameClassIsRegisteredAfterItsBase) {
    struct Case {
        // A reference, since type_info can't be copied; what typeid names lives until the program
        // ends.
        const std::type_info& type;
        // Without the "ccs." prefix: it serves as a lookup key as it stands, and the prefix is
        // added where the Lua name is needed.
        const char* name;
        // The full Lua name, prefix included, because tolua_super is keyed by it.
        const char* base;
        // Counts the functions in the class's own table, not inherited ones: RotationSkewFrame has
        // 2 although it also answers to SkewFrame's methods.
        int methods;
    };
    const Case cases[] = {
        {typeid(veng::Frame), "Frame", "cc.Ref", 15},
        {typeid(veng::AlphaFrame), "AlphaFrame", "ccs.Frame", 4},
        {typeid(veng::AnchorPointFrame), "AnchorPointFrame", "ccs.Frame", 4},
        {typeid(veng::BlendFuncFrame), "BlendFuncFrame", "ccs.Frame", 4},
        {typeid(veng::ColorFrame), "ColorFrame", "ccs.Frame", 4},
        {typeid(veng::EventFrame), "EventFrame", "ccs.Frame", 5},
        {typeid(veng::InnerActionFrame), "InnerActionFrame", "ccs.Frame", 12},
        {typeid(veng::PositionFrame), "PositionFrame", "ccs.Frame", 8},
        {typeid(veng::RotationFrame), "RotationFrame", "ccs.Frame", 4},
        {typeid(veng::ScaleFrame), "ScaleFrame", "ccs.Frame", 7},
        {typeid(veng::SkewFrame), "SkewFrame", "ccs.Frame", 6},
        {typeid(veng::RotationSkewFrame), "RotationSkewFrame", "ccs.SkewFrame", 2},
        {typeid(veng::TextureFrame), "TextureFrame", "ccs.Frame", 4},
        {typeid(veng::VisibleFrame), "VisibleFrame", "ccs.Frame", 4},
        {typeid(veng::ZOrderFrame), "ZOrderFrame", "ccs.Frame", 4},
    };
    int total = 0;
    for (const Case& c : cases) {
        const std::string lua = std::string("ccs.") + c.name;
        // The name of the C++ type and the bare class name must both lead to the same Lua name, so
        // veng::AlphaFrame and "AlphaFrame" each give "ccs.AlphaFrame".
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.type.name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.name]);
        // The script yields two results: whether the base is among the ancestors tolua_super lists
        // for the class, and how many functions the class table holds. Keys starting with "_" or
        // "." are passed over, which leaves out metamethods such as __index.
        EXPECT_EQ("true, " + std::to_string(c.methods),
                  run("local reg = debug.getregistry() local class = ccs." + std::string(c.name) +
                      " local n = 0 for k, v in pairs(class) do "
                      "if type(v) == 'function' and not k:find('^[_.]') then n = n + 1 end end "
                      "return reg.tolua_super[class]['" +
                      c.base + "'], n"))
            << lua;
        total += c.methods;
    }
    // Sums the expected counts above, not those read from Lua, so adding or dropping a row or
    // changing a count has to be matched here.
    EXPECT_EQ(87, total);
}

// Numbers come back as the declared type holds them: an alpha of 300 wraps to 300 - 256 = 44, a
// frame index of -1 reads as the unsigned 4294967295, and an inner action's start of 3.9 is cut to
// 3 while its end keeps -2. An easing list drops what isn't a number, so {0.5, true, 2} has two
// entries left.
TEST_F(TimelineFrameBindingsTest, FramesKeepTheirValuesAtTheDeclaredTypes) {
    expectTable({
        {"local f = ccs.AlphaFrame:create() f:setAlpha(300) return f:getAlpha()", "44"},
        {"local f = ccs.AlphaFrame:create() f:setFrameIndex(-1) return f:getFrameIndex()", "4294967295"},
        {"local f = ccs.AlphaFrame:create() f:setEasingParams({0.5, true, 2}) local e = f:getEasingParams() "
         "return #e, e[1], e[2]",
         "2, 0.5, 2"},
        {"local f = ccs.ScaleFrame:create() f:setScale(2) return f:getScaleX(), f:getScaleY()", "2, 2"},
        {"local f = ccs.ScaleFrame:new() f:setScaleX(3) return f:getScaleX(), f:getScaleY()", "3, 1"},
        // The tween type is the engine's enumeration, passed on unchecked.
        {"local f = ccs.ZOrderFrame:create() f:setTweenType(12345) local a = f:getTweenType() "
         "f:setTweenType(-1) return a, f:getTweenType()",
         "12345, -1"},
        {"local f = ccs.ColorFrame:create() f:setColor({r = 300, g = 2, b = 3}) local c = f:getColor() "
         "return c.r, c.g, c.b",
         "44, 2, 3"},
        {"local f = ccs.BlendFuncFrame:create() f:setBlendFunc({src = 1, dst = 771}) local b = "
         "f:getBlendFunc() "
         "return b.src, b.dst",
         "1, 771"},
        {"local f = ccs.AnchorPointFrame:create() f:setAnchorPoint({x = 0.5, y = 1}) local p = "
         "f:getAnchorPoint() "
         "return p.x, p.y",
         "0.5, 1"},
        {"local f = ccs.PositionFrame:create() f:setX(3):setY(4) local p = f:getPosition() "
         "return f:getX(), f:getY(), p.x, p.y",
         "3, 4, 3, 4"},
        {"local f = ccs.InnerActionFrame:create() f:setInnerActionType(2) f:setStartFrameIndex(3.9) "
         "f:setEndFrameIndex(-2) return f:getInnerActionType(), f:getStartFrameIndex(), f:getEndFrameIndex()",
         "2, 3, -2"},
        {"local f = ccs.EventFrame:create() f:setEvent('hit') return f:getEvent(), f:isEnterWhenPassed()",
         "hit, true"},
        {"local f = ccs.VisibleFrame:create() f:setVisible(false) return f:isVisible(), f:isTween()",
         "false, true"},
        {"local f = ccs.TextureFrame:create() f:setTextureName(7) return f:getTextureName()", "7"},
        {"local f = ccs.RotationFrame:create() return rawequal(f:apply(0.5), f), f:getRotation()", "true, 0"},
    });
}

// A wrong count is reported under the Lua class and method, without counting self; a wrong type is
// reported under the C function. An inherited method names the class that defines it, hence
// Frame_setEasingParams for an AlphaFrame. The text must match to the last character: create's
// count message ends in a newline and a space, the others in a space and a newline.
TEST_F(TimelineFrameBindingsTest, FailuresRaiseTheirMessages) {
    // In the last row the parentheses round each pcall keep just its first result; without them
    // the final error message would join the output.
    expectTable({
        {"local f = ccs.AlphaFrame:create() return err(f.setEasingParams, f, 5)",
         "invalid arguments in function 'lua_veng_studio_Frame_setEasingParams'"},
        {"return err(ccs.AlphaFrame.create, ccs.AlphaFrame, 1)",
         "ccs.AlphaFrame:create has wrong number of arguments: 1, was expecting 0\n "},
        {"return err(ccs.AlphaFrame.new, ccs.AlphaFrame, 1)",
         "ccs.AlphaFrame:AlphaFrame has wrong number of arguments: 1, was expecting 0 \n"},
        {"local f = ccs.AlphaFrame:create() return err(f.setAlpha, f)",
         "ccs.AlphaFrame:setAlpha has wrong number of arguments: 0, was expecting 1 \n"},
        {"local f = ccs.AlphaFrame:create() return err(f.setAlpha, f, 'x')",
         "invalid arguments in function 'lua_veng_studio_AlphaFrame_setAlpha'"},
        // Only a timeline (or nil) passes as a frame's timeline.
        {"local f = ccs.AlphaFrame:create() return err(f.setTimeline, f, cc.Node:create())",
         "invalid arguments in function 'lua_veng_studio_Frame_setTimeline'"},
        {"local f = ccs.AlphaFrame:create() f:setTimeline(nil) return f:getTimeline()", "nil"},
        // Self is tested: a frame of another kind is refused.
        {"return err(ccs.AlphaFrame.getAlpha, ccs.ColorFrame:create())",
         "invalid 'self' in function 'lua_veng_studio_AlphaFrame_getAlpha'"},
        // ccs.Frame makes nothing: neither it nor cc.Ref has "new" or "create".
        {"return ccs.Frame.new, ccs.Frame.create, (pcall(function() return ccs.Frame:new() end)), "
         "(pcall(function() return ccs.Frame:create() end))",
         "nil, nil, false, false"},
    });
}

TEST_F(TimelineFrameBindingsTest, CloneAndCreatorsKeepTheFramesOwnClass) {
    // The concrete classes only: ccs.Frame has no create or new to call.
    for (const char* name : {"AlphaFrame", "AnchorPointFrame", "BlendFuncFrame", "ColorFrame", "EventFrame",
                             "InnerActionFrame", "PositionFrame", "RotationFrame", "ScaleFrame", "SkewFrame",
                             "RotationSkewFrame", "TextureFrame", "VisibleFrame", "ZOrderFrame"}) {
        const std::string lua = std::string("ccs.") + name;
        // clone returns a base pointer in C++, so the class Lua reports must come from the object
        // itself. A clone pushed as its declared type would read "ccs.Frame" here.
        EXPECT_EQ(lua + ", " + lua + ", " + lua,
                  run("local f = " + lua + ":create() return tolua.type(f), tolua.type(" + lua +
                      ":new()), tolua.type(f:clone())"));
    }
    // Beyond the class, a clone carries the values, both the frame's own and those of its bases
    // (index, tween flag, easing), and is a separate object, as rawequal's false shows.
    expectTable({
        {"local f = ccs.PositionFrame:create() f:setPosition({x = 3, y = 4}) f:setFrameIndex(7) "
         "f:setTween(false) "
         "f:setEasingParams({1, 2}) local c = f:clone() local p = c:getPosition() "
         "return tolua.type(c), p.x, p.y, c:getFrameIndex(), c:isTween(), #c:getEasingParams(), rawequal(c, "
         "f)",
         "ccs.PositionFrame, 3, 4, 7, false, 2, false"},
        {"local f = ccs.RotationSkewFrame:create() f:setSkewX(5) f:setFrameIndex(2) local c = f:clone() "
         "return tolua.type(f), f:getSkewX(), f:getFrameIndex(), tolua.type(c), c:getSkewX()",
         "ccs.RotationSkewFrame, 5, 2, ccs.RotationSkewFrame, 5"},
        {"local f = ccs.EventFrame:create() f:setEvent('hit') return f:clone():getEvent()", "hit"},
    });
}

// The node is the timeline's, not the frame's: the frame does not keep it
// alive and forgets it when it goes.
TEST_F(TimelineFrameBindingsTest, AFrameOnlyWatchesItsNode) {
    // The frame and node are globals so that the later scripts can reach them. The frame is
    // retained to outlive the pool, while the node is left with the pool's reference alone; its
    // count of 1 after setNode shows that the frame took none.
    ASSERT_EQ(
        "true, 1",
        run("frame = ccs.ZOrderFrame:create() frame:retain() node = cc.Node:create() frame:setNode(node) "
            "return rawequal(frame:getNode(), node), node:getReferenceCount()"));
    // Drops the node's only reference, which destroys it.
    bindings_test::drainPool();
    // The Lua value for the node outlives the object, so isnull is asked of it, while getNode must
    // give nil and not a stale pointer.
    EXPECT_EQ("nil, true", run("return frame:getNode(), tolua.isnull(node)"));
    // Balances the retain above, and comes before the global is cleared because the call goes
    // through it.
    EXPECT_EQ("", run("frame:release() frame = nil node = nil"));
}

TEST(TimelineFrameTest, AFrameOnlyWatchesItsTimeline) {
    auto* frame = veng::ScaleFrame::create();
    // Keeps the frame past the drain below, which would otherwise take it along with the timeline.
    frame->retain();
    auto* timeline = veng::Timeline::create();
    frame->setTimeline(timeline);
    EXPECT_EQ(timeline, frame->getTimeline());
    // The one reference is the pool's: setTimeline added none.
    EXPECT_EQ(1u, timeline->getReferenceCount());
    auto* copy = static_cast<veng::ScaleFrame*>(frame->clone());
    // A clone starts outside any timeline, even when its original is in one.
    EXPECT_EQ(nullptr, copy->getTimeline());
    bindings_test::drainPool();  // the timeline goes, the retained frame stays
    // Compared with null, since the timeline pointer is dangling by now and must not be used.
    EXPECT_EQ(nullptr, frame->getTimeline());
    frame->release();
}

}  // namespace
