// Argument and ownership helpers shared by the hand-written bindings of the
// client's own classes (the tolua++ package style).
#pragma once

#include <tolua++.h>

#include <cstdint>

namespace app_binding {

// A Lua number as a 32-bit signed integer: truncated toward zero, and
// -2147483648 when outside the signed 32-bit range (NaN included).
inline std::int32_t toInt32(lua_Number value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// A Lua number as an unsigned 32-bit word: truncated toward zero to a 64-bit
// integer whose low 32 bits are kept.
inline std::uint32_t toUInt32(lua_Number value) {
    if (!(value > -9223372036854775809.0 && value < 9223372036854775808.0)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
}

inline std::int32_t argInt32(lua_State* L, int index) { return toInt32(lua_tonumber(L, index)); }
inline std::uint32_t argUInt32(lua_State* L, int index) { return toUInt32(lua_tonumber(L, index)); }

// A call on the class table `type` with nothing after it (new, new_local,
// getInstance, static functions); otherwise raises `message` with tolua's
// argument error and returns false.
bool checkClassCall(lua_State* L, const char* type, const char* message);

// The object in argument 1 of a method whose own argument test gave `checked`
// (filling `err`): raises argError when the test failed, selfError when the
// object is null, and returns null in both cases.
void* checkedSelf(lua_State* L, bool checked, tolua_Error* err, const char* argError, const char* selfError);

// Makes the userdata at `index` (holding `object`) forget it after the
// native object was deleted from Lua: later calls see a null self, a new
// object at the same address gets a fresh userdata, and tolua++'s collector
// no longer runs for it.
void forgetDeletedObject(lua_State* L, int index, void* object);

}  // namespace app_binding
