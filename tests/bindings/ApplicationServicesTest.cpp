// cc.Application, cc.Device, cc.Console, cc.AsyncTaskPool and cc.AutoPolygon
// from Lua: the plain (not reference counted) singletons and what Lua owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/application.h"
#include "engine/base/Log.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Runs short Lua chunks against the bindings of engine singletons that are not reference counted,
// and of an object that Lua constructs, and compares what they return with expected text. A test
// hands rows of chunk and expected result to expectTable(), then looks at the C++ side through
// CallRecorder or a log hook, which shows whether a call got through to the engine. Order matters:
// CallRecorder::last() gives the latest call, and an environment variable set in one test is still
// set in the next.
class ApplicationServicesTest : public bindings_test::LuaCallTest {
protected:
    ApplicationServicesTest() : LuaCallTest("") {}

    // Compares whole recorded lines, arguments included, so a count for an object made with "5"
    // leaves out objects made with other text.
    static long countCalls(const std::string& line) {
        const auto& calls = veng::CallRecorder::calls();
        return std::count(calls.begin(), calls.end(), line);
    }
};

// The client's delegate is of a class of its own, which no registration knows.
class ClientDelegate : public veng::Application {};

// The delegate is just declared, not handed to anything, and Lua must still see it as
// cc.Application. Calling getInstance with a dot and no arguments leaves the stack empty; the
// count leaves out the class table's slot, so 0 - 1 gives the -1 in the message.
TEST_F(ApplicationServicesTest, TheApplicationIsPushedUnderItsLuaClass) {
    ClientDelegate delegate;
    expectTable({
        {"local app = cc.Application:getInstance() "
         "return tolua.type(app), rawequal(app, cc.Application:getInstance())",
         "cc.Application, true"},
        {"local app = cc.Application:getInstance() "
         "return app:getTargetPlatform(), app:openURL('http://127.0.0.1/'), "
         "rawequal(app:setAnimationInterval(0.5), app)",
         "1, false, true"},
        {"return type(cc.Application:getInstance():getCurrentLanguage())", "number"},
        {"for i = 1, 3 do cc.Application:getInstance() collectgarbage() end "
         "return cc.Application:getInstance():getTargetPlatform()",
         "1"},
        {"return err(cc.Application.getInstance)",
         "cc.Application:getInstance has wrong number of arguments: -1, was expecting 0\n "},
    });
}

TEST_F(ApplicationServicesTest, DeviceStatics) {
    // Overwrites any earlier value and holds for the whole process, so the test that wants the
    // real screen has to unset it again.
    setenv("VELTRINE_HEADLESS", "1", 1);
    expectTable({
        {"return err(cc.Device.getDPI)",
         "cc.Device:getDPI has wrong number of arguments: -1, was expecting 0\n "},
        {"return cc.Device:getDPI()", "96"},
        {"return rawequal(cc.Device:setKeepScreenOn(true), cc.Device)", "true"},
        {"return err(cc.Device.setAccelerometerInterval, cc.Device, 'x')",
         "invalid arguments in function 'lua_veng_Device_setAccelerometerInterval'"},
    });
    // The rejected setAccelerometerInterval call came later in the table, yet the last recorded
    // call is still this one: an argument that cannot be read stops the binding before the engine
    // is called.
    EXPECT_EQ("Device::setKeepScreenOn(true)", veng::CallRecorder::last());
}

// Where a display is present the DPI is the screen's (xvfb-run gives one).
TEST_F(ApplicationServicesTest, DeviceDPIComesFromTheScreen) {
    // DeviceStatics may have run earlier in this process and left the variable set, which would
    // give the fixed 96 here.
    unsetenv("VELTRINE_HEADLESS");
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    EXPECT_EQ("number, true",
              run("local dpi = cc.Device:getDPI() return type(dpi), dpi > 0 and dpi % 1 == 0"));
}

