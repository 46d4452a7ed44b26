// Shared helpers of the script host's tests: a fixture over the real engine
// state that checks the Lua stack is balanced, Lua snippets run with their
// error text, registry table counts and test objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lua.hpp"

#include "engine/base/Ref.h"
#include "runtime/tolua_fix.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/LuaSnippet.h"
#include "tests/support/TempDir.h"

namespace script_test {

// A plain engine object; each test class is its own native type.
class TestObject : public veng::Ref {
public:
    TestObject() = default;
};

// How Lua names a chunk loaded under `name` in its messages ("[string
// \"...\"]"): it shortens a long name, so a test that looks for a script's
// name compares against this rather than against the name's tail.
inline std::string chunkIdOf(const std::string& name) {
    lua_State* L = luaL_newstate();
    luaL_loadbuffer(L, "?", 1, name.c_str());  // a syntax error names the chunk
    std::string message = lua_tostring(L, -1);
    lua_close(L);
    return message.substr(0, message.rfind(":1:"));
}

using test_support::TempDir;

// Entries of a registry table (tolua_ubox holds values weakly, so collect
// first to count only what is still referenced).
inline int registryTableSize(lua_State* L, const char* key) {
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    int count = 0;
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            ++count;
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return count;
}

class LuaHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = LuaEngine::instance();
        stack = engine->luaStack();
        L = stack->luaState();
        ASSERT_EQ(lua_gettop(L), 0);
    }
    // Each case gets a fresh state: the next one starts without this one's
    // globals, classes and handlers.
    void TearDown() override {
        EXPECT_EQ(lua_gettop(L), 0) << "the Lua stack is not balanced";
        test_support::endScriptHost();
    }

    // Runs a Lua chunk in the engine's state; "" on success, else the error.
    // The stack is left as found.
    std::string run(const std::string& code) { return test_support::runSnippet(L, code, "=snippet").error; }

    // Pushes the global `name` and returns its function id.
    int storeGlobalFunction(const char* name) {
        lua_getglobal(L, name);
        int id = toluafix_store_function(L, -1, 0);
        lua_pop(L, 1);
        return id;
    }

    LuaEngine* engine = nullptr;
    LuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

}  // namespace script_test
