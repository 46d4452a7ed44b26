// The ui widgets' sizes from their images, from Lua: images from files and
// from an atlas's frames (plain, trimmed, stored turned), given at creation
// or later, with the widgets adapting to them or keeping the size set, and
// with nine-slice on; the scale-nine sprite's preferred size and insets.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/UiModuleTest.h"
#include "tests/support/Files.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// size(s) reads a size as "WxH"; sizes(w) the widget's size and its
// renderer's. make[kind](name, type) makes a widget of the kind from an
// image (a check box's background, a slider's bar) and load[kind](w, name,
// type) gives it a new one; same(f, kinds) is f(kind) where every kind
// (the five image widgets unless named) answers alike, else each kind's
// answer.
const char* kSizesPrelude =
    "local function size(s) return s.width .. 'x' .. s.height end\n"
    "local function sizes(w) return size(w:getContentSize()) .. ' ' .. size(w:getVirtualRendererSize()) "
    "end\n"
    "local FILE, FRAME = 0, 1\n"
    "local make = {\n"
    "  Button = function(n, t) return ccui.Button:create(n, '', '', t) end,\n"
    "  ImageView = function(n, t) return ccui.ImageView:create(n, t) end,\n"
    "  CheckBox = function(n, t) return ccui.CheckBox:create(n, n, t) end,\n"
    "  Slider = function(n, t) return ccui.Slider:create(n, n, t) end,\n"
    "  LoadingBar = function(n, t) return ccui.LoadingBar:create(n, t, 0) end,\n"
    "}\n"
    "local load = {\n"
    "  Button = function(w, n, t) w:loadTextureNormal(n, t) end,\n"
    "  ImageView = function(w, n, t) w:loadTexture(n, t) end,\n"
    "  CheckBox = function(w, n, t) w:loadTextureBackGround(n, t) end,\n"
    "  Slider = function(w, n, t) w:loadBarTexture(n, t) end,\n"
    "  LoadingBar = function(w, n, t) w:loadTexture(n, t) end,\n"
    "}\n"
    "local function same(f, kinds)\n"
    "  kinds = kinds or {'Button', 'ImageView', 'CheckBox', 'Slider', 'LoadingBar'}\n"
    "  local answers, alike = {}, true\n"
    "  for i, kind in ipairs(kinds) do\n"
    "    answers[i] = kind .. ': ' .. tostring(f(kind))\n"
    "    alike = alike and tostring(f(kind)) == tostring(f(kinds[1]))\n"
    "  end\n"
    "  return alike and tostring(f(kinds[1])) or table.concat(answers, '; ')\n"
    "end\n"
    "local NINE_SLICE = {'Button', 'ImageView', 'Slider', 'LoadingBar'}\n";

class WidgetImageSizesTest : public bindings_test::UiModuleTest {
protected:
    WidgetImageSizesTest() : UiModuleTest(kSizesPrelude) {}

    // Images of 120 x 50 and 200 x 80 and a 12 x 24 character map as files;
    // an atlas whose frames plain.png, trimmed.png (a 100 x 40 cut of a
    // 120 x 50 image) and turned.png (stored turned) are 120 x 50 and
    // wide.png 200 x 80; a file that is no image.
    void SetUp() override {
        work.write("btn.png", test_support::pngImage(120, 50));
        work.write("big.png", test_support::pngImage(200, 80));
        work.write("digits.png", test_support::pngImage(120, 24));
        work.write("not-an-image.png", "no image");
        work.write("ui.png", test_support::pngImage(256, 256));
        work.write("ui.plist", test_support::spriteSheet("ui.png", {
                                                                       {"plain.png", 0, 0, 120, 50},
                                                                       {"trimmed.png", 0, 60, 100, 40, false, 120, 50},
                                                                       {"turned.png", 130, 0, 120, 50, true},
                                                                       {"wide.png", 0, 110, 200, 80},
                                                                   }));
        test_support::useWorkDirectory(work.path());
        UiModuleTest::SetUp();
        run("cc.SpriteFrameCache:getInstance():addSpriteFrames('ui.plist')");
    }

    test_support::TempDir work;
};

