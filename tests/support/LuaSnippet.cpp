/*
 * Loads and runs a chunk, then turns its results or its error into strings, so that a test can
 * compare them after the Lua stack has been restored. textOf does the conversion for both
 * outcomes.
 */
#include "tests/support/LuaSnippet.h"

#include "lua.hpp"

namespace test_support {

namespace {

// tostring of the value at the absolute `index`, through the state's own tostring.
std::string textOf(lua_State* L, int index) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, index);
    // A value's __tostring may raise an error; the protected call turns that into a text instead
    // of letting it escape.
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::string text =
            std::string("<tostring failed: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?") + ">";
        lua_pop(L, 1);
        return text;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Built with the length, so a string with zero bytes inside is kept whole.
    std::string out(text ? text : "", text ? length : 0);
    lua_pop(L, 1);
    return out;
}

}  // namespace

std::string SnippetResult::joined(const std::string& separator) const {
    if (!ok) return "error: " + error;
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += separator;
        out += values[i];
    }
    return out;
}

std::string SnippetResult::first() const {
    if (!ok) return error;
    return values.empty() ? "nil" : values.front();
}

SnippetResult runSnippet(lua_State* L, const std::string& code, const char* chunkName) {
    const int top = lua_gettop(L);
    SnippetResult result;
    // A chunk that does not compile is not run. Either failure leaves one error value on top of
    // the stack, which is what the else branch reads.
    result.ok = luaL_loadbuffer(L, code.data(), code.size(), chunkName ? chunkName : code.c_str()) == 0 &&
                lua_pcall(L, 0, LUA_MULTRET, 0) == 0;
    if (result.ok) {
        // The results are all that lies above the old top. textOf pops what it pushes, so the
        // bound stays the same through the loop.
        for (int i = top + 1; i <= lua_gettop(L); ++i) result.values.push_back(textOf(L, i));
    } else {
        result.error = textOf(L, lua_gettop(L));
    }
    lua_settop(L, top);
    return result;
}

}  // namespace test_support
