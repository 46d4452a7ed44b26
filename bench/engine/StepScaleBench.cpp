// How the engine's steps scale: each row times the same work at 10,000 and
// then at 100,000 items in one run, on the real director and script host,
// and prints both times. scripts/bench_rows.py prints the time per item at
// 100,000 over the time per item at 10,000 (the baseline): 1 when the work
// costs the same per item at any size.
//
// - action-scale: actions started on nodes of the running scene (a Sequence
//   of a short move and a CallFunc), then the updates that finish them all;
// - remove-self-scale: the one update in which every node of the scene is
//   removed (and freed) by its RemoveSelf;
// - schedule-scale: one frame in which a script function schedules script
//   functions and unschedules them all again.
//
// Usage: bench_step_scale [ROW...]; prints "<row> <items> <seconds> ..."
// per row, each time the best of a few runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/veng.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"

namespace {

using Clock = std::chrono::steady_clock;

lua_State* L = nullptr;

void runLua(const std::string& code) {
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        std::fprintf(stderr, "bench_step_scale: %s\n", lua_tostring(L, -1));
        std::exit(1);
    }
}

double luaNumber(const char* expression) {
    runLua(std::string("_G.__answer = ") + expression);
    lua_getglobal(L, "__answer");
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

void expect(const char* expression, double value, const char* row) {
    if (luaNumber(expression) != value) {
        std::fprintf(stderr, "bench_step_scale: %s: %s is not %g\n", row, expression, value);
        std::exit(1);
    }
}

// One row: set-up (not timed), the timed work, and a check that it was done.
struct Row {
    const char* name;
    const char* setUp;  // Lua, with N the number of items
    std::function<void()> work;
    const char* done;  // a Lua expression that must be 1 afterwards
};

const char* const kPrelude =
    "local director = cc.Director:getInstance()\n"
    "scene = director:getRunningScene()\n"
    "am = director:getActionManager()\n"
    "scheduler = director:getScheduler()\n";

void tidyUp() {
    runLua(
        "scene:removeAllChildren() am:removeAllActions() "
        "nodes, work, finished = nil, nil, nil collectgarbage() collectgarbage()");
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
}

double timeOnce(const Row& row, int items) {
    runLua(std::string(kPrelude) + "N = " + std::to_string(items) + "\n" + row.setUp);
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
    const auto start = Clock::now();
    row.work();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    expect(row.done, 1, row.name);
    tidyUp();
    return seconds;
}

double bestOf(const Row& row, int items, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) best = std::min(best, timeOnce(row, items));
    return best;
}

std::vector<Row> rows() {
    veng::Director* director = veng::Director::getInstance();
    return {
        {"action-scale",
         "nodes = {} finished = 0\n"
         "for i = 1, N do local n = cc.Node:create() scene:addChild(n) nodes[i] = n end\n"
         "local function done() finished = finished + 1 end\n"
         "function work()\n"
         "  for i = 1, N do\n"
         "    nodes[i]:runAction(cc.Sequence:create({cc.MoveBy:create(0.01, {x = 1, y = 0}), cc.CallFunc:create(done)}))\n"
         "  end\n"
         "end\n",
         [director] {
             runLua("work()");
             director->getActionManager()->update(0);  // each action's first step starts its clock
             director->getActionManager()->update(0.02f);
         },
         "(finished == N and am:getNumberOfRunningActions() == 0) and 1 or 0"},
        {"remove-self-scale",
         "for i = 1, N do local n = cc.Node:create() scene:addChild(n) n:runAction(cc.RemoveSelf:create()) end\n",
         [director] { director->getActionManager()->update(0); },
         "(scene:getChildrenCount() == 0 and am:getNumberOfRunningActions() == 0) and 1 or 0"},
        {"schedule-scale",
         "finished = 0\n"
         "local function tick() end\n"
         "local ids = {}\n"
         "local entry\n"
         "entry = scheduler:scheduleScriptFunc(function()\n"
         "  scheduler:unscheduleScriptEntry(entry)\n"
         "  for i = 1, N do ids[i] = scheduler:scheduleScriptFunc(tick, 0, false) end\n"
         "  for i = 1, N do scheduler:unscheduleScriptEntry(ids[i]) end\n"
         "  finished = 1\n"
         "end, 0, false)\n",
         [director] {
             director->getScheduler()->update(0);  // the entry's first call starts its clock
             director->getScheduler()->update(0);
         },
         "finished"},
    };
}

}  // namespace

int main(int argc, char** argv) {
    LuaEngine* engine = LuaEngine::instance();
    veng::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    L = engine->luaStack()->luaState();
    veng::Director* director = veng::Director::getInstance();
    director->runWithScene(veng::Scene::create());
    director->mainLoop();

    const std::vector<std::string> wanted(argv + 1, argv + argc);
    for (const Row& row : rows()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), row.name) == wanted.end()) continue;
        const double small = bestOf(row, 10000, 5);
        const double large = bestOf(row, 100000, 3);
        std::printf("%s 10000 %.6f 100000 %.6f\n", row.name, small, large);
        std::fflush(stdout);
    }
    return 0;
}
