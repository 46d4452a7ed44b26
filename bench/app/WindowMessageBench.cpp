// Cost of handing a window message to the scripts through the window
// procedure, against a bare protected call of the same Lua function with the
// same three integers. The ratio is what the shell adds per message.
#include "app/AppShell.h"
#include "app/WindModule.h"
#include "bindings/app/lua_WindModule.h"
#include "platform/WindowMessages.h"
#include "script/LuaEngine.h"
#include "script/tolua_fix.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

int handlerId() {
    static int id = 0;
    if (!id) {
        lua_State* L = LuaEngine::instance()->luaStack()->luaState();
        luaL_dostring(L, "count = 0 return function(m, w, l) count = count + 1 end");
        id = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        WindModule::getInstance()->regWndPro(lua_WindModule_messageHandler(LuaHandler::adopt(id)));
    }
    return id;
}

void bareCall(lua_State* L, int id, int i) {
    toluafix_push_function(L, id);
    lua_pushinteger(L, 0x200);
    lua_pushinteger(L, 1);
    lua_pushinteger(L, i);
    lua_pcall(L, 3, 1, 0);
    lua_settop(L, 0);
}

double bareCallSeconds(int iterations) {
    lua_State* L = LuaEngine::instance()->luaStack()->luaState();
    const int id = handlerId();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) bareCall(L, id, i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BareLuaCall(benchmark::State& state) {
    lua_State* L = LuaEngine::instance()->luaStack()->luaState();
    const int id = handlerId();
    int i = 0;
    for (auto _ : state) bareCall(L, id, ++i);
}
BENCHMARK(BM_BareLuaCall);

void BM_WindowProcToLua(benchmark::State& state) {
    handlerId();
    AppShell* shell = AppShell::getInstance();
    std::uint32_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    std::int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shell->windowProc(platform::win32::WM_MOUSEMOVE, 1, ++i));
        ++n;
    }
    const double perMessage =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    const double perBareCall = bareCallSeconds(100000) / 100000;
    state.counters["ratio_vs_bare_call"] = perMessage / perBareCall;
}
BENCHMARK(BM_WindowProcToLua);

}  // namespace

BENCHMARK_MAIN();