TEST_F(WidgetImageSizesTest, AWidgetMadeFromAnImageIsItsSize) {
    expectTable({
        {"return same(function(k) return sizes(make[k]('btn.png', FILE)) end)", "120x50 120x50"},
        // A frame is its image's upright size, however the atlas trims or turns it.
        {"return same(function(k) return sizes(make[k]('plain.png', FRAME)) end)", "120x50 120x50"},
        {"return same(function(k) return sizes(make[k]('trimmed.png', FRAME)) end)", "120x50 120x50"},
        {"return same(function(k) return sizes(make[k]('turned.png', FRAME)) end)", "120x50 120x50"},
        // An image that cannot be read leaves nothing to adapt to.
        {"return same(function(k) return sizes(make[k]('missing.png', FILE)) end), "
         "same(function(k) return sizes(make[k]('not-an-image.png', FILE)) end), "
         "same(function(k) return sizes(make[k]('nothing.png', FRAME)) end), "
         "same(function(k) return sizes(make[k]('btn.png', FRAME)) end), "
         "same(function(k) return sizes(make[k]('plain.png', FILE)) end), "
         "same(function(k) return sizes(make[k]('btn.png', 7)) end)",
         "0x0 0x0, 0x0 0x0, 0x0 0x0, 0x0 0x0, 0x0 0x0, 0x0 0x0"},
        // Adapting is every image widget's default.
        {"return same(function(k) return ccui[k]:create():isIgnoreContentAdaptWithSize() end)", "true"},
    });
}

TEST_F(WidgetImageSizesTest, ANewImageOfAnotherSizeResizesAnAdaptingWidget) {
    expectTable({
        {"return same(function(k)\n"
         "  local w = ccui[k]:create() local before = sizes(w)\n"
         "  load[k](w, 'btn.png', FILE) local file = sizes(w)\n"
         "  load[k](w, 'wide.png', FRAME) local frame = sizes(w)\n"
         "  load[k](w, 'missing.png', FILE)\n"
         "  return before .. ', ' .. file .. ', ' .. frame .. ', ' .. sizes(w)\n"
         "end)",
         "0x0 0x0, 120x50 120x50, 200x80 200x80, 0x0 0x0"},
        // A size set while it adapts is kept for when it stops.
        {"return same(function(k)\n"
         "  local w = make[k]('btn.png', FILE) w:setContentSize({width = 300, height = 100})\n"
         "  return sizes(w) .. ', ' .. size(w:getCustomSize())\n"
         "end)",
         "120x50 120x50, 300x100"},
    });
}

TEST_F(WidgetImageSizesTest, AWidgetThatDoesNotAdaptKeepsTheSizeSetWhateverImagesCome) {
    expectTable({
        {"return same(function(k)\n"
         "  local w = make[k]('btn.png', FILE) w:ignoreContentAdaptWithSize(false)\n"
         "  local off = sizes(w)\n"
         "  w:setContentSize({width = 300, height = 100}) load[k](w, 'big.png', FILE) local set = sizes(w)\n"
         "  w:ignoreContentAdaptWithSize(true) local on = sizes(w)\n"
         "  load[k](w, 'plain.png', FRAME) local later = sizes(w)\n"
         "  w:ignoreContentAdaptWithSize(false)\n"
         "  return off .. ', ' .. set .. ', ' .. on .. ', ' .. later .. ', ' .. sizes(w)\n"
         "end)",
         "120x50 120x50, 300x100 200x80, 200x80 200x80, 120x50 120x50, 120x50 120x50"},
    });
}

TEST_F(WidgetImageSizesTest, WithNineSliceOnAWidgetKeepsTheSizeSet) {
    expectTable({
        {"return same(function(k)\n"
         "  local w = make[k]('btn.png', FILE) w:setContentSize({width = 300, height = 100})\n"
         "  w:setScale9Enabled(true) local on = sizes(w) .. ' ' .. tostring(w:isIgnoreContentAdaptWithSize())\n"
         "  w:ignoreContentAdaptWithSize(true) load[k](w, 'big.png', FILE)\n"
         "  local still = sizes(w) .. ' ' .. tostring(w:isIgnoreContentAdaptWithSize())\n"
         "  w:setScale9Enabled(false)\n"
         "  return on .. ', ' .. still .. ', ' .. sizes(w) .. ' ' .. tostring(w:isIgnoreContentAdaptWithSize())\n"
         "end, NINE_SLICE)",
         "300x100 120x50 false, 300x100 200x80 false, 200x80 200x80 true"},
        // With no size set, it keeps the image's size it showed.
        {"return same(function(k)\n"
         "  local w = make[k]('btn.png', FILE) w:setScale9Enabled(true)\n"
         "  return sizes(w) .. ' ' .. tostring(w:isIgnoreContentAdaptWithSize())\n"
         "end, NINE_SLICE)",
         "120x50 120x50 false"},
        // One that did not adapt before nine-slice does not after it.
        {"return same(function(k)\n"
         "  local w = make[k]('btn.png', FILE) w:ignoreContentAdaptWithSize(false)\n"
         "  w:setContentSize({width = 30, height = 10}) w:setScale9Enabled(true) w:setScale9Enabled(false)\n"
         "  return sizes(w) .. ' ' .. tostring(w:isIgnoreContentAdaptWithSize())\n"
         "end, NINE_SLICE)",
         "30x10 120x50 false"},
        // A clone keeps the images, the switches and the size.
        {"return same(function(k)\n"
         "  local w = make[k]('btn.png', FILE) local c = w:clone()\n"
         "  w:setContentSize({width = 300, height = 100}) w:setScale9Enabled(true) local d = w:clone()\n"
         "  return sizes(c) .. ', ' .. sizes(d) .. ' ' .. tostring(d:isScale9Enabled())\n"
         "end, NINE_SLICE)",
         "120x50 120x50, 300x100 120x50 true"},
        {"local c = ccui.CheckBox:create('btn.png', 'big.png'):clone() return sizes(c)", "120x50 120x50"},
    });
}

