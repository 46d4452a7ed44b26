// cc.AtlasNode, cc.ClippingNode, cc.ClippingRectangleNode, cc.DrawNode,
// cc.MotionStreak, cc.Label and cc.LabelAtlas from Lua: which engine function
// each overloaded method reaches, the defaults the bindings fill, and the
// messages of the lists that fit nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

extern "C" {
#include "lua.h"
}

#include <tolua++.h>

#include "bindings/auto/core/draw_nodes.h"
#include "bindings/auto/core/labels.h"
#include "bindings/auto/core/node.h"
#include "bindings/auto/core/sprite.h"
#include "bindings/auto/core/texture.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

using bindings_test::LuaCase;

// a.png (32 x 16) is the texture; the other names are files that do not exist.

const char* kDrawLabelPrelude =
    "local tex = cc.Director:getInstance():getTextureCache():addImage('a.png')\n"
    "local c = {r = 1, g = 0.5, b = 0.25, a = 1}\n"
    "local p, q = {x = 1, y = 2}, {x = 3, y = 4}\n"
    "local d = cc.DrawNode:create()\n"
    "local atlas = cc.AtlasNode:new()\n"
    "local streak = cc.MotionStreak:new()\n"
    "local label = cc.Label:createWithSystemFont('a', 'Arial', 20)\n"
    "local la = cc.LabelAtlas:new()\n"
    "local function r(t) return t.x .. ' ' .. t.y .. ' ' .. t.width .. ' ' .. t.height end\n"
    "local function bf(t) return t.src .. ' ' .. t.dst end\n";

// Fixture for the drawing and label classes. Its snippets use the prelude's locals (tex, c, p, q,
// d, label and so on) by name. A Lua local ends with its chunk, so anything a test reads
// afterwards from C++ or from a second run is stored in _G and fetched with global<T>(name).
class DrawLabelBindingsTest : public bindings_test::LuaCallTest {
protected:
    DrawLabelBindingsTest() : LuaCallTest(kDrawLabelPrelude, bindings_test::kFixtures) {}

    // The snippet's results, and the engine call it was the last to note.
    void expectCall(const char* code, const char* expected, const char* call) {
        // Cleared before the run so that a call noted by an earlier snippet cannot be taken for
        // this one's.
        veng::CallRecorder::clear();
        // Results are compared as text joined with a comma and a space, so true and nil read
        // "true, nil", and an empty string leaves nothing between its separators.
        EXPECT_EQ(expected, run(code)) << "for: " << code;
        // Only the last note counts: a snippet may go on to call getters that note nothing, but
        // another recorded engine call after the one under test would hide it.
        EXPECT_EQ(call, veng::CallRecorder::last()) << "for: " << code;
    }
};

