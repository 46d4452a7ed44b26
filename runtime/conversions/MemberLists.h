#pragma once
// Structures whose Lua form is a flat table of named numbers are described
// once, as a list of (key, member) pairs, and read and pushed through that
// list. Everything is inline and the lists are compile-time constants, so a
// reader or pusher built from a list compiles to the same field-by-field
// calls as one written out by hand: no loop, no allocation, no strlen.

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include "runtime/conversions/LuaSlots.h"
#include "runtime/conversions/NumberNarrowing.h"

namespace luaconv {

// One member of T and the key it has in the Lua table. `missing` is what a
// nil field reads as.
template <class T, class M>
struct Member {
    const char* key;
    std::size_t keyLength;
    M T::*member;
    lua_Number missing;
};

template <class T, class M, std::size_t N>
constexpr Member<T, M> member(const char (&key)[N], M T::*m, lua_Number missing = 0) {
    return {key, N - 1, m, missing};
}

// The narrowing a member's type calls for, as the scalar readers apply it.
inline void narrow_into(float& out, lua_Number v) { out = to_float(v); }
inline void narrow_into(std::uint8_t& out, lua_Number v) { out = to_uint8(v); }
inline void narrow_into(unsigned int& out, lua_Number v) { out = to_uint32(v); }

// The absolute index of the table a reader reads; 0 when there is no state,
// nowhere to write, or no table at lo, and then nothing may be read.
template <class T>
inline int reader_table(lua_State* L, int lo, const T* out) {
    return (L && out) ? table_slot(L, lo) : 0;
}

// Reads every member of the list from the table at absolute index t, in list
// order.
template <class T, class... M>
inline void read_members(lua_State* L, int t, T& out, const std::tuple<Member<T, M>...>& members) {
    std::apply(
        [&](const Member<T, M>&... m) {
            (narrow_into(out.*m.member, field_or(L, t, m.key, m.missing)), ...);
        },
        members);
}

// Raw sets of one member into the table on top of the stack; text is pushed
// up to its first zero byte, as set_text does.
inline void set_member(lua_State* L, const char* key, std::size_t keyLength, lua_Number v) {
    lua_pushlstring(L, key, keyLength);
    lua_pushnumber(L, v);
    lua_rawset(L, -3);
}

inline void set_member(lua_State* L, const char* key, std::size_t keyLength, const std::string& v) {
    lua_pushlstring(L, key, keyLength);
    lua_pushstring(L, v.c_str());
    lua_rawset(L, -3);
}

// Sets every member of the list into the table on top of the stack, in list
// order.
template <class T, class... M>
inline void set_members(lua_State* L, const T& value, const std::tuple<Member<T, M>...>& members) {
    std::apply([&](const Member<T, M>&... m) { (set_member(L, m.key, m.keyLength, value.*m.member), ...); },
               members);
}

// A whole reader: true with every member read when lo holds a table.
template <class T, class... M>
inline bool read_table(lua_State* L, int lo, T* out, const std::tuple<Member<T, M>...>& members) {
    const int t = reader_table(L, lo, out);
    if (t == 0) return false;
    read_members(L, t, *out, members);
    return true;
}

// A whole pusher: one fresh table holding every member (nothing for a null
// state).
template <class T, class... M>
inline void push_table(lua_State* L, const T& value, const std::tuple<Member<T, M>...>& members) {
    if (!L) return;
    lua_createtable(L, 0, sizeof...(M));
    set_members(L, value, members);
}

}  // namespace luaconv
