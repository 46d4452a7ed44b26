// What the two sweeps share: running one of this folder's scripts with its
// probe and shard, while standard output goes nowhere (the swept functions
// and the hostile handlers print; failures are reported by the tests).
#pragma once

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace sweep {

// Standard output sent to /dev/null for the object's life.
class SilencedStdout {
public:
    SilencedStdout() {
        std::fflush(stdout);
        _saved = ::dup(1);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::close(devNull);
    }
    ~SilencedStdout() {
        std::fflush(stdout);
        ::dup2(_saved, 1);
        ::close(_saved);
    }
    SilencedStdout(const SilencedStdout&) = delete;
    SilencedStdout& operator=(const SilencedStdout&) = delete;

private:
    int _saved;
};

// Runs tests/sweep/<file> with the probe that `pushProbe` pushes, the shard
// and the shard count. 0 leaves its `results` values on the stack; another
// status leaves its message in `message` and nothing on the stack.
inline int runSweepScript(lua_State* L, const char* file, void (*pushProbe)(lua_State*), int shard,
                          int shards, int results, std::string& message) {
    const std::string script = std::string(VELTRINE_SOURCE_DIR) + "/tests/sweep/" + file;
    int status = luaL_loadfile(L, script.c_str());
    if (status == 0) {
        pushProbe(L);
        lua_pushinteger(L, shard);
        lua_pushinteger(L, shards);
        status = lua_pcall(L, 3, results, 0);
    }
    if (status != 0) {
        message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
    }
    return status;
}

}  // namespace sweep
