/*
 * Reads single Lua values into native variables. The number readers all go through read_narrowed
 * and differ only in the narrowing function they hand it, so range rules live in one place;
 * booleans and text check the slot's type themselves because they also accept nil.
 */
#include "runtime/conversions/ScalarConversions.h"

#include "runtime/conversions/LuaSlots.h"
#include "runtime/conversions/NumberNarrowing.h"

namespace {

// A whole number reader: the slot's number, narrowed, into *out; nothing is
// written when the slot holds no number.
template <class T, class Narrow>
inline bool read_narrowed(lua_State* L, int lo, T* out, Narrow narrow) {
    double n;
    // The order matters: n has no value until slot_number succeeds, and the null checks must come
    // before the state is used.
    if (!L || !out || !luaconv::slot_number(L, lo, &n)) return false;
    *out = narrow(n);
    return true;
}

// Lets the double reader share read_narrowed without changing the number.
inline double as_is(double n) { return n; }

}  // namespace

bool read_bool_from_lua(lua_State* L, int lo, bool* outValue, const char*) {
    if (!L || !outValue || luaconv::absolute_slot(L, lo) == 0) return false;
    const int type = lua_type(L, lo);
    if (type == LUA_TNIL) {
        *outValue = false;
        return true;
    }
    // Numbers are refused, 0 and 1 included, rather than judged by Lua truth.
    if (type != LUA_TBOOLEAN) return false;
    *outValue = lua_toboolean(L, lo) != 0;
    return true;
}

bool read_number_from_lua(lua_State* L, int lo, double* outValue, const char*) {
    return read_narrowed(L, lo, outValue, as_is);
}

bool read_int32_from_lua(lua_State* L, int lo, std::int32_t* outValue, const char*) {
    return read_narrowed(L, lo, outValue, luaconv::to_int32);
}

bool read_long_from_lua(lua_State* L, int lo, long* outValue, const char*) {
    // Narrowed to 32 bits before it is widened to long, so 5000000000 gives -2147483648.
    return read_narrowed(L, lo, outValue, luaconv::to_int32);
}

bool read_ssize_from_lua(lua_State* L, int lo, ssize_t* outValue, const char*) {
    return read_narrowed(L, lo, outValue, luaconv::to_int32);
}

bool read_uint_from_lua(lua_State* L, int lo, std::uint32_t* outValue, const char*) {
    return read_narrowed(L, lo, outValue, luaconv::to_uint32);
}

bool read_ulong_from_lua(lua_State* L, int lo, unsigned long* outValue, const char*) {
    return read_narrowed(L, lo, outValue, luaconv::to_uint32);
}

bool read_ushort_from_lua(lua_State* L, int lo, std::uint16_t* outValue, const char*) {
    return read_narrowed(L, lo, outValue, luaconv::to_uint16);
}

bool read_ubyte_from_lua(lua_State* L, int lo, std::uint16_t* outValue, const char*) {
    return read_narrowed(L, lo, outValue, luaconv::to_uint8);
}

bool read_ubyte_from_lua(lua_State* L, int lo, std::uint8_t* outValue, const char*) {
    return read_narrowed(L, lo, outValue, luaconv::to_uint8);
}

bool read_string_from_lua(lua_State* L, int lo, std::string* outValue, const char*) {
    if (!L || !outValue || luaconv::absolute_slot(L, lo) == 0) return false;
    // lua_tostring gives null for a table or boolean, which assign must not receive, so only text
    // and numbers reach it. Since a number's slot is rewritten, do not pass the key slot of a
    // running lua_next traversal.
    switch (lua_type(L, lo)) {
        case LUA_TNIL:
            outValue->clear();
            return true;
        case LUA_TSTRING:
        case LUA_TNUMBER:
            // lua_tostring turns a number into its text in place.
            outValue->assign(lua_tostring(L, lo));
            return true;
        default:
            return false;
    }
}
