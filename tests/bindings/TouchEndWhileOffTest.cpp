// A claimer whose touch ended while input was off takes the next touch: the
// old one is over for it as a cancel (no activation, click or flick), heard
// as the next touch begins, or at once where a transition runs (its end
// reaches those that heard it begin). Each claimer stands on the
// director's notification node, which stays on the stage through a
// transition, and is pressed; its touch is let go while the script has the
// dispatcher off, or while a transition runs; then a fresh gesture follows.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "engine/director/Director.h"
#include "tests/bindings/PointerStageTest.h"

namespace {

// host: the node the claimers stand on; heard(): what was noted in `seen`,
// joined with blanks, and forgotten. letGoWhileOff(way): the touch held is
// let go while input is off in that way.
const char* kOffPrelude = BINDINGS_TEST_POINTER
    "local director = cc.Director:getInstance()\n"
    "local d = director:getEventDispatcher()\n"
    "local host = director:getNotificationNode()\n"
    "local function heard()\n"
    "  local s = table.concat(seen, ' ') seen = {} return s\n"
    "end\n"
    "local function letGoWhileOff(way)\n"
    "  if way == 'script' then\n"
    "    d:setEnabled(false) release(1, 1) d:setEnabled(true)\n"
    "  else\n"
    "    director:replaceScene(cc.TransitionFade:create(0.6, cc.Scene:create()))\n"
    "    stepFrames(2) release(1, 1) stepFrames(45)\n"
    "  end\n"
    "end\n";

class TouchEndWhileOffTest : public bindings_test::PointerStageTest {
protected:
    TouchEndWhileOffTest() : PointerStageTest(kOffPrelude, "touch ends while off") {}

    void SetUp() override {
        PointerStageTest::SetUp();
        openModule(lua_veng_extension_open);
        host = veng::Node::create();
        director->setNotificationNode(host);
    }

    void TearDown() override {
        director->setNotificationNode(nullptr);
        PointerStageTest::TearDown();
    }

