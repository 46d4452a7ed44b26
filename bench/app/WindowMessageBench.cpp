// Cost of handing a window message to the scripts through the window
// procedure, against the floor: a bare lua_pcall of the same Lua function,
// fetched by its registry reference (not the host's own handler lookup),
// with the same three integers and the same traceback message handler
// (fetched once and kept on the stack). Both run five repetitions,
// interleaved, and each ratio is of the best repetitions; the ratio is what
// the shell adds per message.
#include "app/AppShell.h"
#include "app/WindModule.h"
#include "bench/script/BestTimeReporter.h"
#include "bench/script/FixedIterations.h"
#include "bindings/app/lua_WindModule.h"
#include "platform/WindowMessages.h"
#include "runtime/tolua_fix.h"
#include "script/LuaEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const char kHandlerCode[] =
    "__G__TRACKBACK__ = __G__TRACKBACK__ or function(msg) return msg end "
    "count = 0 return function(m, w, l) count = count + 1 end";

// The handler, registered as the window procedure once, and its registry
// reference for the bare call.
struct Handler {
    int reference = LUA_NOREF;
    Handler() {
        lua_State* L = LuaEngine::instance()->luaStack()->luaState();
        luaL_dostring(L, kHandlerCode);
        lua_pushvalue(L, -1);
        reference = luaL_ref(L, LUA_REGISTRYINDEX);
        const int id = toluafix_store_function(L, -1);
        lua_settop(L, 0);
        WindModule::getInstance()->setMessageReceiver(lua_WindModule_messageReceiver(LuaHandler::adopt(L, id)));
    }
};

const Handler& handler() {
    static Handler h;
    return h;
}

void BM_BareLuaCall(benchmark::State& state) {
    lua_State* L = LuaEngine::instance()->luaStack()->luaState();
    const int function = handler().reference;
    lua_getglobal(L, "__G__TRACKBACK__");
    const int traceback = lua_gettop(L);
    int i = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_pushinteger(L, 0x200);
        lua_pushinteger(L, 1);
        lua_pushinteger(L, ++i);
        lua_pcall(L, 3, 1, traceback);
        lua_settop(L, traceback);
    }
    lua_settop(L, traceback - 1);
}
VELTRINE_BENCHMARK(BM_BareLuaCall);

void BM_WindowProcToLua(benchmark::State& state) {
    handler();
    AppShell* shell = AppShell::getInstance();
    std::uint32_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(shell->windowProc(platform::win32::WM_MOUSEMOVE, 1, ++i));
}
VELTRINE_BENCHMARK(BM_WindowProcToLua);

}  // namespace

int main(int argc, char** argv) {
    initializeWithRepetitions(argc, argv);
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto host = reporter.times.find("BM_WindowProcToLua"), bare = reporter.times.find("BM_BareLuaCall");
    if (host != reporter.times.end() && bare != reporter.times.end() && bare->second > 0)
        std::printf("\nwindow message / bare lua_pcall (registry reference, traceback handler): %.2fx\n",
                    host->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
