// The binding sweep: after the full launch (headless, in a temporary work
// directory), every function the Lua state registers is called with hostile
// argument lists and hostile selves (binding_sweep.lua). A call may raise a
// Lua error; it must not crash, trip a sanitizer, leave the Lua stack out of
// balance, return more values than its stack holds, or hang; and a member
// given an object of another class as self, with arguments its own class
// takes, must raise.
//
// The functions are split into shards, each a test of its own, so ctest runs
// them side by side; every shard launches afresh.
//
// EntryRoomSweep calls every registered function again where the C stack
// holds less than the deepest walk: each must refuse before it reads
// anything.
#include "app/CFileTools.h"
#include "bindings/app/lua_client_classes.h"
#include "bindings/module_openers.h"
#include "engine/veng.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "engine/base/StackRoom.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/StackSizedThread.h"
#include "tests/support/TempDir.h"
#include "tests/sweep/SweepScript.h"
#include "veltrine/AppDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

constexpr int kShards = 8;
// One call that takes longer than this is a hang.
constexpr auto kCallLimit = std::chrono::seconds(30);

// What the sweep found wrong besides a crash or a sanitizer report.
std::vector<std::string>& faults() {
    static std::vector<std::string> list;
    return list;
}

// The function being called, for the hang report and the fault texts.
std::mutex g_currentMutex;
std::string g_current;
std::chrono::steady_clock::time_point g_callStart;
bool g_inCall = false;

// The C addresses of LuaJIT's own library functions (a fresh state's
// globals and registry): those are not ours to sweep.
std::set<lua_CFunction>& libraryFunctions() {
    static std::set<lua_CFunction> set;
    return set;
}

void collectLibraryFunctions(lua_State* L, int index, int depth) {
    if (depth > 4) return;
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_iscfunction(L, -1)) {
            if (lua_CFunction f = lua_tocfunction(L, -1)) libraryFunctions().insert(f);
        } else if (lua_istable(L, -1)) {
            collectLibraryFunctions(L, -1, depth + 1);
        }
        lua_pop(L, 1);
    }
    if (lua_getmetatable(L, index)) {
        collectLibraryFunctions(L, -1, depth + 1);
        lua_pop(L, 1);
    }
}

void collectLibraryFunctions() {
    lua_State* fresh = luaL_newstate();
    luaL_openlibs(fresh);
    collectLibraryFunctions(fresh, LUA_GLOBALSINDEX, 0);
    collectLibraryFunctions(fresh, LUA_REGISTRYINDEX, 0);
    lua_close(fresh);
}

// Calls a C function of no upvalues in place of Lua's own call, so the count
// of results it returns can be checked against what its stack holds.
int checkedCall(lua_State* L) {
    auto f = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    const int results = f(L);
    const int top = lua_gettop(L);
    if (results < 0 || results > top) {
        std::lock_guard<std::mutex> lock(g_currentMutex);
        faults().push_back(g_current + ": returned " + std::to_string(results) + " results with " +
                           std::to_string(top) + " values on its stack");
        return 0;
    }
    return results;
}

// probe.call(name, f, ...): calls f(...) protected; returns true and its
// first result, or false and the error.
int probeCall(lua_State* L) {
    const int top = lua_gettop(L);
    {
        std::lock_guard<std::mutex> lock(g_currentMutex);
        size_t length = 0;
        const char* name = lua_tolstring(L, 1, &length);
        g_current.assign(name ? name : "?", length);
        g_callStart = std::chrono::steady_clock::now();
        g_inCall = true;
    }
    lua_pushvalue(L, 2);
    if (lua_iscfunction(L, -1) && lua_tocfunction(L, -1)) {
        const bool upvalues = lua_getupvalue(L, -1, 1) != nullptr;
        if (upvalues) {
            lua_pop(L, 1);
        } else {
            lua_CFunction f = lua_tocfunction(L, -1);
            lua_pop(L, 1);
            lua_pushlightuserdata(L, reinterpret_cast<void*>(f));
            lua_pushcclosure(L, checkedCall, 1);
        }
    }
    for (int i = 3; i <= top; ++i) lua_pushvalue(L, i);
    const int status = lua_pcall(L, top - 2, LUA_MULTRET, 0);
    {
        std::lock_guard<std::mutex> lock(g_currentMutex);
        g_inCall = false;
    }
    const int results = lua_gettop(L) - top;
    lua_pushboolean(L, status == 0);
    lua_insert(L, top + 1);
    if (results == 0) lua_pushnil(L);
    lua_settop(L, top + 2);  // true and the first result, or false and the error
    return 2;
}

