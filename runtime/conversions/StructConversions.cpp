/*
 * Converts vectors, sizes, colours, matrices and similar small engine structures to and from Lua
 * tables. One constant member list per structure pairs each Lua key with a native field, and
 * reader and pusher share it, so the two directions agree on the keys. Three structures leave that
 * path: a rectangle combines two lists in one table, an affine transform must have its members
 * present, and a matrix is a plain array of 16 numbers.
 */
#include "runtime/conversions/StructConversions.h"

#include "runtime/conversions/LuaSlots.h"
#include "runtime/conversions/MemberLists.h"
#include "runtime/conversions/NumberNarrowing.h"

using luaconv::member;
using luaconv::push_table;
using luaconv::read_members;
using luaconv::read_table;
using luaconv::reader_table;
using luaconv::set_members;
using luaconv::to_float;

namespace {

// The Lua form of each structure, in the order its fields are read and set.
constexpr auto kVec2 = std::make_tuple(member("x", &veng::Vec2::x), member("y", &veng::Vec2::y));
// Each structure has a list of its own even where the keys match, because an entry holds a pointer
// to a member of one particular class.
constexpr auto kVec3 =
    std::make_tuple(member("x", &veng::Vec3::x), member("y", &veng::Vec3::y), member("z", &veng::Vec3::z));
constexpr auto kVec4 = std::make_tuple(member("x", &veng::Vec4::x), member("y", &veng::Vec4::y),
                                       member("z", &veng::Vec4::z), member("w", &veng::Vec4::w));
constexpr auto kQuaternion =
    std::make_tuple(member("x", &veng::Quaternion::x), member("y", &veng::Quaternion::y),
                    member("z", &veng::Quaternion::z), member("w", &veng::Quaternion::w));
constexpr auto kSize =
    std::make_tuple(member("width", &veng::Size::width), member("height", &veng::Size::height));
constexpr auto kColor3B = std::make_tuple(member("r", &veng::Color3B::r), member("g", &veng::Color3B::g),
                                          member("b", &veng::Color3B::b));
constexpr auto kColor4B =
    std::make_tuple(member("r", &veng::Color4B::r), member("g", &veng::Color4B::g),
                    member("b", &veng::Color4B::b), member("a", &veng::Color4B::a, 255));
constexpr auto kColor4F = std::make_tuple(member("r", &veng::Color4F::r), member("g", &veng::Color4F::g),
                                          member("b", &veng::Color4F::b), member("a", &veng::Color4F::a));
constexpr auto kBlendFunc =
    std::make_tuple(member("src", &veng::BlendFunc::src), member("dst", &veng::BlendFunc::dst));
constexpr auto kTexParams = std::make_tuple(
    member("minFilter", &veng::TexParams::minFilter), member("magFilter", &veng::TexParams::magFilter),
    member("wrapS", &veng::TexParams::wrapS), member("wrapT", &veng::TexParams::wrapT));
// The order matters more here than in the other lists: read_required_members stops at the first
// missing key, so it decides which fields have been written by then.
constexpr auto kAffineTransform =
    std::make_tuple(member("a", &veng::AffineTransform::a), member("b", &veng::AffineTransform::b),
                    member("c", &veng::AffineTransform::c), member("d", &veng::AffineTransform::d),
                    member("tx", &veng::AffineTransform::tx), member("ty", &veng::AffineTransform::ty));

// Reads the members in order while each is present; the first missing one
// stops the read with the earlier ones written.
template <class T, class... M>
bool read_required_members(lua_State* L, int t, T& out, const std::tuple<luaconv::Member<T, M>...>& members) {
    // std::apply spreads the tuple into one parameter per member, so the whole list can be handled
    // in a single expression without a loop over differing types.
    return std::apply(
        [&](const luaconv::Member<T, M>&... m) {
            // The field parameter is generic so that narrow_into can pick the conversion for each
            // member's own type.
            const auto read = [&](auto& field, const char* key) {
                const luaconv::Field f = luaconv::read_field(L, t, key);
                // Only presence is tested: a value that is there but is not a number still counts
                // as found and does not stop the read.
                if (f.present) luaconv::narrow_into(field, f.value);
                return f.present;
            };
            // The fold over && runs left to right and stops at the first false. A table with "a"
            // and "b" but no "c" writes those two, leaves c, d, tx and ty as they were, and
            // returns false.
            return (read(out.*m.member, m.key) && ...);
        },
        members);
}

}  // namespace

bool read_vec2_from_lua(lua_State* L, int lo, veng::Vec2* outValue, const char*) {
    return read_table(L, lo, outValue, kVec2);
}

bool read_vec3_from_lua(lua_State* L, int lo, veng::Vec3* outValue, const char*) {
    return read_table(L, lo, outValue, kVec3);
}