TEST_F(WidgetImageSizesTest, OnlyTheImageThatSizesAWidgetResizesIt) {
    expectTable({
        {"local b = make.Button('btn.png', FILE) b:loadTexturePressed('big.png') "
         "b:loadTextureDisabled('wide.png', FRAME)\n"
         "return sizes(b), size(b:getNormalTextureSize())",
         "120x50 120x50, 120x50"},
        {"local b = make.Button('btn.png', FILE) b:ignoreContentAdaptWithSize(false)\n"
         "return size(b:getNormalTextureSize()), sizes(b)",
         "120x50, 120x50 120x50"},
        {"local c = make.CheckBox('btn.png', FILE) c:loadTextureBackGroundSelected('big.png')\n"
         "c:loadTextureFrontCross('big.png') c:loadTextureBackGroundDisabled('big.png') "
         "c:loadTextureFrontCrossDisabled('big.png')\n"
         "local later = ccui.CheckBox:create() later:loadTextures('big.png', '', 'btn.png', '', '')\n"
         "return sizes(c), sizes(later)",
         "120x50 120x50, 200x80 200x80"},
        {"local s = make.Slider('btn.png', FILE) s:loadProgressBarTexture('big.png') "
         "s:loadSlidBallTextures('big.png', 'big.png', 'big.png')\n"
         "return sizes(s)",
         "120x50 120x50"},
    });
}

TEST_F(WidgetImageSizesTest, AButtonsTitleStandsAtItsCentreAndItsBoxIsItsSizeAboutItsAnchor) {
    expectTable({
        {"local b = make.Button('btn.png', FILE):setTitleText('Go') b:setPosition(300, 200)\n"
         "local t = b:getTitleRenderer() local box = b:getBoundingBox()\n"
         "local before = t:getPositionX() .. ',' .. t:getPositionY()\n"
         "b:loadTextureNormal('big.png')\n"
         "return before, box.x .. ',' .. box.y .. ',' .. box.width .. 'x' .. box.height, "
         "t:getPositionX() .. ',' .. t:getPositionY()",
         "60,25, 240,175,120x50, 100,40"},
        // A title made before the image moves to the centre as well.
        {"local b = ccui.Button:create():setTitleText('Go') b:loadTextureNormal('btn.png')\n"
         "return b:getTitleRenderer():getPositionX() .. ',' .. b:getTitleRenderer():getPositionY()",
         "60,25"},
    });
}

TEST_F(WidgetImageSizesTest, ATextAtlasIsItsTextsLengthInItems) {
    expectTable({
        {"return sizes(ccui.TextAtlas:create('2024', 'digits.png', 12, 24, '0'))", "48x24 48x24"},
        {"local t = ccui.TextAtlas:create('2024', 'digits.png', 12, 24, '0') t:setString('123456')\n"
         "local longer = sizes(t) t:setString('') return longer, sizes(t)",
         "72x24 72x24, 0x24 0x24"},
        // A map that cannot be read leaves nothing; items of a negative size are none.
        {"return sizes(ccui.TextAtlas:create('2024', 'missing.png', 12, 24, '0')), "
         "sizes(ccui.TextAtlas:create('2024', 'digits.png', -12, 24, '0'))",
         "0x0 0x0, 0x24 0x24"},
        {"local t = ccui.TextAtlas:create('2024', 'digits.png', 12, 24, '0') t:ignoreContentAdaptWithSize(false)\n"
         "t:setContentSize({width = 100, height = 30}) t:setString('1')\n"
         "local kept = sizes(t) t:ignoreContentAdaptWithSize(true) return kept, sizes(t), sizes(t:clone())",
         "100x30 12x24, 12x24 12x24, 12x24 12x24"},
    });
}

