// LuaSocket from package.preload: the twelve entries the network entry
// stores, require with no LuaSocket file to be found, and an entry that finds
// no global table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

#include "bindings/lua_module_entries.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/TempDir.h"

namespace {

// The order is part of the first test: the two native modules come first and the ten written in
// Lua follow, matching "C C" and then ten times "main".
const char* const kModuleNames =
    "local names = {'socket.core', 'mime.core', 'ltn12', 'mime', 'socket.ftp', 'socket.headers', "
    "'socket.http',\n"
    "               'socket.mbox', 'socket.smtp', 'socket.tp', 'socket.url', 'socket'}\n";

class LuaSocketPreloadTest : public bindings_test::LuaCallTest {
protected:
    LuaSocketPreloadTest() : LuaCallTest(kModuleNames) {}
    void SetUp() override {
        LuaCallTest::SetUp();
        // Runs after the base class has made L available, and fills package.preload without
        // requiring anything itself.
        lua_veng_network_open(L);
    }
};

// Kept first: later cases of this program require the modules.
TEST_F(LuaSocketPreloadTest, PreloadHoldsTwoNativeOpenersAndTenUnrunChunksBeforeAnyRequire) {
    // In debug.getinfo, "C" marks a native function and "main" a compiled chunk, so a Lua module
    // that had been run and stored as its result would not read "main". A missing entry prints
    // "nil" in its place instead of raising an error.
    EXPECT_EQ("0, C C main main main main main main main main main main",
              run("local loaded, kinds = 0, {}\n"
                  "for _, name in ipairs(names) do\n"
                  "  if package.loaded[name] ~= nil then loaded = loaded + 1 end\n"
                  "  local f = package.preload[name]\n"
                  "  kinds[#kinds + 1] = type(f) == 'function' and debug.getinfo(f, 'S').what or type(f)\n"
                  "end\n"
                  "return loaded, table.concat(kinds, ' ')"));
}

TEST_F(LuaSocketPreloadTest, RequireFindsEveryModuleWithNoFileAlongThePaths) {
    test_support::TempDir empty;
    // The kernel completes connections to it from the backlog.
    test_support::LoopbackListener server(4);
    // Both search paths point into an empty directory and package.loaded is cleared first, so each
    // require has to go through the preload entries. A connect that works returns 1; otherwise "ok
    // or e" puts the error text in the comparison. The last value shows that requiring the whole
    // list again kept the same socket table.
    EXPECT_EQ(
        "function, 1, YWJj, http, true",
        run("package.path = '" + empty.path() + "?.lua' package.cpath = '" + empty.path() + "?.so'\n" +
            "for _, name in ipairs(names) do package.loaded[name] = nil end\n"
            "local http = require 'socket.http'\n"
            "local socket = require 'socket'\n"
            "local c = socket.tcp() c:settimeout(5)\n"
            "local ok, e = c:connect('127.0.0.1', " +
            std::to_string(server.port()) +
            ")\n"
            "c:close()\n"
            "for _, name in ipairs(names) do require(name) end\n"
            "return type(http.request), ok or e, (require 'mime').b64('abc'),\n"
            "       (require 'socket.url').parse('http://h/p').scheme, package.loaded.socket == socket"));
}

TEST(LuaSocketPreloadEntryTest, AGlobalTableThatIsNoTableLeavesEverythingUntouched) {
    // A state of its own, because replacing _G would spoil a shared one for other cases.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushnumber(L, 5);
    // This replaces the field named _G, not the real table of globals, so package and cc can still
    // be looked up by the chunk below.
    lua_setglobal(L, "_G");
    // The entry returns 1 even when it gives up, so the return value alone does not tell success;
    // the empty stack and the three nil values do.
    EXPECT_EQ(1, lua_veng_network_open(L));
    EXPECT_EQ(0, lua_gettop(L));
    EXPECT_EQ("nil, nil, nil",
              bindings_test::run(L, "return package.preload['socket'], package.preload['socket.core'], cc"));
    lua_close(L);
}

}  // namespace
