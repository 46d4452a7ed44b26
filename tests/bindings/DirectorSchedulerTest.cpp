// cc.Director and cc.Scheduler from Lua: the director singleton and its
// state, and Lua functions ticked by the scheduler as frames run.
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/director.h"
#include "bindings/auto/core/scheduler.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "runtime/tolua_fix.h"
#include "tests/bindings/LuaCallTable.h"

using bindings_test::LuaCase;

namespace {

const char* kDirectorSchedulerPrelude =
    "local director = cc.Director:getInstance()\n"
    "local scheduler = director:getScheduler()\n";

class DirectorSchedulerTest : public bindings_test::LuaCallTest {
protected:
    DirectorSchedulerTest() : LuaCallTest(kDirectorSchedulerPrelude) {}

    // Runs frames as the application's loop does, checking each leaves the
    // Lua stack where it was.
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            const int top = lua_gettop(L);
            veng::Director::getInstance()->mainLoop();
            ASSERT_EQ(top, lua_gettop(L)) << "after frame " << i;
        }
    }
};

TEST_F(DirectorSchedulerTest, DirectorIsOneObjectWithItsServices) {
    expectTable({
        {"return rawequal(cc.Director:getInstance(), director), tolua.type(director)", "true, cc.Director"},
        {"return tolua.type(scheduler), rawequal(scheduler, director:getScheduler())", "cc.Scheduler, true"},
        {"return tolua.type(director:getActionManager())", "cc.ActionManager"},
        {"return director:getRunningScene()", "nil"},
        {"return tolua.type(director:getConsole()), rawequal(director:getConsole(), director:getConsole())",
         "cc.Console, true"},
        {"local cache = director:getTextureCache() "
         "return tolua.type(cache), rawequal(cache, director:getTextureCache())",
         "cc.TextureCache, true"},
        {"return err(cc.Director.getInstance)",
         "cc.Director:getInstance has wrong number of arguments: -1, was expecting 0\n "},
        {"return err(cc.Director.pause, cc.Node:create())",
         "invalid 'self' in function 'lua_veng_Director_pause'"},
    });
}

TEST_F(DirectorSchedulerTest, TheViewReachesLuaAsAView) {
    setenv("VELTRINE_HEADLESS", "1", 1);
    veng::GLViewImpl* view = veng::GLViewImpl::create("director test");
    ASSERT_NE(nullptr, view);
    veng::Director::getInstance()->setOpenGLView(view);
    EXPECT_EQ("cc.GLViewImpl, false, true", run("local v = director:getOpenGLView()\n"
                                                "return tolua.type(v), rawequal(v, director), "
                                                "rawequal(v, director:getOpenGLView())"));
    EXPECT_EQ("nil", run("director:setOpenGLView(nil) return director:getOpenGLView()"));
}

TEST_F(DirectorSchedulerTest, DirectorStateRoundTrips) {
    expectTable({
        // The interval is a double, not narrowed to a float.
        {"director:setAnimationInterval(1 / 30) return director:getAnimationInterval() == 1 / 30", "true"},
        {"director:setContentScaleFactor(0.1) return director:getContentScaleFactor()", "0.10000000149012"},
        {"director:setDisplayStats(true) local on = director:isDisplayStats() "
         "director:setDisplayStats(false) return on, director:isDisplayStats()",
         "true, false"},
        {"director:setNextDeltaTimeZero(false) return director:isNextDeltaTimeZero()", "false"},
        {"return rawequal(director:pause(), director), director:isPaused(), "
         "rawequal(director:resume(), director), director:isPaused()",
         "true, true, true, false"},
        {"local frames = director:getTotalFrames() director:mainLoop() return director:getTotalFrames() - "
         "frames",
         "1"},
        {"local p = director:convertToGL(director:convertToUI({x = 3, y = 4})) return p.x, p.y", "3, 4"},
        {"return err(director.setAnimationInterval, director)",
         "cc.Director:setAnimationInterval has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(director.endToLua, director, 1)",
         "cc.Director:end has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(director.loadMatrix, director, 0)",
         "cc.Director:loadMatrix has wrong number of arguments: 1, was expecting 2 \n"},
    });
}

// While paused the director draws four times a second, and its interval
// reads so; the resume gives back the script's interval, the latest one
// the script set, during the pause too.
TEST_F(DirectorSchedulerTest, APausedDirectorsIntervalIsAQuarterOfASecond) {
    expectTable({
        {"director:setAnimationInterval(1 / 30) director:pause()\n"
         "local paused = director:getAnimationInterval() director:resume()\n"
         "return paused, director:getAnimationInterval() == 1 / 30",
         "0.25, true"},
        // Paused twice, resumed once: the script's interval is not lost.
        {"director:setAnimationInterval(1 / 30) director:pause() director:pause() director:resume()\n"
         "return director:getAnimationInterval() == 1 / 30, director:isPaused()",
         "true, false"},
        // Set while paused: kept for the resume; the paused rate holds meanwhile.
        {"director:setAnimationInterval(1 / 30) director:pause() director:setAnimationInterval(1 / 50)\n"
         "local paused = director:getAnimationInterval() director:setAnimationInterval(-1)\n"
         "director:resume() return paused, director:getAnimationInterval() == 1 / 50",
         "0.25, true"},
        // A resume with no pause changes no interval.
        {"director:setAnimationInterval(1 / 30) director:resume()\n"
         "return director:getAnimationInterval() == 1 / 30",
         "true"},
    });
}

