#pragma once
// Conversions of the engine's small structures: vectors, quaternion, size,
// rectangle, affine transform, 4x4 matrix, blend function, texture
// parameters and colours.
//
// Readers follow the convention of ScalarConversions.h. The value must be a
// table; each field is read by name with an ordinary (metamethod-honouring)
// read; a nil field counts as missing (0 unless said otherwise) and a present
// field that is neither a number nor numeric text reads as 0. A reader that
// fails part-way keeps the fields it wrote before the failure.
//
// Pushers push exactly one fresh table (nothing for a null state).

#include "engine/base/Types.h"
#include "engine/math/MathTypes.h"
#include "engine/renderer/TexParams.h"

struct lua_State;

bool read_vec2_from_lua(lua_State* L, int lo, veng::Vec2* outValue, const char* funcName = nullptr);
bool read_vec3_from_lua(lua_State* L, int lo, veng::Vec3* outValue, const char* funcName = nullptr);
bool read_vec4_from_lua(lua_State* L, int lo, veng::Vec4* outValue, const char* funcName = nullptr);
bool read_quaternion_from_lua(lua_State* L, int lo, veng::Quaternion* outValue,
                              const char* funcName = nullptr);
bool read_size_from_lua(lua_State* L, int lo, veng::Size* outValue, const char* funcName = nullptr);
bool read_rect_from_lua(lua_State* L, int lo, veng::Rect* outValue, const char* funcName = nullptr);
// Byte fields keep the low 8 bits of the truncated value (256 gives 0).
bool read_color3b_from_lua(lua_State* L, int lo, veng::Color3B* outValue, const char* funcName = nullptr);
// A missing "a" gives 255.
bool read_color4b_from_lua(lua_State* L, int lo, veng::Color4B* outValue, const char* funcName = nullptr);
// A missing "a" gives 0, like the other fields.
bool read_color4f_from_lua(lua_State* L, int lo, veng::Color4F* outValue, const char* funcName = nullptr);
// Unsigned 32-bit fields, as read_uint_from_lua converts them.
bool read_blend_func_from_lua(lua_State* L, int lo, veng::BlendFunc* outValue,
                              const char* funcName = nullptr);
bool read_tex_params_from_lua(lua_State* L, int lo, veng::TexParams* outValue,
                              const char* funcName = nullptr);
// Every one of "a", "b", "c", "d", "tx", "ty" is required; they are read in
// that order and a missing one gives false with the earlier ones written.
bool read_affine_transform_from_lua(lua_State* L, int lo, veng::AffineTransform* outValue,
                                    const char* funcName = nullptr);
// A table of length exactly 16 (else false, nothing written); items 1 to 16
// fill the matrix in storage order, an item that is not a number giving 0.
bool read_mat4_from_lua(lua_State* L, int lo, veng::Mat4* outValue, const char* funcName = nullptr);

void push_vec2_to_lua(lua_State* L, const veng::Vec2& value);
void push_vec3_to_lua(lua_State* L, const veng::Vec3& value);
void push_vec4_to_lua(lua_State* L, const veng::Vec4& value);
void push_quaternion_to_lua(lua_State* L, const veng::Quaternion& value);
void push_size_to_lua(lua_State* L, const veng::Size& value);
void push_rect_to_lua(lua_State* L, const veng::Rect& value);
void push_affine_transform_to_lua(lua_State* L, const veng::AffineTransform& value);
void push_mat4_to_lua(lua_State* L, const veng::Mat4& value);
void push_blend_func_to_lua(lua_State* L, const veng::BlendFunc& value);
void push_color3b_to_lua(lua_State* L, const veng::Color3B& value);
void push_color4b_to_lua(lua_State* L, const veng::Color4B& value);
void push_color4f_to_lua(lua_State* L, const veng::Color4F& value);
