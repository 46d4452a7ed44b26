// The ui containers place their children, on the running scene through
// frames of a chosen time: linear boxes by gravity, margins and anchors,
// relative boxes by the parent or a named sibling, sizes and places by
// percent, the layout component, a loading bar's percent, and a page view
// scrolled to a page. A container arranges its children by the next frame
// after a change, at once when asked, and not at all when nothing changed.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Helper.h"
#include "tests/bindings/PointerStageTest.h"

namespace {

// at(...): each node's position, "x,y" joined with blanks; size(n): its
// content size; widget(w, h[, ax, ay]): a widget of that size and anchor;
// linear(gravity[, left, top, right, bottom]) and relative(align[, ...]):
// a parameter with that gravity or align and those margins; staged(box,
// ...): the box on the running scene, holding the widgets given in order.
const char* kPlacementPrelude = BINDINGS_TEST_POINTER
    "local function round(v) return math.floor(v + 0.5) end\n"
    "local function at(...)\n"
    "  local out = {}\n"
    "  for i, n in ipairs({...}) do out[i] = round(n:getPositionX()) .. ',' .. round(n:getPositionY()) end\n"
    "  return table.concat(out, ' ')\n"
    "end\n"
    "local function size(n) local s = n:getContentSize() return s.width .. 'x' .. s.height end\n"
    "local function widget(w, h, ax, ay)\n"
    "  local x = ccui.Widget:create() x:setContentSize({width = w, height = h})\n"
    "  if ax then x:setAnchorPoint({x = ax, y = ay}) end\n"
    "  return x\n"
    "end\n"
    "local function margined(p, l, t, r, b)\n"
    "  p:setMargin({left = l or 0, top = t or 0, right = r or 0, bottom = b or 0})\n"
    "  return p\n"
    "end\n"
    "local function linear(gravity, ...)\n"
    "  return margined(ccui.LinearLayoutParameter:create():setGravity(gravity), ...)\n"
    "end\n"
    "local function relative(align, ...)\n"
    "  return margined(ccui.RelativeLayoutParameter:create():setAlign(align), ...)\n"
    "end\n"
    "local function staged(box, ...)\n"
    "  scene:addChild(box)\n"
    "  for _, c in ipairs({...}) do box:addChild(c) end\n"
    "  return box\n"
    "end\n";

class ContainerPlacementTest : public bindings_test::PointerStageTest {
protected:
    ContainerPlacementTest() : PointerStageTest(kPlacementPrelude, "containers") {}