TEST_F(DirectorSchedulerTest, SchedulerTimeScaleAndCounts) {
    expectTable({
        {"local s = cc.Scheduler:new() s:setTimeScale(0.1) return tolua.type(s), s:getTimeScale()",
         "cc.Scheduler, 0.10000000149012"},
        {"return err(cc.Scheduler.new, cc.Scheduler, 1)",
         "cc.Scheduler:Scheduler has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(scheduler.scheduleScriptFunc, scheduler, print, 0)",
         "cc.Scheduler:scheduleScriptFunc has wrong number of arguments: 2, was expecting 3\n"},
        {"return err(scheduler.unscheduleScriptEntry, scheduler)",
         "cc.Scheduler:unscheduleScriptEntry has wrong number of arguments: 0, was expecting 1\n"},
        {"return err(scheduler.scheduleScriptFunc, director, print, 0, false)",
         "invalid 'self' in function 'lua_veng_Scheduler_scheduleScriptFunc'"},
        // Not a function: nothing is scheduled, and the entry id is 0.
        {"return scheduler:scheduleScriptFunc(5, 0, false), scheduler:unscheduleScriptEntry(0)", "0"},
    });
}

TEST_F(DirectorSchedulerTest, ScheduledFunctionTicksUntilUnscheduled) {
    ASSERT_EQ("true",
              run("ticks, elapsedOk = 0, true\n"
                  "entry = scheduler:scheduleScriptFunc(function(dt)\n"
                  "  ticks = ticks + 1\n"
                  "  elapsedOk = elapsedOk and type(dt) == 'number' and dt >= 0\n"
                  "end, 0, false)\n"
                  "pausedEntry = scheduler:scheduleScriptFunc(function() pausedTicks = 1 end, 0, true)\n"
                  "return type(entry) == 'number' and entry > 0 and pausedEntry ~= entry"));
    // The first frame after scheduling starts the clock; every later one ticks.
    runFrames(5);
    EXPECT_EQ("4, true, nil", run("return ticks, elapsedOk, pausedTicks"));
    EXPECT_EQ("", run("scheduler:unscheduleScriptEntry(entry) scheduler:unscheduleScriptEntry(pausedEntry)"));
    runFrames(3);
    EXPECT_EQ("4", run("return ticks"));
}

TEST_F(DirectorSchedulerTest, IntervalSpacesTheTicks) {
    // The scheduler is stepped a whole second at a time, so a half-second
    // interval ticks at every step after the first and a ten-second one never.
    ASSERT_EQ("", run("fast, slow = 0, 0\n"
                      "scheduler:scheduleScriptFunc(function() fast = fast + 1 end, 0.5, false)\n"
                      "scheduler:scheduleScriptFunc(function() slow = slow + 1 end, 10, false)"));
    veng::Scheduler* scheduler = veng::Director::getInstance()->getScheduler();
    for (int i = 0; i < 4; ++i) scheduler->update(1.0f);
    EXPECT_EQ("3, 0", run("return fast, slow"));
}

TEST_F(DirectorSchedulerTest, UnscheduleFromInsideTheTickStopsIt) {
    ASSERT_EQ("", run("calls = 0\n"
                      "local id\n"
                      "id = scheduler:scheduleScriptFunc(function()\n"
                      "  calls = calls + 1\n"
                      "  scheduler:unscheduleScriptEntry(id)\n"
                      "end, 0, false)"));
    runFrames(5);
    EXPECT_EQ("1", run("return calls"));
}

TEST_F(DirectorSchedulerTest, EndedEntriesReleaseTheirFunction) {
    lua_getglobal(L, "print");
    const int functionId = toluafix_store_function(L, -1, 0);
    lua_pop(L, 1);
    ASSERT_NE(0, functionId);
    veng::Scheduler* scheduler = veng::Director::getInstance()->getScheduler();
    const unsigned int entry = scheduler->scheduleScriptFunc(static_cast<unsigned int>(functionId), 0, false);
    scheduler->unscheduleScriptEntry(entry);
    toluafix_push_function(L, functionId);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(DirectorSchedulerTest, ScriptsMayDriveOrReplaceTheLoopFromATick) {
    // A tick that runs a frame, draws, and swaps the scheduler for a new one:
    // the nested frame does nothing, and the old scheduler goes at the end of
    // the frame with its entries.
    ASSERT_EQ("", run("calls, frames = 0, director:getTotalFrames()\n"
                      "old = scheduler\n"
                      "scheduler:scheduleScriptFunc(function()\n"
                      "  calls = calls + 1\n"
                      "  director:mainLoop()\n"
                      "  director:drawScene()\n"
                      "  director:setScheduler(cc.Scheduler:new())\n"
                      "end, 0, false)"));
    runFrames(4);
    EXPECT_EQ("1, 4, true, false", run("return calls, director:getTotalFrames() - frames, tolua.isnull(old), "
                                       "rawequal(director:getScheduler(), old)"));
}

}  // namespace
