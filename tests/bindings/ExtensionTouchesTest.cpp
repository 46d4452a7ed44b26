// The extension's controls and scroll views under the pointer, from Lua, on a
// running scene: the left button of the stage's view is the touch, pressed,
// moved, released or cancelled at scene points. The controls take their
// sizes from their images, raise their touch events and move their values;
// scroll and table views carry a flick on, frame by frame, to a stop or an
// end (a bounceable one comes back within its ends).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/auto/lua_class_names.h"
#include "bindings/lua_module_entries.h"
#include "engine/director/Director.h"
#include "tests/bindings/PointerStageTest.h"

namespace {

// Helpers for the snippets: sprite(w, h) cuts a w x h sprite from the
// fixture image; watch(c, show) notes each event of c by name, followed by
// show(c) when given, and events() hands the notes over; place(c, x, y)
// puts c on the scene at (x, y); size(n) reads a node's size.
const std::string kTouchesPrelude = std::string("local A = '") + bindings_test::kFixtures +
                                    "a.png'\n"
                                    "local function sprite(w, h)\n"
                                    "  return cc.Sprite:create(A, {x = 0, y = 0, width = w, height = h})\n"
                                    "end\n"
                                    "local names = {[1] = 'DOWN', [2] = 'DRAG_INSIDE', [4] = 'DRAG_OUTSIDE', "
                                    "[8] = 'DRAG_ENTER', [16] = 'DRAG_EXIT', [32] = 'UP_INSIDE', "
                                    "[64] = 'UP_OUTSIDE', [128] = 'CANCEL', [256] = 'VALUE'}\n"
                                    "local heard = {}\n"
                                    "local function watch(c, show)\n"
                                    "  c:registerControlEventHandler(function(sender, mask)\n"
                                    "    heard[#heard + 1] = (names[mask] or mask) .. "
                                    "(show and ' ' .. tostring(show(sender)) or '')\n"
                                    "  end, 511)\n"
                                    "  return c\n"
                                    "end\n"
                                    "local function events() local s = table.concat(heard, ', ') heard = {} "
                                    "return s end\n"
                                    "local function place(c, x, y) c:setPosition(x, y) scene:addChild(c) "
                                    "return c end\n"
                                    "local function size(n) local s = n:getContentSize() "
                                    "return s.width .. ' x ' .. s.height end\n";

class ExtensionTouchesTest : public bindings_test::PointerStageTest {
protected:
    ExtensionTouchesTest() : PointerStageTest(kTouchesPrelude.c_str(), "touches") {}

    void SetUp() override {
        PointerStageTest::SetUp();
        openModule(lua_veng_extension_open);
        pushGlobal(scene, "scene");
    }