    veng::Node* host = nullptr;
};

TEST_F(TouchEndWhileOffTest, EveryClaimerTakesTheNextTouchAsNew) {
    struct Case {
        const char* claimer;
        // Makes the claimer on `host` and presses it; after the touch's end
        // fell unheard, `fresh` works it again and returns what it reads.
        const char* pressed;
        const char* fresh;
        // What was heard from the press on, then what `fresh` read.
        const char* expected;
    };
    const Case cases[] = {
        // The menu's item under a touch that ended unheard is unselected,
        // not activated; the two fresh taps activate it.
        {"menu",
         "local shown = cc.Node:create():setContentSize({width = 100, height = 40})\n"
         "local item = cc.MenuItemLabel:create(shown)\n"
         "item:registerScriptTapHandler(function() seen[#seen + 1] = 'tap' end)\n"
         "host:addChild(cc.Menu:create(item)) press(480, 270)",
         "tap(480, 270) tap(480, 270) return tostring(item:isSelected())", "tap tap / false"},
        // The scroll view dragged 10 up and let go unheard carries no flick;
        // a fresh drag of 100 moves the container 100.
        {"extension scroll view",
         "local content = cc.Node:create() content:setContentSize({width = 1000, height = 1000})\n"
         "local v = cc.ScrollView:create({width = 100, height = 100}, content)\n"
         "v:setPosition(100, 100) host:addChild(v) v:setContentOffset({x = -450, y = -450})\n"
         "press(150, 110) move(150, 120)",
         "stepFrames(30) local rested = v:getContentOffset().y\n"
         "press(150, 110) move(150, 160) move(150, 210) local dragged = v:getContentOffset().y\n"
         "release(150, 210)\n"
         "return rested .. ' ' .. dragged",
         " / -440 -340"},
        // The table view's cell touched unheard is unhighlighted, not
        // touched; a fresh tap touches it.
        {"table view",
         "local t = cc.TableView:create({width = 40, height = 30}) t:setPosition(100, 100)\n"
         "t:registerScriptHandler(function() return 3 end, 8)\n"
         "t:registerScriptHandler(function() return 40, 10 end, 6)\n"
         "t:registerScriptHandler(function() return cc.TableViewCell:new() end, 7)\n"
         "t:setDelegate()\n"
         "for kind, name in pairs({[2] = 'touched', [3] = 'highlight', [4] = 'unhighlight'}) do\n"
         "  t:registerScriptHandler(function(_, c) seen[#seen + 1] = name .. c:getIdx() end, kind)\n"
         "end\n"
         "t:reloadData() host:addChild(t) press(110, 115)",
         "tap(110, 115) return ''", "highlight1 unhighlight1 highlight1 unhighlight1 touched1 / "},
        // The control's touch is cancelled: no UP_INSIDE for it.
        {"control",
         "local b = cc.ControlButton:create('OK', 'Arial', 20)\n"
         "b:setPreferredSize({width = 200, height = 80}) b:setPosition(300, 200) host:addChild(b)\n"
         "local names = {[1] = 'DOWN', [32] = 'UP_INSIDE', [64] = 'UP_OUTSIDE', [128] = 'CANCEL'}\n"
         "b:registerControlEventHandler(function(_, e) seen[#seen + 1] = names[e] or e end, 1 + 32 + 64 + "
         "128)\n"
         "press(300, 200)",
         "tap(300, 200) return tostring(b:isHighlighted())", "DOWN CANCEL DOWN UP_INSIDE / false"},
        // A widget's touch is cancelled, with no click; the fresh tap clicks.
        {"widget",
         "local w = ccui.Button:create() w:ignoreContentAdaptWithSize(false)\n"
         "w:setContentSize({width = 100, height = 100}):setPosition(200, 200) host:addChild(w)\n"
         "w:addTouchEventListener(function(_, e) seen[#seen + 1] = 'touch' .. e end)\n"
         "w:addClickEventListener(function() seen[#seen + 1] = 'click' end)\n"
         "press(200, 200)",
         "tap(200, 200) return tostring(w:isHighlighted())", "touch0 touch3 touch0 touch2 click / false"},
        // A list's item is cancelled, with no selection; the fresh tap
        // selects it.
        {"ui view",
         "local l = ccui.ListView:create() l:ignoreContentAdaptWithSize(false)\n"
         "l:setContentSize({width = 100, height = 100}):setPosition(550, 250) host:addChild(l)\n"
         "l:addEventListener(function(_, e) seen[#seen + 1] = 'list' .. e end)\n"
         "for i = 1, 3 do\n"
         "  local item = ccui.Widget:create():setTouchEnabled(true)\n"
         "  item:setContentSize({width = 100, height = 30}) l:pushBackCustomItem(item)\n"
         "  item:addTouchEventListener(function(_, e) seen[#seen + 1] = 'item' .. i .. '.' .. e end)\n"
         "end\n"
         "l:refreshView() director:mainLoop() press(600, 305)",
         "tap(600, 305) return l:getCurSelectedIndex()",
         "list0 item2.0 item2.3 list0 item2.0 list1 item2.2 / 1"},
        // The layer's function hears its touch cancelled.
        {"layer",
         "local layer = cc.Layer:create() host:addChild(layer)\n"
         "layer:registerScriptTouchHandler(function(e) seen[#seen + 1] = e return true end)\n"
         "layer:setTouchEnabled(true) press(100, 100)",
         "tap(100, 100) return ''", "began cancelled began ended / "},
    };
    for (const Case& c : cases) {
        for (const char* way : {"script", "transition"}) {
            EXPECT_EQ(c.expected, run(std::string(c.pressed) + "\nletGoWhileOff('" + way +
                                      "')\nlocal read = (function() " + c.fresh +
                                      " end)()\nreturn heard() .. ' / ' .. read"))
                << c.claimer << " through the " << way;
            run("host:removeAllChildren() seen = {}");
        }
    }
}

}  // namespace