// Error rows call the method with a dot and pass self by hand, so err can catch what it raises.
// The count in a message leaves self out: create given the class and 'a.png' reports 1. Where a
// method has several forms, the message can name a count that was in fact met, as in "5, was
// expecting 5" for a streak whose last argument is a table: the number fitted, but no form took
// the types.
TEST_F(DrawLabelBindingsTest, DrawingAtlasAndClippingNodes) {
    // Messages are matched to the character, including their endings, which differ between "\n ",
    // " \n" and none. Table arguments may be partial: the region {x = 1} reads back as 1 0 0 0,
    // the absent fields becoming 0.
    expectTable({
        // The atlas has no Lua class: only nil passes, and a node answers
        // itself for its atlas once it has one.
        {"return rawequal(atlas:setTextureAtlas(nil), atlas), atlas:getTextureAtlas()", "true, nil"},
        {"return err(atlas.setTextureAtlas, atlas, cc.Node:create())",
         "invalid arguments in function 'lua_veng_AtlasNode_setTextureAtlas'"},
        {"return atlas:initWithTexture(tex, 8, 8, 3), rawequal(atlas:getTextureAtlas(), atlas), "
         "rawequal(atlas:getTexture(), tex), atlas:getQuadsToDraw()",
         "true, true, true, 3"},
        {"local a = cc.AtlasNode:create('a.png', 8, 8, 2) return tolua.type(a), a:getQuadsToDraw(), "
         "cc.AtlasNode:create('missing.png', 8, 8, 2)",
         "cc.AtlasNode, 2, nil"},
        {"return err(cc.AtlasNode.create, cc.AtlasNode, 'a.png')",
         "cc.AtlasNode:create has wrong number of arguments: 1, was expecting 4\n "},
        // Clipping nodes keep their stencil, threshold, flag and region.
        {"local n = cc.Node:create() local a, b = cc.ClippingNode:create(), cc.ClippingNode:create(n) "
         "return tolua.type(a), a:getStencil(), rawequal(b:getStencil(), b:getStencil()) and "
         "rawequal(b:getStencil(), n), b:getAlphaThreshold(), b:isInverted(), b:hasContent()",
         "cc.ClippingNode, nil, true, 1, false, false"},
        {"return err(cc.ClippingNode.create, cc.ClippingNode, cc.Node:create(), 1), "
         "err(cc.ClippingNode.create, cc.ClippingNode, 5)",
         "cc.ClippingNode:create has wrong number of arguments: 2, was expecting 0, "
         "cc.ClippingNode:create has wrong number of arguments: 1, was expecting 0"},
        {"local a = cc.ClippingNode:create() a:setInverted(true) a:setAlphaThreshold(0.5) "
         "a:addChild(cc.Node:create()) return a:isInverted(), a:getAlphaThreshold(), a:hasContent()",
         "true, 0.5, true"},
        {"local a = cc.ClippingRectangleNode:create({x = 1}) return tolua.type(a), r(a:getClippingRegion()), "
         "a:isClippingEnabled(), r(cc.ClippingRectangleNode:create():getClippingRegion())",
         "cc.ClippingRectangleNode, 1 0 0 0, true, 0 0 0 0"},
        {"return err(cc.ClippingRectangleNode.create, cc.ClippingRectangleNode, 5)",
         "cc.ClippingRectangleNode:create has wrong number of arguments: 1, was expecting 1"},
        // Draw nodes: the number of arguments alone chooses the overload.
        {"return err(d.drawCircle, d, p, 1, 0, 10, false, 2, c)",
         "cc.DrawNode:drawCircle has wrong number of arguments: 7, was expecting 8 \n"},
        {"return err(d.drawRect, d, p, q, p, q)",
         "cc.DrawNode:drawRect has wrong number of arguments: 4, was expecting 3 \n"},
        {"return err(d.drawRect, d, p, q, 5), err(d.drawSolidCircle, d, p, 1, 0, 10, c, 1)",
         "cc.DrawNode:drawRect has wrong number of arguments: 3, was expecting 3 \n, "
         "cc.DrawNode:drawSolidCircle has wrong number of arguments: 6, was expecting 7 \n"},
        {"return err(d.drawLine, d, p, q, 5)", "invalid arguments in function 'lua_veng_DrawNode_drawLine'"},
        {"return err(cc.DrawNode.create, cc.DrawNode, 1)",
         "cc.DrawNode:create has wrong number of arguments: 1, was expecting 0\n "},
        // Blend functions read one {src, dst} table.
        {"return bf(d:getBlendFunc()), bf(d:setBlendFunc({src = 1, dst = 771}):getBlendFunc()), "
         "bf(atlas:setBlendFunc({src = 770, dst = 1}):getBlendFunc()), "
         "bf(streak:setBlendFunc({src = 0, dst = 1}):getBlendFunc())",
         "1 771, 1 771, 770 1, 0 1"},
        // Two numbers are the hand-written form; three go to the generated one.
        {"return err(d.setBlendFunc, d), err(atlas.setBlendFunc, atlas), err(streak.setBlendFunc, streak, 1, "
         "2, 3)",
         "cc.DrawNode:setBlendFunc has wrong number of arguments: 0, was expecting 1 \n, "
         "cc.AtlasNode:setBlendFunc has wrong number of arguments: 0, was expecting 1 \n, "
         "cc.MotionStreak:setBlendFunc has wrong number of arguments: 3, was expecting 1 \n"},
        // Motion streaks: texture (or nil) before the file name; Color3B tables.
        {"local s = cc.MotionStreak:create(1, 2, 3, {r = 1, g = 2, b = 3}, tex) "
         "return tolua.type(s), rawequal(s:getTexture(), tex), s:getStroke(), s:getColor().b, s:isFastMode()",
         "cc.MotionStreak, true, 3, 3, true"},
        {"return err(cc.MotionStreak.create, cc.MotionStreak, 1, 2, 3, c, {}), "
         "err(cc.MotionStreak.create, cc.MotionStreak, 1, 2, 3, c)",
         "cc.MotionStreak:create has wrong number of arguments: 5, was expecting 5, "
         "cc.MotionStreak:create has wrong number of arguments: 4, was expecting 5"},
        {"return err(streak.initWithFade, streak, 1, 2, 3, c, {})",
         "cc.MotionStreak:initWithFade has wrong number of arguments: 5, was expecting 5 \n"},
        {"streak:setFastMode(false) streak:setStroke(7) streak:setStartingPositionInitialized(true) "
         "streak:tintWithColor({r = 9, g = 8, b = 7}) "
         "return streak:isFastMode(), streak:getStroke(), streak:isStartingPositionInitialized(), "
         "streak:getColor().r, rawequal(streak:reset(), streak)",
         "false, 7, true, 9, true"},
    });
    // The recorder writes a table as {...}, a nil object as null and a string in quotes, so the
    // last argument tells which overload ran. Here null shows that nil went to the texture form,
    // and the streak is left without a texture.
    expectCall("return streak:initWithFade(1, 2, 3, c, nil), streak:getTexture()", "true, nil",
               "MotionStreak::initWithFade(1, 2, 3, {...}, null)");
    // A quoted name shows the file-name form. The file does not exist, yet the streak still
    // reports success.
    expectCall("return streak:initWithFade(1, 2, 3, c, 's.png')", "true",
               "MotionStreak::initWithFade(1, 2, 3, {...}, \"s.png\")");
    // Naming the file ends at the very texture object the prelude loaded: the rawequal with tex
    // holds because both come to the same cached texture, not to a second load.
    expectCall("return streak:initWithFade(1, 2, 3, c, 'a.png'), rawequal(streak:getTexture(), tex)",
               "true, true", "MotionStreak::initWithFade(1, 2, 3, {...}, \"a.png\")");
}

