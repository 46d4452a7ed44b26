// The global matrix and vector functions of the scripts ("mat4_multiply",
// "vec3_cross", ...) over the engine's Mat4 and Vec3, on plain Lua tables.
// None raises: a wrong count or an argument that does not read gives no
// result. Output placeholders are read for their kind and never changed; the
// result is always a new table. The core registration sets them into the
// global table as bindings/auto/core/math_globals.bind lists them.
#include <tolua++.h>

#include "bindings/auto/core/math_globals.h"
#include "engine/math/MathTypes.h"
#include "runtime/conversions/StructConversions.h"

namespace math_globals {
namespace {

using veng::Mat4;
using veng::Quaternion;
using veng::Vec3;
using veng::Vec4;

int count(lua_State* L) { return lua_gettop(L); }

// A number argument: numeric strings convert, anything else gives 0.
float numberAt(lua_State* L, int index) { return static_cast<float>(lua_tonumber(L, index)); }

int pushMatrix(lua_State* L, const Mat4& m) {
    push_mat4_to_lua(L, m);
    return 1;
}

// A part is asked for unless its slot holds nil; a slot past the last
// argument asks too, so the matrix alone asks for all three and reads none.
bool requested(lua_State* L, int index) { return index > count(L) || !lua_isnil(L, index); }

}  // namespace

int mat4_getInversed(lua_State* L) {
    Mat4 m;
    if (!read_mat4_from_lua(L, 1, &m)) return 0;
    return pushMatrix(L, m.getInversed());
}

int mat4_transformVector(lua_State* L) {
    Mat4 m;
    if (count(L) == 3) {
        Vec4 v, dst;
        if (!read_mat4_from_lua(L, 1, &m) || !read_vec4_from_lua(L, 2, &v) || !read_vec4_from_lua(L, 3, &dst))
            return 0;
        m.transformVector(v, &dst);
        push_vec4_to_lua(L, dst);
        return 1;
    }
    if (count(L) == 6) {
        Vec3 dst;
        if (!read_mat4_from_lua(L, 1, &m)) return 0;
        const float x = numberAt(L, 2), y = numberAt(L, 3), z = numberAt(L, 4), w = numberAt(L, 5);
        if (!read_vec3_from_lua(L, 6, &dst)) return 0;
        m.transformVector(x, y, z, w, &dst);
        push_vec3_to_lua(L, dst);
        return 1;
    }
    return 0;
}

int mat4_decompose(lua_State* L) {
    Mat4 m;
    if (!read_mat4_from_lua(L, 1, &m)) return 0;
    const bool wantsScale = requested(L, 2), wantsRotation = requested(L, 3),
               wantsTranslation = requested(L, 4);
    if (!wantsScale && !wantsRotation && !wantsTranslation) return 0;
    Vec3 scale, translation;
    Quaternion rotation;
    if (wantsScale && !read_vec3_from_lua(L, 2, &scale)) return 0;
    if (wantsRotation && !read_quaternion_from_lua(L, 3, &rotation)) return 0;
    if (wantsTranslation && !read_vec3_from_lua(L, 4, &translation)) return 0;
    m.decompose(wantsScale ? &scale : nullptr, wantsRotation ? &rotation : nullptr,
                wantsTranslation ? &translation : nullptr);
    lua_newtable(L);
    if (wantsScale) {
        push_vec3_to_lua(L, scale);
        lua_setfield(L, -2, "scale");
    }
    if (wantsRotation) {
        push_quaternion_to_lua(L, rotation);
        lua_setfield(L, -2, "rotation");
    }
    if (wantsTranslation) {
        push_vec3_to_lua(L, translation);
        lua_setfield(L, -2, "translation");
    }
    return 1;
}

int mat4_multiply(lua_State* L) {
    Mat4 m, n;
    if (!read_mat4_from_lua(L, 1, &m) || !read_mat4_from_lua(L, 2, &n)) return 0;
    return pushMatrix(L, m * n);
}

int mat4_translate(lua_State* L) {
    if (count(L) != 2) return 0;
    Mat4 m;
    Vec3 v;
    if (!read_mat4_from_lua(L, 1, &m) || !read_vec3_from_lua(L, 2, &v)) return 0;
    m.translate(v);
    return pushMatrix(L, m);
}

int mat4_createRotationZ(lua_State* L) {
    if (count(L) != 2) return 0;
    Mat4 dst;
    if (!read_mat4_from_lua(L, 1, &dst)) return 0;
    Mat4::createRotationZ(numberAt(L, 2), &dst);
    return pushMatrix(L, dst);
}

int mat4_setIdentity(lua_State* L) {
    if (count(L) != 1) return 0;
    Mat4 m;
    if (!read_mat4_from_lua(L, 1, &m)) return 0;
    m.setIdentity();
    return pushMatrix(L, m);
}

int mat4_createTranslation(lua_State* L) {
    Mat4 dst;
    if (count(L) == 4) {
        if (!read_mat4_from_lua(L, 4, &dst)) return 0;
        Mat4::createTranslation(numberAt(L, 1), numberAt(L, 2), numberAt(L, 3), &dst);
        return pushMatrix(L, dst);
    }
    if (count(L) == 2) {
        Vec3 v;
        if (!read_vec3_from_lua(L, 1, &v) || !read_mat4_from_lua(L, 2, &dst)) return 0;
        Mat4::createTranslation(v, &dst);
        return pushMatrix(L, dst);
    }
    return 0;
}

int mat4_createRotation(lua_State* L) {
    Mat4 dst;
    if (count(L) == 2) {
        Quaternion q;
        if (!read_quaternion_from_lua(L, 1, &q) || !read_mat4_from_lua(L, 2, &dst)) return 0;
        Mat4::createRotation(q, &dst);
        return pushMatrix(L, dst);
    }
    if (count(L) == 3) {
        Vec3 axis;
        if (!read_vec3_from_lua(L, 1, &axis) || !read_mat4_from_lua(L, 3, &dst)) return 0;
        Mat4::createRotation(axis, numberAt(L, 2), &dst);
        return pushMatrix(L, dst);
    }
    return 0;
}

int vec3_cross(lua_State* L) {
    Vec3 a, b, dst;
    if (count(L) == 2) {
        if (!read_vec3_from_lua(L, 1, &a) || !read_vec3_from_lua(L, 2, &b)) return 0;
        push_vec3_to_lua(L, a.cross(b));
        return 1;
    }
    if (count(L) == 3) {
        if (!read_vec3_from_lua(L, 1, &a) || !read_vec3_from_lua(L, 2, &b) || !read_vec3_from_lua(L, 3, &dst))
            return 0;
        Vec3::cross(a, b, &dst);
        push_vec3_to_lua(L, dst);
        return 1;
    }
    return 0;
}

}  // namespace math_globals