// probe.fault(text): notes what the script found wrong.
int probeFault(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    std::lock_guard<std::mutex> lock(g_currentMutex);
    faults().emplace_back(text, length);
    return 0;
}

// The trimmed cells of a description's table row "| a | b | ... |".
std::vector<std::string> rowCells(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 1;
    for (size_t bar = line.find('|', start); bar != std::string::npos; bar = line.find('|', start)) {
        std::string cell = line.substr(start, bar - start);
        const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        start = bar + 1;
    }
    return cells;
}

// The functions the binding descriptions say are called on the class table,
// as "<Lua class>:<Lua name>": rows of the forms new, static and static*, and
// fields rows whose notes say "on the class".
std::set<std::string> functionsOnTheClass() {
    std::set<std::string> found;
    const std::filesystem::path roots[] = {std::string(VELTRINE_SOURCE_DIR) + "/bindings/auto",
                                           std::string(VELTRINE_SOURCE_DIR) + "/bindings/app/descriptions"};
    for (const auto& root : roots) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".bind") continue;
            std::ifstream file(entry.path());
            std::string line, cls;
            bool fields = false;
            while (std::getline(file, line)) {
                std::istringstream words(line);
                std::string first, second, third;
                words >> first >> second >> third;
                if (first == "class") {
                    cls = second.substr(0, second.find(':'));
                    fields = false;
                } else if (first == "fields" || first == "additions" || first == "variables") {
                    fields = first == "fields";
                    if (fields && second == "for") cls = third;
                } else if (line.rfind("| ", 0) == 0 && !cls.empty()) {
                    const std::vector<std::string> cells = rowCells(line);
                    if (cells.size() < 2) continue;
                    const std::string& form = cells[1];
                    const bool onTheClass = fields ? form == "method" && cells.size() >= 4 &&
                                                         cells[3].find("on the class") != std::string::npos
                                                   : form == "new" || form == "static" || form == "static*";
                    if (onTheClass) found.insert(cls + ":" + cells[0]);
                }
            }
        }
    }
    return found;
}

int probeDrain(lua_State* /*L*/) {
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}

int probeIsLibraryFunction(lua_State* L) {
    bool library = false;
    if (lua_iscfunction(L, 1)) {
        lua_CFunction f = lua_tocfunction(L, 1);
        library = !f || libraryFunctions().count(f) != 0;
    }
    lua_pushboolean(L, library);
    return 1;
}

void pushProbe(lua_State* L) {
    static int anchor = 0;
    lua_newtable(L);
    lua_pushcfunction(L, probeCall);
    lua_setfield(L, -2, "call");
    lua_pushcfunction(L, probeDrain);
    lua_setfield(L, -2, "drain");
    lua_pushcfunction(L, probeFault);
    lua_setfield(L, -2, "fault");
    lua_pushcfunction(L, probeIsLibraryFunction);
    lua_setfield(L, -2, "isLibraryFunction");
    lua_pushlightuserdata(L, &anchor);
    lua_setfield(L, -2, "lightuserdata");
    lua_newtable(L);
    for (const std::string& name : functionsOnTheClass()) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, name.c_str());
    }
    lua_setfield(L, -2, "onTheClass");
}

