#pragma once
// Readers of single Lua values: booleans, numbers of each native integer
// width, and text.
//
// Every reader has the form (state, stack index, out value, function name)
// and returns whether it read the slot. The function name is the Lua name of
// the calling binding, carried for its messages; readers report nothing and
// raise no Lua error, the calling binding does. A null state or out pointer
// gives false. Readers leave the stack at the depth they found it, and write
// their out value only on success.
//
// Integer readers accept a number or a text Lua converts to a number ("12").
// The 32-bit rules hold whatever the width of the native type (long and
// ssize_t are 64-bit here): see NumberNarrowing.h.

#include <cstdint>
#include <string>
#include <sys/types.h>

struct lua_State;

// A boolean, or nil (which gives false).
bool read_bool_from_lua(lua_State* L, int lo, bool* outValue, const char* funcName = nullptr);

// A number or numeric text, as a double.
bool read_number_from_lua(lua_State* L, int lo, double* outValue, const char* funcName = nullptr);

// Truncation toward zero; -2147483648 outside the signed 32-bit range,
// for the infinities and for NaN.
bool read_int32_from_lua(lua_State* L, int lo, std::int32_t* outValue, const char* funcName = nullptr);
bool read_long_from_lua(lua_State* L, int lo, long* outValue, const char* funcName = nullptr);
bool read_ssize_from_lua(lua_State* L, int lo, ssize_t* outValue, const char* funcName = nullptr);

// Truncation to 64 bits reduced to the low 32 (-1 gives 4294967295);
// 0 outside the signed 64-bit range, for the infinities and for NaN.
bool read_uint_from_lua(lua_State* L, int lo, std::uint32_t* outValue, const char* funcName = nullptr);
bool read_ulong_from_lua(lua_State* L, int lo, unsigned long* outValue, const char* funcName = nullptr);

// Truncation to 32 bits reduced to the low 16 (-1 gives 65535); 0 outside
// the signed 32-bit range.
bool read_ushort_from_lua(lua_State* L, int lo, std::uint16_t* outValue, const char* funcName = nullptr);

// Truncation to 32 bits reduced to the low 8 (300 gives 44); 0 outside the
// signed 32-bit range. Scripts have long passed byte arguments through a
// 16-bit slot, so that form writes the whole slot; the 8-bit form writes
// exactly one byte.
bool read_ubyte_from_lua(lua_State* L, int lo, std::uint16_t* outValue, const char* funcName = nullptr);
bool read_ubyte_from_lua(lua_State* L, int lo, std::uint8_t* outValue, const char* funcName = nullptr);

// A string (up to its first zero byte), a number (its Lua text, which also
// replaces the number in the stack slot) or nil (the empty string). The
// string's content is replaced, reusing its storage.
bool read_string_from_lua(lua_State* L, int lo, std::string* outValue, const char* funcName = nullptr);
