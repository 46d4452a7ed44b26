// Engine value trees read from Lua tables a script made: the input is a
// small program that builds a table (nesting, cycles, mixed keys, NaN and
// huge numbers, strings with NUL, metatables whose events raise), which the
// value, value-map and value-vector readers read and the pushers push back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/Value.h"
#include "runtime/conversions/ValueConversions.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

lua_State* state() {
    static lua_State* L = [] {
        lua_State* made = luaL_newstate();
        luaL_openlibs(made);
        // A metatable whose events raise, as a hostile script sets one.
        luaL_dostring(
            made,
            "raising = { __index = function() error('index') end,"
            " __len = function() error('len') end, __newindex = function() error('newindex') end }");
        return made;
    }();
    return L;
}

double number(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegral<uint8_t>() % 8) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return -std::numeric_limits<double>::infinity();
        case 3:
            return 1e300;
        case 4:
            return 2147483648.0;
        case 5:
            return 9007199254740992.0;
        case 6:
            return input.ConsumeIntegral<int8_t>();
        default:
            return input.ConsumeFloatingPoint<double>();
    }
}

// Pushes a key or a value made from the input; tables on the stack from
// `base` up are the ones under construction (for cycles).
void pushItem(lua_State* L, FuzzedDataProvider& input, int base) {
    switch (input.ConsumeIntegral<uint8_t>() % 7) {
        case 0:
            lua_pushnumber(L, number(input));
            break;
        case 1: {
            const std::string text = input.ConsumeRandomLengthString(32);
            lua_pushlstring(L, text.data(), text.size());
            break;
        }
        case 2:
            lua_pushboolean(L, input.ConsumeBool());
            break;
        case 3:
            lua_pushinteger(L, input.ConsumeIntegralInRange<int>(-3, 40));
            break;
        case 4:
            lua_pushvalue(L, base + input.ConsumeIntegralInRange<int>(0, lua_gettop(L) - base));
            break;
        case 5:
            lua_pushcfunction(L, [](lua_State*) { return 0; });
            break;
        default:
            lua_pushnil(L);
            break;
    }
}

// The program: open a table, close one into its parent, set an item, set
// the raising metatable.
void buildTree(lua_State* L, FuzzedDataProvider& input) {
    const int base = lua_gettop(L) + 1;
    lua_newtable(L);
    int steps = 0;
    while (input.remaining_bytes() > 0 && ++steps < 4096) {
        switch (input.ConsumeIntegral<uint8_t>() % 5) {
            case 0:
                if (lua_gettop(L) - base < 200) lua_newtable(L);
                break;
            case 1:
                if (lua_gettop(L) > base) {  // t[key] = child
                    pushItem(L, input, base);
                    if (lua_isnil(L, -1) || (lua_isnumber(L, -1) && std::isnan(lua_tonumber(L, -1)))) {
                        lua_pop(L, 1);
                        break;
                    }
                    lua_insert(L, -2);
                    lua_rawset(L, -3);
                }
                break;
            case 4:
                lua_getglobal(L, "raising");
                lua_setmetatable(L, -2);
                break;
            default: {
                pushItem(L, input, base);
                if (lua_isnil(L, -1) || (lua_isnumber(L, -1) && std::isnan(lua_tonumber(L, -1)))) {
                    lua_pop(L, 1);
                    break;
                }
                pushItem(L, input, base);
                lua_rawset(L, -3);
                break;
            }
        }
    }
    lua_settop(L, base);
}

int readAndPush(lua_State* L) {
    veng::Value value;
    read_value_from_lua(L, 1, &value);
    push_value_to_lua(L, value);
    veng::ValueMap map;
    read_value_map_from_lua(L, 1, &map);
    push_value_map_to_lua(L, map);
    veng::ValueVector vector;
    read_value_vector_from_lua(L, 1, &vector);
    push_value_vector_to_lua(L, vector);
    veng::ValueMapIntKey intKeys;
    read_int_key_map_from_lua(L, 1, &intKeys);
    push_int_key_map_to_lua(L, intKeys);
    // What was pushed reads back.
    veng::Value again;
    read_value_from_lua(L, 2, &again);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = state();
    FuzzedDataProvider input(data, size);
    lua_pushcfunction(L, readAndPush);
    buildTree(L, input);
    // A raising metatable event may end the reading with a Lua error.
    lua_pcall(L, 1, 0, 0);
    lua_settop(L, 0);
    lua_gc(L, LUA_GCSTEP, 64);
    return 0;
}
