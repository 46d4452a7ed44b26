#pragma once
// Conversions of the engine's tagged Value trees (Value, ValueVector,
// ValueMap, ValueMapIntKey) and of the standard vectors of numbers, texts and
// vectors. Readers and pushers follow the conventions of LuaConversions.h.
//
// Lua form of a Value, by type: integer, float and double as numbers,
// boolean, string, vector as an array table from 1, map as a table keyed by
// its texts, integer-keyed map as a table keyed by the decimal text of each
// integer ("12", "-3"). NONE and BYTE values have no Lua form: pushed alone
// they give nil, inside a container they are left out and use no index.
//
// Reading, a table is an array when its item 1 is not nil and a map
// otherwise; numbers become double Values. Values with no form (nil,
// functions, userdata, threads) are left out of the containers.
//
// Depth bound: a Lua table may contain itself. A table met again inside
// itself, or nested more than kMaxValueTreeDepth tables deep, has no Value
// form and is left out like a function, so reading always ends. Pushing
// leaves out containers nested deeper than the same bound.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/math/MathTypes.h"

namespace veng {
class PointArray;
}

struct lua_State;

namespace luaconv {
constexpr int kMaxValueTreeDepth = 64;
}

void push_value_to_lua(lua_State* L, const veng::Value& inValue);
void push_value_vector_to_lua(lua_State* L, const veng::ValueVector& inValue);
void push_value_map_to_lua(lua_State* L, const veng::ValueMap& inValue);
void push_int_key_map_to_lua(lua_State* L, const veng::ValueMapIntKey& inValue);
void push_float_vector_to_lua(lua_State* L, const std::vector<float>& inValue);
void push_string_vector_to_lua(lua_State* L, const std::vector<std::string>& inValue);
void push_vec3_vector_to_lua(lua_State* L, const std::vector<veng::Vec3>& inValue);
// Items 1 to count as {x, y}; a count of 0 or less (or no points) gives an
// empty table.
void push_vec2_array_to_lua(lua_State* L, const veng::Vec2* points, int count);
// Items 1 to length as the bytes' values, integers 0 to 255 (a binary
// message, a response body).
void push_byte_array_to_lua(lua_State* L, const unsigned char* bytes, std::size_t length);

// Any Lua value into one Value. A value with no form leaves the target
// unchanged; the result is true whenever state and target are not null.
bool read_value_from_lua(lua_State* L, int lo, veng::Value* outValue, const char* funcName = nullptr);
// Items 1 to #t, appended; nil items are skipped and the gaps close up.
bool read_value_vector_from_lua(lua_State* L, int lo, veng::ValueVector* outValue,
                                const char* funcName = nullptr);
// Every entry with a string or number key (a number as its Lua text, so 3 and
// "3" meet in one entry), inserted over earlier entries.
bool read_value_map_from_lua(lua_State* L, int lo, veng::ValueMap* outValue, const char* funcName = nullptr);
// As the value map, each key text converted as atoi does ("7abc" gives 7,
// "abc" gives 0, 1.5 gives 1); texts beyond the 32-bit range saturate.
bool read_int_key_map_from_lua(lua_State* L, int lo, veng::ValueMapIntKey* outValue,
                               const char* funcName = nullptr);
// Stack slots 2 to argc + 1, appended. False for a null state or a count of 0.
bool read_args_as_value_vector(lua_State* L, int argc, veng::ValueVector* outValue);

// Items 1 to #t of a table, appended; items of another kind are skipped.
// Numbers and numeric texts narrowed to float.
bool read_float_vector_from_lua(lua_State* L, int lo, std::vector<float>* outValue,
                                const char* funcName = nullptr);
// Numbers and numeric texts truncated toward zero, -2147483648 outside the
// signed 32-bit range.
bool read_int_vector_from_lua(lua_State* L, int lo, std::vector<int>* outValue,
                              const char* funcName = nullptr);
// Strings, and numbers as their text.
bool read_string_vector_from_lua(lua_State* L, int lo, std::vector<std::string>* outValue,
                                 const char* funcName = nullptr);
// Tables, each read as read_vec3_from_lua reads it.
bool read_vec3_vector_from_lua(lua_State* L, int lo, std::vector<veng::Vec3>* outValue,
                               const char* funcName = nullptr);
// A new array of #t points (the caller frees it with delete[]) and its count.
// An empty table gives true and writes neither output; an item that is not a
// table gives false, frees the array and writes neither output.
bool read_vec2_array_from_lua(lua_State* L, int lo, veng::Vec2** points, int* count,
                              const char* funcName = nullptr);
// The points of the table at `lo`, read as read_vec2_array_from_lua reads
// them, in a new autoreleased engine point array (an empty table gives an
// empty one); null when an item is not a table or the array cannot be made.
veng::PointArray* point_array_from_lua(lua_State* L, int lo);