    struct TouchCase {
        const char* control;  // an expression: the control, watched and placed
        const char* strokes;  // what the pointer does (and what the case sets up)
        const char* expected;
    };
    // Each case's control leaves the scene at its end.
    void expectTouches(const std::vector<TouchCase>& cases) {
        for (const TouchCase& c : cases)
            EXPECT_EQ(c.expected, run(std::string("local c = ") + c.control + "\n" + c.strokes +
                                      "\nlocal heard = events() c:removeFromParent() return heard"))
                << c.control << "\n"
                << c.strokes;
    }
};

// A slider is as wide as its track and as tall as the taller of its track
// and thumb, a switch its mask's size, a stepper its halves side by side, a
// potentiometer its track's size, a button its preferred size or its title
// with the margins around it.
TEST_F(ExtensionTouchesTest, ControlsTakeTheirSizesFromTheirImages) {
    expectTable({
        {"return size(cc.ControlSlider:create(sprite(200, 20), sprite(200, 20), sprite(20, 20)))",
         "200 x 20"},
        {"return size(cc.ControlSlider:create(sprite(200, 20), sprite(200, 20), sprite(30, 40), sprite(30, "
         "40)))",
         "200 x 40"},
        {"return size(cc.ControlSlider:create(A, A, A))", "32 x 16"},
        {"local s = cc.ControlSlider:create(A, A, A) s:setBackgroundSprite(sprite(120, 10)) return size(s)",
         "120 x 16"},
        {"return size(cc.ControlSwitch:create(sprite(80, 30), sprite(80, 30), sprite(80, 30), sprite(30, "
         "30)))",
         "80 x 30"},
        {"return size(cc.ControlStepper:create(sprite(40, 30), sprite(50, 20)))", "90 x 30"},
        {"return size(cc.ControlPotentiometer:create(A, A, A))", "32 x 16"},
        // A title of 2 bytes at 20 points is 20 x 20; the margins are 8 and 2.
        {"return size(cc.ControlButton:create('OK', 'Arial', 20))", "36 x 24"},
        {"local b = cc.ControlButton:create('OK', 'Arial', 20) b:setMargins(20, 10) return size(b)",
         "60 x 40"},
        {"local b = cc.ControlButton:create() b:setPreferredSize({width = 200, height = 80}) return size(b), "
         "size(b:getBackgroundSprite())",
         "200 x 80, 200 x 80"},
        {"local b = cc.ControlButton:create('OK', 'Arial', 20) b:setPreferredSize({width = 200, height = 0}) "
         "return size(b)",
         "200 x 20"},
        {"return size(cc.ControlButton:create(ccui.Scale9Sprite:create(A)))", "32 x 30"},
        {"return size(cc.ControlButton:create(cc.Label:createWithSystemFont('Play', 'Arial', 10), "
         "ccui.Scale9Sprite:create(A)))",
         "36 x 14"},
        // The parts are the control's children.
        {"local s = cc.ControlSlider:create(sprite(200, 20), sprite(200, 20), sprite(20, 20))\n"
         "return s:getChildrenCount(), rawequal(s:getThumbSprite():getParent(), s)",
         "4, true"},
    });
}

// A tap: DOWN with the button highlighted, then UP_INSIDE; off and back in:
// DOWN, DRAG_EXIT, DRAG_ENTER, DRAG_INSIDE, UP_INSIDE. A button 200 x 80
// centred at (300, 200) spans 200 to 400 and 160 to 240.
TEST_F(ExtensionTouchesTest, AButtonRaisesItsTouchEvents) {
    const char* button =
        "place(watch(cc.ControlButton:create('OK', 'Arial', 20), function(b) return b:isHighlighted() end), "
        "300, "
        "200)\n"
        "c:setPreferredSize({width = 200, height = 80})";
    expectTouches({
        {button, "tap(300, 200)", "DOWN true, UP_INSIDE false"},
        {button, "press(300, 200) move(310, 205) move(390, 230) release(390, 230)",
         "DOWN true, DRAG_INSIDE true, DRAG_INSIDE true, UP_INSIDE false"},
        {button, "press(300, 200) move(500, 200) move(300, 200) move(305, 200) release(305, 200)",
         "DOWN true, DRAG_EXIT false, DRAG_ENTER true, DRAG_INSIDE true, UP_INSIDE false"},
        {button, "press(300, 200) move(300, 250) move(300, 300) release(300, 300)",
         "DOWN true, DRAG_EXIT false, DRAG_OUTSIDE false, UP_OUTSIDE false"},
        {button, "press(300, 200) cancel()", "DOWN true, CANCEL false"},
        {button, "press(300, 200) move(500, 200) cancel()", "DOWN true, DRAG_EXIT false, CANCEL false"},
        // The release shows the button let go before its handlers run: what
        // they show stands.
        {button,
         "c:registerControlEventHandler(function() heard[#heard + 1] = 'UP' c:setHighlighted(true) end, 32)\n"
         "tap(300, 200) heard[#heard + 1] = tostring(c:isHighlighted())",
         "DOWN true, UP, true"},
        // Touches that begin off it, or on it disabled or hidden, are not its.
        {button, "tap(150, 200) press(300, 300) move(300, 200) release(300, 200)", ""},
        {button, "c:setEnabled(false) tap(300, 200)", ""},
        {button, "c:setVisible(false) tap(300, 200)", ""},
        {button,
         "local p = cc.Node:create() c:removeFromParent() p:addChild(c) scene:addChild(p)\n"
         "p:setVisible(false) tap(300, 200) p:setVisible(true) tap(300, 200) p:removeFromParent()",
         "DOWN true, UP_INSIDE false"},
        // The button claims the touch: a node under it hears nothing of it.
        {button,
         "local l = cc.EventListenerTouchOneByOne:create() local under = 0\n"
         "l:registerScriptHandler(function() under = under + 1 return true end, 40)  -- began\n"
         "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 1)\n"
         "tap(300, 200) heard[#heard + 1] = 'under ' .. under\n"
         "cc.Director:getInstance():getEventDispatcher():removeEventListener(l)",
         "DOWN true, UP_INSIDE false, under 0"},
        // A state's own title lays the button out again while it is shown.
        {"place(watch(cc.ControlButton:create('OK', 'Arial', 20), function(b) return b:getCurrentTitle() .. "
         "' ' "
         ".. size(b) end), 300, 200)",
         "c:setTitleForState('Longer', 2) tap(300, 200)", "DOWN Longer 76 x 24, UP_INSIDE OK 36 x 24"},
    });
}

// The value controls raise the touch's event, then VALUE_CHANGED when the
// touch moved their value.
TEST_F(ExtensionTouchesTest, ValueControlsMoveTheirValuesWithTheTouch) {
    // A 200-wide track from 200 to 400 (the thumb 20 wide), centred at y 200.
    const char* slider =
        "place(watch(cc.ControlSlider:create(sprite(200, 20), sprite(200, 20), sprite(20, 20)), "
        "function(s) return s:getValue() end), 300, 200)";
    // A switch from 260 to 340, its thumb (30 wide) centred at 325 when on.
    const char* toggle =
        "place(watch(cc.ControlSwitch:create(sprite(80, 30), sprite(80, 30), sprite(80, 30), sprite(30, "
        "30)), "
        "function(s) return s:isOn() end), 300, 200)";
    // Minus from 260 to 300, plus from 300 to 340.
    const char* stepper =
        "place(watch(cc.ControlStepper:create(sprite(40, 30), sprite(40, 30)), function(s) return "
        "s:getValue() "
        "end), 300, 200)";
    // A dial of radius 50 about (300, 200).
    const char* dial =
        "place(watch(cc.ControlPotentiometer:new(), function(p) return math.floor(p:getValue() * 1000 + 0.5) "
        "/ "
        "1000 end), 300, 200)\n"
        "c:initWithTrackSprite_ProgressTimer_ThumbSprite(sprite(100, 100), "
        "cc.ProgressTimer:create(sprite(100, "
        "100)), sprite(20, 20))";
    expectTouches({
        {slider, "tap(250, 200)", "DOWN 0, VALUE 0.25, UP_INSIDE 0.25"},
        {slider, "press(250, 200) move(300, 200) move(450, 200) move(100, 205) release(100, 205)",
         "DOWN 0, VALUE 0.25, DRAG_INSIDE 0.25, VALUE 0.5, DRAG_EXIT 0.5, VALUE 1, DRAG_OUTSIDE 1, VALUE 0, "
         "UP_OUTSIDE 0"},
        // Half a thumb past the track's end is still on the slider.
        {slider, "tap(195, 200) tap(405, 200)", "DOWN 0, UP_INSIDE 0, DOWN 0, VALUE 1, UP_INSIDE 1"},
        {slider, "c:setMinimumValue(10) c:setMaximumValue(20) events() tap(250, 200)",
         "DOWN 10, VALUE 12.5, UP_INSIDE 12.5"},
        {slider, "c:setMaximumAllowedValue(0.5) tap(350, 200)", "DOWN 0, VALUE 0.5, UP_INSIDE 0.5"},
        {slider, "c:setEnabled(false) tap(250, 200) c:setEnabled(true) c:setVisible(false) tap(250, 200)",
         ""},
        {toggle, "tap(300, 200) tap(300, 200)",
         "DOWN true, UP_INSIDE true, VALUE false, DOWN false, UP_INSIDE false, VALUE true"},
        // A drag leaves the switch where it leaves the thumb.
        {toggle, "press(325, 200) move(280, 200) release(280, 200)",
         "DOWN true, DRAG_INSIDE true, UP_INSIDE true, VALUE false"},
        {toggle, "press(325, 200) move(310, 200) release(310, 200)",
         "DOWN true, DRAG_INSIDE true, UP_INSIDE true"},
        {toggle, "press(325, 200) move(200, 200) release(200, 200)",
         "DOWN true, DRAG_EXIT true, UP_OUTSIDE true, VALUE false"},
        {toggle, "press(325, 200) move(280, 200) cancel()", "DOWN true, DRAG_INSIDE true, CANCEL true"},
        {toggle, "c:setEnabled(false) tap(300, 200)", ""},
        {stepper, "tap(320, 200) tap(320, 200) tap(280, 200)",
         "DOWN 0, UP_INSIDE 0, VALUE 1, DOWN 1, UP_INSIDE 1, VALUE 2, DOWN 2, UP_INSIDE 2, VALUE 1"},
        // At its bounds it stops, or wraps round when it wraps.
        {stepper, "tap(280, 200) c:setValue(100) tap(320, 200)",
         "DOWN 0, UP_INSIDE 0, VALUE 100, DOWN 100, UP_INSIDE 100"},
        {stepper, "c:setWraps(true) tap(280, 200) tap(320, 200)",
         "DOWN 0, UP_INSIDE 0, VALUE 100, DOWN 100, UP_INSIDE 100, VALUE 0"},
        {stepper, "c:setStepValue(2.5) c:setMaximumValue(4) tap(320, 200) tap(320, 200)",
         "DOWN 0, UP_INSIDE 0, VALUE 2.5, DOWN 2.5, UP_INSIDE 2.5, VALUE 4"},
        {stepper, "press(320, 200) move(320, 300) release(320, 300)", "DOWN 0, DRAG_EXIT 0, UP_OUTSIDE 0"},
        {stepper, "c:setVisible(false) tap(320, 200)", ""},
        // Clockwise from twelve to three o'clock is a quarter of the range.
        {dial,
         "press(300, 240) move(340, 200) move(300, 160) release(300, 160)\n"
         "heard[#heard + 1] = c:getProgressTimer():getPercentage()",
         "DOWN 0, DRAG_INSIDE 0, VALUE 0.25, DRAG_INSIDE 0.25, VALUE 0.5, UP_INSIDE 0.5, 50"},
        {dial, "press(300, 240) move(260, 200) release(260, 200)", "DOWN 0, DRAG_INSIDE 0, UP_INSIDE 0"},
        {dial,
         "c:setValue(0.5) events() press(300, 240) move(260, 200) move(300, 240) move(340, 200) release(340, "
         "200)",
         "DOWN 0.5, DRAG_INSIDE 0.5, VALUE 0.25, DRAG_INSIDE 0.25, VALUE 0.5, DRAG_INSIDE 0.5, VALUE 0.75, "
         "UP_INSIDE 0.75"},
        // Across six o'clock, from about five to about seven: the shorter way round.
        {dial, "c:setValue(0.5) events() press(320, 165) move(280, 165) release(280, 165)",
         "DOWN 0.5, DRAG_INSIDE 0.5, VALUE 0.665, UP_INSIDE 0.665"},
        // The corners of its box lie off the dial.
        {dial, "tap(345, 245)", ""},
    });
}

// A stepper held on a half steps again after 0.45 s, then every 0.15 s,
// until the touch leaves it or ends.
TEST_F(ExtensionTouchesTest, AHeldStepperRepeats) {
    const char* stepper =
        "place(watch(cc.ControlStepper:create(sprite(40, 30), sprite(40, 30)), function(s) return "
        "s:getValue() "
        "end), 300, 200)";
    expectTouches({
        {stepper,
         "press(320, 200) stepFrames(1) stepFrames(1, 0.4) stepFrames(1, 0.1) stepFrames(3, 0.2) "
         "release(320, 200)",
         "DOWN 0, VALUE 1, VALUE 2, VALUE 3, VALUE 4, UP_INSIDE 4, VALUE 5"},
        {stepper, "c:setValue(3) events() press(280, 200) stepFrames(1) stepFrames(6, 0.5) release(280, 200)",
         "DOWN 3, VALUE 2, VALUE 1, VALUE 0, UP_INSIDE 0"},
        {stepper,
         "press(320, 200) stepFrames(1) move(320, 300) stepFrames(4, 0.5) move(320, 200) stepFrames(1) "
         "stepFrames(1, 0.5) move(280, 200) stepFrames(1, 0.2) release(280, 200) stepFrames(4, 0.5)",
         "DOWN 0, DRAG_EXIT 0, DRAG_ENTER 0, VALUE 1, DRAG_INSIDE 1, VALUE 0, UP_INSIDE 0"},
        {stepper, "press(320, 200) stepFrames(1) cancel() stepFrames(4, 0.5)", "DOWN 0, CANCEL 0"},
    });
}

// A handler may disable the control, take it off the stage, let go of it or
// replace the scene: the touch raises nothing more for it.
TEST_F(ExtensionTouchesTest, HandlersThatDisableOrRemoveTheirControlAreSafe) {
    struct Case {
        const char* control;
        const char* handler;  // run by the handler of every event, as `c`
        const char* expected;
    };
    const Case cases[] = {
        {"cc.ControlButton:create('OK', 'Arial', 20)", "c:setEnabled(false)", "DOWN"},
        {"cc.ControlButton:create('OK', 'Arial', 20)", "c:removeFromParent()", "DOWN"},
        {"cc.ControlSlider:create(sprite(200, 20), sprite(200, 20), sprite(20, 20))", "c:setEnabled(false)",
         "DOWN 0"},
        {"cc.ControlSlider:create(sprite(200, 20), sprite(200, 20), sprite(20, 20))",
         "if heard[#heard]:find('VALUE') then c:removeFromParent() c:release() c = nil end",
         "DOWN 0, VALUE 0.5"},
        {"cc.ControlSwitch:create(sprite(80, 30), sprite(80, 30), sprite(80, 30), sprite(30, 30))",
         "if heard[#heard]:find('UP') then c:setEnabled(false) end",
         "DOWN true, DRAG_INSIDE true, UP_INSIDE true"},
        {"cc.ControlStepper:create(sprite(100, 30), sprite(100, 30))",
         "if heard[#heard]:find('VALUE') then c:removeFromParent() end", "DOWN 0, DRAG_INSIDE 0, VALUE 1"},
        {"cc.ControlButton:create('OK', 'Arial', 20)",
         "cc.Director:getInstance():replaceScene(cc.Scene:create())", "DOWN, DRAG_INSIDE"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(
            k.expected,
            run(std::string("local c = ") + k.control +
                " c:retain() place(c, 300, 200)\n"
                "local shows = c.getValue or c.isOn\n"
                "c:registerControlEventHandler(function(sender, mask)\n"
                "  heard[#heard + 1] = names[mask] .. (shows and ' ' .. tostring(shows(sender)) or '')\n"
                "  if c then " +
                k.handler +
                " end\n"
                "end, 511)\n"
                "press(300, 200) move(305, 200) stepFrames(1) stepFrames(2, 0.5) release(305, 200)\n"
                "if c then c:removeFromParent() c:release() end\n"
                "return events()"))
            << k.control << " " << k.handler;
        test_support::stepFrames(1);
        if (veng::Director::getInstance()->getRunningScene() != scene) {
            scene = veng::Director::getInstance()->getRunningScene();
            pushGlobal(scene, "scene");
        }
    }
}

// A view 100 x 100 at (100, 100) over a container 1000 x 1000 whose offset
// starts at (-450, -450), between -900 and 0 on each axis. After the flick
// the frames run out: where the container stopped, how far it went past an
// end, and how many moves the delegate heard (the drag's one among them).
// Then nothing moves any more.
TEST_F(ExtensionTouchesTest, AScrollViewCarriesAFlick) {
    struct Case {
        const char* setup;
        const char* strokes;
        const char* expected;
    };
    const Case cases[] = {
        // 10 a frame, slowing to 1 or less: about 180 on, short of the end.
        {"", "press(150, 150) move(150, 160) release(150, 160)", "-450,-260 past 0"},
        {"", "press(150, 150) move(150, 140) release(150, 140)", "-450,-640 past 0"},
        {"", "press(150, 150) move(140, 150) release(140, 150)", "-640,-450 past 0"},
        {"", "press(150, 150) move(160, 150) release(160, 150)", "-260,-450 past 0"},
        // The last move counts, and only along the view's direction.
        {"v:setDirection(1)", "press(150, 150) move(190, 190) move(200, 200) release(200, 200)",
         "-450,-220 past 0"},
        // To an end: it stops there, or, bounceable, goes a fifth of the view
        // past it and comes back.
        {"v:setBounceable(false)", "press(150, 150) move(150, 180) release(150, 180)", "-450,0 past 0"},
        {"v:setBounceable(false)", "press(150, 150) move(120, 150) release(120, 150)", "-900,-450 past 0"},
        {"", "press(150, 150) move(150, 180) release(150, 180)", "-450,0 past 20"},
        {"", "press(150, 150) move(120, 150) release(120, 150)", "-900,-450 past 20"},
        // A release that did not move, or a cancelled touch, carries nothing on.
        {"", "press(150, 150) release(150, 150)", "-450,-450 past 0"},
        {"", "press(150, 150) move(150, 160) cancel()", "-450,-440 past 0"},
        // A touch stops the flick where it is.
        {"",
         "press(150, 150) move(150, 160) release(150, 160) stepFrames(3) press(150, 150) stepFrames(50) "
         "release(150, 150)",
         "-450,-411 past 0"},
        // Off the stage it stops; back on, it does not go on.
        {"",
         "press(150, 150) move(150, 160) release(150, 160) stepFrames(3) v:removeFromParent()\n"
         "stepFrames(50) scene:addChild(v)",
         "-450,-411 past 0"},
        // A bounceable view taken off past its end comes back when it is back.
        {"",
         "press(150, 150) move(150, 180) release(150, 180) stepFrames(26) v:removeFromParent()\n"
         "heard[1] = v:getContentOffset().y stepFrames(50) scene:addChild(v)",
         "-450,0 past 20 taken off at 20"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            c.expected,
            run(std::string("local content = cc.Node:create()\n"
                            "content:setContentSize({width = 1000, height = 1000})\n"
                            "local v = cc.ScrollView:create({width = 100, height = 100}, content)\n"
                            "v:retain() v:setPosition(100, 100) scene:addChild(v)\n"
                            "v:setContentOffset({x = -450, y = -450})\n"
                            "local moves, past = 0, 0\n"
                            "v:setDelegate() v:registerScriptHandler(function()\n"
                            "  local o = v:getContentOffset() moves = moves + 1\n"
                            "  past = math.max(past, o.x, o.y, -900 - o.x, -900 - o.y)\n"
                            "end, 0)\n") +
                c.setup + "\n" + c.strokes +
                "\nstepFrames(300) local settled = moves stepFrames(10)\n"
                "local o = v:getContentOffset() v:removeFromParent() v:release()\n"
                "return math.floor(o.x + 0.5) .. ',' .. math.floor(o.y + 0.5) .. ' past ' .. past .. "
                "(heard[1] and ' taken off at ' .. heard[1] or '') .. (moves == settled and '' or ' still "
                "moving')"))
            << c.setup << " " << c.strokes;
    }
}

// The delegate hears every frame's move: 10 a frame, kept to 95% each frame,
// is 45 frames down to 1 or less, and one move more for the drag. The view
// is stepped only while the flick runs: not at rest, nor once it stopped.
TEST_F(ExtensionTouchesTest, AFlickTellsTheDelegateOfEveryFrame) {
    EXPECT_EQ("46, 46, 45, false, true, false",
              run("local content = cc.Node:create() content:setContentSize({width = 1000, height = 1000})\n"
                  "local v = cc.ScrollView:create({width = 100, height = 100}, content)\n"
                  "v:setPosition(100, 100) scene:addChild(v) v:setContentOffset({x = -450, y = -450})\n"
                  "local moves, frames = 0, 0 v:setDelegate()\n"
                  "v:registerScriptHandler(function() moves = moves + 1 end, 0)\n"
                  "local function stepped() return tostring(v:isScheduled('__veng_scroll_view_flick')) end\n"
                  "stepFrames(2) local atRest = stepped()\n"
                  "press(150, 150) move(150, 160) release(150, 160)\n"
                  "local flicking = stepped()\n"
                  "local last = 0\n"
                  "for i = 1, 100 do stepFrames(1) if moves > last then last, frames = moves, i end end\n"
                  "local counted = moves\n"
                  "local stopped = stepped()\n"
                  "v:removeFromParent() return moves, counted, frames, atRest, flicking, stopped"));
}

// A table view is a scroll view: a flick carries its cells along, asking for
// the ones it shows. Fifty cells 40 x 10 in a 40 x 30 view, from the offset
// halfway down; horizontally, cells 10 x 30.
TEST_F(ExtensionTouchesTest, ATableViewCarriesAFlick) {
    struct Case {
        const char* setup;
        const char* strokes;
        const char* expected;  // offset, cells shown
    };
    const Case cases[] = {
        {"", "press(110, 110) move(110, 115) release(110, 115)", "0,-149 14 15 16 17"},
        {"", "press(110, 110) move(110, 105) release(110, 105)", "0,-321 32 33 34 35"},
        {"", "press(110, 110) move(110, 140) release(110, 140)", "0,0 0 1 2"},
        {"", "press(110, 110) move(110, 80) release(110, 80)", "0,-470 47 48 49"},
        {"t:setDirection(0)", "press(110, 110) move(105, 110) release(105, 110)", "-321,0 32 33 34 35 36"},
        {"t:setDirection(0)", "press(110, 110) move(115, 110) release(115, 110)", "-149,0 14 15 16 17 18"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            c.expected,
            run(std::string("local t = cc.TableView:create({width = 40, height = 30})\n") + c.setup +
                "\nt:setPosition(100, 100) scene:addChild(t)\n"
                "local horizontal = t:getDirection() == 0\n"
                "t:registerScriptHandler(function() return 50 end, 8)\n"
                "t:registerScriptHandler(function() if horizontal then return 10, 30 end return 40, 10 end, "
                "6)\n"
                "t:registerScriptHandler(function(v) return v:dequeueCell() or cc.TableViewCell:new() end, "
                "7)\n"
                "t:reloadData()\n"
                "t:setContentOffset(horizontal and {x = -235, y = 0} or {x = 0, y = -235})\n" +
                c.strokes +
                "\nstepFrames(300)\n"
                "local o, shown = t:getContentOffset(), {}\n"
                "for i = 0, 49 do if t:cellAtIndex(i) then shown[#shown + 1] = i end end\n"
                "t:removeFromParent()\n"
                "return math.floor(o.x + 0.5) .. ',' .. math.floor(o.y + 0.5) .. ' ' .. "
                "table.concat(shown, ' ')"))
            << c.setup << " " << c.strokes;
    }
}

}  // namespace
