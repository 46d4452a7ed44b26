// Menus under the pointer: a touch that begins on an item selects it, the
// item under the moving touch is the selected one, the end activates it (the
// script's tap handler hears it) and a cancel does not; the menu swallows
// what it claims. Items are hit where they show, however the menu or the
// item is moved, scaled or turned. Each case works the view's mouse on the
// running scene; a menu is centred on (480, 270).
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/PointerStageTest.h"

namespace {

// item(name[, width, height]): an item of that size (100 by 40), its taps
// noted as "name"; menu(...): a menu of the items on the running scene;
// behind(): a layer under the menu whose listener notes "behind" for every
// touch it is offered; selected(...): the items' selected states ("yn");
// heard(): what was noted, joined with blanks, and forgotten; places(items):
// the items' positions in the menu.
const char* kMenuPrelude = BINDINGS_TEST_POINTER
    "local director = cc.Director:getInstance()\n"
    "local function item(name, width, height)\n"
    "  local shown = cc.Node:create():setContentSize({width = width or 100, height = height or 40})\n"
    "  local i = cc.MenuItemLabel:create(shown)\n"
    "  i:registerScriptTapHandler(function() seen[#seen + 1] = name end)\n"
    "  return i\n"
    "end\n"
    "local function menu(...)\n"
    "  local m = cc.Menu:create(...)\n"
    "  scene:addChild(m)\n"
    "  return m\n"
    "end\n"
    "local function behind()\n"
    "  local layer = cc.Layer:create()\n"
    "  scene:addChild(layer, -1)\n"
    "  local l = cc.EventListenerTouchOneByOne:create()\n"
    "  l:registerScriptHandler(function() seen[#seen + 1] = 'behind' return false end, 40)\n"
    "  director:getEventDispatcher():addEventListenerWithSceneGraphPriority(l, layer)\n"
    "end\n"
    "local function selected(...)\n"
    "  local out = {}\n"
    "  for _, i in ipairs({...}) do out[#out + 1] = i:isSelected() and 'y' or 'n' end\n"
    "  return table.concat(out)\n"
    "end\n"
    "local function heard()\n"
    "  local s = table.concat(seen, ' ') seen = {} return s\n"
    "end\n"
    "local function places(items)\n"
    "  local out = {}\n"
    "  for _, i in ipairs(items) do\n"
    "    out[#out + 1] = string.format('%.1f %.1f', i:getPositionX(), i:getPositionY())\n"
    "  end\n"
    "  return table.concat(out, ', ')\n"
    "end\n";

class MenuPointerTest : public bindings_test::PointerStageTest {
protected:
    MenuPointerTest() : PointerStageTest(kMenuPrelude, "menus") {}
};

TEST_F(MenuPointerTest, ATapActivatesTheItemItBeganOnAndTheMenuSwallowsIt) {
    expectEach({
        // On the item (430 to 530, 250 to 290): selected while pressed,
        // unselected before its handler runs; off it the layer behind hears.
        {"behind() local a = item('a') a:setTag(7) menu(a)\n"
         "a:registerScriptTapHandler(function(tag, i)\n"
         "  seen[#seen + 1] = tag .. ' ' .. tolua.type(i) .. ' ' .. selected(i)\n"
         "end)\n"
         "press(480, 270) local pressed = selected(a) release(480, 270)\n"
         "tap(600, 270) tap(529, 289) tap(531, 270)\n"
         "return pressed, selected(a), heard()",
         "y, n, 7 cc.MenuItemLabel n behind 7 cc.MenuItemLabel n behind"},
        // Moved off every item: none selected, nothing activated; onto
        // another: that one, which the end activates.
        {"local a, b = item('a'), item('b') menu(a, b) a:setPosition(0, 30) b:setPosition(0, -30)\n"
         "press(480, 300) local first = selected(a, b)\n"
         "move(480, 400) local off = selected(a, b)\n"
         "move(480, 240) local other = selected(a, b)\n"
         "release(480, 240)\n"
         "press(480, 300) move(480, 400) release(480, 400)\n"
         "return first, off, other, selected(a, b), heard()",
         "yn, nn, ny, nn, b"},
        // A cancelled touch unselects, and activates nothing.
        {"local a = item('a') menu(a) press(480, 270) cancel() return selected(a), heard()", "n, "},
        // Overlapping items: the one on top is hit, by local z, then arrival.
        {"local a, b, c = item('a'), item('b'), item('c') local m = menu(a, b)\n"
         "tap(480, 270) m:addChild(c, 1) tap(480, 270) b:setLocalZOrder(5) tap(480, 270)\n"
         "return heard()",
         "b c b"},
    });
}

TEST_F(MenuPointerTest, OnlyEnabledVisibleItemsOfAnEnabledShownMenuTakeTheTouch) {
    // Each change leaves the tap to the layer behind; undone, the item hears.
    const char* const changes[][2] = {
        {"a:setEnabled(false)", "a:setEnabled(true)"},
        {"a:setVisible(false)", "a:setVisible(true)"},
        {"m:setEnabled(false)", "m:setEnabled(true)"},
        {"m:setVisible(false)", "m:setVisible(true)"},
        {"holder:setVisible(false)", "holder:setVisible(true)"},
    };
    for (const auto& change : changes)
        EXPECT_EQ("behind a", run(std::string("behind() local a = item('a')\n"
                                              "local holder = cc.Node:create() scene:addChild(holder)\n"
                                              "local m = cc.Menu:create(a) holder:addChild(m)\n") +
                                  change[0] + " tap(480, 270) " + change[1] + " tap(480, 270)\n" +
                                  "local s = heard() scene:removeAllChildren() return s"))
            << change[0];
}

TEST_F(MenuPointerTest, ItemsAreHitWhereTheyShow) {
    // The item (60 above the menu's origin, about which the menu turns and
    // scales) is tapped where a point of its own rectangle shows, near its
    // corner, then where two points just outside it show: the item hears the
    // first, the layer behind the others.
    const char* const changes[] = {
        "",
        "m:setPosition(100, 100)",
        "m:setScale(2)",
        "m:setScale(0.5)",
        "m:setRotation(90)",
        "m:setRotation(30) m:setScale(1.5, 0.5)",
        "a:setScale(2, 0.5)",
        "a:setRotation(90)",
        "a:setRotation(-45) m:setPosition(200, 50) m:setRotation(120)",
    };
    for (const char* change : changes)
        EXPECT_EQ("a behind behind",
                  run(std::string("behind() local a = item('a') a:setPosition(0, 60) local m = menu(a)\n"
                                  "m:setAnchorPoint({x = 0, y = 0})\n") +
                      change +
                      "\nlocal function at(x, y) local p = a:convertToWorldSpace({x = x, y = y}) "
                      "tap(p.x, p.y) end\n"
                      "at(97, 37) at(103, 20) at(50, -3)\n"
                      "local s = heard() scene:removeAllChildren() return s"))
            << change;
    // Turned a quarter clockwise about its origin, the item spans x 520 to
    // 560 and y 220 to 320 of the scene.
    EXPECT_EQ("a behind", run("behind() local a = item('a') a:setPosition(0, 60) local m = menu(a)\n"
                              "m:setAnchorPoint({x = 0, y = 0}) m:setRotation(90)\n"
                              "tap(540, 225) tap(480, 330) return heard()"));
}

TEST_F(MenuPointerTest, AToggleMovesItsIndexBeforeItsHandlerHears) {
    EXPECT_EQ("1 0 1",
              run("local t = cc.MenuItemToggle:create(item('x'), item('y')) menu(t)\n"
                  "t:registerScriptTapHandler(function() seen[#seen + 1] = t:getSelectedIndex() end)\n"
                  "tap(480, 270) tap(480, 270) press(480, 270) move(480, 275) release(480, 275)\n"
                  "return heard()"));
}

TEST_F(MenuPointerTest, HandlersThatUndoTheMenuAreSafe) {
    expectEach({
        // The item disabled by its own handler is not activated again.
        {"behind() local a = item('a') menu(a)\n"
         "a:registerScriptTapHandler(function() seen[#seen + 1] = 'a' a:setEnabled(false) end)\n"
         "tap(480, 270) tap(480, 270) return heard()",
         "a behind"},
        // The menu removed and let go of by the handler of its item.
        {"local a = item('a') local m = menu(a)\n"
         "a:registerScriptTapHandler(function()\n"
         "  seen[#seen + 1] = 'a' m:removeFromParent() m = nil a = nil\n"
         "end)\n"
         "tap(480, 270) collectgarbage() stepFrames(1) tap(480, 270) return heard()",
         "a"},
        // The scene replaced from the handler.
        {"local a = item('a') menu(a)\n"
         "a:registerScriptTapHandler(function()\n"
         "  seen[#seen + 1] = 'a' director:replaceScene(cc.Scene:create())\n"
         "end)\n"
         "tap(480, 270) stepFrames(2) tap(480, 270)\n"
         "return heard(), director:getRunningScene() ~= scene",
         "a, true"},
        // The item taken off the menu while its touch is down: the end
        // activates nothing, and the item is left unselected.
        {"local a = item('a') local m = menu(a) a:retain()\n"
         "press(480, 270) m:removeChild(a) release(480, 270)\n"
         "local s = selected(a) a:release() return s, heard()",
         "n, "},
        // The menu taken off the stage while its touch is down: put back,
        // it takes the next touch.
        {"local a = item('a') local m = menu(a) m:retain()\n"
         "press(480, 270) m:removeFromParent() release(480, 270)\n"
         "scene:addChild(m) m:release() local s = selected(a) tap(480, 270) return s, heard()",
         "n, a"},
    });
}

TEST_F(MenuPointerTest, RowsAndColumnsStandSideBySideFromTheTopLeft) {
    // Three 112 by 40 items; each line centred on the menu's origin, the
    // lines and the items of a column 5 apart, those of a row spread across
    // the window's 960 at equal steps.
    const std::string grid =
        "local items = {}\n"
        "for i = 1, 3 do items[i] = item(tostring(i), 112, 40) end\n"
        "local m = menu(unpack(items))\n";
    const char* const cases[][2] = {
        {"m:alignItemsInColumns(3)", "-240.0 0.0, 0.0 0.0, 240.0 0.0"},
        {"m:alignItemsInColumns(2, 1)", "-160.0 22.5, 160.0 22.5, 0.0 -22.5"},
        {"m:alignItemsInColumns(1, 1, 1)", "0.0 45.0, 0.0 0.0, 0.0 -45.0"},
        {"m:alignItemsInRows(2, 1)", "-58.5 22.5, -58.5 -22.5, 58.5 0.0"},
        {"m:alignItemsInRows(3)", "0.0 45.0, 0.0 0.0, 0.0 -45.0"},
        {"m:alignItemsInRows(1, 2)", "-58.5 0.0, 58.5 22.5, 58.5 -22.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], run(grid + c[0] + " local s = places(items) scene:removeAllChildren() return s"))
            << c[0];
}

// Items of unequal sizes: a row's items stand at equal steps across the
// window's 960 (its width over the items + 1), so their centres are
// symmetric about the menu's origin whatever their widths; the rows, each as
// deep as its deepest item, stand from the top, 5 apart, and never overlap.
TEST_F(MenuPointerTest, AGridSpreadsEachRowOfUnequalItemsAcrossTheWindow) {
    const std::string grid =
        "local items = {}\n"
        "for i, s in ipairs({{112, 40}, {40, 80}, {60, 20}, {200, 40}}) do\n"
        "  items[i] = item(tostring(i), s[1], s[2])\n"
        "end\n"
        "local m = menu(unpack(items))\n";
    const char* const cases[][2] = {
        // Rows 80 and 40 deep: centred at 22.5 and -42.5.
        {"m:alignItemsInColumns(2, 2)", "-160.0 22.5, 160.0 22.5, -160.0 -42.5, 160.0 -42.5"},
        {"m:alignItemsInColumns(3, 1)", "-240.0 22.5, 0.0 22.5, 240.0 22.5, 0.0 -42.5"},
        {"m:alignItemsInColumns(1, 3)", "0.0 42.5, -240.0 -22.5, 0.0 -22.5, 240.0 -22.5"},
        // A scaled item counts at the size it shows: the first row 160 deep.
        {"items[2]:setScale(2) m:alignItemsInColumns(2, 2)",
         "-160.0 22.5, 160.0 22.5, -160.0 -82.5, 160.0 -82.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], run(grid + c[0] + " local s = places(items) scene:removeAllChildren() return s"))
            << c[0];
}

}  // namespace
