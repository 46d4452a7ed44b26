// ccui.Layout, the boxes, the layout parameters and ccui.LayoutComponent
// from Lua: background state at its declared types, the creators'
// signatures and messages, parameters cloned into their own class, and the
// component a node keeps.
#include <gtest/gtest.h>

#include "tests/bindings/UiModuleTest.h"

namespace {

// Rows list their values with a comma and a space between them, so these helpers join the parts of
// one value more tightly: "2, 1,0, 0,0,9" is a number, a point and a colour. fresh clears the
// recorded calls, makes one call and returns its result. In "fresh(...) and
// 'Layout::setBackGroundImage'" a setter that returns its object lets the name through to called,
// which then reports that call alone. The varargs keep a trailing nil, so it still counts as an
// argument.
const char* kLayoutPrelude =
    "local function size(s) return s.width .. 'x' .. s.height end\n"
    "local function point(p) return p.x .. ',' .. p.y end\n"
    "local function colour(c) return c.r .. ',' .. c.g .. ',' .. c.b end\n"
    "local function fresh(f, ...) forgetCalls() return f(...) end\n"
    "local l = ccui.Layout:create()\n";

// Supplies the helpers and the layout l to the tests below. As locals they are visible only to
// text compiled together with them.
class LayoutBindingsTest : public bindings_test::UiModuleTest {
protected:
    LayoutBindingsTest() : UiModuleTest(kLayoutPrelude) {}
};

// Setters return the layout, which is what lets the rows chain them and read back at the end. The
// plain colour and the gradient's two colours are stored apart: after both forms of
// setBackGroundColor, the first still reads 1,2,3 while start and end read 4,0,0 and 0,44,0.
TEST_F(LayoutBindingsTest, LayoutKeepsItsBackgroundAtItsTypes) {
    // Numbers are narrowed to the declared type: 128.9 drops its fraction to 128, and 300 keeps
    // its low byte, 44. For the image, nil stands for an empty file name and a missing second
    // argument for 0. setBackGroundColor is overloaded, so a wrong type ends in the count message,
    // even as "1, was expecting 1"; setBackGroundImage names the function instead. The cap insets
    // are checked by their sum, 1 + 2 + 3 + 4 = 10.
    expectTable({
        {"return called(fresh(l.setBackGroundImage, l, 'bg.png') and 'Layout::setBackGroundImage'), "
         "called(fresh(l.setBackGroundImage, l, 'bg.png', 1) and 'Layout::setBackGroundImage'), "
         "called(fresh(l.setBackGroundImage, l, nil) and 'Layout::setBackGroundImage')",
         "Layout::setBackGroundImage(\"bg.png\", 0), Layout::setBackGroundImage(\"bg.png\", 1), "
         "Layout::setBackGroundImage(\"\", 0)"},
        {"return err(l.setBackGroundImage, l), err(l.setBackGroundImage, l, {}), "
         "err(l.setBackGroundImage, l, 'a', 1, 2)",
         "ccui.Layout:setBackGroundImage has wrong number of arguments: 0, was expecting 1 \n, "
         "invalid arguments in function 'lua_veng_ui_Layout_setBackGroundImage', "
         "ccui.Layout:setBackGroundImage has wrong number of arguments: 3, was expecting 1 \n"},
        // One colour, or a gradient's start and end.
        {"l:setBackGroundColor({r = 1, g = 2, b = 3}):setBackGroundColor({r = 4}, {g = 300})\n"
         "return colour(l:getBackGroundColor()), colour(l:getBackGroundStartColor()), "
         "colour(l:getBackGroundEndColor())",
         "1,2,3, 4,0,0, 0,44,0"},
        {"return err(l.setBackGroundColor, l, {r = 1}, 5), err(l.setBackGroundColor, l, 5), "
         "err(l.setBackGroundColor, l)",
         "ccui.Layout:setBackGroundColor has wrong number of arguments: 2, was expecting 1 \n, "
         "ccui.Layout:setBackGroundColor has wrong number of arguments: 1, was expecting 1 \n, "
         "ccui.Layout:setBackGroundColor has wrong number of arguments: 0, was expecting 1 \n"},
        {"return l:getBackGroundColorOpacity(), "
         "l:setBackGroundColorOpacity(300):getBackGroundColorOpacity(), "
         "l:setBackGroundColorOpacity(128.9):getBackGroundColorOpacity(), "
         "l:setBackGroundImageOpacity(300):getBackGroundImageOpacity(), "
         "l:setBackGroundImageOpacity(128.9):getBackGroundImageOpacity()",
         "255, 44, 128, 44, 128"},
        {"l:setBackGroundColorType(2):setBackGroundColorVector({x = 1}):setBackGroundImageColor({b = 9})\n"
         "l:setBackGroundImageCapInsets({x = 1, y = 2, width = 3, height = "
         "4}):setBackGroundImageScale9Enabled(true)\n"
         "local r = l:getBackGroundImageCapInsets()\n"
         "return l:getBackGroundColorType(), point(l:getBackGroundColorVector()), "
         "colour(l:getBackGroundImageColor()), r.x + r.y + r.width + r.height, "
         "l:isBackGroundImageScale9Enabled(), size(l:getBackGroundImageTextureSize())",
         "2, 1,0, 0,0,9, 10, true, 0x0"},
        {"l:setClippingEnabled(true):setClippingType(1):setLoopFocus(true):setPassFocusToChild(false)\n"
         "l:setLayoutType(2):removeBackGroundImage():requestDoLayout():forceDoLayout()\n"
         "return l:isClippingEnabled(), l:getClippingType(), l:isLoopFocus(), l:isPassFocusToChild(), "
         "l:getLayoutType()",
         "true, 1, true, false, 2"},
        {"return tolua.type(ccui.Layout:new()), tolua.type(ccui.Layout:createInstance()), "
         "err(ccui.Layout.create, ccui.Layout, 1), err(ccui.Layout.createInstance, ccui.Layout, 1)",
         "ccui.Layout, ccui.Layout, ccui.Layout:create has wrong number of arguments: 1, was expecting 0\n , "
         "ccui.Layout:createInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"l:setBackGroundColor({r = 7}):setBackGroundColorOpacity(9):setBackGroundImage('i.png')\n"
         "local c = l:clone()\n"
         "return tolua.type(c), colour(c:getBackGroundColor()), c:getBackGroundColorOpacity()",
         "ccui.Layout, 7,0,0, 9"},
    });
}

// Each box sets its layout type by itself, without a call to setLayoutType: 1 for VBox, 2 for HBox
// and 3 for RelativeBox. A clone keeps the class of the box.
TEST_F(LayoutBindingsTest, BoxesAreLayoutsOfTheirType) {
    // The size is optional in create, yet the message for any bad call says 0 were expected. new
    // reports its errors under the constructor's name, which gives RelativeBox:RelativeBox.
    expectTable({
        {"local b = ccui.HBox:create({width = 100, height = 40})\n"
         "return tolua.type(b), size(b:getContentSize()), b:getLayoutType(), tolua.type(ccui.HBox:create())",
         "ccui.HBox, 100x40, 2, ccui.HBox"},
        {"return err(ccui.HBox.create, ccui.HBox, 5), err(ccui.VBox.create, ccui.VBox, {}, 1), "
         "err(ccui.RelativeBox.new, ccui.RelativeBox, 1)",
         "ccui.HBox:create has wrong number of arguments: 1, was expecting 0, "
         "ccui.VBox:create has wrong number of arguments: 2, was expecting 0, "
         "ccui.RelativeBox:RelativeBox has wrong number of arguments: 1, was expecting 0 \n"},
        {"local v, r = ccui.VBox:new(), ccui.RelativeBox:create()\n"
         "return v:initWithSize({width = 5, height = 6}), size(v:getContentSize()), v:getLayoutType(), "
         "r:getLayoutType(), tolua.type(r:clone()), err(v.initWithSize, v, 5)",
         "true, 5x6, 1, 3, ccui.RelativeBox, invalid arguments in function 'lua_veng_ui_VBox_initWithSize'"},
    });
}

// clone makes a new object of the same class and carries the values over, while
// createCloneInstance gives only an empty one of that class: gravity 3 survives the first and is 0
// after the second.
TEST_F(LayoutBindingsTest, ParametersCloneIntoTheirOwnClass) {
    // In the second row the local fresh is a string that hides the helper; both names start empty,
    // so it reads "string::". setAlign(5.9) stores 5. Copying from a relative parameter leaves a
    // linear one's gravity at 0, and copying from nil leaves align at 2. The copyProperties
    // messages name LayoutParameter, since the subclasses inherit the function from there.
    expectTable({
        {"local p = ccui.LinearLayoutParameter:create():setGravity(3)\n"
         "local c = p:clone()\n"
         "return tolua.type(c), c:getGravity(), c:getLayoutType(), rawequal(c, p), "
         "tolua.type(p:createCloneInstance()), p:createCloneInstance():getGravity()",
         "ccui.LinearLayoutParameter, 3, 1, false, ccui.LinearLayoutParameter, 0"},
        {"local p = ccui.RelativeLayoutParameter:create()\n"
         "local fresh = type(p:getRelativeName()) .. ':' .. p:getRelativeName() .. ':' .. "
         "p:getRelativeToWidgetName()\n"
         "p:setAlign(5.9):setRelativeName('me'):setRelativeToWidgetName('you')\n"
         "local c = p:clone()\n"
         "return fresh, tolua.type(c), c:getAlign(), c:getRelativeName(), c:getRelativeToWidgetName(), "
         "c:getLayoutType()",
         "string::, ccui.RelativeLayoutParameter, 5, me, you, 2"},
        // copyProperties takes what the two classes share; nil passes null.
        {"local p = ccui.RelativeLayoutParameter:create():setAlign(2)\n"
         "local q = ccui.RelativeLayoutParameter:new():copyProperties(p)\n"
         "return q:getAlign(), rawequal(q:copyProperties(nil), q), q:getAlign(), "
         "ccui.LinearLayoutParameter:create():copyProperties(p):getGravity(), "
         "err(q.copyProperties, q, ccui.Widget:create()), err(q.copyProperties, q)",
         "2, true, 2, 0, invalid arguments in function 'lua_veng_ui_LayoutParameter_copyProperties', "
         "ccui.LayoutParameter:copyProperties has wrong number of arguments: 0, was expecting 1 \n"},
        {"local p = ccui.LayoutParameter:create()\n"
         "return tolua.type(p), p:getLayoutType(), tolua.type(p:clone()), "
         "tolua.type(ccui.LayoutParameter:new())",
         "ccui.LayoutParameter, 0, ccui.LayoutParameter, ccui.LayoutParameter"},
        // A widget's parameter reaches Lua under its class; a widget's clone
        // carries a copy.
        {"local w = "
         "ccui.Widget:create():setLayoutParameter(ccui.LinearLayoutParameter:create():setGravity(4))\n"
         "local c = w:clone():getLayoutParameter()\n"
         "return tolua.type(w:getLayoutParameter()), tolua.type(c), c:getGravity(), "
         "rawequal(c, w:getLayoutParameter())",
         "ccui.LinearLayoutParameter, ccui.LinearLayoutParameter, 4, false"},
    });
}

// Binding the same node twice must return the same component, not a second one, and that component
// knows the node as its owner. Binding nil is no error and returns nil.
TEST_F(LayoutBindingsTest, ANodeKeepsOneLayoutComponent) {
    // A numeric string converts, so '12' is taken as 12 while 'x' is refused. The percent size is
    // a point whose x is the width and y the height, so {y = 0.5} reads back as 0 and 0.5.
    // setSizeWidth changes one side only: 3 by 4 becomes 5x4. The edge 1.9 is cut to 1.
    expectTable({
        {"local b = ccui.Button:create()\n"
         "local c = ccui.LayoutComponent:bindLayoutComponent(b)\n"
         "return tolua.type(c), rawequal(c, ccui.LayoutComponent:bindLayoutComponent(b)), "
         "rawequal(c:getOwner(), b), ccui.LayoutComponent:bindLayoutComponent(nil)",
         "ccui.LayoutComponent, true, true, nil"},
        {"return err(ccui.LayoutComponent.bindLayoutComponent, ccui.LayoutComponent, 5), "
         "err(ccui.LayoutComponent.bindLayoutComponent, ccui.LayoutComponent)",
         "invalid arguments in function 'lua_veng_ui_LayoutComponent_bindLayoutComponent', "
         "ccui.LayoutComponent:bindLayoutComponent has wrong number of arguments: 0, was expecting 1\n "},
        {"local c = ccui.LayoutComponent:create()\n"
         "c:setLeftMargin('12'):setPercentContentSize({y = 0.5}):setHorizontalEdge(1.9):setVerticalEdge(2)\n"
         "return c:getLeftMargin(), point(c:getPercentContentSize()), c:getHorizontalEdge(), "
         "c:getVerticalEdge(), "
         "c:getPercentWidth(), c:getPercentHeight()",
         "12, 0,0.5, 1, 2, 0, 0.5"},
        {"local c = ccui.LayoutComponent:new()\n"
         "c:setSize({width = 3, height = 4}):setSizeWidth(5):setPosition({x = 1}):setAnchorPosition({y = "
         "1})\n"
         "c:setPositionPercentX(0.25):setPositionPercentXEnabled(true):setStretchHeightEnabled(true)\n"
         "c:setUsingPercentContentSize(true):setActiveEnabled(false):setPercentOnlyEnabled(true):"
         "refreshLayout()\n"
         "return size(c:getSize()), c:getSizeHeight(), point(c:getPosition()), point(c:getAnchorPosition()), "
         "c:getPositionPercentX(), c:isPositionPercentXEnabled(), c:isStretchHeightEnabled(), "
         "c:isStretchWidthEnabled(), c:getUsingPercentContentSize()",
         "5x4, 4, 1,0, 0,1, 0.25, true, true, false, true"},
        {"local c = ccui.LayoutComponent:create() return err(c.setLeftMargin, c, 'x'), err(c.getTopMargin, "
         "c, 1)",
         "invalid arguments in function 'lua_veng_ui_LayoutComponent_setLeftMargin', "
         "ccui.LayoutComponent:getTopMargin has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

}  // namespace
