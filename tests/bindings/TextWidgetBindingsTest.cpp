// ccui.Text, ccui.TextAtlas, ccui.TextBMFont and ccui.TextField from Lua:
// creators and their messages, effects with their defaults, texts counted
// in UTF-8 characters, the field's maximum length, password mode and
// placeholder colour.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "tests/bindings/UiModuleTest.h"

namespace {

// Drives the four text widgets through their Lua bindings and compares values, recorded engine
// calls and exact error messages. Most tests are tables of Lua chunks with expected results; the
// effects test instead leaves widgets in Lua globals and reads their labels from C++. The helpers
// here are Lua locals, so each chunk has to begin with this text to see them. "fresh" clears the
// recorded calls and then passes on the results of the call it makes, so a following "called"
// finds that call and not one from the setup.
const char* kTextWidgetPrelude =
    "local function size(s) return s.width .. 'x' .. s.height end\n"
    "local function colour(c) return c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a end\n"
    "local function fresh(f, ...) forgetCalls() return f(...) end\n";

class TextWidgetBindingsTest : public bindings_test::UiModuleTest {
protected:
    // Hands the helpers to the base fixture, as the chunks in the tables use size, colour and
    // fresh without defining them.
    TextWidgetBindingsTest() : UiModuleTest(kTextWidgetPrelude) {}

