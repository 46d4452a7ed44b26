// A member call pair, `b:set(i); x = b:get()`, through four bindings of the
// same engine class in one Lua state:
// - generated: the binding frame, from a description;
// - raw: a lua_CFunction that checks nothing (the floor);
// - checked: a hand-written lua_CFunction in the luaL_checkudata style;
// - tolua++: what Debian's tolua++5.1 generates from a .pkg of the class.
// The raw and checked functions sit in a plain metatable whose __index is a
// table; classes in this system are tolua++ classes, whose method lookup
// goes through an __index function (objects may carry peer tables), so the
// checked functions are measured once more in such a class.
// After the run it prints each one's time per pair as a ratio to the others,
// each from its best repetition. Without options of its own it runs five
// repetitions of each, interleaved, so a busy spell on a shared machine does
// not fall on one kind alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

#include "bench/script/BestTimeReporter.h"
#include "bench/script/FixedIterations.h"
#include "bench/bindings/BenchBox.h"
#include "bench/bindings/generated/bench/box.h"
#include "script/LuaEngine.h"

int lua_veng_bench_define_classes(lua_State* L);
#ifdef VELTRINE_HAVE_TOLUAPP
int tolua_bench_box_open(lua_State* L);  // tolua++ output, compiled as C++
#endif

namespace {

constexpr int kPairsPerCall = 1000;

// --- raw: no checks at all ---------------------------------------------------
veng::BenchBox* rawSelf(lua_State* L) { return *static_cast<veng::BenchBox**>(lua_touserdata(L, 1)); }

int rawSet(lua_State* L) {
    rawSelf(L)->set(static_cast<int>(lua_tonumber(L, 2)));
    lua_settop(L, 1);
    return 1;
}

int rawGet(lua_State* L) {
    lua_pushnumber(L, rawSelf(L)->get());
    return 1;
}

// --- checked: the usual hand-written checks ----------------------------------
const char* kCheckedClass = "bench.CheckedBox";

veng::BenchBox* checkedSelf(lua_State* L) {
    auto* box = *static_cast<veng::BenchBox**>(luaL_checkudata(L, 1, kCheckedClass));
    if (!box) luaL_error(L, "invalid 'self'");
    return box;
}

int checkedSet(lua_State* L) {
    if (lua_gettop(L) != 2) return luaL_error(L, "set expects 1 argument");
    veng::BenchBox* box = checkedSelf(L);
    box->set(static_cast<int>(luaL_checknumber(L, 2)));
    lua_settop(L, 1);
    return 1;
}

int checkedGet(lua_State* L) {
    if (lua_gettop(L) != 1) return luaL_error(L, "get expects no argument");
    lua_pushnumber(L, checkedSelf(L)->get());
    return 1;
}

// Pushes a userdata holding `box` whose metatable's __index holds set/get.
void pushPlainBox(lua_State* L, veng::BenchBox* box, const char* metatable, lua_CFunction set,
                  lua_CFunction get) {
    *static_cast<veng::BenchBox**>(lua_newuserdata(L, sizeof(veng::BenchBox*))) = box;
    if (luaL_newmetatable(L, metatable)) {
        lua_newtable(L);
        lua_pushcfunction(L, set);
        lua_setfield(L, -2, "set");
        lua_pushcfunction(L, get);
        lua_setfield(L, -2, "get");
        lua_setfield(L, -2, "__index");
    }
    lua_setmetatable(L, -2);
}

// The same hand-checked functions in a class declared the way every binding's
// class is, so the method is found by the same lookup as a generated one's.
const char* kDeclaredClass = "cc.BenchCheckedBox";

int declaredSet(lua_State* L) {
    if (lua_gettop(L) != 2) return luaL_error(L, "set expects 1 argument");
    auto* box = *static_cast<veng::BenchBox**>(luaL_checkudata(L, 1, kDeclaredClass));
    box->set(static_cast<int>(luaL_checknumber(L, 2)));
    lua_settop(L, 1);
    return 1;
}

int declaredGet(lua_State* L) {
    if (lua_gettop(L) != 1) return luaL_error(L, "get expects no argument");
    lua_pushnumber(L, (*static_cast<veng::BenchBox**>(luaL_checkudata(L, 1, kDeclaredClass)))->get());
    return 1;
}

void pushDeclaredBox(lua_State* L, veng::BenchBox* box) {
    static const luaL_Reg methods[] = {{"set", declaredSet}, {"get", declaredGet}, {nullptr, nullptr}};
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    binding::declare_class(L, "BenchCheckedBox", kDeclaredClass, "", nullptr, methods);
    tolua_endmodule(L);
    lua_pop(L, 1);
    tolua_pushusertype(L, box, kDeclaredClass);
}

// --- the shared state and the loop -------------------------------------------
struct Bench {
    lua_State* L = nullptr;
    veng::BenchBox rawBox, checkedBox, classBox;
    int loopRef = LUA_NOREF;

