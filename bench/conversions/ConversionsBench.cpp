// The conversions on every binding's path, each against the bare Lua or
// tolua++ calls a binding would make without them. The ratios show what the
// rules (narrowing, missing fields, class tests, stack care) cost.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/script/FixedIterations.h"
#include "bench/script/RatioReporter.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/conversions/LuaConversions.h"
#include "runtime/tolua_fix.h"

extern "C" {
#include "lauxlib.h"
#include "lualib.h"
}

namespace {

// Times each binding conversion next to a hand-written equivalent that does the same job with
// plain Lua or tolua++ calls. The benchmarks share one lazily built Lua state whose first three
// stack slots hold the inputs. Each loop must leave the stack at the height it found, since later
// iterations and benchmarks address those slots by fixed index. The main function runs the
// benchmarks through a reporter and then prints the ratios of the named pairs.
struct Node : veng::Ref {};
struct Sprite : Node {};

// One state for all benchmarks: a table {x, y, width, height}, a number, and
// a sprite pushed as "cc.Sprite" (class tree cc.Ref <- cc.Node <- cc.Sprite).
struct BenchState {
    // Member initialisers run before the constructor body, so the state and the sprite both exist
    // when registration starts.
    lua_State* L = luaL_newstate();
    // Keeps the reference it was created with, so the pointer stays valid for the benchmarks that
    // push it again.
    Sprite* sprite = new Sprite;

