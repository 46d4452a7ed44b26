// ccui.ScrollView, ccui.ListView and ccui.PageView from Lua: scrolls run to
// their percent, item and page indexes read with their readers, the item and
// page lists pushed as arrays, and the placement of a list's items.
#include <gtest/gtest.h>

#include "tests/bindings/UiModuleTest.h"

namespace {

// Lua helpers that the rows below build on. sized gives a widget an exact size by asking for the
// full percent (1 by 1) of a parent of that size, then puts the size type back to 0; it returns
// what that last setter returns, the widget, so rows can chain further setters on it. fresh
// forgets the calls recorded so far before it calls f, so a later called(...) reports the call
// under test and not the row's set-up. listOf makes 10 by 10 items in the order of their names,
// which names reads back joined with blanks.
const char* kScrollingContainerPrelude =
    "local function size(s) return s.width .. 'x' .. s.height end\n"
    "local function pos(n) return n:getPositionX() .. ',' .. n:getPositionY() end\n"
    "local function fresh(f, ...) forgetCalls() return f(...) end\n"
    // Sized through the widget's own rows: a full percent of the given size.
    "local function sized(w, width, height)\n"
    "  w:setSizeType(1):setSizePercent({x = 1, y = 1}):updateSizeAndPosition({width = width, height = "
    "height})\n"
    "  return w:setSizeType(0)\n"
    "end\n"
    "local function names(list)\n"
    "  local out = {}\n"
    "  for i, item in ipairs(list) do out[i] = item:getName() end\n"
    "  return table.concat(out, ' ')\n"
    "end\n"
    "local function listOf(...)\n"
    "  local list = ccui.ListView:create()\n"
    "  for _, name in ipairs({...}) do\n"
    "    local item = sized(ccui.Widget:create(), 10, 10) item:setName(name) list:pushBackCustomItem(item)\n"
    "  end\n"
    "  return list\n"
    "end\n";

// The helpers are Lua locals, so a row sees them only while the prelude and the row run as one
// chunk. A helper made into a separate chunk would have to become a global.
class ScrollingContainerBindingsTest : public bindings_test::UiModuleTest {
protected:
    // Hands the prelude to the base fixture, whose own helpers, such as forgetCalls, called and
    // err, the rows use beside these.
    ScrollingContainerBindingsTest() : UiModuleTest(kScrollingContainerPrelude) {}
};

// A timed scroll advances by the time given to update, so the row steps it by hand and can read
// the container halfway. The jumps take effect at once and need no update. Percents count from the
// top, while the container's y grows upwards: 0 percent is the lowest y and the bottom is y 0.
TEST_F(ScrollingContainerBindingsTest, ScrollViewMovesItsContainerToThePercentAsked) {
    // Each row is a Lua chunk and its return values joined with a comma and a blank; an error text
    // that ends in a newline keeps it before the comma. In the timed row the second update brings
    // the time to 1.1 of 1 second, and the container stops at x -100 without overshooting. In the
    // vertical row the container can travel 400 - 100 = 300, so 25 percent from the top is -300 +
    // 75 = -225. The last row tells a nil listener, which is accepted, from a missing one, which
    // is an error, and shows that new, unlike create, leaves the view without an inner container.
    expectTable({
        {"local v = ccui.ScrollView:create() return err(v.scrollToTop, v, 1)",
         "ccui.ScrollView:scrollToTop has wrong number of arguments: 1, was expecting 2 \n"},
        // Both directions over a 300x300 container in a 100x100 view: 50
        // percent across is x -100, 0 percent down keeps the top shown.
        {"local v = sized(ccui.ScrollView:create(), 100, 100):setDirection(3)\n"
         "v:setInnerContainerSize({width = 300, height = 300})\n"
         "v:scrollToPercentBothDirection({x = 50}, 1, false)\n"
         "local before = pos(v:getInnerContainer())\n"
         "v:update(0.5) local half = pos(v:getInnerContainer())\n"
         "v:update(0.6)\n"
         "return before, half, pos(v:getInnerContainer())",
         "0,-200, -50,-200, -100,-200"},
        {"local v = sized(ccui.ScrollView:create(), 100, 100)\n"
         "v:setInnerContainerSize({width = 100, height = 400}):jumpToBottom()\n"
         "local bottom = pos(v:getInnerContainer())\n"
         "v:jumpToPercentVertical(25)\n"
         "return bottom, pos(v:getInnerContainer()), size(v:getInnerContainerSize()), "
         "v:getDirection(), tolua.type(v:getInnerContainer())",
         "0,0, 0,-225, 100x400, 1, ccui.Layout"},
        {"local v = ccui.ScrollView:create():setBounceEnabled(true):setInertiaScrollEnabled(false)\n"
         "return v:isBounceEnabled(), v:isInertiaScrollEnabled(), select('#', v:addEventListener(nil)) == 0, "
         "err(v.addEventListener, v), tolua.type(ccui.ScrollView:createInstance()), "
         "ccui.ScrollView:new():getInnerContainer()",
         "true, false, true, 'addEventListener' function of ScrollView has wrong number of arguments: 0, "
         "was expecting 1\n, ccui.ScrollView, nil"},
    });
}

// Indexes count from 0 in the list's methods, but the arrays that getItems returns count from 1,
// so after[1] and getItem(0) are the same item. Numbers are cut to whole ones and numeric strings
// are accepted: 2.7 removes item 2, and '1' reads item 1. An index out of range gives nil or
// changes nothing, and a widget that is not in the list, or nil, has index -1.
TEST_F(ScrollingContainerBindingsTest, ListViewKeepsItsItemsInOrder) {
    // The insert at 7 must add nothing: had it appended the widget, removeLastItem would have
    // taken that one and left 'a x b'. Likewise pushBackDefaultItem before a model is set adds
    // nothing, so two items remain and not three. In the vertical layout the first centre is 100 -
    // 5 = 95 and each next one is 10 + 5 lower; the content is only 40 high, so the inner height
    // stays at the view's 100. In the horizontal one the content, 10 + 1 + 10 = 21, is wider than
    // the view's 15 and the inner width grows to it. These rows ask for the layout themselves,
    // through doLayout or refreshView, before reading places.
    expectTable({
        {"local l = listOf('a', 'b', 'c', 'd') fresh(l.removeItem, l, 2.7)\n"
         "return called('ListView::removeItem'), names(l:getItems()), #l:getItems()",
         "ListView::removeItem(2), a b d, 3"},
        {"local l = listOf('a', 'b', 'c')\n"
         "return l:getItem(9), l:getItem(-1), l:getItem('1'):getName(), l:getIndex(l:getItem(2)), "
         "l:getIndex(ccui.Widget:create()), l:getIndex(nil)",
         "nil, nil, b, 2, -1, -1"},
        {"local l = ccui.ListView:create() local items = l:getItems()\n"
         "l:pushBackCustomItem(ccui.Button:create()):pushBackCustomItem(nil)\n"
         "local after = l:getItems()\n"
         "return type(items), next(items), #after, tolua.type(after[1]), tolua.type(l:getItem(0))",
         "table, nil, 1, ccui.Button, ccui.Button"},
        {"local l = listOf('a', 'b') local x = ccui.Widget:create() x:setName('x')\n"
         "l:insertCustomItem(x, 1):insertCustomItem(ccui.Widget:create(), 7):insertCustomItem(nil, 0)\n"
         "local inserted = names(l:getItems())\n"
         "l:removeLastItem():removeItem(9)\n"
         "local trimmed = names(l:getItems())\n"
         "l:removeAllItems()\n"
         "return inserted, trimmed, #l:getItems(), rawequal(x:getParent(), nil)",
         "a x b, a x, 0, true"},
        // Default items are clones of the model, under its class.
        {"local l = ccui.ListView:create() l:pushBackDefaultItem()\n"
         "l:setItemModel(ccui.Button:create():setTitleText('row')):pushBackDefaultItem():insertDefaultItem(0)"
         "\n"
         "return #l:getItems(), tolua.type(l:getItem(0)), l:getItem(1):getTitleText(), "
         "rawequal(l:getItem(0), l:getItem(1))",
         "2, ccui.Button, row, false"},
        // Items top to bottom, the margin apart, centred across.
        {"local l = sized(listOf('a', 'b', 'c'), 40, 100):setItemsMargin(5):setGravity(2)\n"
         "l:doLayout()\n"
         "return pos(l:getItem(0)), pos(l:getItem(1)), "
         "pos(l:getItem(2)), size(l:getInnerContainerSize()), l:getItemsMargin()",
         "20,95, 20,80, 20,65, 40x100, 5"},
        {"local l = sized(listOf('a', 'b'), 15, 30):setDirection(2):setItemsMargin(1):setGravity(4)\n"
         "l:refreshView()\n"
         "return pos(l:getItem(0)), pos(l:getItem(1)), "
         "size(l:getInnerContainerSize())",
         "5,5, 16,5, 21x30"},
        {"local l = ccui.ListView:create()\n"
         "return l:getCurSelectedIndex(), select('#', l:addEventListener(nil)) == 0, "
         "tolua.type(ccui.ListView:createInstance()), tolua.type(listOf('a'):clone()), "
         "names(listOf('a', 'b'):clone():getItems()), err(l.getItem, l), err(l.removeItem, l, {})",
         "-1, true, ccui.ListView, ccui.ListView, a b, "
         "ccui.ListView:getItem has wrong number of arguments: 0, was expecting 1 \n, "
         "invalid arguments in function 'lua_veng_ui_ListView_removeItem'"},
    });
}

// Pages take the view's own size when added, here 100 by 50, whatever they had before. Only a
// layout can be a page: insertPage refuses a plain widget as an invalid argument.
TEST_F(ScrollingContainerBindingsTest, PageViewKeepsItsPagesAndTheCurrentOne) {
    // The index 2^31 does not fit a 32-bit int and arrives as -2147483648, which inserts nothing;
    // the one page counted is the one put in at 0. With a single page, scrolls to 2 (from 2.9) and
    // to -1 leave page 0 current. Adding a widget to page 2 of an empty view with true makes pages
    // 0 to 2 and puts the button in the last; with false, page 7 is not made and the count stays
    // 3. The chained removals then take two pages, since getPage(0) is read after the first has
    // gone, and removing nil takes none.
    expectTable({
        // The page asked for is the current one at once; off the stage the
        // pages wait where they stand to move there.
        {"local v = sized(ccui.PageView:create(), 100, 50)\n"
         "for i = 1, 4 do local p = ccui.Layout:create() p:setName('p' .. i) v:addPage(p) end\n"
         "fresh(v.scrollToPage, v, '3')\n"
         "return called('PageView::scrollToPage'), v:getCurPageIndex(), names(v:getPages()), "
         "pos(v:getPage(3)), pos(v:getPage(0)), size(v:getPage(1):getContentSize())",
         "PageView::scrollToPage(3), 3, p1 p2 p3 p4, 300,0, 0,0, 100x50"},
        {"local v = ccui.PageView:create()\n"
         "fresh(v.insertPage, v, ccui.Layout:create(), 2^31)\n"
         "local huge = called('PageView::insertPage')\n"
         "v:insertPage(ccui.Layout:create(), 0):scrollToPage(2.9):scrollToPage(-1)\n"
         "return huge, #v:getPages(), v:getCurPageIndex(), v:getPage(9), "
         "type(ccui.PageView:create():getPages())",
         "PageView::insertPage(<Layout>, -2147483648), 1, 0, nil, table"},
        {"local v = ccui.PageView:create()\n"
         "v:addWidgetToPage(ccui.Button:create(), 2, true):addWidgetToPage(ccui.Widget:create(), 7, false)\n"
         "local made, child = #v:getPages(), tolua.type(v:getPage(2):getChildren()[1])\n"
         "v:removePageAtIndex(0):removePage(v:getPage(0)):removePage(nil)\n"
         "local left = #v:getPages()\n"
         "v:removeAllPages()\n"
         "return made, child, left, #v:getPages()",
         "3, ccui.Button, 1, 0"},
        {"local v = "
         "ccui.PageView:create():setCustomScrollThreshold(12.5):setUsingCustomScrollThreshold(true)\n"
         "return v:getCustomScrollThreshold(), v:isUsingCustomScrollThreshold(), "
         "select('#', v:addEventListener(1)) == 0, "
         "tolua.type(ccui.PageView:createInstance()), tolua.type(v:clone()), "
         "err(v.addWidgetToPage, v, ccui.Widget:create(), 0, {}), err(v.insertPage, v, ccui.Widget:create(), "
         "0)",
         "12.5, true, true, ccui.PageView, ccui.PageView, "
         "invalid arguments in function 'lua_veng_ui_PageView_addWidgetToPage', "
         "invalid arguments in function 'lua_veng_ui_PageView_insertPage'"},
    });
}

// Items of a list view and pages of a page view put in and taken out in a
// long run of mixed steps: the lists, indexes and page places answer what
// the plain rule gives, read now and then and in any order.
// rand(n) is a fixed sequence of numbers below n; indexIn(model, w) is w's
// index in the model.
#define MODEL_PRELUDE                                                                  \
    "local seed = 5\n"                                                                 \
    "local function rand(n) seed = (seed * 1103515245 + 12345) % 2147483648 return seed % n end\n" \
    "local function indexIn(model, w) for i, m in ipairs(model) do if m == w then return i - 1 end end end\n"

// Each row applies the same random step to the view and to a plain Lua table, the model, then
// compares them, adding to wrong for each difference. The seed restarts at 5 in each row, so a
// failing run repeats exactly; adding or dropping a rand call shifts every later step. The test of
// more than 20 entries at the end makes sure the run did not stay near an empty list, where index
// mistakes would hardly show.
TEST_F(ScrollingContainerBindingsTest, ItemsAndPagesKeepTheirIndexesThroughAnyRunOfChanges) {
    // The model counts from 1 and the views from 0, hence the at + 1. An empty model forces an
    // insert, so the removals have something to take. Op 5 removes an item through the item
    // itself, and the list must notice without its own removeItem being called. The single probe
    // falls between full checks, and is skipped when it lands one past the end, so indexes are
    // read in the midst of changes. For pages, a removal keeps the current index unless it now
    // lies past the end: with five pages and 4 current, it becomes 3; with 2 current, it stays 2.
    expectTable({
        {MODEL_PRELUDE "local l, model, made, wrong = ccui.ListView:create(), {}, 0, 0\n"
                "local function item() made = made + 1 local w = ccui.Widget:create() w:setName('i' .. made) return w end\n"
                "for step = 1, 500 do\n"
                "  local op = rand(7)\n"
                "  if op <= 1 or #model == 0 then\n"
                "    local w, at = item(), rand(#model + 1) l:insertCustomItem(w, at) table.insert(model, at + 1, w)\n"
                "  elseif op <= 3 then local w = item() l:pushBackCustomItem(w) model[#model + 1] = w\n"
                "  elseif op == 4 then local at = rand(#model) l:removeItem(at) table.remove(model, at + 1)\n"
                "  elseif op == 5 then local at = rand(#model) + 1 model[at]:removeFromParent() "
                "table.remove(model, at)\n"
                "  else l:removeLastItem() table.remove(model) end\n"
                "  local probe = model[rand(#model + 1) + 1]\n"
                "  if probe and l:getIndex(probe) ~= indexIn(model, probe) then wrong = wrong + 1 end\n"
                "  if step % 25 == 0 then\n"
                "    local items = l:getItems()\n"
                "    if #items ~= #model then wrong = wrong + 1 end\n"
                "    for i, w in ipairs(model) do\n"
                "      if items[i] ~= w or l:getItem(i - 1) ~= w or l:getIndex(w) ~= i - 1 then wrong = wrong + 1 end\n"
                "    end\n"
                "  end\n"
                "end\n"
                "return wrong, #model > 20, l:getIndex(ccui.Widget:create())",
         "0, true, -1"},
        {MODEL_PRELUDE "local v, model, cur, wrong = ccui.PageView:create(), {}, 0, 0\n"
                "v:setContentSize({width = 10, height = 10})\n"
                "for step = 1, 500 do\n"
                "  local op = rand(8)\n"
                "  if op <= 1 or #model == 0 then\n"
                "    local p, at = ccui.Layout:create(), rand(#model + 1) v:insertPage(p, at) "
                "table.insert(model, at + 1, p)\n"
                "  elseif op <= 3 then local p = ccui.Layout:create() v:addPage(p) model[#model + 1] = p\n"
                "  elseif op <= 5 then\n"
                "    local at = rand(#model)\n"
                "    if op == 4 then v:removePageAtIndex(at) else v:removePage(model[at + 1]) end\n"
                "    table.remove(model, at + 1)\n"
                "    if cur >= #model then cur = math.max(#model - 1, 0) end\n"
                "  else cur = rand(#model) v:scrollToPage(cur) end\n"
                "  if v:getCurPageIndex() ~= cur or #v:getPages() ~= #model then wrong = wrong + 1 end\n"
                "  for i, p in ipairs(model) do\n"
                "    if p:getPositionX() ~= 10 * (i - 1 - cur) or v:getPage(i - 1) ~= p then wrong = wrong + 1 end\n"
                "  end\n"
                "end\n"
                "return wrong, #model > 20",
         "0, true"},
    });
}

}  // namespace
