// A world query with a Lua handler against the handler calls it makes: a
// rectangle query over 1,000 shapes that calls a Lua function per shape,
// and 1,000 direct LuaStack::callHandler calls pushing the same world and
// shapes, in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/script/RatioReporter.h"
#include "bindings/auto/lua_class_names.h"
#include "engine/physics/PhysicsWorld.h"
#include "runtime/ResultPushers.h"
#include "runtime/tolua_fix.h"
#include "script/LuaEngine.h"

namespace {

constexpr int kShapes = 1000;

struct Scene {
    lua_State* L = nullptr;
    LuaStack* stack = nullptr;
    veng::PhysicsWorld* world = nullptr;
    std::vector<veng::PhysicsShape*> shapes;
};

// Built on the first call and kept for the whole run, so both benchmarks work on the same world
// and shapes; each calls it before its timed loop, which keeps the set-up out of the figures.
Scene& scene() {
    static Scene s = [] {
        Scene made;
        made.stack = LuaEngine::instance()->luaStack();
        made.L = made.stack->luaState();
        made.world = new veng::PhysicsWorld(nullptr);
        for (int i = 0; i < kShapes; ++i) {
            veng::PhysicsBody* body = veng::PhysicsBody::createCircle(1);
            // A grid 40 wide with a step of 3: shape 999 lands at column 39, row 24, so at (117,
            // 72). The query rectangle below, from -10 to 190 on both axes, therefore covers every
            // position.
            body->setPosition(veng::Vec2(static_cast<float>(i % 40) * 3, static_cast<float>(i / 40) * 3));
            made.world->addBody(body);
            made.shapes.push_back(body->getFirstShape());
        }
        binding::push_result(made.L, made.world);
        lua_setglobal(made.L, "world");
        luaL_dostring(made.L,
                      "__G__TRACKBACK__ = function(msg) return msg end "
                      "count = 0 function handler(w, s) count = count + 1 return true end "
                      "local rect = {x = -10, y = -10, width = 200, height = 200} "
                      "function query() world:queryRect(handler, rect) end");
        lua_settop(made.L, 0);
        return made;
    }();
    return s;
}

void DirectHandlerCalls(benchmark::State& state) {
    Scene& s = scene();
    lua_getglobal(s.L, "handler");
    const int id = toluafix_store_function(s.L, -1, 0);
    lua_settop(s.L, 0);
    for (auto _ : state) {
        // One iteration is a pass over all 1,000 shapes, the counterpart of one query, so the two
        // times per iteration divide directly.
        for (veng::PhysicsShape* shape : s.shapes) {
            binding::push_result(s.L, s.world);
            binding::push_result(s.L, shape);
            benchmark::DoNotOptimize(s.stack->callHandler(id, 2));
        }
    }
    toluafix_release_function(s.L, id);
}
BENCHMARK(DirectHandlerCalls);

void QueryRectLuaHandler(benchmark::State& state) {
    Scene& s = scene();
    // The direct calls raise the same global, and the library may run this function several times
    // while it settles on an iteration count, so each run starts from zero.
    luaL_dostring(s.L, "count = 0");
    for (auto _ : state) {
        lua_getglobal(s.L, "query");
        lua_pcall(s.L, 0, 0, 0);
    }
    lua_getglobal(s.L, "count");
    // Handler calls per query: 1000 shows that the query reached every shape and the ratio
    // compares equal work.
    state.counters["calls"] = lua_tonumber(s.L, -1) / static_cast<double>(state.iterations());
    lua_settop(s.L, 0);
}
BENCHMARK(QueryRectLuaHandler);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The query is divided by the direct calls, so 1.20 would mean the query costs a fifth more
    // than its handler calls alone.
    reporter.printRatios({{"QueryRectLuaHandler", "DirectHandlerCalls"}});
    benchmark::Shutdown();
    return 0;
}
