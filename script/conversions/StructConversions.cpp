/*
 * Carries engine structs to and from Lua as plain tables, with named fields for all but the 4x4
 * matrix, which is a list of 16 numbers. A read first resolves the stack slot and answers false,
 * with the output untouched, if there is no table; then it narrows each field to the member's
 * type. In most structs a missing field takes a default and the read still succeeds, but the
 * affine transform needs all its keys and the matrix its exact length. A push builds one new
 * table, using the same keys that the matching read looks for.
 */
#include "script/conversions/StructConversions.h"

#include "script/conversions/LuaSlots.h"
#include "script/conversions/NumberNarrowing.h"

using luaconv::field_or;
using luaconv::read_field;
using luaconv::set_number;
using luaconv::table_slot;
using luaconv::to_float;
using luaconv::to_uint32;
using luaconv::to_uint8;

namespace {

// The default goes in before the narrowing, so a missing field and a field holding 0 give the same
// result.
inline float float_field(lua_State* L, int t, const char* key)
{
    return to_float(field_or(L, t, key, 0));
}

// The default can be chosen here because alpha needs one other than 0.
inline unsigned char byte_field(lua_State* L, int t, const char* key, double missing = 0)
{
    return to_uint8(field_or(L, t, key, missing));
}

inline unsigned int uint_field(lua_State* L, int t, const char* key)
{
    return to_uint32(field_or(L, t, key, 0));
}

} // namespace

bool read_vec2_from_lua(lua_State* L, int lo, veng::Vec2* outValue, const char*)
{
    // The pointers are tested first so that table_slot is not called on a null state. Zero can
    // stand for failure because it is not a valid Lua stack index. The unnamed last parameter is
    // unused: the returned flag is the whole report.
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->x = float_field(L, t, "x");
    outValue->y = float_field(L, t, "y");
    return true;
}

// A table with only x = 1 and y = 2 is accepted and gives (1, 2, 0), so success does not prove
// that all three fields were there.
bool read_vec3_from_lua(lua_State* L, int lo, veng::Vec3* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->x = float_field(L, t, "x");
    outValue->y = float_field(L, t, "y");
    outValue->z = float_field(L, t, "z");
    return true;
}

bool read_vec4_from_lua(lua_State* L, int lo, veng::Vec4* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->x = float_field(L, t, "x");
    outValue->y = float_field(L, t, "y");
    outValue->z = float_field(L, t, "z");
    outValue->w = float_field(L, t, "w");
    return true;
}

// A missing w reads as 0, not 1, so a table meant as the identity rotation has to give w = 1
// itself.
bool read_quaternion_from_lua(lua_State* L, int lo, veng::Quaternion* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->x = float_field(L, t, "x");
    outValue->y = float_field(L, t, "y");
    outValue->z = float_field(L, t, "z");
    outValue->w = float_field(L, t, "w");
    return true;
}

// The names are not interchangeable with a vector's: a table holding just x and y succeeds here
// with a size of 0 by 0.
bool read_size_from_lua(lua_State* L, int lo, veng::Size* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->width = float_field(L, t, "width");
    outValue->height = float_field(L, t, "height");
    return true;
}

// The table is flat: x and y fill the origin, width and height the size. Nested origin or size
// tables are not looked at.
bool read_rect_from_lua(lua_State* L, int lo, veng::Rect* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->origin.x = float_field(L, t, "x");
    outValue->origin.y = float_field(L, t, "y");
    outValue->size.width = float_field(L, t, "width");
    outValue->size.height = float_field(L, t, "height");
    return true;
}

bool read_color3b_from_lua(lua_State* L, int lo, veng::Color3B* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->r = byte_field(L, t, "r");
    outValue->g = byte_field(L, t, "g");
    outValue->b = byte_field(L, t, "b");
    return true;
}

// A missing alpha means opaque, so r = 255, g = 0, b = 0 gives (255, 0, 0, 255). A three-channel
// table is thus accepted where four channels are wanted.
bool read_color4b_from_lua(lua_State* L, int lo, veng::Color4B* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->r = byte_field(L, t, "r");
    outValue->g = byte_field(L, t, "g");
    outValue->b = byte_field(L, t, "b");
    outValue->a = byte_field(L, t, "a", 255);
    return true;
}

// A missing alpha reads as 0 here, while the byte colour takes 255, so a table for this one has to
// give its alpha.
bool read_color4f_from_lua(lua_State* L, int lo, veng::Color4F* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->r = float_field(L, t, "r");
    outValue->g = float_field(L, t, "g");
    outValue->b = float_field(L, t, "b");
    outValue->a = float_field(L, t, "a");
    return true;
}

bool read_blend_func_from_lua(lua_State* L, int lo, veng::BlendFunc* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->src = uint_field(L, t, "src");
    outValue->dst = uint_field(L, t, "dst");
    return true;
}

// All four members are written on success, so a table naming only minFilter sets the other three
// to 0 instead of leaving what outValue held.
bool read_tex_params_from_lua(lua_State* L, int lo, veng::TexParams* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    outValue->minFilter = uint_field(L, t, "minFilter");
    outValue->magFilter = uint_field(L, t, "magFilter");
    outValue->wrapS = uint_field(L, t, "wrapS");
    outValue->wrapT = uint_field(L, t, "wrapT");
    return true;
}

