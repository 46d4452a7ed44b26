#pragma once
// A bare Lua state for conversion tests, with helpers to push the value of a
// Lua expression and to print a value in a canonical form (table keys
// sorted), so that expected tables can be written as text.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

#include "tests/support/LuaSnippet.h"

namespace convtest {

constexpr const char* kDumpSource = R"lua(
local function key_less(a, b)
  if type(a) == type(b) then return a < b end
  return type(a) < type(b)
end
function dump(v)
  local t = type(v)
  if t == "table" then
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, key_less)
    local parts = {}
    for _, k in ipairs(keys) do
      local name = type(k) == "string" and k or "[" .. dump(k) .. "]"
      parts[#parts + 1] = name .. "=" .. dump(v[k])
    end
    return "{" .. table.concat(parts, ",") .. "}"
  elseif t == "number" then
    return string.format("%.17g", v)
  elseif t == "string" then
    return string.format("%q", v)
  end
  return tostring(v)
end
)lua";

class LuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        run(kDumpSource);
    }
    void TearDown() override { lua_close(L); }

    // Runs a chunk; fails the test on a Lua error.
    void run(const char* chunk) {
        const test_support::SnippetResult result = test_support::runSnippet(L, chunk);
        if (!result.ok) ADD_FAILURE() << result.error << "\nin: " << chunk;
    }

    // Pushes the value of a Lua expression (exactly one value).
    void push(const std::string& expr) {
        const std::string chunk = "return " + expr;
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << expr;
            lua_pop(L, 1);
            lua_pushnil(L);
        }
    }

    // The canonical text of the value at idx (the stack is unchanged).
    std::string dump(int idx) {
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        lua_getglobal(L, "dump");
        lua_pushvalue(L, idx);
        if (lua_pcall(L, 1, 1, 0) != 0) {
            std::string err = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "<dump failed: " + err + ">";
        }
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    // The value of a Lua expression in canonical text.
    std::string dump_expr(const std::string& expr) {
        push(expr);
        std::string text = dump(-1);
        lua_pop(L, 1);
        return text;
    }

    // Evaluates a Lua condition with the value at idx bound to the global
    // `r`; a failure message shows the value.
    ::testing::AssertionResult holds(int idx, const std::string& condition) {
        idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
        lua_pushvalue(L, idx);
        lua_setglobal(L, "r");
        const std::string chunk = "return " + condition;
        bool result = false;
        std::string error;
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            error = lua_tostring(L, -1);
        } else {
            result = lua_toboolean(L, -1) != 0;
        }
        lua_pop(L, 1);
        if (result) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << condition << (error.empty() ? "" : " raised " + error) << "\n  with r = " << dump(idx);
    }

    lua_State* L = nullptr;
};

// Equality that treats two NaNs as equal, for number readers.
template <class T>
bool same_value(const T& a, const T& b) {
    return a == b;
}
inline bool same_value(const double& a, const double& b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

}  // namespace convtest