    BenchState() {
        luaL_openlibs(L);
        toluafix_open_tolua(L);
        toluafix_open_maps(L);
        // Type names are registered before the classes that refer to them, and below each class
        // follows its base, so cc.Sprite can be linked to cc.Node and that to cc.Ref.
        for (const char* t : {"cc.Ref", "cc.Node", "cc.Sprite"}) tolua_usertype(L, t);
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_cclass(L, "Ref", "cc.Ref", "", nullptr);
        tolua_cclass(L, "Node", "cc.Node", "cc.Ref", nullptr);
        tolua_cclass(L, "Sprite", "cc.Sprite", "cc.Node", nullptr);
        tolua_endmodule(L);
        record_lua_type<Node>(L, "Node", "cc.Node");
        record_lua_type<Sprite>(L, "Sprite", "cc.Sprite");
        // Clears whatever registration left behind, so the next three values land in slots 1, 2
        // and 3. The order of those pushes must match kTable, kNumber and kObject.
        lua_settop(L, 0);
        luaL_dostring(L, "return {x = 1.5, y = 2.5, width = 30, height = 40}");
        // The fraction means both integer benchmarks have to convert a number that is not whole.
        lua_pushnumber(L, 1234.75);
        toluafix_push_ref_object(L, static_cast<int>(sprite->_ID), &sprite->_luaID, sprite, "cc.Sprite");
    }
};

// The static is built on the first call and reused afterwards. Benchmarks call this ahead of their
// loops, so the set-up is not timed.
BenchState& state() {
    static BenchState s;
    return s;
}

// Positive indices count from the stack's bottom, so they still name the same values while a loop
// has temporaries on top.
constexpr int kTable = 1, kNumber = 2, kObject = 3;

void BM_ReadVec2_BareLua(benchmark::State& st) {
    lua_State* L = state().L;
    for (auto _ : st) {
        lua_getfield(L, kTable, "x");
        lua_getfield(L, kTable, "y");
        // After both lookups x lies at -2 and y at -1, giving (1.5, 2.5) from the shared table.
        // The pop then removes both.
        veng::Vec2 v(static_cast<float>(lua_tonumber(L, -2)), static_cast<float>(lua_tonumber(L, -1)));
        lua_pop(L, 2);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ReadVec2_BareLua);

void BM_ReadVec2(benchmark::State& st) {
    lua_State* L = state().L;
    for (auto _ : st) {
        veng::Vec2 v;
        benchmark::DoNotOptimize(read_vec2_from_lua(L, kTable, &v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ReadVec2);

void BM_ReadInt32_BareLua(benchmark::State& st) {
    lua_State* L = state().L;
    for (auto _ : st) benchmark::DoNotOptimize(lua_tointeger(L, kNumber));
}
BENCHMARK(BM_ReadInt32_BareLua);

void BM_ReadInt32(benchmark::State& st) {
    lua_State* L = state().L;
    for (auto _ : st) {
        std::int32_t i;
        benchmark::DoNotOptimize(read_int32_from_lua(L, kNumber, &i));
        benchmark::DoNotOptimize(i);
    }
}
BENCHMARK(BM_ReadInt32);

void BM_PushRect_BareLua(benchmark::State& st) {
    lua_State* L = state().L;
    const veng::Rect r(1, 2, 3, 4);
    for (auto _ : st) {
        lua_newtable(L);
        lua_pushnumber(L, r.origin.x);
        // The new table is at -2 while the value is on top. Setting the field pops that value, so
        // the same index works for all four fields.
        lua_setfield(L, -2, "x");
        lua_pushnumber(L, r.origin.y);
        lua_setfield(L, -2, "y");
        lua_pushnumber(L, r.size.width);
        lua_setfield(L, -2, "width");
        lua_pushnumber(L, r.size.height);
        lua_setfield(L, -2, "height");
        lua_pop(L, 1);
    }
}
BENCHMARK(BM_PushRect_BareLua);

void BM_PushRect(benchmark::State& st) {
    lua_State* L = state().L;
    const veng::Rect r(1, 2, 3, 4);
    for (auto _ : st) {
        push_rect_to_lua(L, r);
        // The conversion leaves one table on the stack. Without this pop the stack would grow with
        // every iteration.
        lua_pop(L, 1);
    }
}
BENCHMARK(BM_PushRect);

void BM_ReadObject_BareTolua(benchmark::State& st) {
    lua_State* L = state().L;
    tolua_Error err;
    for (auto _ : st) {
        // The object was pushed as cc.Sprite, so asking for cc.Node exercises the base-class test
        // and not just a match of equal names. The 0 means a missing value is not accepted.
        if (tolua_isusertype(L, kObject, "cc.Node", 0, &err))
            benchmark::DoNotOptimize(tolua_tousertype(L, kObject, nullptr));
    }
}
BENCHMARK(BM_ReadObject_BareTolua);

void BM_ReadObject(benchmark::State& st) {
    lua_State* L = state().L;
    for (auto _ : st) {
        Node* n = nullptr;
        benchmark::DoNotOptimize(read_usertype_from_lua(L, kObject, "cc.Node", &n));
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadObject);

void BM_PushObject_BareTolua(benchmark::State& st) {
    lua_State* L = state().L;
    Sprite* sprite = state().sprite;
    for (auto _ : st) {
        // The userdata in slot 3 stays referenced by the stack, so the loop pushes an object Lua
        // already knows rather than a new one.
        tolua_pushusertype(L, sprite, "cc.Sprite");
        lua_pop(L, 1);
    }
}
VELTRINE_BENCHMARK(BM_PushObject_BareTolua);

// The script host's object push that push_object_to_lua wraps.
void BM_PushObject_ScriptHost(benchmark::State& st) {
    lua_State* L = state().L;
    Sprite* sprite = state().sprite;
    for (auto _ : st) {
        // Uses the same type name as BM_PushObject, so that the pair differs in the wrapper and
        // not in the name pushed.
        toluafix_push_ref_object(L, static_cast<int>(sprite->_ID), &sprite->_luaID, sprite, "cc.Node");
        lua_pop(L, 1);
    }
}
BENCHMARK(BM_PushObject_ScriptHost);

void BM_PushObject(benchmark::State& st) {
    lua_State* L = state().L;
    Node* node = state().sprite;
    for (auto _ : st) {
        push_object_to_lua(L, "cc.Node", node);
        lua_pop(L, 1);
    }
}
VELTRINE_BENCHMARK(BM_PushObject);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Runs after the benchmarks because it needs their results, and the names must match the
    // registered functions. The script host push appears in two pairs, which splits the cost of an
    // object push into two steps: the wrapper over the host, then the host over bare tolua++.
    reporter.printRatios({
        {"BM_ReadVec2", "BM_ReadVec2_BareLua"},
        {"BM_ReadInt32", "BM_ReadInt32_BareLua"},
        {"BM_PushRect", "BM_PushRect_BareLua"},
        {"BM_ReadObject", "BM_ReadObject_BareTolua"},
        {"BM_PushObject", "BM_PushObject_ScriptHost"},
        {"BM_PushObject_ScriptHost", "BM_PushObject_BareTolua"},
    });
    benchmark::Shutdown();
    return 0;
}