bool read_vec4_from_lua(lua_State* L, int lo, veng::Vec4* outValue, const char*) {
    return read_table(L, lo, outValue, kVec4);
}

bool read_quaternion_from_lua(lua_State* L, int lo, veng::Quaternion* outValue, const char*) {
    return read_table(L, lo, outValue, kQuaternion);
}

bool read_size_from_lua(lua_State* L, int lo, veng::Size* outValue, const char*) {
    return read_table(L, lo, outValue, kSize);
}

// A rectangle's table is a point's and a size's keys side by side.
bool read_rect_from_lua(lua_State* L, int lo, veng::Rect* outValue, const char*) {
    // The table is checked once, then both lists read from the same index. The form is flat, as in
    // {x = 1, y = 2, width = 30, height = 40}; there are no nested "origin" or "size" tables.
    const int t = reader_table(L, lo, outValue);
    if (t == 0) return false;
    read_members(L, t, outValue->origin, kVec2);
    read_members(L, t, outValue->size, kSize);
    return true;
}

bool read_color3b_from_lua(lua_State* L, int lo, veng::Color3B* outValue, const char*) {
    return read_table(L, lo, outValue, kColor3B);
}

bool read_color4b_from_lua(lua_State* L, int lo, veng::Color4B* outValue, const char*) {
    return read_table(L, lo, outValue, kColor4B);
}

bool read_color4f_from_lua(lua_State* L, int lo, veng::Color4F* outValue, const char*) {
    return read_table(L, lo, outValue, kColor4F);
}

bool read_blend_func_from_lua(lua_State* L, int lo, veng::BlendFunc* outValue, const char*) {
    return read_table(L, lo, outValue, kBlendFunc);
}

bool read_tex_params_from_lua(lua_State* L, int lo, veng::TexParams* outValue, const char*) {
    return read_table(L, lo, outValue, kTexParams);
}

// False does not mean an untouched record: it may come from a missing key after earlier fields
// were written. A caller that needs all or nothing should read into a temporary.
bool read_affine_transform_from_lua(lua_State* L, int lo, veng::AffineTransform* outValue, const char*) {
    const int t = reader_table(L, lo, outValue);
    return t != 0 && read_required_members(L, t, *outValue, kAffineTransform);
}

bool read_mat4_from_lua(lua_State* L, int lo, veng::Mat4* outValue, const char*) {
    const int t = reader_table(L, lo, outValue);
    // The length must be exactly 16. The test comes before the first write, so a table of another
    // length leaves the caller's matrix alone.
    if (t == 0 || lua_objlen(L, t) != 16) return false;
    // Lua arrays count from 1: m[0] comes from item 1 and m[15] from item 16.
    for (int i = 0; i < 16; ++i) outValue->m[i] = to_float(luaconv::read_item(L, t, i + 1).value);
    return true;
}

void push_vec2_to_lua(lua_State* L, const veng::Vec2& value) { push_table(L, value, kVec2); }

void push_vec3_to_lua(lua_State* L, const veng::Vec3& value) { push_table(L, value, kVec3); }

void push_vec4_to_lua(lua_State* L, const veng::Vec4& value) { push_table(L, value, kVec4); }

void push_quaternion_to_lua(lua_State* L, const veng::Quaternion& value) {
    push_table(L, value, kQuaternion);
}

void push_size_to_lua(lua_State* L, const veng::Size& value) { push_table(L, value, kSize); }

void push_rect_to_lua(lua_State* L, const veng::Rect& value) {
    if (!L) return;
    // set_members adds to a table that already exists, so one table takes both lists. Calling
    // push_table for each part would leave two separate tables instead.
    lua_createtable(L, 0, 4);
    set_members(L, value.origin, kVec2);
    set_members(L, value.size, kSize);
}

void push_affine_transform_to_lua(lua_State* L, const veng::AffineTransform& value) {
    push_table(L, value, kAffineTransform);
}

void push_mat4_to_lua(lua_State* L, const veng::Mat4& value) {
    if (!L) return;
    // Reserves 16 array slots and no hash slots, since the matrix has no named keys.
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, value.m[i]);
        // The table sits at -2 because the number was just pushed above it; lua_rawseti pops that
        // number, so the table is back on top for the next turn. Elements go out in storage order,
        // the order read_mat4_from_lua expects.
        lua_rawseti(L, -2, i + 1);
    }
}

void push_blend_func_to_lua(lua_State* L, const veng::BlendFunc& value) { push_table(L, value, kBlendFunc); }

void push_color3b_to_lua(lua_State* L, const veng::Color3B& value) { push_table(L, value, kColor3B); }

void push_color4b_to_lua(lua_State* L, const veng::Color4B& value) { push_table(L, value, kColor4B); }

void push_color4f_to_lua(lua_State* L, const veng::Color4F& value) { push_table(L, value, kColor4F); }
