#pragma once
// Small stack and table helpers shared by the conversion readers and pushers.
// Everything here is inline: these sit on the path of every binding call.

#include <cstddef>
#include <string>

extern "C" {
#include "lua.h"
}

namespace luaconv {

// Turns a stack index into an absolute one so that it stays valid while a
// reader pushes temporaries. Pseudo-indices (registry, upvalues) pass through.
// Returns 0 when the index names no slot of the current stack.
inline int absolute_slot(lua_State* L, int idx) {
    if (idx > 0) return idx <= lua_gettop(L) ? idx : 0;
    if (idx <= LUA_REGISTRYINDEX) return idx;
    const int top = lua_gettop(L);
    return (idx != 0 && -idx <= top) ? top + idx + 1 : 0;
}

// The number or numeric text in the slot at idx, as a double; false for
// anything else and for an index naming no slot. Lua itself reads a
// positive index past the top as no value, so only the other indices are
// tested first.
inline bool slot_number(lua_State* L, int idx, lua_Number* n) {
    if (idx <= 0 && absolute_slot(L, idx) == 0) return false;
    int isnum = 0;
    *n = lua_tonumberx(L, idx, &isnum);
    return isnum != 0;
}

// The absolute index of the table at idx; 0 when the slot is no table.
inline int table_slot(lua_State* L, int idx) {
    const int abs = absolute_slot(L, idx);
    return (abs != 0 && lua_type(L, abs) == LUA_TTABLE) ? abs : 0;
}

// A table field as read by the structure readers: a nil value counts as
// missing, a value that is neither a number nor numeric text reads as 0.
struct Field {
    bool present;   // the value is not nil
    bool isNumber;  // the value is a number or numeric text
    lua_Number value;
};

// The value on top of the stack as a field (not popped).
inline Field top_field(lua_State* L) {
    Field f{!lua_isnil(L, -1), false, 0};
    if (f.present) {
        int isnum = 0;
        const lua_Number n = lua_tonumberx(L, -1, &isnum);
        if (isnum) {
            f.isNumber = true;
            f.value = n;
        }
    }
    return f;
}

// Reads t[key] with an ordinary (metamethod-honouring) read and pops it.
inline Field read_field(lua_State* L, int table, const char* key) {
    lua_getfield(L, table, key);
    Field f = top_field(L);
    lua_pop(L, 1);
    return f;
}

// Same as read_field, for an integer key.
inline Field read_item(lua_State* L, int table, int i) {
    lua_pushinteger(L, i);
    lua_gettable(L, table);
    Field f = top_field(L);
    lua_pop(L, 1);
    return f;
}

inline lua_Number field_or(lua_State* L, int table, const char* key, lua_Number missing) {
    const Field f = read_field(L, table, key);
    return f.present ? f.value : missing;
}

// Reads t[key] as text: a string, or a number as its Lua text. Anything else
// (nil included) gives the empty text. Returns whether a text was found.
inline bool read_text_field(lua_State* L, int table, const char* key, std::string* out) {
    lua_getfield(L, table, key);
    const int type = lua_type(L, -1);
    const bool found = type == LUA_TSTRING || type == LUA_TNUMBER;
    // The fetched value is a copy, so turning a number into text here leaves
    // the table alone.
    if (found)
        out->assign(lua_tostring(L, -1));
    else
        out->clear();
    lua_pop(L, 1);
    return found;
}

// Raw sets into the table on top of the stack. Literal keys keep their length
// known at compile time, so no strlen runs on the hot path.
template <std::size_t N>
inline void set_number(lua_State* L, const char (&key)[N], lua_Number v) {
    lua_pushlstring(L, key, N - 1);
    lua_pushnumber(L, v);
    lua_rawset(L, -3);
}

template <std::size_t N>
inline void set_bool(lua_State* L, const char (&key)[N], bool v) {
    lua_pushlstring(L, key, N - 1);
    lua_pushboolean(L, v ? 1 : 0);
    lua_rawset(L, -3);
}

// Text is pushed up to its first zero byte, as engine strings are C texts.
template <std::size_t N>
inline void set_text(lua_State* L, const char (&key)[N], const char* v) {
    lua_pushlstring(L, key, N - 1);
    lua_pushstring(L, v ? v : "");
    lua_rawset(L, -3);
}

// Pops the value on top of the stack into the table below it under key.
template <std::size_t N>
inline void set_top(lua_State* L, const char (&key)[N]) {
    lua_pushlstring(L, key, N - 1);
    lua_insert(L, -2);
    lua_rawset(L, -3);
}

}  // namespace luaconv
