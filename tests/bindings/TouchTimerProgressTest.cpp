// cc.Touch, cc.Timer and cc.ProgressTimer from Lua.
#include <gtest/gtest.h>

#include <typeinfo>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/progress_timer.h"
#include "bindings/auto/core/timers.h"
#include "bindings/auto/core/touches.h"
#include "engine/2d/Sprite.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

using bindings_test::LuaCase;

namespace {

// These locals exist only within one Lua chunk, so the prelude has to be compiled together with
// the snippet that uses them. Each such snippet therefore works on a new touch, progress timer and
// node, and nothing set by one row is seen by the next.
const char* kTouchTimerProgressPrelude =
    "local t = cc.Touch:new()\n"
    "local progress = cc.ProgressTimer:new()\n"
    "local node = cc.Node:create()\n";

class TouchTimerProgressTest : public bindings_test::LuaCallTest {
protected:
    TouchTimerProgressTest() : LuaCallTest(kTouchTimerProgressPrelude) {}
};

// No binding makes a timer: the engine's subclasses do.
class CountingTimer : public veng::Timer {
public:
    // Counting replaces the timer's work, so a test can tell how often update() or a call from Lua
    // reached each override.
    void trigger() override { ++triggered; }
    void cancel() override { ++cancelled; }
    int triggered = 0;
    int cancelled = 0;
};

TEST_F(TouchTimerProgressTest, TouchesKeepTheirIdAndPoints) {
    // Ids are cut to whole numbers, so 7.9 reads back as 7. In the row with two points, the second
    // call leaves the start at (1, 2) and moves the former point to previous. The delta is then
    // 4.5 - 1 = 3.5 in x, but 2 - 6 = -4 in y, because it is measured with the y axis turned over.
    // The messages say getID although Lua knows the method only as getId.
    expectTable({
        {"t:setTouchInfo(7, 1, 2) return t:getId(), t.getID, tolua.type(t)", "7, nil, cc.Touch"},
        {"t:setTouchInfo(7.9, 1, 2) local p = t:getLocationInView() return t:getId(), p.x, p.y", "7, 1, 2"},
        // The first point is also the start and the previous one.
        {"t:setTouchInfo(1, 1, 2) t:setTouchInfo(1, 4.5, 6) "
         "local s, p, c, d = t:getStartLocationInView(), t:getPreviousLocationInView(), "
         "t:getLocationInView(), "
         "t:getDelta() return s.x, s.y, p.x, p.y, c.x, c.y, d.x, d.y",
         "1, 2, 1, 2, 4.5, 6, 3.5, -4"},
        // GL coordinates turn the y axis over.
        {"t:setTouchInfo(1, 3, 2) local l, v = t:getLocation(), cc.Director:getInstance():convertToGL({x = "
         "3, y = 2}) "
         "local p, s = t:getPreviousLocation(), t:getStartLocation() "
         "return l.x == v.x and l.y == v.y, p.y == v.y, s.y == v.y",
         "true, true, true"},
        {"return err(t.setTouchInfo, t, 1, 2)",
         "cc.Touch:setTouchInfo has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(t.setTouchInfo, t, 1, 2, {})",
         "invalid arguments in function 'lua_veng_Touch_setTouchInfo'"},
        {"return err(t.getId, t, 1)", "cc.Touch:getID has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(cc.Touch.new, cc.Touch, 1)",
         "cc.Touch:Touch has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

TEST_F(TouchTimerProgressTest, TimersComeFromTheEngine) {
    auto* timer = new CountingTimer();
    // The cast hands the object over as its bound base, the class Lua is expected to report, since
    // CountingTimer is declared only in this test.
    pushGlobal(static_cast<veng::Timer*>(timer), "timer");
    // From here the pool owns the timer. The raw pointer is read until the end of the test, so no
    // step in between may drain the pool.
    timer->autorelease();
    EXPECT_EQ("cc.Timer, nil", run("return tolua.type(timer), cc.Timer.new"));
    EXPECT_EQ("true", run("return rawequal(timer:setupTimerWithInterval(0.5, -1, 0), timer)"));
    // The repeat count is unsigned: -1 from Lua wraps to 2^32 - 1.
    EXPECT_EQ(4294967295u, timer->getRepeat());
    // 0.5 is exact in a float, so plain equality works. The 0.1 in the table below is not, and
    // comes back as 0.10000000149012.
    EXPECT_EQ(0.5f, timer->getInterval());
    expectTable({
        {"return timer:setInterval(0.1):getInterval()", "0.10000000149012"},
        {"return err(timer.setupTimerWithInterval, timer, 0.5, 1)",
         "cc.Timer:setupTimerWithInterval has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(timer.setupTimerWithInterval, timer, 0.5, 'x', 0)",
         "invalid arguments in function 'lua_veng_Timer_setupTimerWithInterval'"},
    });
    // trigger and cancel run the timer's own implementation.
    EXPECT_EQ("", run("timer:trigger() timer:cancel()"));
    EXPECT_EQ(1, timer->triggered);
    EXPECT_EQ(1, timer->cancelled);

    // Once after the delay, then every interval, repeat + 1 times; then cancelled.
    EXPECT_EQ("", run("timer:setupTimerWithInterval(0.5, 1, 0.25) "
                      "for _, dt in ipairs({0, 0.2, 0.1, 0.4, 0.1, 0.5, 0.5, 0.5}) do timer:update(dt) end"));
    // One trigger came from the direct call above and two from the updates: 0.2 + 0.1 passes the
    // delay of 0.25, then 0.4 + 0.1 completes the interval of 0.5. With a repeat of 1 that is the
    // last, and the three steps of 0.5 that follow add none.
    EXPECT_EQ(3, timer->triggered);
    // The direct call made the first cancel; running out of repeats adds exactly one, however many
    // updates come later.
    EXPECT_EQ(2, timer->cancelled);
    // The repeat count stays as it was set and is not counted down by the triggers.
    EXPECT_EQ(1u, timer->getRepeat());
}

TEST_F(TouchTimerProgressTest, ProgressTimersKeepTheirState) {
    // A nil counts as false for setReverseDirection but is refused by setMidpoint. A number in
    // place of the boolean gets the count message, hence "1, was expecting 1". Percentages are
    // floats, so 33.3 reads back as 33.299999237061.
    expectTable({
        {"return rawequal(progress:setReverseDirection(true), progress), progress:isReverseDirection()",
         "true, true"},
        {"progress:setReverseDirection(true) progress:setReverseDirection(nil) return "
         "progress:isReverseDirection()",
         "false"},
        {"return err(progress.setReverseDirection, progress, 1)",
         "cc.ProgressTimer:setReverseProgress has wrong number of arguments: 1, was expecting 1 \n"},
        {"return err(progress.setReverseDirection, progress)",
         "cc.ProgressTimer:setReverseProgress has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(cc.ProgressTimer.create, cc.ProgressTimer, node)",
         "invalid arguments in function 'lua_veng_ProgressTimer_create'"},
        {"return err(cc.ProgressTimer.create, cc.ProgressTimer)",
         "cc.ProgressTimer:create has wrong number of arguments: 0, was expecting 1\n "},
        {"return progress:getSprite(), tolua.type(cc.ProgressTimer:create(nil)), "
         "cc.ProgressTimer:create(nil):getSprite()",
         "nil, cc.ProgressTimer, nil"},
        {"return err(progress.setSprite, progress, node)",
         "invalid arguments in function 'lua_veng_ProgressTimer_setSprite'"},
        {"return progress:getType(), progress:setType(1):getType(), progress:getPercentage(), "
         "progress:setPercentage(33.3):getPercentage()",
         "0, 1, 0, 33.299999237061"},
        {"progress:setMidpoint({x = 0.25, y = 0.75}) progress:setBarChangeRate({x = 1, y = 0}) "
         "local m, r = progress:getMidpoint(), progress:getBarChangeRate() return m.x, m.y, r.x, r.y",
         "0.25, 0.75, 1, 0"},
        {"return err(progress.setMidpoint, progress, nil)",
         "invalid arguments in function 'lua_veng_ProgressTimer_setMidpoint'"},
        // initWithSprite starts over.
        {"progress:setPercentage(50) progress:setType(1) local ok = progress:initWithSprite(nil) "
         "local m = progress:getMidpoint() return ok, progress:getPercentage(), progress:getType(), m.x",
         "true, 0, 0, 0.5"},
        // A node: cc.Node's methods through its base.
        {"node:addChild(progress:setTag(3)) return rawequal(node:getChildByTag(3), progress)", "true"},
    });
}

TEST_F(TouchTimerProgressTest, AProgressTimerKeepsItsSpriteAlive) {
    veng::Sprite* sprite = veng::Sprite::create();
    // A size other than zero lets the check on the width below show that the progress timer took
    // it from the sprite.
    sprite->setContentSize(veng::Size(4, 5));
    veng::ProgressTimer* progress = veng::ProgressTimer::create(sprite);
    // One reference dates from create() and waits in the autorelease pool; the second is the
    // progress timer's.
    EXPECT_EQ(2u, sprite->getReferenceCount());
    EXPECT_EQ(sprite, progress->getSprite());
    EXPECT_EQ(4, progress->getContentSize().width);
    progress->setSprite(nullptr);
    // Giving up the sprite releases it once, which leaves the pool's reference, so the pointer can
    // still be read here.
    EXPECT_EQ(1u, sprite->getReferenceCount());
}

TEST_F(TouchTimerProgressTest, ClassesAreRecordedInBothTypeNameMaps) {
    // Objects returned by typeid live until the program ends, so the list may keep their
    // addresses.
    const std::vector<std::pair<const std::type_info*, const char*>> classes = {
        {&typeid(veng::Timer), "Timer"},
        {&typeid(veng::Touch), "Touch"},
        {&typeid(veng::ProgressTimer), "ProgressTimer"}};
    for (const auto& c : classes) {
        const std::string lua = std::string("cc.") + c.second;
        // The text of name() differs between compilers, so the key is taken from typeid instead of
        // being written out.
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.first->name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.second]);
    }
}

}  // namespace
