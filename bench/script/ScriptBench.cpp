// The script host's costs against bare Lua in the same run:
// - a LuaStack::callHandler delivery (id lookup, push, protected call with
//   the traceback handler, stack reset) against a bare lua_pcall of the same
//   Lua function, fetched by its registry reference, with the same traceback
//   message handler (fetched once and kept on the stack: the floor), and
//   the same delivery with the function pushed before its arguments;
// - loading (deciphering and compiling) a 16 KB and a 256 KB enciphered
//   script against the same script in plain text.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/script/FixedIterations.h"
#include "bench/script/RatioReporter.h"
#include "runtime/tolua_fix.h"
#include "script/LuaEngine.h"
#include "tests/script/XxteaEncoder.h"

namespace {

const char kHandlerCode[] =
    "__G__TRACKBACK__ = function(msg) return msg end "
    "counter = 0 "
    "function on_event(a, b) counter = counter + a + b return counter end";

lua_State* preparedState() {
    LuaStack* stack = LuaEngine::instance()->luaStack();
    lua_State* L = stack->luaState();
    luaL_dostring(L, kHandlerCode);
    lua_settop(L, 0);
    return L;
}

int storedHandler(lua_State* L) {
    lua_getglobal(L, "on_event");
    int id = toluafix_store_function(L, -1, 0);
    lua_pop(L, 1);
    return id;
}

void BareLuaPcallWithTraceback(benchmark::State& state) {
    lua_State* L = preparedState();
    lua_getglobal(L, "__G__TRACKBACK__");
    const int traceback = lua_gettop(L);
    lua_getglobal(L, "on_event");
    int function = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_pushinteger(L, 1);
        lua_pushnumber(L, 0.5);
        lua_pcall(L, 2, 1, traceback);
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        lua_settop(L, traceback);
    }
    lua_settop(L, 0);
    luaL_unref(L, LUA_REGISTRYINDEX, function);
}
VELTRINE_BENCHMARK(BareLuaPcallWithTraceback);

void CallHandlerDelivery(benchmark::State& state) {
    lua_State* L = preparedState();
    LuaStack* stack = LuaEngine::instance()->luaStack();
    int id = storedHandler(L);
    for (auto _ : state) {
        stack->putInt(1);
        stack->putFloat(0.5f);
        benchmark::DoNotOptimize(stack->callHandler(id, 2));
    }
    stack->releaseHandler(id);
}
VELTRINE_BENCHMARK(CallHandlerDelivery);

// The same delivery with the function pushed before its arguments, as the
// engine's events deliver.
void FunctionFirstDelivery(benchmark::State& state) {
    lua_State* L = preparedState();
    LuaStack* stack = LuaEngine::instance()->luaStack();
    int id = storedHandler(L);
    const LuaHandlerRef handler = LuaHandlerRef::stored(L, id);
    for (auto _ : state) {
        LuaDelivery delivery(handler);
        lua_pushinteger(L, 1);
        lua_pushnumber(L, 0.5);
        benchmark::DoNotOptimize(delivery.call(2));
    }
    stack->releaseHandler(id);
}
VELTRINE_BENCHMARK(FunctionFirstDelivery);

// A script of about `size` bytes.
std::string scriptOfSize(size_t size) {
    std::string script = "local x = 0\n";
    while (script.size() < size) script += "x = x + 1 -- padding that makes the line longer\n";
    return script + "return x\n";
}

const std::string kKey = "Qm7vRp";
const std::string kSign = "XXTEA";

void loadChunk(benchmark::State& state, const std::string& chunk) {
    LuaStack* stack = LuaEngine::instance()->luaStack();
    stack->setChunkCipher(reinterpret_cast<const unsigned char*>(kKey.data()), static_cast<int>(kKey.size()),
                          reinterpret_cast<const unsigned char*>(kSign.data()),
                          static_cast<int>(kSign.size()));
    lua_State* L = stack->luaState();
    for (auto _ : state) {
        if (stack->loadChunk(L, chunk.data(), chunk.size(), "bench") != 0)
            state.SkipWithError("the chunk did not load");
        lua_settop(L, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chunk.size()));
    stack->clearChunkCipher();
}

void LoadPlain(benchmark::State& state) {
    loadChunk(state, scriptOfSize(static_cast<size_t>(state.range(0))));
}
BENCHMARK(LoadPlain)->Arg(16 << 10)->Arg(256 << 10);

void LoadEnciphered(benchmark::State& state) {
    loadChunk(state, script_test::encipher(scriptOfSize(static_cast<size_t>(state.range(0))), kKey, kSign));
}
BENCHMARK(LoadEnciphered)->Arg(16 << 10)->Arg(256 << 10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios({{"CallHandlerDelivery", "BareLuaPcallWithTraceback"},
                          {"FunctionFirstDelivery", "BareLuaPcallWithTraceback"},
                          {"LoadEnciphered/16384", "LoadPlain/16384"},
                          {"LoadEnciphered/262144", "LoadPlain/262144"}});
    benchmark::Shutdown();
    return 0;
}