bool read_affine_transform_from_lua(lua_State* L, int lo, veng::AffineTransform* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    if (t == 0) return false;
    // The two arrays are matched by position, so a key and its member must keep the same index.
    static const char* const keys[] = {"a", "b", "c", "d", "tx", "ty"};
    float* const fields[] = {&outValue->a, &outValue->b, &outValue->c,
                             &outValue->d, &outValue->tx, &outValue->ty};
    for (int i = 0; i < 6; ++i) {
        const luaconv::Field f = read_field(L, t, keys[i]);
        // Members are stored as the loop goes. Without a "c" key, a and b are already overwritten
        // when false is returned, so outValue counts only after true.
        if (!f.present) return false;
        *fields[i] = to_float(f.value);
    }
    return true;
}

bool read_mat4_from_lua(lua_State* L, int lo, veng::Mat4* outValue, const char*)
{
    const int t = (L && outValue) ? table_slot(L, lo) : 0;
    // The length is tested before anything is written, so a table of 15 or 17 items leaves the
    // matrix as it was. Lua counts from 1, so item 1 fills m[0] and item 16 fills m[15], with no
    // transposing.
    if (t == 0 || lua_objlen(L, t) != 16) return false;
    for (int i = 0; i < 16; ++i)
        outValue->m[i] = to_float(luaconv::read_item(L, t, i + 1).value);
    return true;
}

// With a null state nothing is pushed, so a caller cannot count on a result in that case.
void push_vec2_to_lua(lua_State* L, const veng::Vec2& value)
{
    if (!L) return;
    // The second size reserves room for named fields, so the table need not grow while it is
    // filled. It is a hint only, but should follow the number of keys set below.
    lua_createtable(L, 0, 2);
    set_number(L, "x", value.x);
    set_number(L, "y", value.y);
}

void push_vec3_to_lua(lua_State* L, const veng::Vec3& value)
{
    if (!L) return;
    lua_createtable(L, 0, 3);
    set_number(L, "x", value.x);
    set_number(L, "y", value.y);
    set_number(L, "z", value.z);
}

void push_vec4_to_lua(lua_State* L, const veng::Vec4& value)
{
    if (!L) return;
    lua_createtable(L, 0, 4);
    set_number(L, "x", value.x);
    set_number(L, "y", value.y);
    set_number(L, "z", value.z);
    set_number(L, "w", value.w);
}

// The table has the same keys as a four-part vector and no mark of its type, so either read
// accepts it.
void push_quaternion_to_lua(lua_State* L, const veng::Quaternion& value)
{
    if (!L) return;
    lua_createtable(L, 0, 4);
    set_number(L, "x", value.x);
    set_number(L, "y", value.y);
    set_number(L, "z", value.z);
    set_number(L, "w", value.w);
}

void push_size_to_lua(lua_State* L, const veng::Size& value)
{
    if (!L) return;
    lua_createtable(L, 0, 2);
    set_number(L, "width", value.width);
    set_number(L, "height", value.height);
}

// Flattened to suit the read: origin (10, 20) with size 30 by 40 becomes x = 10, y = 20, width =
// 30, height = 40.
void push_rect_to_lua(lua_State* L, const veng::Rect& value)
{
    if (!L) return;
    lua_createtable(L, 0, 4);
    set_number(L, "x", value.origin.x);
    set_number(L, "y", value.origin.y);
    set_number(L, "width", value.size.width);
    set_number(L, "height", value.size.height);
}

// All six keys are set, zeros included, because the read refuses a table that lacks one.
void push_affine_transform_to_lua(lua_State* L, const veng::AffineTransform& value)
{
    if (!L) return;
    lua_createtable(L, 0, 6);
    set_number(L, "a", value.a);
    set_number(L, "b", value.b);
    set_number(L, "c", value.c);
    set_number(L, "d", value.d);
    set_number(L, "tx", value.tx);
    set_number(L, "ty", value.ty);
}

void push_mat4_to_lua(lua_State* L, const veng::Mat4& value)
{
    if (!L) return;
    // The room is reserved in the array part this time, as the keys are 1 to 16.
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, value.m[i]);
        // Storing pops the number, so the table is on top again for the next turn. The finished
        // list has length 16, which the read insists on.
        lua_rawseti(L, -2, i + 1);
    }
}

void push_blend_func_to_lua(lua_State* L, const veng::BlendFunc& value)
{
    if (!L) return;
    lua_createtable(L, 0, 2);
    set_number(L, "src", value.src);
    set_number(L, "dst", value.dst);
}

// No alpha key is set, so reading this table back as a four-channel byte colour gives alpha 255.
void push_color3b_to_lua(lua_State* L, const veng::Color3B& value)
{
    if (!L) return;
    lua_createtable(L, 0, 3);
    set_number(L, "r", value.r);
    set_number(L, "g", value.g);
    set_number(L, "b", value.b);
}

void push_color4b_to_lua(lua_State* L, const veng::Color4B& value)
{
    if (!L) return;
    lua_createtable(L, 0, 4);
    set_number(L, "r", value.r);
    set_number(L, "g", value.g);
    set_number(L, "b", value.b);
    // Needed even when alpha is 0: left out, the read would turn a transparent colour opaque.
    set_number(L, "a", value.a);
}

// The channels go out as the floats they are, without scaling to the 0 to 255 range of the byte
// colours, so the two kinds of table are not interchangeable.
void push_color4f_to_lua(lua_State* L, const veng::Color4F& value)
{
    if (!L) return;
    lua_createtable(L, 0, 4);
    set_number(L, "r", value.r);
    set_number(L, "g", value.g);
    set_number(L, "b", value.b);
    set_number(L, "a", value.a);
}
