// Image buttons, check boxes and sliders under the pointer, from Lua, on a
// running scene: made from files and from an atlas's frames, each is tapped
// across its image's size (and just off it), before and after a new image of
// another size.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/PointerStageTest.h"
#include "tests/support/Files.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// put(w, x, y) places w at (x, y) on the scene as it is; clicked(w, points),
// toggled(w, points) and pressed(w, points) tap (press, for a slider) each
// point {x, y} in turn and answer, point by point, 1 or 0 for a click or
// none, a toggle or none, and the percent the press left.
const char* kImageTouchesPrelude = BINDINGS_TEST_POINTER
    "local FILE, FRAME = 0, 1\n"
    "local function put(w, x, y) w:setPosition(x, y) scene:addChild(w) return w end\n"
    "local function clicked(w, points)\n"
    "  local clicks, out = 0, {}\n"
    "  w:addClickEventListener(function() clicks = clicks + 1 end)\n"
    "  for i, p in ipairs(points) do local before = clicks tap(p[1], p[2]) out[i] = clicks - before end\n"
    "  return table.concat(out, ' ')\n"
    "end\n"
    "local function toggled(w, points)\n"
    "  local out = {}\n"
    "  for i, p in ipairs(points) do\n"
    "    local before = w:isSelected() tap(p[1], p[2]) out[i] = w:isSelected() ~= before and 1 or 0\n"
    "  end\n"
    "  return table.concat(out, ' ')\n"
    "end\n"
    "local function pressed(w, points)\n"
    "  local out = {}\n"
    "  for i, p in ipairs(points) do press(p[1], p[2]) release(p[1], p[2]) out[i] = w:getPercent() end\n"
    "  return table.concat(out, ' ')\n"
    "end\n"
    // A 120 x 50 widget at (300, 200): three points inside it, four 8 points off it.
    "local ON_120x50 = {{241, 176}, {359, 224}, {300, 200}, {232, 200}, {368, 200}, {300, 167}, {300, 233}}\n"
    // The same for 200 x 80 there.
    "local ON_200x80 = {{201, 161}, {399, 239}, {370, 200}, {192, 200}, {408, 200}, {300, 152}, {300, 248}}\n";

class WidgetImageTouchesTest : public bindings_test::PointerStageTest {
protected:
    WidgetImageTouchesTest() : PointerStageTest(kImageTouchesPrelude, "image widgets") {}

    // Images of 120 x 50 and 200 x 80 and a 240 x 20 bar as files; an atlas
    // with a 120 x 50 frame stored turned, one trimmed to 100 x 40 from
    // 120 x 50, and a bar trimmed to 200 x 16 from 240 x 20.
    void SetUp() override {
        work.write("btn.png", test_support::pngImage(120, 50));
        work.write("big.png", test_support::pngImage(200, 80));
        work.write("bar.png", test_support::pngImage(240, 20));
        work.write("ui.png", test_support::pngImage(256, 256));
        work.write("ui.plist", test_support::spriteSheet("ui.png", {
                                                                       {"turned.png", 0, 0, 120, 50, true},
                                                                       {"trimmed.png", 60, 0, 100, 40, false, 120, 50},
                                                                       {"bar-frame.png", 0, 130, 200, 16, false, 240, 20},
                                                                   }));
        test_support::useWorkDirectory(work.path());
        PointerStageTest::SetUp();
        run("cc.SpriteFrameCache:getInstance():addSpriteFrames('ui.plist')");
    }

    test_support::TempDir work;
};

TEST_F(WidgetImageTouchesTest, AnImageButtonIsClickedAnywhereOnItsImage) {
    expectEach({
        {"return clicked(put(ccui.Button:create('btn.png'), 300, 200), ON_120x50)", "1 1 1 0 0 0 0"},
        {"return clicked(put(ccui.Button:create('turned.png', '', '', FRAME), 300, 200), ON_120x50)",
         "1 1 1 0 0 0 0"},
        {"local b = put(ccui.Button:create('btn.png'), 300, 200) b:loadTextureNormal('big.png')\n"
         "return clicked(b, ON_200x80)",
         "1 1 1 0 0 0 0"},
        {"local b = put(ccui.Button:create('turned.png', '', '', FRAME), 300, 200) b:loadTextureNormal('big.png')\n"
         "return clicked(b, ON_200x80)",
         "1 1 1 0 0 0 0"},
        // Made bare and given its image later.
        {"local b = put(ccui.Button:create(), 300, 200) b:loadTextures('btn.png', 'big.png')\n"
         "return clicked(b, ON_120x50)",
         "1 1 1 0 0 0 0"},
    });
}

TEST_F(WidgetImageTouchesTest, ACheckBoxIsToggledByATapOnItsImage) {
    expectEach({
        {"return toggled(put(ccui.CheckBox:create('btn.png', 'big.png'), 300, 200), ON_120x50)",
         "1 1 1 0 0 0 0"},
        {"return toggled(put(ccui.CheckBox:create('trimmed.png', 'turned.png', FRAME), 300, 200), ON_120x50)",
         "1 1 1 0 0 0 0"},
        {"local c = put(ccui.CheckBox:create('trimmed.png', 'turned.png', FRAME), 300, 200)\n"
         "c:loadTextureBackGround('big.png') return toggled(c, ON_200x80)",
         "1 1 1 0 0 0 0"},
    });
}

// A 240 x 20 bar at (480, 300) runs from x 360 to 600 and y 290 to 310 (the
// points: three on it, two 8 points off it, one on it, one off it); a
// 120 x 50 bar at (480, 200) from x 420 to 540 and y 175 to 225.
TEST_F(WidgetImageTouchesTest, APressOnASlidersBarSetsItsPercentWhereItFalls) {
    const char* const kAlongTheBar =
        "{{420, 300}, {540, 305}, {599, 291}, {352, 300}, {480, 318}, {361, 309}, {608, 300}}";
    const char* const kAlongTheNewBar = "{{450, 220}, {530, 180}, {412, 200}, {480, 233}, {421, 176}}";
    expectEach({
        {std::string("return pressed(put(ccui.Slider:create('bar.png', 'btn.png'), 480, 300), ") + kAlongTheBar +
             ")",
         "25 75 100 100 100 0 0"},
        {std::string("return pressed(put(ccui.Slider:create('bar-frame.png', 'turned.png', FRAME), 480, 300), ") +
             kAlongTheBar + ")",
         "25 75 100 100 100 0 0"},
        {std::string("local s = put(ccui.Slider:create('bar.png', 'btn.png'), 480, 200) s:loadBarTexture('btn.png')\n"
                     "return pressed(s, ") +
             kAlongTheNewBar + ")",
         "25 92 92 92 1"},
        {std::string("local s = put(ccui.Slider:create('bar-frame.png', 'turned.png', FRAME), 480, 200)\n"
                     "s:loadBarTexture('trimmed.png', FRAME) return pressed(s, ") +
             kAlongTheNewBar + ")",
         "25 92 92 92 1"},
    });
}

}  // namespace
