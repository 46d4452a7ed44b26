// ccui.Button, ccui.CheckBox, ccui.ImageView, ccui.LoadingBar and
// ccui.Slider from Lua: their creators' signatures and count messages, the
// texture names and types passed on, and the state the widgets keep.
#include <gtest/gtest.h>

#include "tests/bindings/UiModuleTest.h"

namespace {

// Runs short Lua snippets against five widget bindings and compares the values each one returns,
// joined with a comma and a space, to one expected string. A row either reads a widget's state
// back through its getters or reads the note of an engine call through called(). Two helpers serve
// the rows: rect flattens a rectangle table into text, and fresh clears the noted calls before it
// runs a function, so that what called() then reports stems from that function and not from the
// row's own preparation. Both are Lua locals, so they must be compiled in the same chunk as the
// row that uses them.
const char* kValueWidgetPrelude =
    "local function rect(r) return r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height end\n"
    "local function fresh(f, ...) forgetCalls() return f(...) end\n";

// GoogleTest constructs a new instance for each TEST_F, so the prelude is handed over again per
// test, while the rows inside one test share an instance. Rows therefore build their own widgets
// and hold them in locals, and none depends on an object made by an earlier row.
class ValueWidgetBindingsTest : public bindings_test::UiModuleTest {
protected:
    // The prelude is a string literal with static storage, so the pointer stays valid for the
    // fixture's whole life however the base keeps it. Each helper ends in a newline, which keeps
    // code appended after it from running into the last "end".
    ValueWidgetBindingsTest() : UiModuleTest(kValueWidgetPrelude) {}
};

// The counts in the messages leave out self or the class table: create called with 'a', 'b', 'c',
// 0, 1 reports 5. The whitespace at the end of a message is part of the comparison and differs by
// method: create ends bare, loadTextures ends with a space and a newline, createInstance with a
// newline and a space. Changing that whitespace in a binding breaks these rows even though the
// wording stays the same.
TEST_F(ValueWidgetBindingsTest, ButtonRowsAnswerWithTheirValuesAndMessages) {
    // Setters return their widget, so in called(fresh(...) and 'name') the setter runs first and
    // its truthy result lets the name through to called; a setter returning nothing would pass nil
    // instead. Colour channels wrap to a byte: r = 300 reads back as 300 - 256 = 44, and the
    // absent g and b as 0. Insets are replaced whole, not merged: after setCapInsets gives the
    // three states 1,2,3,4, the pressed one set from {width = 5} reads 0,0,5,0 while normal and
    // disabled keep theirs. A clone copies the title and zoom but owns a separate title label.
    expectTable({
        {"local b = fresh(ccui.Button.create, ccui.Button, 'a.png')\n"
         "return tolua.type(b), called('Button::create'), b:isTouchEnabled()",
         "ccui.Button, Button::create(\"a.png\", \"\", \"\", 0), true"},
        {"local b = fresh(ccui.Button.create, ccui.Button, 'n.png', 's.png', 'd.png', 1)\n"
         "return called('Button::loadTextureDisabled')",
         "Button::loadTextureDisabled(\"d.png\", 1)"},
        // Without names, and with a dot (the name stands where the class
        // table would): a button without textures either way.
        {"local b = fresh(ccui.Button.create, ccui.Button)\n"
         "return tolua.type(b), called('Button::create'), called('Button::loadTextureNormal')",
         "ccui.Button, none, none"},
        {"local b = fresh(ccui.Button.create, 'a.png')\n"
         "return tolua.type(b), called('Button::create')",
         "ccui.Button, none"},
        {"return err(ccui.Button.create, ccui.Button, 'a', 'b', 'c', 0, 1)",
         "ccui.Button:create has wrong number of arguments: 5, was expecting 0"},
        {"return err(ccui.Button.new, ccui.Button, 1)",
         "ccui.Button:Button has wrong number of arguments: 1, was expecting 0 \n"},
        {"local b = ccui.Button:new() return tolua.type(b), b:getTitleText(), b:getTitleRenderer() ~= nil",
         "ccui.Button, , true"},
        // Texture loads: counts, nil names, and a table that no reader takes.
        {"local b = ccui.Button:create() return err(b.loadTextures, b, 'a')",
         "ccui.Button:loadTextures has wrong number of arguments: 1, was expecting 2 \n"},
        {"local b = ccui.Button:create() fresh(b.loadTextures, b, 'n', 's')\n"
         "return called('Button::loadTextureDisabled'), called('Button::loadTexturePressed')",
         "Button::loadTextureDisabled(\"\", 0), Button::loadTexturePressed(\"s\", 0)"},
        {"local b = ccui.Button:create() fresh(b.loadTextureNormal, b, nil)\n"
         "return called('Button::loadTextureNormal')",
         "Button::loadTextureNormal(\"\", 0)"},
        {"local b = ccui.Button:create() return err(b.loadTextureNormal, b, {})",
         "invalid arguments in function 'lua_veng_ui_Button_loadTextureNormal'"},
        {"local b = ccui.Button:create() return err(b.loadTexturePressed, b)",
         "ccui.Button:loadTexturePressed has wrong number of arguments: 0, was expecting 1 \n"},
        {"local b = ccui.Button:new() return fresh(b.init, b, 'n.png'), called('Button::init')",
         "true, Button::init(\"n.png\", \"\", \"\", 0)"},
        {"local b = ccui.Button:new() return err(b.init, b)",
         "ccui.Button:init has wrong number of arguments: 0, was expecting 1 \n"},
        // The title alignment: (h, v) then (h); a failed read tries the next.
        {"local b = ccui.Button:create()\n"
         "local two = called(fresh(b.setTitleAlignment, b, 2, 1) and 'Button::setTitleAlignment')\n"
         "local one = called(fresh(b.setTitleAlignment, b, 1) and 'Button::setTitleAlignment')\n"
         "return two, one",
         "Button::setTitleAlignment(2, 1), Button::setTitleAlignment(1)"},
        {"local b = ccui.Button:create() return err(b.setTitleAlignment, b, 1, 'x')",
         "ccui.Button:setTitleAlignment has wrong number of arguments: 2, was expecting 1 \n"},
        {"local b = ccui.Button:create() return err(b.setTitleAlignment, b, 'x')",
         "ccui.Button:setTitleAlignment has wrong number of arguments: 1, was expecting 1 \n"},
        // The title is a real label.
        {"local b = "
         "ccui.Button:create():setTitleText('OK'):setTitleFontSize(20.5):setTitleFontName('Arial')\n"
         "local t = b:getTitleRenderer()\n"
         "return tolua.type(t), t:getString(), b:getTitleText(), b:getTitleFontSize(), b:getTitleFontName(), "
         "rawequal(t, b:getTitleRenderer())",
         "cc.Label, OK, OK, 20.5, Arial, true"},
        {"local c = ccui.Button:create():setTitleColor({r = 300}):getTitleColor()\n"
         "return c.r, c.g, c.b",
         "44, 0, 0"},
        {"local b = ccui.Button:create():setCapInsets({x = 1, y = 2, width = 3, height = 4})\n"
         "b:setCapInsetsPressedRenderer({width = 5})\n"
         "return rect(b:getCapInsetsNormalRenderer()), rect(b:getCapInsetsPressedRenderer()), "
         "rect(b:getCapInsetsDisabledRenderer())",
         "1,2,3,4, 0,0,5,0, 1,2,3,4"},
        {"local b = "
         "ccui.Button:create():setScale9Enabled(true):setPressedActionEnabled(true):setZoomScale(0.25)\n"
         "local s = b:getNormalTextureSize()\n"
         "return b:isScale9Enabled(), b:getZoomScale(), s.width .. 'x' .. s.height",
         "true, 0.25, 0x0"},
        // Objects under their own class.
        {"return tolua.type(ccui.Button:createInstance()), err(ccui.Button.createInstance, ccui.Button, 1)",
         "ccui.Button, ccui.Button:createInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"local b = ccui.Button:create('n.png'):setTitleText('Go'):setZoomScale(0.5)\n"
         "local c = b:clone()\n"
         "return tolua.type(c), c:getTitleText(), c:getZoomScale(), rawequal(c:getTitleRenderer(), "
         "b:getTitleRenderer())",
         "ccui.Button, Go, 0.5, false"},
        {"return err(ccui.Button.getTitleText, ccui.Widget:create())",
         "invalid 'self' in function 'lua_veng_ui_Button_getTitleText'"},
    });
}

// Creation accepts no names, two names or five, each with its own outcome, and a texture type may
// follow the names. Counts of 1, 4 and 7 match none of these forms and end in the same message,
// which names 2 as the expected count whatever was passed.
TEST_F(ValueWidgetBindingsTest, CheckBoxCreatorsTakeFiveNamesNoneOrTwo) {
    // The two-name form is noted as it was called, with 'a', 'b' and type 1, and is not padded to
    // five names. Its third argument is a number, which is what makes it a type rather than a
    // third name. loadTextures and init have no two-name form here and report 5 as the expected
    // count. select('#', ...) == 0 proves that addEventListener returns no value at all, which
    // comparing with nil could not tell from a returned nil. Its count message also has its own
    // wording and ends in a newline without a space before it.
    expectTable({
        {"local c = fresh(ccui.CheckBox.create, ccui.CheckBox, 'a', 'b', 'c', 'd', 'e')\n"
         "return tolua.type(c), called('CheckBox::create')",
         "ccui.CheckBox, CheckBox::create(\"a\", \"b\", \"c\", \"d\", \"e\", 0)"},
        {"return called(fresh(ccui.CheckBox.create, ccui.CheckBox, 'a', 'b', 1) and 'CheckBox::create')",
         "CheckBox::create(\"a\", \"b\", 1)"},
        {"return tolua.type(fresh(ccui.CheckBox.create, ccui.CheckBox)), called('CheckBox::create')",
         "ccui.CheckBox, none"},
        {"return err(ccui.CheckBox.create, ccui.CheckBox, 'a'), err(ccui.CheckBox.create, ccui.CheckBox, "
         "'a', "
         "'b', 'c', 'd'), err(ccui.CheckBox.create, ccui.CheckBox, 1, 2, 3, 4, 5, 6, 7)",
         "ccui.CheckBox:create has wrong number of arguments: 1, was expecting 2, "
         "ccui.CheckBox:create has wrong number of arguments: 4, was expecting 2, "
         "ccui.CheckBox:create has wrong number of arguments: 7, was expecting 2"},
        {"local c = ccui.CheckBox:create() return c:isSelected(), c:setSelected(true):isSelected()",
         "false, true"},
        {"local c = ccui.CheckBox:create()\n"
         "return called(fresh(c.loadTextures, c, 'a', 'b', 'c', 'd', 'e', 1) and 'CheckBox::loadTextures'), "
         "err(c.loadTextures, c, 'a', 'b', 'c', 'd'), err(c.init, c, 'a')",
         "CheckBox::loadTextures(\"a\", \"b\", \"c\", \"d\", \"e\", 1), "
         "ccui.CheckBox:loadTextures has wrong number of arguments: 4, was expecting 5 \n, "
         "ccui.CheckBox:init has wrong number of arguments: 1, was expecting 5 \n"},
        {"local c = ccui.CheckBox:create()\n"
         "return called(fresh(c.loadTextureFrontCrossDisabled, c, 'x') and "
         "'CheckBox::loadTextureFrontCrossDisabled'), "
         "c:setZoomScale(0.5):getZoomScale()",
         "CheckBox::loadTextureFrontCrossDisabled(\"x\", 0), 0.5"},
        // The listener method takes any one value; only a function is ever called.
        {"local c = ccui.CheckBox:create()\n"
         "return select('#', c:addEventListener(nil)) == 0, select('#', c:addEventListener('x')) == 0, "
         "err(c.addEventListener, c)",
         "true, true, 'addEventListener' function of CheckBox has wrong number of arguments: 0, was "
         "expecting "
         "1\n"},
        {"local c = ccui.CheckBox:create():setSelected(true)\n"
         "return tolua.type(c:clone()), c:clone():isSelected(), tolua.type(ccui.CheckBox:createInstance())",
         "ccui.CheckBox, true, ccui.CheckBox"},
    });
}

TEST_F(ValueWidgetBindingsTest, LoadingBarAndSliderKeepTheirPercentAtItsType) {
    // In LoadingBar.create the meaning of the second argument depends on the count. With
    // ('bar.png', 1) the 1 is the percent and the type stays 0; with ('bar.png', 1, 50) the 1 is
    // the type and 50 the percent. A second argument that is no number fits neither form, hence
    // the odd-looking "2, was expecting 2". loadSlidBallTextures with one name still makes three
    // loads, passing empty names for pressed and disabled. The "Rebderer" spelling in the slider's
    // inset methods is the name Lua scripts call, so it must match the binding exactly.
    expectTable({
        {"local b = fresh(ccui.LoadingBar.create, ccui.LoadingBar, 'bar.png', 1)\n"
         "return tolua.type(b), called('LoadingBar::create'), b:getPercent()",
         "ccui.LoadingBar, LoadingBar::create(\"bar.png\", 0, 1), 1"},
        {"local b = fresh(ccui.LoadingBar.create, ccui.LoadingBar, 'bar.png', 1, 50)\n"
         "return called('LoadingBar::create'), b:getPercent()",
         "LoadingBar::create(\"bar.png\", 1, 50), 50"},
        {"return called(fresh(ccui.LoadingBar.create, ccui.LoadingBar, 'bar.png') and 'LoadingBar::create')",
         "LoadingBar::create(\"bar.png\", 0, 0)"},
        {"return err(ccui.LoadingBar.create, ccui.LoadingBar, 'bar.png', 'x'), "
         "err(ccui.LoadingBar.create, ccui.LoadingBar, 1, 2, 3, 4)",
         "ccui.LoadingBar:create has wrong number of arguments: 2, was expecting 2, "
         "ccui.LoadingBar:create has wrong number of arguments: 4, was expecting 2"},
        {"local b = ccui.LoadingBar:create()\n"
         "b:setPercent(50.9):setDirection(1):setScale9Enabled(true):setCapInsets({x = 1, height = 2})\n"
         "return b:getPercent(), b:getDirection(), b:isScale9Enabled(), rect(b:getCapInsets())",
         "50.900001525879, 1, true, 1,0,0,2"},
        {"local b = ccui.LoadingBar:create()\n"
         "return called(fresh(b.loadTexture, b, 'p.png', 1) and 'LoadingBar::loadTexture'), "
         "err(b.loadTexture, b)",
         "LoadingBar::loadTexture(\"p.png\", 1), "
         "ccui.LoadingBar:loadTexture has wrong number of arguments: 0, was expecting 1 \n"},
        {"local s = ccui.Slider:create() return s:setPercent(50.9):getPercent(), "
         "s:setPercent(-7.9):getPercent()",
         "50, -7"},
        {"local s = fresh(ccui.Slider.create, ccui.Slider, 'bar.png', 'ball.png')\n"
         "return tolua.type(s), called('Slider::create'), err(ccui.Slider.create, ccui.Slider, 'bar.png')",
         "ccui.Slider, Slider::create(\"bar.png\", \"ball.png\", 0), "
         "ccui.Slider:create has wrong number of arguments: 1, was expecting 0"},
        {"local s = ccui.Slider:create() fresh(s.loadSlidBallTextures, s, 'n')\n"
         "return called('Slider::loadSlidBallTextureNormal'), called('Slider::loadSlidBallTexturePressed'), "
         "called('Slider::loadSlidBallTextureDisabled'), err(s.loadSlidBallTextures, s, {})",
         "Slider::loadSlidBallTextureNormal(\"n\", 0), Slider::loadSlidBallTexturePressed(\"\", 0), "
         "Slider::loadSlidBallTextureDisabled(\"\", 0), "
         "invalid arguments in function 'lua_veng_ui_Slider_loadSlidBallTextures'"},
        {"local s = ccui.Slider:create()\n"
         "s:setCapInsets({x = 1, y = 1, width = 1, height = 1}):setCapInsetProgressBarRebderer({x = 9})\n"
         "return rect(s:getCapInsetsBarRenderer()), rect(s:getCapInsetsProgressBarRebderer())",
         "1,1,1,1, 9,0,0,0"},
        {"local s = ccui.Slider:create():setPercent(30)\n"
         "return select('#', s:addEventListener(print)) == 0, tolua.type(s:clone()), s:clone():getPercent(), "
         "tolua.type(ccui.Slider:createInstance()), tolua.type(ccui.LoadingBar:createInstance())",
         "true, ccui.Slider, 30, ccui.Slider, ccui.LoadingBar"},
    });
}

// An omitted texture type reaches the engine as 0, as the create row shows, while a given one
// passes through unchanged, as loadTexture('f', 1) does. The insets are read from both the view
// and its clone, so a clone that fell back to default insets would fail here.
TEST_F(ValueWidgetBindingsTest, ImageViewNotesItsTexturesAndKeepsItsInsets) {
    // The absent y and height read back as 0, which gives 2,0,4,0. In the last row the table is
    // one argument, yet it is answered with the count message: create reports a value it cannot
    // read as a wrong count, unlike Button's loadTextureNormal, which answers a table with
    // "invalid arguments".
    expectTable({
        {"local i = fresh(ccui.ImageView.create, ccui.ImageView, 'i.png')\n"
         "return tolua.type(i), called('ImageView::create')",
         "ccui.ImageView, ImageView::create(\"i.png\", 0)"},
        {"local i = ccui.ImageView:create()\n"
         "return called(fresh(i.loadTexture, i, 'f', 1) and 'ImageView::loadTexture'), err(i.loadTexture, i)",
         "ImageView::loadTexture(\"f\", 1), "
         "ccui.ImageView:loadTexture has wrong number of arguments: 0, was expecting 1 \n"},
        {"local i = ccui.ImageView:create():setScale9Enabled(true):setCapInsets({x = 2, width = 4})\n"
         "local c = i:clone()\n"
         "return i:isScale9Enabled(), rect(i:getCapInsets()), tolua.type(c), rect(c:getCapInsets()), "
         "tolua.type(ccui.ImageView:createInstance())",
         "true, 2,0,4,0, ccui.ImageView, 2,0,4,0, ccui.ImageView"},
        {"return err(ccui.ImageView.create, ccui.ImageView, {})",
         "ccui.ImageView:create has wrong number of arguments: 1, was expecting 0"},
    });
}

// The Lua registry maps a class name to its metatable, and tolua_super maps that metatable to a
// set of its base class names. tolua consults this set when it checks an object against a base
// class, so Widget's methods accept these objects through it. Comparing with true turns a missing
// base into false, but an unregistered class makes r[c] nil, and the lookup then raises a Lua
// error instead of returning false.
TEST_F(ValueWidgetBindingsTest, TheClassesAreRegisteredOnTheWidget) {
    EXPECT_EQ(
        "true, true, true, true, true",
        run("local r = debug.getregistry()\n"
            "local function on(c) return r.tolua_super[r[c]]['ccui.Widget'] == true end\n"
            "return on('ccui.Button'), on('ccui.CheckBox'), on('ccui.ImageView'), on('ccui.LoadingBar'), "
            "on('ccui.Slider')"));
}

}  // namespace