    Bench() {
        L = LuaEngine::instance()->luaStack()->luaState();
        lua_veng_bench_define_classes(L);
#ifdef VELTRINE_HAVE_TOLUAPP
        tolua_bench_box_open(L);
#endif
        luaL_loadstring(L,
                        "local n = ...\n"
                        "return function(b)\n"
                        "  local x\n"
                        "  for i = 1, n do b:set(i); x = b:get() end\n"
                        "  return x\n"
                        "end");
        lua_pushinteger(L, kPairsPerCall);
        lua_call(L, 1, 1);
        loopRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    // Pushes the box of one kind of binding and pins it in a global.
    void pushBox(const std::string& kind) {
        if (kind == "generated") {
            luaL_dostring(L,
                          "_G.bench_generated = _G.bench_generated or cc.BenchBox:new():retain() "
                          "return bench_generated");
        } else if (kind == "raw") {
            pushPlainBox(L, &rawBox, "bench.RawBox", rawSet, rawGet);
        } else if (kind == "checked") {
            pushPlainBox(L, &checkedBox, kCheckedClass, checkedSet, checkedGet);
        } else if (kind == "checked-in-class") {
            pushDeclaredBox(L, &classBox);
        } else {
            luaL_dostring(L, "_G.bench_tolua = _G.bench_tolua or BenchBox:new() return bench_tolua");
        }
    }

    void run(benchmark::State& state, const std::string& kind) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loopRef);
        const int loop = lua_gettop(L);
        pushBox(kind);
        const int box = lua_gettop(L);
        for (auto _ : state) {
            lua_pushvalue(L, loop);
            lua_pushvalue(L, box);
            if (lua_pcall(L, 1, 1, 0) != 0) {
                state.SkipWithError(lua_tostring(L, -1));
                break;
            }
            benchmark::DoNotOptimize(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        lua_settop(L, loop - 1);
        state.SetItemsProcessed(state.iterations() * kPairsPerCall);
    }
};

Bench& bench() {
    static Bench instance;
    return instance;
}

void BM_CallPair_Generated(benchmark::State& state) { bench().run(state, "generated"); }
void BM_CallPair_Raw(benchmark::State& state) { bench().run(state, "raw"); }
void BM_CallPair_Checked(benchmark::State& state) { bench().run(state, "checked"); }
VELTRINE_BENCHMARK(BM_CallPair_Generated);
VELTRINE_BENCHMARK(BM_CallPair_Raw);
VELTRINE_BENCHMARK(BM_CallPair_Checked);
void BM_CallPair_CheckedInClass(benchmark::State& state) { bench().run(state, "checked-in-class"); }
VELTRINE_BENCHMARK(BM_CallPair_CheckedInClass);
#ifdef VELTRINE_HAVE_TOLUAPP
void BM_CallPair_Toluapp(benchmark::State& state) { bench().run(state, "toluapp"); }
VELTRINE_BENCHMARK(BM_CallPair_Toluapp);
#endif

void printRatio(const BestTimeReporter& r, const char* what, const char* a, const char* b) {
    auto ia = r.times.find(a), ib = r.times.find(b);
    if (ia == r.times.end() || ib == r.times.end() || ib->second <= 0) return;
    std::printf("%-44s %6.2fx\n", what, ia->second / ib->second);
}

}  // namespace

int main(int argc, char** argv) {
    initializeWithRepetitions(argc, argv);
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTime per call pair, as a ratio:\n");
    printRatio(reporter, "generated / raw (no checks)", "BM_CallPair_Generated", "BM_CallPair_Raw");
    printRatio(reporter, "generated / hand-checked (aim: within 2x)", "BM_CallPair_Generated",
               "BM_CallPair_Checked");
    printRatio(reporter, "generated / hand-checked, same method lookup", "BM_CallPair_Generated",
               "BM_CallPair_CheckedInClass");
    printRatio(reporter, "tolua++ / generated (aim: at least 2x)", "BM_CallPair_Toluapp",
               "BM_CallPair_Generated");
    benchmark::Shutdown();
    return 0;
}
