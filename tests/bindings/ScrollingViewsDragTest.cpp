// Scroll, list and page views under the pointer: the inner container (the
// pages) follow the drag, bounce past the ends when bounce is on, carry a
// quick drag on once let go, and tell their events; a widget's touch that
// moves is taken over, so a drag over a button scrolls and clicks nothing.
// Each case works the view's mouse on the running scene through frames of a
// chosen time.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/PointerStageTest.h"

namespace {

// view(direction, width, height[, bounce]): a 200 by 200 scroll view at
// (380, 170) to (580, 370) of the scene, its inner container of that size,
// inertia off, its events noted (each run of repeats once); at(v): the inner
// container's position; moving(v): whether the frames step it; heard():
// what was noted, joined with blanks, and forgotten. drag(x, y, dx, dy, n):
// a press at (x, y), n moves of (dx, dy) a frame apart, and the release.
const char* kDragPrelude = BINDINGS_TEST_POINTER
    "local function events(v)\n"
    "  v:addEventListener(function(_, e) if seen[#seen] ~= e then seen[#seen + 1] = e end end)\n"
    "end\n"
    "local function view(direction, width, height, bounce)\n"
    "  local v = placed(ccui.ScrollView:create(), 380, 170, 200, 200)\n"
    "  v:setDirection(direction) v:setInnerContainerSize({width = width, height = height})\n"
    "  v:setInertiaScrollEnabled(false) v:setBounceEnabled(bounce or false)\n"
    "  events(v)\n"
    "  return v\n"
    "end\n"
    "local function at(v)\n"
    "  local c = v:getInnerContainer()\n"
    "  return string.format('%.1f %.1f', c:getPositionX(), c:getPositionY())\n"
    "end\n"
    "local function moving(v) return v:isScheduled('ScrollView::motion') end\n"
    "local function heard()\n"
    "  local s = table.concat(seen, ' ') seen = {} return s\n"
    "end\n"
    "local function drag(x, y, dx, dy, n)\n"
    "  press(x, y)\n"
    "  for i = 1, n do stepFrames(1) x, y = x + dx, y + dy move(x, y) end\n"
    "  release(x, y)\n"
    "end\n";

class ScrollingViewsDragTest : public bindings_test::PointerStageTest {
protected:
    ScrollingViewsDragTest() : PointerStageTest(kDragPrelude, "scrolling views") {}
};

// Event numbers: 0 to 3 an end reached (top, bottom, left, right), 4
// scrolling, 5 to 8 a bounce back from an end (top, bottom, left, right).
TEST_F(ScrollingViewsDragTest, TheContainerFollowsTheDragInTheViewsDirectionsWithinItsEnds) {
    expectEach({
        // Vertical: the top shows at y -400; up 50, then down past the top.
        {"local v = view(1, 200, 600)\n"
         "press(480, 270) move(500, 320) local up = at(v)\n"
         "move(480, 200) local down = at(v) release(480, 200)\n"
         "return up, down, heard()",
         "0.0 -350.0, 0.0 -400.0, 4 0"},
        // Up past the bottom.
        {"local v = view(1, 200, 600) drag(480, 180, 0, 60, 8) return at(v), heard()", "0.0 0.0, 4 1"},
        // Horizontal: the left shows at x 0; left 50, then right past it,
        // then left past the right end (x -400).
        {"local v = view(2, 600, 200)\n"
         "press(480, 270) move(430, 300) local left = at(v)\n"
         "move(530, 270) local back = at(v) move(0, 270) local far = at(v) release(0, 270)\n"
         "return left, back, far, heard()",
         "-50.0 0.0, 0.0 0.0, -400.0 0.0, 4 2 4 3"},
        // Both ways at once.
        {"local v = view(3, 600, 600) drag(480, 270, -30, 20, 3) return at(v), heard()", "-90.0 -340.0, 4"},
        // A view of no direction does not scroll.
        {"local v = view(0, 600, 600) drag(480, 270, -30, 20, 3) return at(v), heard()", "0.0 -400.0, "},
        // Moved and scaled, the view reads the drag in its own space.
        {"local v = view(1, 200, 600) v:setScale(2)\n"
         "press(480, 270) move(480, 370) release(480, 370) return at(v)",
         "0.0 -350.0"},
    });
}

TEST_F(ScrollingViewsDragTest, WithBounceOnTheContainerGoesPastAnEndAndComesBack) {
    expectEach({
        // Down past the top: the second 50 moves it 25; let go, it comes back.
        {"local v = view(1, 200, 600, true)\n"
         "press(480, 270) move(480, 220) move(480, 170) local past = at(v) release(480, 170)\n"
         "local bouncing = moving(v) stepFrames(30)\n"
         "return past, bouncing, at(v), moving(v), heard()",
         "0.0 -475.0, true, 0.0 -400.0, false, 4 5 4"},
        {"local v = view(1, 200, 600, true) v:jumpToBottom() seen = {}\n"
         "drag(480, 270, 0, 50, 2) local past = at(v) stepFrames(30) return past, at(v), heard()",
         "0.0 75.0, 0.0 0.0, 4 6 4"},
        {"local v = view(2, 600, 200, true)\n"
         "drag(480, 270, 50, 0, 2) local past = at(v) stepFrames(30) return past, at(v), heard()",
         "75.0 0.0, 0.0 0.0, 4 7 4"},
        {"local v = view(2, 600, 200, true) v:jumpToRight() seen = {}\n"
         "drag(480, 270, -50, 0, 2) local past = at(v) stepFrames(30) return past, at(v), heard()",
         "-475.0 0.0, -400.0 0.0, 4 8 4"},
        // Pressed again while it comes back, it stays where the finger holds it.
        {"local v = view(1, 200, 600, true)\n"
         "drag(480, 270, 0, -50, 2) stepFrames(3) press(480, 270) local held = at(v) stepFrames(10)\n"
         "local still = at(v) release(480, 270) stepFrames(30) return held == still, at(v)",
         "true, 0.0 -400.0"},
    });
}

TEST_F(ScrollingViewsDragTest, AQuickDragCarriesOnSlowingDownWithinTheEnds) {
    expectEach({
        // 10 a frame (600 a second) let go: it carries on 90 further, slower
        // and slower, and stops.
        {"local v = view(1, 200, 600) v:setInertiaScrollEnabled(true)\n"
         "drag(480, 270, 0, 10, 3) local released = at(v)\n"
         "stepFrames(6) local early = v:getInnerContainer():getPositionY()\n"
         "stepFrames(6) local later = v:getInnerContainer():getPositionY()\n"
         "stepFrames(30)\n"
         "return released, early - -370 > later - early, at(v), moving(v), heard()",
         "0.0 -370.0, true, 0.0 -280.0, false, 4"},
        // Inertia off, it stops where it is let go.
        {"local v = view(1, 200, 600) drag(480, 270, 0, 10, 3) stepFrames(30) return at(v), moving(v)",
         "0.0 -370.0, false"},
        // A slow drag, or a finger that rests before it lets go, carries
        // nothing on.
        {"local v = view(1, 200, 600) v:setInertiaScrollEnabled(true)\n"
         "press(480, 270) for i = 1, 3 do stepFrames(20) move(480, 270 + 10 * i) end release(480, 300)\n"
         "stepFrames(30) local slow = at(v)\n"
         "press(480, 270) for i = 1, 3 do stepFrames(1) move(480, 270 + 10 * i) end\n"
         "stepFrames(40) release(480, 300) stepFrames(30)\n"
         "return slow, at(v)",
         "0.0 -370.0, 0.0 -340.0"},
        // Carried to an end, it stops there; with bounce on, just past it,
        // and comes back.
        {"local v = view(1, 200, 600) v:setInertiaScrollEnabled(true)\n"
         "drag(480, 200, 0, 40, 3) stepFrames(90) return at(v), moving(v), heard()",
         "0.0 0.0, false, 4 1"},
        {"local v = view(1, 200, 600, true) v:setInertiaScrollEnabled(true)\n"
         "drag(480, 200, 0, 40, 3) stepFrames(90) return at(v), moving(v), heard()",
         "0.0 0.0, false, 4 1 6 4"},
        {"local v = view(2, 600, 200) v:setInertiaScrollEnabled(true)\n"
         "drag(480, 270, -40, 0, 3) stepFrames(90) return at(v), heard()",
         "-400.0 0.0, 4 3"},
        // A jump stops the carried move.
        {"local v = view(1, 200, 600) v:setInertiaScrollEnabled(true)\n"
         "drag(480, 270, 0, 10, 3) stepFrames(2) v:jumpToTop() stepFrames(30) return at(v), moving(v)",
         "0.0 -400.0, false"},
    });
}

TEST_F(ScrollingViewsDragTest, AButtonInAViewIsClickedByATapAndTakenOverByADrag) {
    // The button spans 430 to 530 and 220 to 320 of the scene.
    const char* const kButton =
        "local v = view(1, 200, 600)\n"
        "local b = ccui.Button:create() b:ignoreContentAdaptWithSize(false)\n"
        "b:setContentSize({width = 100, height = 100}) b:setPosition(100, 500) v:addChild(b)\n"
        "b:addTouchEventListener(function(_, e) seen[#seen + 1] = 'b' .. e end)\n"
        "b:addClickEventListener(function() seen[#seen + 1] = 'click' end)\n";
    expectEach({
        {std::string(kButton) + "tap(480, 270) return at(v), heard()", "0.0 -400.0, b0 b2 click"},
        // A move of less than 5 stays the button's.
        {std::string(kButton) + "press(480, 270) move(480, 273) release(480, 273) return at(v), heard()",
         "0.0 -400.0, b0 b1 b2 click"},
        // Past it the view scrolls, and the button's release is cancelled.
        {std::string(kButton) +
             "press(480, 270) move(480, 273) move(480, 300) move(480, 280) release(480, 280)\n"
             "return at(v), heard()",
         "0.0 -393.0, b0 b1 4 b1 4 b1 b3"},
        // A button that lets its touches through: the same.
        {std::string(kButton) +
             "b:setSwallowTouches(false)\n"
             "press(480, 270) move(480, 300) release(480, 300) tap(480, 280) return at(v), heard()",
         "0.0 -370.0, b0 4 b1 b3 b0 b2 click"},
    });
}

TEST_F(ScrollingViewsDragTest, AListLaysItselfOutByTheNextFrameAndScrollsOverItsItems) {
    // list(n): a 200 by 200 list at (380, 170) of n items 100 by 50, each
    // noting its clicks; places(l): each item's y, then the inner height.
    const char* const kList =
        "local l = placed(ccui.ListView:create(), 380, 170, 200, 200)\n"
        "l:addEventListener(function(_, e) seen[#seen + 1] = 'list' .. e end)\n"
        "local function make(i)\n"
        "  local item = ccui.Widget:create():setTouchEnabled(true)\n"
        "  item:setContentSize({width = 100, height = 50})\n"
        "  item:addClickEventListener(function() seen[#seen + 1] = 'click' .. i end)\n"
        "  return item\n"
        "end\n"
        "for i = 1, 10 do l:pushBackCustomItem(make(i)) end\n"
        "local function places()\n"
        "  local out = {}\n"
        "  for _, item in ipairs(l:getItems()) do out[#out + 1] = item:getPositionY() end\n"
        "  out[#out + 1] = l:getInnerContainerSize().height\n"
        "  return table.concat(out, ' ')\n"
        "end\n";
    expectEach({
        {std::string(kList) + "local before = places() stepFrames(1) return before, places()",
         "0 0 0 0 0 0 0 0 0 0 200, 475 425 375 325 275 225 175 125 75 25 500"},
        {std::string(kList) +
             "stepFrames(1) l:insertCustomItem(make(0), 0) l:removeItem(10) stepFrames(1)\n"
             "local a = places()\n"
             "l:removeItem(0) l:removeItem(0) stepFrames(1) local b = places()\n"
             "l:getItem(0):setContentSize({width = 100, height = 150}) l:requestRefreshView() stepFrames(1)\n"
             "return a, b, places()",
         "475 425 375 325 275 225 175 125 75 25 500, 375 325 275 225 175 125 75 25 400, "
         "425 325 275 225 175 125 75 25 500"},
        // A tap on the second item (320 to 270 of the scene at the start)
        // selects and clicks it; a drag from it scrolls the list and clicks
        // nothing.
        {std::string(kList) +
             "stepFrames(1) tap(430, 300) local tapped = heard()\n"
             "press(430, 300) move(430, 330) move(430, 360) release(430, 360)\n"
             "return tapped, l:getCurSelectedIndex(), l:getInnerContainer():getPositionY(), heard()",
         "list0 list1 click2, 1, -240, list0"},
    });
}

TEST_F(ScrollingViewsDragTest, APageViewTurnsUnderASwipeOfMoreThanHalfAPage) {
    // A 400 by 200 page view at (280, 170) of three pages; pages(): each
    // page's x.
    const char* const kPages =
        "local v = placed(ccui.PageView:create(), 280, 170, 400, 200)\n"
        "v:addEventListener(function(_, e) seen[#seen + 1] = 'turning' .. e end)\n"
        "for i = 1, 3 do v:addPage(ccui.Layout:create()) end\n"
        "local function pages()\n"
        "  local out = {}\n"
        "  for _, p in ipairs(v:getPages()) do out[#out + 1] = p:getPositionX() end\n"
        "  return table.concat(out, ' ')\n"
        "end\n"
        "local function swipe(dx) press(480, 270) move(480 + dx / 2, 270) release(480 + dx, 270) end\n";
    expectEach({
        // The pages follow the finger; 250 to the left turns to the next.
        {std::string(kPages) +
             "press(600, 270) move(450, 270) local following = pages() move(350, 270) release(350, 270)\n"
             "return following, v:getCurPageIndex(), pages(), heard()",
         "-150 250 650, 1, -400 0 400, turning0"},
        // 150 goes back; so does 250 past either end.
        {std::string(kPages) +
             "swipe(-150) local short = v:getCurPageIndex() .. ' ' .. pages()\n"
             "swipe(250) local first = v:getCurPageIndex()\n"
             "swipe(-250) swipe(-250) swipe(-250) local last = v:getCurPageIndex() .. ' ' .. pages()\n"
             "swipe(250) return short, first, last, v:getCurPageIndex(), heard()",
         "0 0 400 800, 0, 2 -800 -400 0, 1, turning0 turning0 turning0"},
        // A custom threshold; a cancelled swipe goes back.
        {std::string(kPages) + "v:setUsingCustomScrollThreshold(true) v:setCustomScrollThreshold(100)\n"
                               "swipe(-150) local turned = v:getCurPageIndex()\n"
                               "press(480, 270) move(200, 270) cancel()\n"
                               "return turned, v:getCurPageIndex(), pages(), heard()",
         "1, 1, -400 0 400, turning0"},
        // Taken off the stage mid-swipe, the view puts its pages back.
        {std::string(kPages) +
             "v:retain() press(480, 270) move(400, 270) v:removeFromParent() release(400, 270)\n"
             "scene:addChild(v) v:release() return v:getCurPageIndex(), pages(), heard()",
         "0, 0 400 800, "},
        // A swipe that begins on a button of the page turns the page and
        // clicks nothing; a tap clicks.
        {std::string(kPages) + "local b = ccui.Button:create() b:ignoreContentAdaptWithSize(false)\n"
                               "b:setContentSize({width = 100, height = 100}) b:setPosition(200, 100) "
                               "v:getPage(0):addChild(b)\n"
                               "b:addClickEventListener(function() seen[#seen + 1] = 'click' end)\n"
                               "swipe(-250) local swiped = v:getCurPageIndex() .. ' ' .. heard()\n"
                               "v:scrollToPage(0) stepFrames(1, 0.2) seen = {} tap(480, 270)\n"
                               "return swiped, heard()",
         "1 turning0, click"},
    });
}

// A page view whose first page is a vertical list: a touch on an item is
// offered to the list, then to the page view, and the first whose direction
// the move follows past 5 points takes it over (the item's release is a
// cancel, and no click); the other leaves it for the rest of the touch.
TEST_F(ScrollingViewsDragTest, APageViewOfListsSharesASwipeWithTheListsItems) {
    // The page view spans 280 to 680 and 170 to 370, three pages; its first
    // page is a list of its size, of ten items 300 by 50 from the top (the
    // second spans 280 to 580 and 270 to 320), its right quarter bare.
    // state(): the page shown, the pages' x and the list's container's y.
    const char* const kPagesOfLists =
        "local v = placed(ccui.PageView:create(), 280, 170, 400, 200)\n"
        "v:addEventListener(function(_, e) seen[#seen + 1] = 'turning' .. e end)\n"
        "for i = 1, 3 do v:addPage(ccui.Layout:create()) end\n"
        "local l = ccui.ListView:create() l:setContentSize({width = 400, height = 200})\n"
        "l:setInertiaScrollEnabled(false) v:getPage(0):addChild(l)\n"
        "l:addEventListener(function(_, e) seen[#seen + 1] = 'list' .. e end)\n"
        "for i = 1, 10 do\n"
        "  local item = ccui.Widget:create():setTouchEnabled(true)\n"
        "  item:setContentSize({width = 300, height = 50})\n"
        "  item:addTouchEventListener(function(_, e) seen[#seen + 1] = 'i' .. e end)\n"
        "  item:addClickEventListener(function() seen[#seen + 1] = 'click' .. i end)\n"
        "  l:pushBackCustomItem(item)\n"
        "end\n"
        "stepFrames(1)\n"
        "local function state()\n"
        "  local out = {}\n"
        "  for _, p in ipairs(v:getPages()) do out[#out + 1] = p:getPositionX() end\n"
        "  return v:getCurPageIndex() .. ' ' .. table.concat(out, ' ') .. ' ' ..\n"
        "         l:getInnerContainer():getPositionY()\n"
        "end\n";
    const auto pagesOfLists = [&](const char* strokes) {
        return std::string(kPagesOfLists) + strokes + "\nreturn state(), heard()";
    };
    expectEach({
        // 250 sideways from the item turns the page; the item is not clicked.
        {pagesOfLists("press(530, 295) move(405, 295) release(280, 295)"),
         "1 -400 0 400 -300, list0 i0 i1 turning0 i3"},
        // The same from the list's bare ground.
        {pagesOfLists("press(650, 295) move(525, 295) release(400, 295)"), "1 -400 0 400 -300, turning0"},
        // Up along the list from the item scrolls the list.
        {pagesOfLists("press(430, 295) move(430, 325) move(430, 355) release(430, 355)"),
         "0 0 400 800 -240, list0 i0 i1 i1 i3"},
        // A tap clicks the item.
        {pagesOfLists("tap(430, 295)"), "0 0 400 800 -300, list0 i0 list1 i2 click2"},
        // Taken over by one, the touch stays that one's however it goes on:
        // the list's drag turns no page, the page's swipe scrolls no list.
        {pagesOfLists("press(430, 295) move(430, 325) move(130, 325) release(130, 325)"),
         "0 0 400 800 -270, list0 i0 i1 i1 i3"},
        {pagesOfLists("press(530, 295) move(405, 295) move(405, 355) release(280, 355)"),
         "1 -400 0 400 -300, list0 i0 i1 i1 turning0 i3"},
    });
}

}  // namespace