// Each drawing call keeps its shape, with the points, numbers and colour the
// binding read; a colour without alpha draws with alpha 0.
TEST_F(DrawLabelBindingsTest, DrawNodesKeepTheirShapesUntilCleared) {
    // Seven draws, in the order of the table checked below. The argument count picks the form:
    // drawCircle takes 6 or 8, drawRect 5 or 3, drawSolidCircle 5 or 7. The snippet returns
    // nothing, so the expected text is empty. The node goes into _G because the C++ checks and a
    // later run both need it.
    EXPECT_EQ("", run("_G.dn = cc.DrawNode:create()\n"
                      "dn:drawCircle(p, 1, 0, 10, true, c)\n"
                      "dn:drawCircle(p, 1, 0, 10, false, 2, 3, c)\n"
                      "dn:drawRect(p, q, p, q, c)\n"
                      "dn:drawRect(p, q, {r = 1, g = 1, b = 1})\n"
                      "dn:drawSolidCircle(p, 1, 0, 4, c)\n"
                      "dn:drawSolidCircle(p, 1, 0, 4, 2, 3, c)\n"
                      "dn:drawCubicBezier(p, q, p, q, 5, c)\n"));
    // The same engine object that Lua drew on, fetched through the global; the assertion below
    // stops the test before a null one is used.
    auto* node = global<veng::DrawNode>("dn");
    ASSERT_NE(nullptr, node);
    const auto& shapes = node->getShapes();
    // An assertion rather than an expectation, because the loop and the checks after it index
    // shapes up to 6 and would read past the end of a shorter list.
    ASSERT_EQ(7u, shapes.size());
    // The plain numbers of each call in argument order, without points and colour. A boolean is
    // kept as 1 or 0: drawCircle(p, 1, 0, 10, true, c) gives 1, 0, 10, 1, and the longer form with
    // false gives 1, 0, 10, 0, 2, 3. Rectangles are made of points alone, so their lists are
    // empty, and the curve has just its 5.
    const std::vector<std::pair<const char*, std::vector<float>>> expected = {
        {"circle", {1, 0, 10, 1}},  {"circle", {1, 0, 10, 0, 2, 3}},  {"rect", {}},        {"rect", {}},
        {"solidCircle", {1, 0, 4}}, {"solidCircle", {1, 0, 4, 2, 3}}, {"cubicBezier", {5}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        // The index is streamed into the message, since several entries share a kind and the kind
        // alone would not say which draw failed.
        EXPECT_EQ(expected[i].first, shapes[i].kind) << i;
        EXPECT_EQ(expected[i].second, shapes[i].numbers) << i;
    }
    // Shape 2 is the rectangle given by four points and shape 3 the one given by two corners. The
    // corners are kept as they were passed, not expanded to four points.
    EXPECT_EQ(4u, shapes[2].points.size());
    EXPECT_EQ(2u, shapes[3].points.size());
    // The second corner is the prelude's q, {x = 3, y = 4}, which shows that the points keep their
    // order.
    EXPECT_EQ(veng::Vec2(3, 4), shapes[3].points[1]);
    // Shape 0 was drawn with the prelude's c, whose components are fractions (g is 0.5), not bytes
    // as in the label colours further down.
    EXPECT_FLOAT_EQ(0.5f, shapes[0].color.g);
    EXPECT_FLOAT_EQ(1.0f, shapes[0].color.a);
    EXPECT_FLOAT_EQ(0.0f, shapes[3].color.a);
    // A separate run, which finds the node through its global. clear answers the node itself, so
    // calls can be chained.
    EXPECT_EQ("true", run("return rawequal(dn:clear(), dn)"));
    // The list is asked for again from C++ after Lua cleared it, so this also shows that both
    // sides act on one object.
    EXPECT_TRUE(node->getShapes().empty());
}

// Two kinds of refusal appear here. A count within range with an argument of the wrong type gives
// "invalid arguments in function ...", as enableShadow(5) does. A method that tries several forms
// ends in the count message even when the count fits, as setAlignment('x') does with "1, was
// expecting 1". A change to a binding's overloads can therefore move a row from one message to the
// other.
TEST_F(DrawLabelBindingsTest, Labels) {
    // Line breaks are written \\n so that C++ passes a backslash and an n, and Lua turns them into
    // the break: 'ab\\ncd' has two lines. The Lua name _create still reports itself as
    // cc.LabelAtlas:create in its messages. A character atlas draws one quad for each character,
    // so '12' gives 2.
    expectTable({
        {"return tolua.type(label), r({x = 0, y = 0, width = label:getDimensions().width, "
         "height = label:getDimensions().height}), label:getHorizontalAlignment(), "
         "label:getVerticalAlignment(), "
         "label:getString(), label:getSystemFontName(), label:getSystemFontSize()",
         "cc.Label, 0 0 0 0, 0, 0, a, Arial, 20"},
        {"return err(cc.Label.createWithSystemFont, cc.Label, 'a', 'Arial')",
         "cc.Label:createWithSystemFont has wrong number of arguments: 2, was expecting 3\n "},
        {"return err(cc.Label.createWithSystemFont, cc.Label, 'a', 'Arial', 20, {}, {})",
         "invalid arguments in function 'lua_veng_Label_createWithSystemFont'"},
        {"local l = cc.Label:createWithSystemFont('a', 'Arial', 20, {width = 5, height = 6}, 2, 1) "
         "return l:getWidth(), l:getHeight(), l:getTextAlignment(), l:getVerticalAlignment()",
         "5, 6, 2, 1"},
        // One dimension or alignment changes, the other stays.
        {"label:setDimensions(5, 6) label:setWidth(7) local w, h = label:getWidth(), label:getHeight() "
         "label:setHeight(8) return w, h, label:getWidth(), label:getHeight()",
         "7, 6, 7, 8"},
        {"label:setAlignment(2, 1) label:setAlignment(1) "
         "return label:getHorizontalAlignment(), label:getTextAlignment(), label:getVerticalAlignment()",
         "1, 1, 1"},
        {"label:setHorizontalAlignment(2) label:setVerticalAlignment(2) "
         "return label:getTextAlignment(), label:getVerticalAlignment()",
         "2, 2"},
        {"return err(label.setAlignment, label, 1, 2, 3), err(label.setAlignment, label, 'x')",
         "cc.Label:setAlignment has wrong number of arguments: 3, was expecting 1 \n, "
         "cc.Label:setAlignment has wrong number of arguments: 1, was expecting 1 \n"},
        {"return err(label.disableEffect, label, 'x')",
         "cc.Label:disableEffect has wrong number of arguments: 1, was expecting 0 \n"},
        {"return rawequal(label:enableGlow({r = 1, g = 2, b = 3, a = 4}):disableEffect(3), label), "
         "rawequal(label:disableEffect(), label)",
         "true, true"},
        {"return err(label.enableShadow, label, {}, {}, 1, 2)",
         "cc.Label:enableShadow has wrong number of arguments: 4, was expecting 0 \n"},
        {"return err(label.enableShadow, label, 5), err(label.enableOutline, label, {}, 'x'), "
         "err(label.setBMFontFilePath, label, 'f.fnt', 5)",
         "invalid arguments in function 'lua_veng_Label_enableShadow', "
         "invalid arguments in function 'lua_veng_Label_enableOutline', "
         "invalid arguments in function 'lua_veng_Label_setBMFontFilePath'"},
        {"return err(label.enableOutline, label)",
         "cc.Label:enableOutline has wrong number of arguments: 0, was expecting 1 \n"},
        // Character maps: texture (or nil) first, then the file name, then
        // the configuration file alone.
        {"local l = cc.Label:createWithCharMap(nil, 12, 20, 48) "
         "return tolua.type(l), l:getString(), l:setCharMap(tex, 1, 2, 3), l:setCharMap('a.png', 1, 2, 3), "
         "l:setCharMap('missing.plist')",
         "cc.Label, , true, true, false"},
        {"return err(cc.Label.createWithCharMap, cc.Label, 'f.png', {}, 20, 48), "
         "err(cc.Label.createWithCharMap, cc.Label, 'f.png', 1)",
         "cc.Label:createWithCharMap has wrong number of arguments: 4, was expecting 1, "
         "cc.Label:createWithCharMap has wrong number of arguments: 2, was expecting 1"},
        {"return err(label.setCharMap, label, {})",
         "cc.Label:setCharMap has wrong number of arguments: 1, was expecting 1 \n"},
        {"return label:getFontAtlas(), label:getLetter(0), label:getStringNumLines(), "
         "label:getStringLength()",
         "nil, nil, 1, 1"},
        {"label:setString('ab\\ncd') label:setLineHeight(30) label:setAdditionalKerning(2) "
         "label:setMaxLineWidth(40) label:setClipMarginEnabled(true) label:setLineBreakWithoutSpace(true) "
         "return label:getStringNumLines(), label:getLineHeight(), label:getAdditionalKerning(), "
         "label:getMaxLineWidth(), label:isClipMarginEnabled(), label:getTextColor().a",
         "2, 30, 2, 40, true, 255"},
        {"return err(cc.Label.createWithBMFont, cc.Label, 'f.fnt')",
         "cc.Label:createWithBMFont has wrong number of arguments: 1, was expecting 2\n "},
        {"return err(cc.Label.createWithBMFont, cc.Label, 'f.fnt', 'a', 1, 2, 3)",
         "invalid arguments in function 'lua_veng_Label_createWithBMFont'"},
        {"local l = cc.Label:create() return tolua.type(l), l:getString(), "
         "err(cc.Label.create, cc.Label, 1)",
         "cc.Label, , cc.Label:create has wrong number of arguments: 1, was expecting 0\n "},
        // Character atlas labels.
        {"local a = cc.LabelAtlas:_create() return tolua.type(a), a:getString(), "
         "rawequal(a:setString('12'), a), a:getString(), a:getQuadsToDraw()",
         "cc.LabelAtlas, , true, 12, 2"},
        {"return err(cc.LabelAtlas._create, cc.LabelAtlas, 'a', 'b', 1), "
         "err(cc.LabelAtlas._create, cc.LabelAtlas, 'a', 'b', 1, 2)",
         "cc.LabelAtlas:create has wrong number of arguments: 3, was expecting 2, "
         "cc.LabelAtlas:create has wrong number of arguments: 4, was expecting 2"},
        {"local a = cc.LabelAtlas:_create('12', 'a.png', 8, 8, 48) "
         "return tolua.type(a), a:getString(), rawequal(a:getTexture(), tex), a:getQuadsToDraw(), "
         "cc.LabelAtlas:_create('12', 'missing.png', 8, 8, 48)",
         "cc.LabelAtlas, 12, true, 2, nil"},
        {"return err(la.initWithString, la, '1', {}, 8, 8, 48), err(la.initWithString, la, '1')",
         "cc.LabelAtlas:initWithString has wrong number of arguments: 5, was expecting 5 \n, "
         "cc.LabelAtlas:initWithString has wrong number of arguments: 1, was expecting 5 \n"},
    });
    // For the atlas label nil reaches the file-name form, noted as a quoted string, unlike the
    // motion streak, whose nil went to the texture form. The initialisation then answers false.
    expectCall("return la:initWithString('1', nil, 8, 8, 48)", "false",
               "LabelAtlas::initWithString(\"1\", \"\", 8, 8, 48)");
    // A real texture picks the texture form, noted by its type, and the string is kept once that
    // form succeeds.
    expectCall("return la:initWithString('1', tex, 8, 8, 48), la:getString()", "true, 1",
               "LabelAtlas::initWithString(\"1\", <Texture2D>, 8, 8, 48)");
    // Lua numbers convert to strings, so 5 passes as the file name "5" and does not end in an
    // argument error; it fails only when the label is initialised.
    expectCall("return la:initWithString('1', 5, 8, 8, 48)", "false",
               "LabelAtlas::initWithString(\"1\", \"5\", 8, 8, 48)");
    // With two arguments the second is a configuration file. The same failure shows in two ways:
    // initWithString answers false, while _create has no object to give and answers nil.
    expectCall("return la:initWithString('1', 'f.plist'), cc.LabelAtlas:_create('1', 'f.plist')",
               "false, nil", "LabelAtlas::initWithString(\"1\", \"f.plist\")");
}

// A label's length counts the UTF-8 characters of its string, whichever
// way the label was made and however its string was set.
TEST_F(DrawLabelBindingsTest, LabelLengthsCountCharacters) {
    // Each entry is a Lua expression that the test puts directly before ":getStringLength()", with
    // the string in a local named text. Setting the string afterwards takes statements, so those
    // two entries wrap them in a function that is called on the spot.
    const char* const made[] = {
        "cc.Label:createWithSystemFont(text, 'Arial', 20)",
        "(function() local l = cc.Label:create() l:setString(text) return l end)()",
        "(function() local l = cc.Label:createWithCharMap(nil, 12, 20, 48) l:setString(text) return l end)()",
    };
    // LuaCase serves here as a pair of plain text and expected length; its code field holds no
    // Lua. The text is pasted between single quotes, so a quote or backslash in it would change or
    // break the snippet. 'héllo wörld 中文' is 14 characters but 20 bytes in UTF-8: the two accented
    // letters take two bytes each and the last two characters three each.
    const LuaCase texts[] = {
        {"hello world", "11"}, {"héllo wörld", "11"}, {"héllo wörld 中文", "14"}, {"中文", "2"}, {"", "0"},
    };
    // Every way of making a label meets every text, 3 x 5 = 15 runs, and the message names both
    // because the expected number alone would not tell them apart.
    for (const char* label : made)
        for (const LuaCase& text : texts)
            EXPECT_EQ(text.expected, run(std::string("local text = '") + text.code + "' return " + label +
                                         ":getStringLength()"))
                << label << " of '" << text.code << "'";
}

// What the bindings filled in reaches the engine.
TEST_F(DrawLabelBindingsTest, LabelBindingsFillTheEngineDefaults) {
    // Pairs of labels, one made with the short argument list and one with the long, so that a
    // value filled in by the binding can be told from one passed through. All are globals because
    // the checks below read engine state that the snippet does not return.
    EXPECT_EQ("",
              run("_G.bm = cc.Label:createWithBMFont('f.fnt', 'a')\n"
                  "_G.bm2 = cc.Label:createWithBMFont('f.fnt', 'a', 2, 30, {x = 1, y = 2})\n"
                  "_G.shadow = cc.Label:create() shadow:setTextColor({r = 1, g = 2, b = 3, a = 4})\n"
                  "shadow:enableShadow()\n"
                  "_G.shadow2 = cc.Label:create() shadow2:enableShadow({r = 1, g = 2, b = 3, a = 4}, "
                  "{width = 5, height = 6}, 7)\n"
                  "_G.outline = cc.Label:create() outline:enableOutline({r = 1, g = 2, b = 3, a = 4}, 3)\n"
                  "outline:enableOutline({r = 5, g = 6, b = 7, a = 8})\n"
                  "_G.chars = cc.Label:createWithCharMap(nil, 12, 20, 48)\n"
                  "_G.chars2 = cc.Label:createWithCharMap('f.png', 12, 20, 48)\n"
                  "_G.chars3 = cc.Label:createWithCharMap('f.png')\n"
                  "_G.chars4 = cc.Label:createWithCharMap(tex, 1, 2, 3)\n"));
    auto* bm = global<veng::Label>("bm");
    ASSERT_NE(nullptr, bm);
    EXPECT_EQ("f.fnt", bm->getBMFontFilePath());
    // Made from the font file and text alone, so the alignment, the line width and the image
    // offset checked here are what was filled in.
    EXPECT_EQ(veng::TextHAlignment::LEFT, bm->getHorizontalAlignment());
    EXPECT_EQ(0.0f, bm->getMaxLineWidth());
    EXPECT_EQ(veng::Vec2(0, 0), bm->getBMFontImageOffset());
    auto* bm2 = global<veng::Label>("bm2");
    // The same three settings passed explicitly: alignment 2 arrives as RIGHT, then the width 30
    // and the offset {x = 1, y = 2}.
    EXPECT_EQ(veng::TextHAlignment::RIGHT, bm2->getHorizontalAlignment());
    EXPECT_EQ(30.0f, bm2->getMaxLineWidth());
    EXPECT_EQ(veng::Vec2(1, 2), bm2->getBMFontImageOffset());

    auto* shadow = global<veng::Label>("shadow");
    EXPECT_EQ(veng::LabelEffect::SHADOW, shadow->getLabelEffectType());
    // The text colour was set to 1, 2, 3, 4 before enableShadow(), so black here shows that a
    // shadow without a colour does not borrow the text's.
    EXPECT_EQ(veng::Color4B::BLACK, shadow->getEffectColor());
    // With no arguments the offset is (2, -2) and the blur radius 0; the label checked next passes
    // its own values for both.
    EXPECT_EQ(veng::Size(2, -2), shadow->getShadowOffset());
    EXPECT_EQ(0, shadow->getShadowBlurRadius());
    auto* shadow2 = global<veng::Label>("shadow2");
    EXPECT_EQ(veng::Color4B(1, 2, 3, 4), shadow2->getEffectColor());
    EXPECT_EQ(veng::Size(5, 6), shadow2->getShadowOffset());
    EXPECT_EQ(7, shadow2->getShadowBlurRadius());
    // -1 keeps the size in force.
    auto* outline = global<veng::Label>("outline");
    // The outline was enabled with size 3 and then again with a colour alone: the 3 stays, while
    // the colour becomes that of the second call.
    EXPECT_EQ(3, outline->getOutlineSize());
    EXPECT_EQ(veng::Color4B(5, 6, 7, 8), outline->getEffectColor());

    // Global name, whether a texture was kept, file name and item width. A nil texture leaves none
    // but still passes the width 12. The configuration file alone gives no width, hence 0. The
    // label made from tex has a texture and no file name.
    const std::vector<std::tuple<const char*, bool, const char*, int>> charMaps = {
        {"chars", false, "", 12},
        {"chars2", false, "f.png", 12},
        {"chars3", false, "f.png", 0},
        {"chars4", true, "", 1}};
    for (const auto& expected : charMaps) {
        auto* label = global<veng::Label>(std::get<0>(expected));
        // The lookup depends on a name repeated as text in the snippet and in the table, so the
        // message gives the name when the two do not match.
        ASSERT_NE(nullptr, label) << std::get<0>(expected);
        EXPECT_EQ(std::get<1>(expected), label->getCharMapTexture() != nullptr) << std::get<0>(expected);
        EXPECT_EQ(std::get<2>(expected), label->getCharMapFile()) << std::get<0>(expected);
        EXPECT_EQ(std::get<3>(expected), label->getCharMapItemWidth()) << std::get<0>(expected);
    }
    // The loop checks only the item width, the second argument; this checks that the fourth, the
    // start character, arrives too.
    EXPECT_EQ(48, global<veng::Label>("chars")->getCharMapStartChar());
}

// The two-number setBlendFunc written by hand hands every other call to the
// generated bindings, calling them as C functions with the stack unchanged.
TEST_F(DrawLabelBindingsTest, GeneratedSetBlendFuncIsCallableFromCpp) {
    // Objects made with new are handed to the autorelease pool at once, while the draw node comes
    // from create. The raw pointers are used down to the end of the test, so the pool must not be
    // drained in between.
    veng::AtlasNode* atlas = new veng::AtlasNode();
    atlas->autorelease();
    veng::DrawNode* draw = veng::DrawNode::create();
    veng::MotionStreak* streak = new veng::MotionStreak();
    streak->autorelease();
    // The bindings are held as plain lua_CFunction values and called without a Lua script in
    // between. The class name is there to build the expected error message.
    const std::vector<std::tuple<veng::Node*, lua_CFunction, const char*>> targets = {
        {atlas, lua_veng_AtlasNode_setBlendFunc, "cc.AtlasNode"},
        {draw, lua_veng_DrawNode_setBlendFunc, "cc.DrawNode"},
        {streak, lua_veng_MotionStreak_setBlendFunc, "cc.MotionStreak"}};
    for (const auto& target : targets) {
        // The new thread is also a value on L's stack, which keeps it from being collected while T
        // is in use. It shares L's globals and registry, so the object pushed on it gets the same
        // class as on L.
        lua_State* T = lua_newthread(L);  // a stack of its own: self at index 1
        binding::push_result(T, std::get<0>(target));
        lua_newtable(T);
        lua_pushnumber(T, 1);
        // With the number on top, the table is at -2; lua_setfield pops the number and leaves the
        // table on top, ready for the next field and then as the argument at index 2.
        lua_setfield(T, -2, "src");
        lua_pushnumber(T, 771);
        lua_setfield(T, -2, "dst");
        // The return value of a C function is its number of results, here the one object.
        EXPECT_EQ(1, std::get<1>(target)(T));
        // The call began with two values, the object and the table. Called directly, without Lua
        // to tidy the stack afterwards, the binding itself must have dropped the table.
        EXPECT_EQ(1, lua_gettop(T));  // the object itself, so calls chain
        // Compared by address, so this shows that the result is the same engine object and not
        // merely one of the same class.
        EXPECT_EQ(std::get<0>(target), tolua_tousertype(T, 1, nullptr));
        // Pops the thread from L, not a value from T. T may be collected after this and must not
        // be used again until it is assigned a new thread.
        lua_pop(L, 1);

        // No argument: the binding's own message, raised through a protected call.
        T = lua_newthread(L);
        // lua_pcall expects the function below its arguments; the object pushed next is self,
        // which the message does not count, hence "0" in the expected text.
        lua_pushcfunction(T, std::get<1>(target));
        binding::push_result(T, std::get<0>(target));
        // The error has to be caught here: raised by a direct call with no protected call around
        // it, it would reach Lua's panic handler and end the process. On failure lua_pcall leaves
        // the message on top of T.
        EXPECT_NE(0, lua_pcall(T, 1, 0, 0));
        // The message belongs to T's stack, so it is compared before the thread is popped from L.
        EXPECT_EQ(std::string(std::get<2>(target)) +
                      ":setBlendFunc has wrong number of arguments: 0, was expecting 1 \n",
                  lua_tostring(T, -1));
        lua_pop(L, 1);
    }
    // Read back through the engine's own getters, once the loop is done: 771 was passed as dst and
    // 1 as src.
    EXPECT_EQ(771u, atlas->getBlendFunc().dst);
    EXPECT_EQ(771u, draw->getBlendFunc().dst);
    EXPECT_EQ(1u, streak->getBlendFunc().src);
}

// Checks type, Lua name and base together. Most of the seven derive from Node, but Label stands on
// SpriteBatchNode and LabelAtlas on AtlasNode, so those bases must already be registered when they
// are. Further down, own() counts only functions held directly in a class table, and skips names
// that begin with an underscore or a dot. Adding or removing a binding changes these numbers,
// while an inherited method is checked by looking it up on an object.
TEST_F(DrawLabelBindingsTest, SevenClassesRegisterAfterTheirBasesInBothMaps) {
    // Each entry gives the C++ type, the name of its Lua class and the name of its base.
    // LabelAtlas names AtlasNode, listed first here, as its base.
    bindings_test::expectRegistered(
        L, {
               {typeid(veng::AtlasNode), "AtlasNode", "Node"},
               {typeid(veng::ClippingNode), "ClippingNode", "Node"},
               {typeid(veng::ClippingRectangleNode), "ClippingRectangleNode", "Node"},
               {typeid(veng::DrawNode), "DrawNode", "Node"},
               {typeid(veng::MotionStreak), "MotionStreak", "Node"},
               {typeid(veng::Label), "Label", "SpriteBatchNode"},
               {typeid(veng::LabelAtlas), "LabelAtlas", "AtlasNode"},
           });
    // Each class table holds its own methods; the rest come through the base.
    // (cc.LabelAtlas's fifth, _create, is counted apart from the metamethods;
    // cc.DrawNode's 25 are 19 generated and 6 hand-written point-list methods.)
    EXPECT_EQ("13, 9, 5, 25, 15, 49, 4, true, true, true, true, nil",
              run("local function own(t) local n = 0\n"
                  "  for k, v in pairs(t) do if type(v) == 'function' and not k:match('^[_.]') then n = n + "
                  "1 end end\n"
                  "  return n end\n"
                  "return own(cc.AtlasNode), own(cc.ClippingNode), own(cc.ClippingRectangleNode), "
                  "own(cc.DrawNode), own(cc.MotionStreak), own(cc.Label), own(cc.LabelAtlas), "
                  "rawget(cc.LabelAtlas, '_create') ~= nil, la.getQuadsToDraw ~= nil, label.appendChild ~= "
                  "nil, d.addChild ~= nil, cc.FontAtlas"));
}

}  // namespace