TEST_F(ApplicationServicesTest, TheDirectorsConsoleOpensNoSocket) {
    std::vector<std::string> lines;
    // The hook holds a reference to the local vector, so it must be removed before this test
    // returns.
    veng::setLogHook([&](const std::string& line) { lines.push_back(line); });
    expectTable({
        {"local console = cc.Director:getInstance():getConsole() "
         "return tolua.type(console), rawequal(console:log('x'), console)",
         "cc.Console, true"},
        {"local console = cc.Director:getInstance():getConsole() "
         "return console:listenOnTCP(5678), console:listenOnFileDescriptor(0), "
         "rawequal(console:setBindAddress('127.0.0.1'):stop(), console)",
         "false, false, true"},
        {"local console = cc.Director:getInstance():getConsole() return err(console.log, console)",
         "cc.Console:log has wrong number of arguments: 0, was expecting 1 \n"},
    });
    veng::setLogHook(nullptr);
    // One line is expected: the first row logs 'x', and the call without an argument fails on its
    // count and logs nothing.
    EXPECT_EQ(std::vector<std::string>{"x"}, lines);
}

TEST_F(ApplicationServicesTest, AutoPolygonBelongsToLua) {
    expectTable({
        {"local p = cc.AutoPolygon:new(5) return tolua.type(p)", "cc.AutoPolygon"},
        {"return err(cc.AutoPolygon.new, cc.AutoPolygon, {})",
         "invalid arguments in function 'lua_veng_AutoPolygon_constructor'"},
        {"return err(cc.AutoPolygon.new, cc.AutoPolygon)",
         "cc.AutoPolygon:AutoPolygon has wrong number of arguments: 0, was expecting 1 \n"},
    });
    // The polygon was a local of its chunk, so nothing reaches it now. The collection has to come
    // before the destructor is counted.
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(1, countCalls("AutoPolygon::AutoPolygon(\"5\")"));
    // One construction matched by one destruction shows that the collector destroyed the object,
    // and did so once.
    EXPECT_EQ(1, countCalls("AutoPolygon::~AutoPolygon(\"5\")"));
}

TEST_F(ApplicationServicesTest, TheTaskPoolSingletonAndItsDestruction) {
    expectTable({
        {"local pool = cc.AsyncTaskPool:getInstance() "
         "return tolua.type(pool), rawequal(pool, cc.AsyncTaskPool:getInstance())",
         "cc.AsyncTaskPool, true"},
        {"local pool = cc.AsyncTaskPool:getInstance() return rawequal(pool:stopTasks(1), pool)", "true"},
    });
    // Has to be read before the next table runs, since its rows record further calls.
    EXPECT_EQ("AsyncTaskPool::stopTasks(1)", veng::CallRecorder::last());
    // The rows fetch the pool anew through getInstance(), so a row that destroys it does not
    // disturb the next. Two destructions in a row must pass without an error.
    expectTable({
        // The destroyed pool's userdata is cut loose; the next pool is another userdata.
        {"local pool = cc.AsyncTaskPool:getInstance() "
         "local r = cc.AsyncTaskPool:destoryInstance() "
         "local e = err(pool.stopTasks, pool, 1) "
         "local fresh = cc.AsyncTaskPool:getInstance() "
         "return rawequal(r, cc.AsyncTaskPool), e, tolua.isnull(pool), rawequal(fresh, pool), "
         "tolua.type(fresh), rawequal(fresh:stopTasks(2), fresh)",
         "true, invalid 'self' in function 'lua_veng_AsyncTaskPool_stopTasks', true, false, "
         "cc.AsyncTaskPool, true"},
        // Lua never collects the singleton: dropping its userdata leaves the pool alive.
        {"for i = 1, 3 do cc.AsyncTaskPool:getInstance() collectgarbage() end "
         "return tolua.type(cc.AsyncTaskPool:getInstance():stopTasks(0))",
         "cc.AsyncTaskPool"},
        {"cc.AsyncTaskPool:destoryInstance() cc.AsyncTaskPool:destoryInstance() "
         "return tolua.type(cc.AsyncTaskPool:getInstance())",
         "cc.AsyncTaskPool"},
        // A pool of its own belongs to Lua.
        {"local pool = cc.AsyncTaskPool:new() "
         "return tolua.type(pool), rawequal(pool, cc.AsyncTaskPool:getInstance()), "
         "rawequal(pool:stopTasks(0), pool)",
         "cc.AsyncTaskPool, false, true"},
        {"return err(cc.AsyncTaskPool.stopTasks, cc.AsyncTaskPool:getInstance(), 'io')",
         "invalid arguments in function 'lua_veng_AsyncTaskPool_stopTasks'"},
    });
    // Collects the pool made with new() and the handles the rows dropped while the test is still
    // running, so that a failure in their finalizers shows up here.
    run("collectgarbage() collectgarbage()");
}

}  // namespace