    void TearDown() override {
        // A case may switch the layout system off.
        veng::ui::Helper::changeLayoutSystemActiveState(true);
        PointerStageTest::TearDown();
    }
};

// Gravity: 0 none, 1 left, 2 top, 3 right, 4 bottom, 5 centred vertically,
// 6 centred horizontally.
TEST_F(ContainerPlacementTest, LinearBoxesPlaceTheirChildrenByGravityMarginsAndAnchors) {
    expectEach({
        // A vertical box from its top down: a child's top margin below the
        // one before; across it by gravity, each by its own anchor. The
        // child without a parameter is given one.
        {"local c1 = widget(100, 50) c1:setLayoutParameter(linear(0, 0, 10))\n"
         "local c2 = ccui.Layout:create() c2:setContentSize({width = 60, height = 40})\n"
         "c2:setLayoutParameter(linear(3, 0, 5))\n"
         "local c3 = widget(80, 20, 0.25, 0.75) c3:setLayoutParameter(linear(6, 4, 6))\n"
         "local c4 = widget(40, 30)\n"
         "staged(ccui.VBox:create({width = 300, height = 400}), c1, c2, c3, c4)\n"
         "local before = at(c1, c2, c3, c4)\n"
         "stepFrames(1)\n"
         "return before, at(c1, c2, c3, c4), tolua.type(c4:getLayoutParameter())",
         "0,0 0,0 0,0 0,0, 50,365 240,295 134,284 20,254, ccui.LinearLayoutParameter"},
        // A horizontal box from its left; given gravity and a left margin,
        // the second child moves.
        {"local a, b = widget(80, 40), widget(50, 60)\n"
         "staged(ccui.HBox:create({width = 400, height = 100}), a, b) stepFrames(1)\n"
         "local plain = at(a, b)\n"
         "b:setLayoutParameter(linear(4, 5)) stepFrames(1)\n"
         "return plain, at(a, b)",
         "40,80 105,70, 40,80 110,30"},
        // Every gravity and margin, vertically: left, right, centred, a
        // gravity of the other direction (left) and none; the bottom
        // margins keep the next ones further down.
        {"local c = {widget(40, 20, 0, 0), widget(30, 10, 1, 1), widget(50, 30), widget(20, 20, 0.2, 0.8),\n"
         "  widget(10, 10)}\n"
         "c[1]:setLayoutParameter(linear(1, 3, 4, 5, 6)) c[2]:setLayoutParameter(linear(3, 7, 2, 8, 9))\n"
         "c[3]:setLayoutParameter(linear(6, 10, 1, 4, 0)) c[4]:setLayoutParameter(linear(2, 2))\n"
         "staged(ccui.VBox:create({width = 200, height = 300}), unpack(c)) stepFrames(1)\n"
         "return at(unpack(c))",
         "3,276 192,268 106,233 6,214 5,193"},
        // Horizontally: top, bottom, centred, a gravity of the other
        // direction (top) and none; the right margins keep the next ones
        // further right.
        {"local c = {widget(40, 20, 0, 0), widget(30, 10, 1, 1), widget(50, 30), widget(20, 20, 0.2, 0.8),\n"
         "  widget(10, 10)}\n"
         "c[1]:setLayoutParameter(linear(2, 3, 4, 5, 6)) c[2]:setLayoutParameter(linear(4, 7, 2, 8, 9))\n"
         "c[3]:setLayoutParameter(linear(5, 1, 2, 0, 6)) c[4]:setLayoutParameter(linear(1, 0, 3))\n"
         "staged(ccui.HBox:create({width = 300, height = 100}), unpack(c)) stepFrames(1)\n"
         "return at(unpack(c))",
         "3,76 85,19 119,54 148,93 169,95"},
        // A layout of either linear type is such a box; an absolute one
        // leaves its children where the script put them, gives them no
        // parameter, and a parameter of the other kind stays the child's,
        // its margins counting.
        {"local v, h, abs = ccui.Layout:create(), ccui.Layout:create(), ccui.Layout:create()\n"
         "v:setLayoutType(1) h:setLayoutType(2)\n"
         "for _, l in ipairs({v, h, abs}) do l:setContentSize({width = 300, height = 400}) end\n"
         "local a, b, c, d = widget(100, 50), widget(100, 50), widget(100, 50), widget(40, 30)\n"
         "c:setPosition(7, 8) d:setLayoutParameter(relative(9, 5, 7))\n"
         "staged(v, a, d) staged(h, b) staged(abs, c) stepFrames(1)\n"
         "return at(a, b, c, d), c:getLayoutParameter(), tolua.type(d:getLayoutParameter())",
         "50,375 50,375 7,8 25,328, nil, ccui.RelativeLayoutParameter"},
    });
}

// Aligns: 1 to 9 to the parent (top left, top centre, top right, left
// centre, centre, right centre, bottom left, bottom centre, bottom right),
// 10 to 21 to a sibling (above it lined up left, centre, right; left of it
// and right of it lined up top, centre, bottom; below it lined up left,
// centre, right).
TEST_F(ContainerPlacementTest, RelativeBoxesPlaceEachChildByTheParentOrANamedSibling) {
    // siblingAligns(baseFirst): twelve 40 by 20 children anchored at (0.25,
    // 0.75), margins 3 4 5 6, each aligned a way to a 100 by 60 sibling
    // centred in a 400 by 300 box (at 150 to 250 across, 120 to 180 up),
    // added before or after them.
    const std::string kSiblingAligns =
        "local function siblingAligns(baseFirst)\n"
        "  local box = staged(ccui.RelativeBox:create({width = 400, height = 300}))\n"
        "  local base = widget(100, 60)\n"
        "  base:setLayoutParameter(relative(5):setRelativeName('base'))\n"
        "  if baseFirst then box:addChild(base) end\n"
        "  local c = {}\n"
        "  for align = 10, 21 do\n"
        "    c[#c + 1] = widget(40, 20, 0.25, 0.75)\n"
        "    c[#c]:setLayoutParameter(relative(align, 3, 4, 5, 6):setRelativeToWidgetName('base'))\n"
        "    box:addChild(c[#c])\n"
        "  end\n"
        "  if not baseFirst then box:addChild(base) end\n"
        "  stepFrames(1)\n"
        "  return at(unpack(c))\n"
        "end\n";
    const char* const kAroundTheSibling =
        "163,201 190,201 215,201 115,171 115,155 115,141 263,171 263,155 263,141 163,111 190,111 215,111";
    expectEach({
        {"local box = staged(ccui.RelativeBox:create({width = 400, height = 300}))\n"
         "local corner, centre, base, below = widget(40, 20), widget(40, 20), widget(100, 60), widget(40, 20)\n"
         "corner:setLayoutParameter(relative(3, 0, 5, 7)) centre:setLayoutParameter(relative(5))\n"
         "base:setLayoutParameter(relative(5):setRelativeName('base'))\n"
         "below:setLayoutParameter(relative(20):setRelativeToWidgetName('base'))\n"
         "for _, c in ipairs({corner, centre, base, below}) do box:addChild(c) end\n"
         "stepFrames(1) return at(corner, centre, below)",
         "373,285 200,150 200,110"},
        // Every align to the parent: margins off the edges aligned to.
        {"local box, c = staged(ccui.RelativeBox:create({width = 400, height = 300})), {}\n"
         "for align = 1, 9 do\n"
         "  c[align] = widget(40, 20, 0.25, 0.75) c[align]:setLayoutParameter(relative(align, 3, 4, 5, 6))\n"
         "  box:addChild(c[align])\n"
         "end\n"
         "stepFrames(1) return at(unpack(c))",
         "13,291 190,291 365,291 13,155 190,155 365,155 13,21 190,21 365,21"},
        // Every align to a sibling, the sibling added first or last.
        {kSiblingAligns + "return siblingAligns(true)", kAroundTheSibling},
        {kSiblingAligns + "return siblingAligns(false)", kAroundTheSibling},
        // A chain of siblings, added from its end: c right of b, b below a,
        // a centred; a layout of the relative type is such a box.
        {"local box = ccui.Layout:create() box:setContentSize({width = 400, height = 300}) box:setLayoutType(3)\n"
         "local a, b, c = widget(100, 60), widget(40, 20), widget(20, 10)\n"
         "a:setLayoutParameter(relative(5):setRelativeName('a'))\n"
         "b:setLayoutParameter(relative(20):setRelativeName('b'):setRelativeToWidgetName('a'))\n"
         "c:setLayoutParameter(relative(17):setRelativeToWidgetName('b'))\n"
         "staged(box, c, b, a) stepFrames(1)\n"
         "local late = widget(1, 1) box:addChild(late)\n"
         "return at(a, b, c), tolua.type(late:getLayoutParameter())",
         "200,150 200,110 230,110, ccui.RelativeLayoutParameter"},
        // A name no sibling holds, and no align, leave a child where it
        // is; in a loop of siblings aligned to each other, the one the
        // first of them is aligned to stays, and the other is placed.
        {"local box = staged(ccui.RelativeBox:create({width = 400, height = 300}))\n"
         "local lost, none, x, y = widget(40, 20), widget(40, 20), widget(40, 20), widget(40, 20)\n"
         "lost:setLayoutParameter(relative(20):setRelativeToWidgetName('nobody')) lost:setPosition(7, 8)\n"
         "none:setPosition(9, 10)\n"
         "x:setLayoutParameter(relative(11):setRelativeName('x'):setRelativeToWidgetName('y'))\n"
         "y:setLayoutParameter(relative(11):setRelativeName('y'):setRelativeToWidgetName('x'))\n"
         "y:setPosition(100, 100)\n"
         "staged(box, lost, none, x, y) stepFrames(1)\n"
         "return at(lost, none, x, y)",
         "7,8 9,10 100,120 100,100"},
    });
}

// box(): a 100 by 200 vertical box on the scene holding a, b and c (20 by
// 10, 20 and 30, anchored at their lower left corners), arranged by a first
// frame.
TEST_F(ContainerPlacementTest, AContainerArrangesByTheNextFrameAfterAChangeAndArrangesNothingOtherwise) {
    const std::string kBox =
        "local a, b, c = widget(20, 10, 0, 0), widget(20, 20, 0, 0), widget(20, 30, 0, 0)\n"
        "local box = staged(ccui.VBox:create({width = 100, height = 200}), a, b, c)\n"
        "stepFrames(1)\n"
        "local function frame(...) stepFrames(1) return at(...) end\n";
    expectEach({
        // Each change that moves the children, seen a frame later; a frame
        // after nothing changed leaves a child where the script moved it.
        {kBox + "local out = {at(a, b, c)}\n"
                "a:setPosition(50, 50) out[#out + 1] = frame(a)\n"
                "b:setContentSize({width = 20, height = 40}) out[#out + 1] = frame(a, b, c)\n"
                "a:getLayoutParameter():setMargin({top = 5}) out[#out + 1] = frame(a, b, c)\n"
                "b:setLayoutParameter(linear(3)) out[#out + 1] = frame(b)\n"
                "c:setLocalZOrder(-1) out[#out + 1] = frame(c, a, b)\n"
                "a:removeFromParent() out[#out + 1] = frame(c, b)\n"
                "local d = widget(10, 10, 0, 0) box:addChild(d) out[#out + 1] = frame(c, b, d)\n"
                "box:setContentSize({width = 100, height = 300}) out[#out + 1] = frame(c, b, d)\n"
                "box:setLayoutType(2) out[#out + 1] = frame(c, b, d)\n"
                "return table.concat(out, '; ')",
         "0,190 0,170 0,140; 50,50; 0,190 0,150 0,120; 0,185 0,145 0,115; 80,145; 0,170 0,155 80,115; "
         "0,170 80,130; 0,170 80,130 0,120; 0,270 80,230 0,220; 0,270 20,260 40,290"},
        // At once when asked: forceDoLayout, and Helper:doLayout.
        {kBox + "b:setContentSize({width = 20, height = 40}) box:forceDoLayout()\n"
                "local forced = at(a, b, c)\n"
                "c:setLayoutParameter(linear(3)) ccui.Helper:doLayout(box)\n"
                "return forced, at(c)",
         "0,190 0,150 0,120, 80,120"},
        // An absolute layout leaves its children: whatever changes.
        {kBox + "box:setLayoutType(0) stepFrames(1) a:setPosition(5, 5)\n"
                "b:setContentSize({width = 20, height = 40}) box:addChild(widget(10, 10)) stepFrames(2)\n"
                "return at(a, b, c)",
         "5,5 0,170 0,140"},
        // A hidden box waits until it is shown.
        {kBox + "box:setVisible(false) b:setContentSize({width = 20, height = 40}) local hidden = frame(c)\n"
                "box:setVisible(true) return hidden, frame(c)",
         "0,140, 0,120"},
        // A list's items, placed by the same layout: again by the next frame
        // after an item is resized, the list is resized or turned.
        {"local l = ccui.ListView:create() l:setContentSize({width = 100, height = 100}) scene:addChild(l)\n"
         "local x, y = widget(20, 30, 0, 0), widget(20, 40, 0, 0)\n"
         "l:pushBackCustomItem(x) l:pushBackCustomItem(y) l:setItemsMargin(5) stepFrames(1)\n"
         "local function frame(...) stepFrames(1) return at(...) end\n"
         "local out = {at(x, y)}\n"
         "x:setContentSize({width = 20, height = 10}) out[#out + 1] = frame(x, y)\n"
         "l:setContentSize({width = 100, height = 200}) out[#out + 1] = frame(x, y)\n"
         "l:setDirection(2) out[#out + 1] = frame(x, y)\n"
         "return table.concat(out, '; ')",
         "0,70 0,25; 0,90 0,45; 0,190 0,145; 0,95 25,80"},
        // A box in a box is placed as a child, and arranges its own children
        // in the same frame.
        {"local inner = ccui.VBox:create({width = 100, height = 100})\n"
         "local x, y, z = widget(20, 20), widget(20, 20), widget(50, 50)\n"
         "inner:addChild(x) inner:addChild(y)\n"
         "staged(ccui.HBox:create({width = 300, height = 100}), inner, z) stepFrames(1)\n"
         "local first = at(inner, z, x, y)\n"
         "x:setContentSize({width = 20, height = 40}) stepFrames(1)\n"
         "return first, at(inner, z, x, y)",
         "0,0 125,75 10,90 10,70, 0,0 125,75 10,80 10,50"},
    });
}

TEST_F(ContainerPlacementTest, SizesAndPlacesByPercentFollowTheParent) {
    const char* const kPercent =
        "local function percent(w)\n"
        "  w:setSizeType(1) w:setSizePercent({x = 0.5, y = 0.25})\n"
        "  w:setPositionType(1) w:setPositionPercent({x = 0.5, y = 0.5})\n"
        "  return w\n"
        "end\n"
        "local function read(w) return size(w) .. ' ' .. at(w) end\n"
        "local parent = ccui.Layout:create() parent:setContentSize({width = 400, height = 200})\n";
    expectEach({
        // Set before joining, or after; then the parent is resized.
        {std::string(kPercent) +
             "local before, after = percent(ccui.Widget:create()), ccui.Widget:create()\n"
             "parent:addChild(before) parent:addChild(after) percent(after)\n"
             "local joined = read(before) .. ', ' .. read(after)\n"
             "parent:setContentSize({width = 800, height = 400})\n"
             "return joined, read(before), read(after)",
         "200x50 200,100, 200x50 200,100, 400x100 400,200, 400x100 400,200"},
        {"local b = ccui.Button:create() b:setSizeType(1) b:setSizePercent({x = 0.2, y = 0.05})\n"
         "local p = cc.Node:create() p:setContentSize({width = 1000, height = 1000}) p:addChild(b)\n"
         "return size(b)",
         "200x50"},
        // Through the levels: a widget tells its children of its new size;
        // a child in points keeps its size and place.
        {std::string(kPercent) +
             "local child, grandchild, fixed = percent(ccui.Layout:create()), percent(ccui.Widget:create()), "
             "widget(10, 10)\n"
             "parent:addChild(child) child:addChild(grandchild) child:addChild(fixed) fixed:setPosition(3, 4)\n"
             "local first = read(grandchild)\n"
             "parent:setContentSize({width = 800, height = 400})\n"
             "return first, read(child), read(grandchild), read(fixed)",
         "100x12.5 100,25, 400x100 400,200, 200x25 200,50, 10x10 3,4"},
        // In a box, placed by the box on its new size by the next frame.
        {"local w = ccui.Widget:create() w:setSizeType(1) w:setSizePercent({x = 0.5, y = 0.1})\n"
         "local box = staged(ccui.VBox:create({width = 100, height = 200}), w) stepFrames(1)\n"
         "local first = size(w) .. ' ' .. at(w)\n"
         "box:setContentSize({width = 200, height = 400}) stepFrames(1)\n"
         "return first, size(w) .. ' ' .. at(w)",
         "50x20 25,190, 100x40 50,380"},
    });
}

// Edges: 0 none, 1 left (bottom), 2 right (top), 3 centre.
TEST_F(ContainerPlacementTest, TheLayoutComponentPlacesAndSizesItsNodeInTheParent) {
    // A 100 by 50 node anchored at its centre, with its component c, in a
    // 400 by 300 layout; place(): c refreshes and the node's size and place
    // are read.
    const std::string kComponent =
        "local parent = ccui.Layout:create() parent:setContentSize({width = 400, height = 300})\n"
        "local node = cc.Node:create() node:setContentSize({width = 100, height = 50})\n"
        "node:setAnchorPoint({x = 0.5, y = 0.5}) parent:addChild(node)\n"
        "local c = ccui.LayoutComponent:bindLayoutComponent(node)\n"
        "local function read() return size(node) .. ' ' .. at(node) end\n"
        "local function place() c:refreshLayout() return read() end\n";
    expectEach({
        {kComponent + "local untouched = place()\n"
                      "c:setHorizontalEdge(1):setLeftMargin(20):setVerticalEdge(1):setBottomMargin(10)\n"
                      "local low = place()\n"
                      "c:setHorizontalEdge(2):setRightMargin(30):setVerticalEdge(2):setTopMargin(15)\n"
                      "local high = place()\n"
                      "c:setHorizontalEdge(3):setLeftMargin(10):setVerticalEdge(3):setBottomMargin(20):setTopMargin(0)\n"
                      "return untouched, low, high, place()",
         "100x50 0,0, 100x50 70,35, 100x50 320,260, 100x50 190,160"},
        // Percent positions and sizes while on; with an edge, the edge
        // places the node.
        {kComponent + "c:setPositionPercentX(0.25):setPositionPercentY(0.5)\n"
                      "c:setPercentWidth(0.5):setPercentHeight(0.2)\n"
                      "local off = place()\n"
                      "c:setPositionPercentXEnabled(true):setPositionPercentYEnabled(true)\n"
                      "local placed = place()\n"
                      "c:setPercentWidthEnabled(true):setPercentHeightEnabled(true)\n"
                      "local sized = place()\n"
                      "c:setHorizontalEdge(1):setLeftMargin(5)\n"
                      "return off, placed, sized, place(), c:getSize().width .. 'x' .. c:getSize().height",
         "100x50 0,0, 100x50 100,150, 200x60 100,150, 200x60 105,150, 200x60"},
        // Stretched between the margins, whatever the edge.
        {kComponent + "c:setLeftMargin(10):setRightMargin(30):setTopMargin(5):setBottomMargin(15)\n"
                      "c:setStretchWidthEnabled(true):setStretchHeightEnabled(true)\n"
                      "local none = place() c:setHorizontalEdge(2):setVerticalEdge(2)\n"
                      "return none, place()",
         "360x280 190,155, 360x280 190,155"},
        // Applied by Helper:doLayout on the parent and as the parent is
        // resized; nothing while inactive.
        {kComponent + "c:setHorizontalEdge(2):setRightMargin(30) ccui.Helper:doLayout(parent)\n"
                      "local done = read()\n"
                      "parent:setContentSize({width = 600, height = 300}) local resized = read()\n"
                      "c:setActiveEnabled(false) parent:setContentSize({width = 500, height = 300})\n"
                      "return done, resized, place()",
         "100x50 320,0, 100x50 520,0, 100x50 520,0"},
        // Any node's resize, while the layout system is on.
        {kComponent + "local plain = cc.Node:create() plain:setContentSize({width = 400, height = 300})\n"
                      "node:retain() node:removeFromParent() plain:addChild(node) node:release()\n"
                      "c:setHorizontalEdge(2):setRightMargin(30)\n"
                      "plain:setContentSize({width = 600, height = 300}) local followed = read()\n"
                      "ccui.Helper:changeLayoutSystemActiveState(false)\n"
                      "plain:setContentSize({width = 500, height = 300}) local off = read()\n"
                      "ccui.Helper:changeLayoutSystemActiveState(true)\n"
                      "plain:setContentSize({width = 400, height = 300})\n"
                      "return followed, off, read()",
         "100x50 520,0, 100x50 520,0, 100x50 320,0"},
    });
}

TEST_F(ContainerPlacementTest, ALoadingBarsPercentRunsFrom0To100) {
    expectEach({
        {"local b = ccui.LoadingBar:create()\n"
         "local out = {ccui.LoadingBar:create('', 130):getPercent()}\n"
         "for _, p in ipairs({150, -20, 50.5, 0, 100, 0 / 0}) do out[#out + 1] = b:setPercent(p):getPercent() end\n"
         "return table.concat(out, ' '), b:setPercent(70):clone():getPercent()",
         "100 100 0 50.5 0 100 0, 70"},
    });
}

// A 400 by 200 page view at (280, 170) of three pages; pages(): each
// page's x; turning(): whether the frames step it.
TEST_F(ContainerPlacementTest, APageViewScrolledToAPageMovesThereOverItsTurningTime) {
    const std::string kPages =
        "local v = placed(ccui.PageView:create(), 280, 170, 400, 200)\n"
        "v:addEventListener(function(_, e) seen[#seen + 1] = 'turning' .. e end)\n"
        "for i = 1, 3 do v:addPage(ccui.Layout:create()) end\n"
        "local function pages()\n"
        "  local out = {}\n"
        "  for _, p in ipairs(v:getPages()) do out[#out + 1] = round(p:getPositionX()) end\n"
        "  return table.concat(out, ' ')\n"
        "end\n"
        "local function heard() local s = table.concat(seen, ' ') seen = {} return s end\n"
        "local function turning() return v:isScheduled('PageView::turning') end\n"
        "local function frames(n, t)\n"
        "  local out = {}\n"
        "  for i = 1, n do stepFrames(1, t) out[i] = pages() .. ' ' .. heard() end\n"
        "  return table.concat(out, '; ')\n"
        "end\n";
    expectEach({
        // Page 2 is current within the call, and the pages move there over
        // 0.2 s, heard once as they arrive; none moves or is heard after.
        {kPages + "v:scrollToPage(2)\n"
                  "local called = v:getCurPageIndex() .. ' ' .. pages() .. ' ' .. heard()\n"
                  "local moving = frames(4, 0.05)\n"
                  "return called, moving, frames(2), turning()",
         "2 0 400 800 , -200 200 600 ; -400 0 400 ; -600 -200 200 ; -800 -400 0 turning0, "
         "-800 -400 0 ; -800 -400 0 , false"},
        // A frame at 60 Hz is not the whole of it.
        {kPages + "v:scrollToPage(2) return frames(1)", "-67 333 733 "},
        // Out of range, or the page shown: nothing.
        {kPages + "v:scrollToPage(3) v:scrollToPage(-1) v:scrollToPage(0)\n"
                  "return v:getCurPageIndex(), pages(), turning(), frames(1)",
         "0, 0 400 800, false, 0 400 800 "},
        // Asked again on the way, the same page is heard once; another page
        // is turned to from where the pages stand.
        {kPages + "v:scrollToPage(2) stepFrames(1, 0.05) v:scrollToPage(2)\n"
                  "local again = frames(3, 0.05)\n"
                  "v:scrollToPage(0) stepFrames(1, 0.05) v:scrollToPage(1)\n"
                  "return again, pages(), frames(2, 0.1)",
         "-400 0 400 ; -600 -200 200 ; -800 -400 0 turning0, -600 -200 200, -500 -100 300 ; -400 0 400 "
         "turning0"},
        // A touch that begins on the way takes the pages over where they
        // stand; let go short of half a page, they go to the current page.
        {kPages + "v:scrollToPage(1) stepFrames(1, 0.1)\n"
                  "press(480, 270) move(430, 270) local held = pages() .. ' ' .. tostring(turning())\n"
                  "release(430, 270)\n"
                  "return held, pages(), heard(), frames(1)",
         "-250 150 550 false, -400 0 400, turning0, -400 0 400 "},
        // Off the stage, the turn waits; it goes on once the view is back.
        {kPages + "v:retain() v:scrollToPage(1) stepFrames(1, 0.1) v:removeFromParent()\n"
                  "local off = frames(1, 0.1) scene:addChild(v) v:release()\n"
                  "return off, frames(1, 0.1)",
         "-200 200 600 , -400 0 400 turning0"},
    });
}

}  // namespace