TEST_F(WidgetImageSizesTest, ALayoutsBackGroundImageHasItsOwnSize) {
    expectTable({
        {"local l = ccui.Layout:create() l:setContentSize({width = 300, height = 200})\n"
         "local none = size(l:getBackGroundImageTextureSize())\n"
         "l:setBackGroundImage('btn.png') local file = size(l:getBackGroundImageTextureSize())\n"
         "l:setBackGroundImage('turned.png', FRAME) local frame = size(l:getBackGroundImageTextureSize())\n"
         "local c = l:clone() l:removeBackGroundImage()\n"
         "return none, file, frame, size(l:getContentSize()), size(l:getBackGroundImageTextureSize()), "
         "size(c:getBackGroundImageTextureSize())",
         "0x0, 120x50, 120x50, 300x200, 0x0, 120x50"},
    });
}

// The texture cache the sprites use reads each file once, and a widget
// holds its image there: a file changed on the disk afterwards is not read
// again for the next widget.
TEST_F(WidgetImageSizesTest, AnImageIsReadOnceHoweverManyWidgetsShowIt) {
    EXPECT_EQ("nil, true, true",
              run("cache = cc.Director:getInstance():getTextureCache()\n"
                  "local before = cache:getTextureForKey('btn.png')\n"
                  "button = make.Button('btn.png', FILE) texture = cache:getTextureForKey('btn.png')\n"
                  "cache:removeUnusedTextures()\n"
                  "return before, texture ~= nil, rawequal(cache:getTextureForKey('btn.png'), texture)"));
    work.write("btn.png", test_support::pngImage(10, 10));
    EXPECT_EQ("120x50 120x50, 120x50 120x50, true",
              run("local i, c = make.ImageView('btn.png', FILE), make.CheckBox('btn.png', FILE)\n"
                  "return sizes(i), sizes(c), rawequal(cache:getTextureForKey('btn.png'), texture)"));
}

TEST_F(WidgetImageSizesTest, AScaleNineSpritesPreferredSizeIsItsSizeAndItsInsetsMeasureItsCapInsets) {
    expectTable({
        {"local s = ccui.Scale9Sprite:create('btn.png', {x = 12, y = 8, width = 90, height = 30})\n"
         "local made = size(s:getPreferredSize()) .. ' ' .. size(s:getContentSize())\n"
         "s:setPreferredSize({width = 300, height = 100}) local preferred = size(s:getContentSize())\n"
         "s:setContentSize({width = 240, height = 80})\n"
         "return made, preferred, size(s:getPreferredSize())",
         "120x50 120x50, 300x100, 240x80"},
        {"local function insets(s) return s:getInsetLeft() .. ' ' .. s:getInsetTop() .. ' ' .. "
         "s:getInsetRight() .. ' ' .. s:getInsetBottom() end\n"
         "local function caps(s) local r = s:getCapInsets() "
         "return r.x .. ',' .. r.y .. ',' .. r.width .. 'x' .. r.height end\n"
         "local s = ccui.Scale9Sprite:create('btn.png', {x = 12, y = 8, width = 90, height = 30})\n"
         "local out = {insets(s)}\n"
         "s:setInsetRight(20) out[#out + 1] = caps(s)\n"
         "s:setInsetTop(10) out[#out + 1] = caps(s)\n"
         "s:setInsetLeft(2) out[#out + 1] = caps(s)\n"
         "s:setInsetBottom(5) out[#out + 1] = caps(s) .. ' ' .. insets(s)\n"
         "s:setCapInsets({x = 12, y = 8, width = 90, height = 30}) out[#out + 1] = insets(s)\n"
         "s:setPreferredSize({width = 300, height = 100}) out[#out + 1] = insets(s)\n"
         "return table.concat(out, ', ')",
         "12 8 18 12, 12,8,88x30, 12,10,88x28, 2,10,98x28, 2,10,98x35 2 10 20 5, 12 8 18 12, 12 8 18 12"},
        // A frame's insets measure its original image, however the atlas trims or turns it.
        {"local out = {}\n"
         "for _, name in ipairs({'plain.png', 'trimmed.png', 'turned.png'}) do\n"
         "  local s = ccui.Scale9Sprite:createWithSpriteFrameName(name, {x = 12, y = 8, width = 90, height = 30})\n"
         "  out[#out + 1] = size(s:getOriginalSize()) .. ' ' .. size(s:getContentSize()) .. ' ' .. "
         "s:getInsetRight() .. ' ' .. s:getInsetBottom()\n"
         "end\n"
         "return table.concat(out, ', ')",
         "120x50 120x50 18 12, 120x50 120x50 18 12, 120x50 120x50 18 12"},
    });
}

}  // namespace