// Aborts with the name of the function when one call runs past the limit.
class Watchdog {
public:
    Watchdog()
        : _thread([this] {
              std::unique_lock<std::mutex> lock(_mutex);
              while (!_cv.wait_for(lock, std::chrono::seconds(1), [this] { return _stop; })) {
                  std::lock_guard<std::mutex> current(g_currentMutex);
                  if (g_inCall && std::chrono::steady_clock::now() - g_callStart > kCallLimit) {
                      std::fprintf(stderr, "binding sweep: %s did not return\n", g_current.c_str());
                      std::abort();
                  }
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _cv.notify_one();
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _stop = false;
    std::thread _thread;
};

class BindingSweep : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        _work.write("platform/main.lua", "return 0\n");
        // Relative paths the sweep makes up land in the work directory too.
        ASSERT_EQ(::chdir(_work.path().c_str()), 0);
        ::setenv("VELTRINE_HEADLESS", "1", 1);
        test_support::useWorkDirectory(_work.path());
        CFileTools::clearWorkDirCache();
    }
    void TearDown() override { ::chdir("/"); }
    test_support::TempDir _work;
};

// The launch the executable runs, with every registration; null when it
// failed.
AppDelegate* launchClient() {
    collectLibraryFunctions();
    LuaStack::setStateOpeners({std::begin(bindings::kStateOpeners), std::end(bindings::kStateOpeners)});
    AppDelegate::setRegistrations({std::begin(bindings::kLaunchOpeners), std::end(bindings::kLaunchOpeners)},
                                  {std::begin(bindings::kClientClasses), std::end(bindings::kClientClasses)});
    auto* delegate = new AppDelegate();
    if (delegate->launch()) return delegate;
    delete delegate;
    return nullptr;
}

TEST_P(BindingSweep, EveryRegisteredFunctionSurvivesHostileArguments) {
    AppDelegate* delegate = launchClient();
    ASSERT_NE(delegate, nullptr);
    lua_State* L = LuaEngine::instance()->luaStack()->luaState();
    const int top = lua_gettop(L);

    {
        int status = 0;
        std::string message;
        int registered = 0, swept = 0, calls = 0;
        {
            // What the swept functions print (release_print of a long text,
            // the engine's diagnostics) goes nowhere; failures are reported
            // below.
            const sweep::SilencedStdout silenced;
            Watchdog watchdog;
            status =
                sweep::runSweepScript(L, "binding_sweep.lua", pushProbe, GetParam(), kShards, 3, message);
            if (status == 0) {
                registered = static_cast<int>(lua_tointeger(L, -3));
                swept = static_cast<int>(lua_tointeger(L, -2));
                calls = static_cast<int>(lua_tointeger(L, -1));
                lua_pop(L, 3);
            }
        }
        ASSERT_EQ(status, 0) << message;
        std::printf("binding sweep: %d functions registered, %d swept in this shard with %d calls\n",
                    registered, swept, calls);
        EXPECT_GT(registered, 1000);
        EXPECT_GT(swept, 0);
    }
    EXPECT_EQ(lua_gettop(L), top);
    for (const std::string& fault : faults()) ADD_FAILURE() << fault;

    // Everything the sweep made is given back, so the leak check sees only
    // what the bindings lost.
    LuaEngine::destroyInstance();
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
    delete delegate;
}

INSTANTIATE_TEST_SUITE_P(Shards, BindingSweep, ::testing::Range(0, kShards));

// Every call from a script into the engine may start a walk of the tree, so
// each asks for the stack room of the deepest walk before it reads anything:
// called where less is left (on a thread whose whole stack is smaller),
// every registered C function refuses with the nesting bound's error (the
// binding frames of every form, the client's classes, the class events),
// except these, which start no walk and run no script from C: the host's
// print functions and module searcher, LuaSocket's openers, and tolua++'s
// own functions but getcfunction.
using EntryRoomSweep = BindingSweep;

TEST_F(EntryRoomSweep, EveryRegisteredFunctionRefusesWithoutRoomForTheDeepestWalk) {
    AppDelegate* delegate = launchClient();
    ASSERT_NE(delegate, nullptr);
    lua_State* L = LuaEngine::instance()->luaStack()->luaState();
    const int top = lua_gettop(L);
    std::string message;
    ASSERT_EQ(sweep::runSweepScript(L, "entry_room_sweep.lua", pushProbe, 0, 1, 1, message), 0) << message;
    int status = -1;
    {
        const sweep::SilencedStdout silenced;  // print and release_print write their lines
        ASSERT_TRUE(
            test_support::runWithStack(veng::kDeepestWalk / 2, [&] { status = lua_pcall(L, 0, 1, 0); }));
    }
    ASSERT_EQ(status, 0) << lua_tostring(L, -1);
    std::vector<std::string> missed;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        missed.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    std::sort(missed.begin(), missed.end());
    const std::vector<std::string> startNoWalk = {
        "package.loaders.2", "package.preload.mime.core", "package.preload.socket.core",
        "print", "release_print", "tolua.cast", "tolua.getpeer", "tolua.inherit", "tolua.iskindof",
        "tolua.isnull", "tolua.releaseownership", "tolua.setpeer", "tolua.takeownership", "tolua.type"};
    EXPECT_EQ(startNoWalk, missed);
    EXPECT_EQ(lua_gettop(L), top);
    LuaEngine::destroyInstance();
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
    delete delegate;
}

}  // namespace
