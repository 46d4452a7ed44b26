// Uploading 4096 floats from a Lua table: "gl.bufferData" against a plain
// lua_CFunction that reads the same table with lua_rawgeti into a vector and
// makes the same glBufferData call. Both run from the same Lua loop on a
// real context (a GLFW window; the benchmark says so and exits where no
// display is present). Without options of its own it runs five repetitions
// of each, interleaved, and prints the ratio of their best CPU times: the
// machine is shared, and the least disturbed repetition is the fairest.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "bench/script/BestTimeReporter.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/GLProgram.h"
#include "script/LuaEngine.h"

namespace {

constexpr int kFloats = 4096;
constexpr int kCallsPerRun = 100;

// baseline(target, length, values, usage)
int baselineBufferData(lua_State* L) {
    const GLenum target = static_cast<GLenum>(lua_tonumber(L, 1));
    const int length = static_cast<int>(lua_tonumber(L, 2));
    std::vector<GLfloat> values(length > 0 ? static_cast<size_t>(length) : 0);
    for (int i = 0; i < length; ++i) {
        lua_rawgeti(L, 3, i + 1);
        values[static_cast<size_t>(i)] = static_cast<GLfloat>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    glBufferData(target, static_cast<GLsizeiptr>(values.size() * sizeof(GLfloat)), values.data(),
                 static_cast<GLenum>(lua_tonumber(L, 4)));
    return 0;
}

lua_State* g_state = nullptr;

void runLoop(benchmark::State& state, const char* global) {
    lua_State* L = g_state;
    lua_getglobal(L, global);
    const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
    }
    glFinish();
    luaL_unref(L, LUA_REGISTRYINDEX, loop);
    state.SetItemsProcessed(state.iterations() * kCallsPerRun * kFloats);
}

void BufferData_GlTable(benchmark::State& state) { runLoop(state, "upload_gl"); }
void BufferData_RawGetiBaseline(benchmark::State& state) { runLoop(state, "upload_baseline"); }

BENCHMARK(BufferData_GlTable);
BENCHMARK(BufferData_RawGetiBaseline);

}  // namespace

int main(int argc, char** argv) {
    initializeWithRepetitions(argc, argv);
    if (!std::getenv("DISPLAY") || !veng::GLViewImpl::windowingAvailable()) {
        std::printf("bench_gl: no display (run it under xvfb-run -a)\n");
        return 0;
    }
    veng::GLViewImpl* view = veng::GLViewImpl::createWithRect("bench", veng::Rect(0, 0, 64, 64), 1.0f);
    view->retain();
    if (!veng::GLProgram::contextCurrent()) {
        std::printf("bench_gl: no GL context\n");
        view->release();
        return 0;
    }
    g_state = LuaEngine::instance()->luaStack()->luaState();
    lua_register(g_state, "baseline_bufferData", baselineBufferData);
    const char* setup =
        "local values = {} for i = 1, 4096 do values[i] = i * 0.5 end\n"
        "local buffer = gl._createBuffer() gl._bindBuffer(0x8892, buffer)\n"
        "local bufferData, baseline = gl.bufferData, baseline_bufferData\n"
        "function upload_gl() for i = 1, 100 do bufferData(0x8892, 4096, values, 0x88E8) end end\n"
        "function upload_baseline() for i = 1, 100 do baseline(0x8892, 4096, values, 0x88E8) end end\n";
    if (luaL_dostring(g_state, setup) != 0) {
        std::printf("bench_gl: %s\n", lua_tostring(g_state, -1));
        return 1;
    }
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double measured = reporter.times["BufferData_GlTable"];
    const double baseline = reporter.times["BufferData_RawGetiBaseline"];
    if (baseline > 0)
        std::printf("\ngl.bufferData / lua_rawgeti baseline, 4096 floats (aim: at most 1.5): %.2f\n",
                    measured / baseline);
    benchmark::Shutdown();
    LuaEngine::destroyInstance();
    view->release();
    return 0;
}