    // The label behind the Lua global `name`, a ccui.Text.
    const veng::Label& labelOf(const char* name) { return *global<veng::ui::Text>(name)->getLabel(); }
};

// Covers ccui.Text. Lengths count characters: 'héllo' is six bytes but reports 5. Numbers lose
// their fraction, so font size 12.9 reads back as 12, and a colour channel keeps its low eight
// bits, so 300 becomes 300 - 256 = 44. A missing alpha reads as 255, and a nil string as empty
// text. The clone is taken after setString, so it has to carry 'abc' and not the 'a' given at
// creation.
TEST_F(TextWidgetBindingsTest, TextRowsAnswerWithTheirValuesAndMessages) {
    // Messages are compared to the last character. In these rows the creators' count messages end
    // with the number, while those of the methods end with a space and a newline. In fresh(...)
    // and 'Text::disableEffect', the call runs first and has to return something true, or the name
    // never reaches "called".
    expectTable({
        {"local t = fresh(ccui.Text.create, ccui.Text, 'héllo', 'Arial', 20)\n"
         "return tolua.type(t), called('Text::create'), t:getString(), t:getStringLength(), t:getFontName(), "
         "t:getFontSize(), t:getType(), size(t:getAutoRenderSize()), size(t:getContentSize())",
         "ccui.Text, Text::create(\"héllo\", \"Arial\", 20), héllo, 5, Arial, 20, 0, 60x20, 60x20"},
        {"return err(ccui.Text.create, ccui.Text, 'a', 'b', 'x'), err(ccui.Text.create, ccui.Text, 'a', 'b')",
         "ccui.Text:create has wrong number of arguments: 3, was expecting 0, "
         "ccui.Text:create has wrong number of arguments: 2, was expecting 0"},
        {"local t = ccui.Text:new() return t:init('a', 'b', 12), err(t.init, t, 'a')",
         "true, ccui.Text:init has wrong number of arguments: 1, was expecting 3 \n"},
        {"local t = ccui.Text:create()\n"
         "return t:setFontSize(12.9):getFontSize(), t:setString('x'):setString(nil):getString() == '', "
         "t:getStringLength()",
         "12, true, 0"},
        {"local t = ccui.Text:create():setTextColor({r = 1, g = 2, b = 300})\n"
         "return colour(t:getTextColor()), t:setTextAreaSize({width = 50}):getTextAreaSize().width, "
         "t:setTextHorizontalAlignment(2):getTextHorizontalAlignment(), "
         "t:setTextVerticalAlignment(1):getTextVerticalAlignment(), "
         "t:setTouchScaleChangeEnabled(true):isTouchScaleChangeEnabled()",
         "1,2,44,255, 50, 2, 1, true"},
        // disableEffect: (effect) then (); a failed read tries the next.
        {"local t = ccui.Text:create()\n"
         "return called(fresh(t.disableEffect, t) and 'Text::disableEffect'), "
         "called(fresh(t.disableEffect, t, 2) and 'Text::disableEffect'), err(t.disableEffect, t, 'x')",
         "Text::disableEffect(), Text::disableEffect(2), "
         "ccui.Text:disableEffect has wrong number of arguments: 1, was expecting 0 \n"},
        {"local t = ccui.Text:create()\n"
         "return err(t.enableOutline, t), err(t.enableShadow, t, 1), err(t.enableGlow, t, 'x')",
         "ccui.Text:enableOutline has wrong number of arguments: 0, was expecting 1 \n, "
         "invalid arguments in function 'lua_veng_ui_Text_enableShadow', "
         "invalid arguments in function 'lua_veng_ui_Text_enableGlow'"},
        {"local t = ccui.Text:create('a', 'Arial', 10):setString('abc')\n"
         "local c = t:clone()\n"
         "return tolua.type(c), c:getString(), c:getFontSize(), tolua.type(ccui.Text:createInstance())",
         "ccui.Text, abc, 10, ccui.Text"},
    });
}

// Checks what the label ends up with when Lua leaves arguments out. A whole argument left out
// takes the engine's default, while a field missing from a given table is filled in by the table
// conversion; the two give different values.
TEST_F(TextWidgetBindingsTest, TextEffectsTakeTheEngineDefaults) {
    // enableShadow returns the widget, so the chained expression leaves the Text itself in the
    // global, which is where labelOf looks it up by name.
    run("shadowed = ccui.Text:create():enableShadow()");
    const veng::Label& shadowed = labelOf("shadowed");
    EXPECT_EQ(veng::LabelEffect::SHADOW, shadowed.getLabelEffectType());
    EXPECT_EQ(veng::Color4B::BLACK, shadowed.getEffectColor());
    // The default offset has a negative height, which tells it apart from a zero or half-filled
    // size.
    EXPECT_EQ(veng::Size(2, -2), shadowed.getShadowOffset());
    EXPECT_EQ(0, shadowed.getShadowBlurRadius());

    // With the colour alone given, the offset and blur radius still have to come from the
    // defaults.
    run("tinted = ccui.Text:create():enableShadow({r = 10, g = 20, b = 30})");
    const veng::Label& tinted = labelOf("tinted");
    // The table has no alpha, and the conversion supplies 255, not 0.
    EXPECT_EQ(veng::Color4B(10, 20, 30, 255), tinted.getEffectColor());
    EXPECT_EQ(veng::Size(2, -2), tinted.getShadowOffset());
    EXPECT_EQ(0, tinted.getShadowBlurRadius());

    // All three arguments are given, two of them as incomplete tables. The colour without r, g and
    // b gives 0 for each and keeps the alpha of 7.
    run("offset = ccui.Text:create():enableShadow({a = 7}, {width = 4}, 3.9)");
    EXPECT_EQ(veng::Color4B(0, 0, 0, 7), labelOf("offset").getEffectColor());
    // The missing height becomes 0. It does not fall back to the -2 of the default offset, because
    // the size argument as a whole was present.
    EXPECT_EQ(veng::Size(4, 0), labelOf("offset").getShadowOffset());
    // The blur radius is cut to a whole number, not rounded: 3.9 gives 3.
    EXPECT_EQ(3, labelOf("offset").getShadowBlurRadius());

    run("outlined = ccui.Text:create():enableOutline({r = 255})");
    EXPECT_EQ(veng::LabelEffect::OUTLINE, labelOf("outlined").getLabelEffectType());
    // The call passed only a colour, so the outline size of 1 is the default.
    EXPECT_EQ(1, labelOf("outlined").getOutlineSize());
    EXPECT_EQ(veng::Color4B(255, 0, 0, 255), labelOf("outlined").getEffectColor());
    // Lua fills surplus targets with nil, so the single nil clears all four globals. It has to
    // stay last, since labelOf finds the widgets through these names.
    run("shadowed, tinted, offset, outlined = nil");
}

// Covers ccui.TextField. 'héllo wörld' counts 11 characters in 13 bytes. A maximum of 3.7 is cut
// to 3 and shortens the text already held to 'hél', which is four bytes, so the cut falls between
// characters; later texts are shortened as well. Password mode changes only what is drawn:
// getString still gives 'abc' while the renderer shows '***', and a new style text redraws it as
// '###'.
TEST_F(TextWidgetBindingsTest, TextFieldKeepsItsTextWithinItsLimits) {
    // An overloaded binding falls through to the count message when no form fits, which is why a
    // string passed to setPlaceHolderColor is answered with "1, was expecting 1". With no text
    // set, the renderer shows the placeholder, so the first row reads 'Name' from it.
    // addEventListener returns no value at all, which select('#', ...) can tell apart from a
    // returned nil.
    expectTable({
        {"local f = fresh(ccui.TextField.create, ccui.TextField, 'Name', 'Arial', 20)\n"
         "return tolua.type(f), called('TextField::create'), f:getPlaceHolder(), f:getFontName(), "
         "f:getFontSize(), f:getVirtualRenderer():getString()",
         "ccui.TextField, TextField::create(\"Name\", \"Arial\", 20), Name, Arial, 20, Name"},
        {"return err(ccui.TextField.create, ccui.TextField, 'a', 'b', {})",
         "ccui.TextField:create has wrong number of arguments: 3, was expecting 0"},
        {"local f = ccui.TextField:create():setString('héllo wörld')\n"
         "local before = f:getStringLength()\n"
         "f:setMaxLengthEnabled(true):setMaxLength(3.7)\n"
         "local cut = f:getString()\n"
         "f:setString('abcdef')\n"
         "return before, cut, f:getStringLength(), f:getString(), f:isMaxLengthEnabled(), f:getMaxLength()",
         "11, hél, 3, abc, true, 3"},
        {"local f = ccui.TextField:create():setPasswordEnabled(true):setString('abc')\n"
         "local shown = f:getVirtualRenderer():getString()\n"
         "f:setPasswordStyleText('#')\n"
         "return f:isPasswordEnabled(), f:getString(), shown, f:getVirtualRenderer():getString(), "
         "f:getPasswordStyleText()",
         "true, abc, ***, ###, #"},
        // The colour-with-alpha form takes every table; a string fits neither.
        {"local f = ccui.TextField:create():setPlaceHolderColor({r = 1, g = 2, b = 3})\n"
         "return colour(f:getPlaceHolderColor()), "
         "colour(f:setPlaceHolderColor({r = 4, a = 5}):getPlaceHolderColor()), "
         "err(f.setPlaceHolderColor, f, 'x'), err(f.setPlaceHolderColor, f)",
         "1,2,3,255, 4,0,0,5, "
         "ccui.TextField:setPlaceHolderColor has wrong number of arguments: 1, was expecting 1 \n, "
         "ccui.TextField:setPlaceHolderColor has wrong number of arguments: 0, was expecting 1 \n"},
        {"local f = ccui.TextField:create():setTextColor({g = 9})\n"
         "f:setTouchSize({width = 30, height = 10}):setTouchAreaEnabled(true)\n"
         "return colour(f:getTextColor()), size(f:getTouchSize()), f:setString(nil):getString() == '', "
         "f:setFontSize(12.9):getFontSize()",
         "0,9,0,255, 30x10, true, 12"},
        {"local f = ccui.TextField:create()\n"
         "f:setAttachWithIME(true):setDetachWithIME(true):setInsertText(true):setDeleteBackward(true)\n"
         "return f:getAttachWithIME(), f:getDetachWithIME(), f:getInsertText(), f:getDeleteBackward(), "
         "called(fresh(f.attachWithIME, f) and 'TextField::attachWithIME'), "
         "called(fresh(f.didNotSelectSelf, f) and 'TextField::didNotSelectSelf')",
         "true, true, true, true, TextField::attachWithIME(), TextField::didNotSelectSelf()"},
        {"local f = ccui.TextField:create()\n"
         "return select('#', f:addEventListener(nil)) == 0, err(f.addEventListener, f, 1, 2)",
         "true, 'addEventListener' function of TextField has wrong number of arguments: 2, was expecting "
         "1\n"},
        {"local f = ccui.TextField:create('p', 'Arial', 10):setString('v')\n"
         "return tolua.type(ccui.TextField:createInstance()), tolua.type(f:clone()), f:clone():getString(), "
         "f:clone():getPlaceHolder()",
         "ccui.TextField, ccui.TextField, v, p"},
    });
}

// Covers ccui.TextAtlas and ccui.TextBMFont. The atlas creator passes its five values on to
// setProperty, so that is the call looked up, with the width of 10.5 already cut to 10.
// setProperty takes exactly five arguments and refuses four.
TEST_F(TextWidgetBindingsTest, AtlasAndBitmapFontTextsKeepTheirProperties) {
    // 'hé' is three bytes and reports a length of 2. The creators accept no partial argument
    // lists: a text alone is refused for both widgets, while TextAtlas:create() with nothing gives
    // an empty widget to fill later.
    expectTable({
        {"local a = fresh(ccui.TextAtlas.create, ccui.TextAtlas, '123', 'map.png', 10.5, 12, '0')\n"
         "return tolua.type(a), called('TextAtlas::setProperty'), a:getString(), a:getStringLength()",
         "ccui.TextAtlas, TextAtlas::setProperty(\"123\", \"map.png\", 10, 12, \"0\"), 123, 3"},
        {"local a = ccui.TextAtlas:create()\n"
         "return err(a.setProperty, a, '1', 'm', 1, 2), a:setString(nil):getString() == '', "
         "called(fresh(a.adaptRenderers, a) and 'TextAtlas::adaptRenderers')",
         "ccui.TextAtlas:setProperty has wrong number of arguments: 4, was expecting 5 \n, true, "
         "TextAtlas::adaptRenderers()"},
        {"return err(ccui.TextAtlas.create, ccui.TextAtlas, '1'), "
         "tolua.type(ccui.TextAtlas:createInstance())",
         "ccui.TextAtlas:create has wrong number of arguments: 1, was expecting 0, ccui.TextAtlas"},
        {"local b = fresh(ccui.TextBMFont.create, ccui.TextBMFont, 'hé', 'f.fnt')\n"
         "return tolua.type(b), called('TextBMFont::create'), b:getString(), b:getStringLength(), "
         "b:setString(nil):getString() == '', tolua.type(b:clone()), "
         "tolua.type(ccui.TextBMFont:createInstance())",
         "ccui.TextBMFont, TextBMFont::create(\"hé\", \"f.fnt\"), hé, 2, true, ccui.TextBMFont, "
         "ccui.TextBMFont"},
        {"return err(ccui.TextBMFont.create, ccui.TextBMFont, 'a')",
         "ccui.TextBMFont:create has wrong number of arguments: 1, was expecting 0"},
    });
}

}  // namespace
