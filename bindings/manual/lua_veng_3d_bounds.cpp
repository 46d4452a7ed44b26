// The bindings of the bounding volumes that the description's rows leave to
// hand: the three constructors, whose objects belong to Lua, and OBB's
// getCorners.
#include <tolua++.h>

#include <vector>

#include "bindings/auto/3d/bounds.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/StructConversions.h"

namespace {

using binding::Binding;
using binding::Form;

// A live object of `luaClass` at `index`. nil passes the object test as a
// null pointer, but no engine call takes a null box, so it does not read.
template <class T>
T* liveObjectAt(lua_State* L, int index, const char* luaClass) {
    T* object = nullptr;
    if (!read_usertype_from_lua(L, index, luaClass, &object)) return nullptr;
    return object;
}

bool vec3At(lua_State* L, int index, veng::Vec3* out) { return read_vec3_from_lua(L, index, out); }

template <class T>
int pushOwned(lua_State* L, T* object) {
    tolua_pushusertype(L, object, binding::LuaClass<T>::name);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

}  // namespace

// ---- cc.AABB

int lua_veng_3d_AABB_constructor(lua_State* L) {
    static constexpr Binding b{"cc.AABB:AABB", "lua_veng_3d_AABB_constructor", Form::New, false, 0};
    const int argc = lua_gettop(L) - 1;
    veng::Vec3 min, max;
    if (argc == 2 && vec3At(L, 2, &min) && vec3At(L, 3, &max)) return pushOwned(L, new veng::AABB(min, max));
    if (argc == 0) return pushOwned(L, new veng::AABB());
    binding::raise_wrong_count(L, b, argc);
}

// ---- cc.OBB

int lua_veng_3d_OBB_constructor(lua_State* L) {
    static constexpr Binding b{"cc.OBB:OBB", "lua_veng_3d_OBB_constructor", Form::New, false, 2};
    const int argc = lua_gettop(L) - 1;
    if (argc == 1) {
        if (auto* box = liveObjectAt<veng::AABB>(L, 2, "cc.AABB")) return pushOwned(L, new veng::OBB(*box));
    } else if (argc == 0) {
        return pushOwned(L, new veng::OBB());
    }
    // (vertices, count): the vertices are a "cc.Vec3" array, which never reads.
    binding::raise_wrong_count(L, b, argc);
}

// The eight corners, then what items 9 and on of the table held as vectors
// ((0, 0, 0) for nil). The engine always writes eight corners, so a shorter
// table gets the first ones of its own eight.
int lua_veng_3d_OBB_getCorners(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.OBB", "lua_veng_3d_OBB_", getCorners, 1);
    auto* self = binding::checked_self<veng::OBB>(L, b);
    binding::check_count(L, b);
    // Only a table has items to read: anything else counts as empty.
    const int n = lua_istable(L, 2) ? static_cast<int>(lua_objlen(L, 2)) : 0;
    if (n == 0) binding::raise_empty_table(L);
    std::vector<veng::Vec3> corners(static_cast<size_t>(n < 8 ? 8 : n));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, 2, i);
        if (!lua_isnil(L, -1)) vec3At(L, -1, &corners[static_cast<size_t>(i - 1)]);
        lua_pop(L, 1);
    }
    self->getCorners(corners.data());
    lua_createtable(L, n, 0);
    for (int i = 1; i <= n; ++i) {
        push_vec3_to_lua(L, corners[static_cast<size_t>(i - 1)]);
        lua_rawseti(L, -2, i);
    }
    return 1;
}

// ---- cc.Ray

int lua_veng_3d_Ray_constructor(lua_State* L) {
    static constexpr Binding b{"cc.Ray:Ray", "lua_veng_3d_Ray_constructor", Form::New, false, 0};
    const int argc = lua_gettop(L) - 1;
    veng::Vec3 origin, direction;
    if (argc == 2 && vec3At(L, 2, &origin) && vec3At(L, 3, &direction))
        return pushOwned(L, new veng::Ray(origin, direction));
    if (argc == 0) return pushOwned(L, new veng::Ray());
    binding::raise_wrong_count(L, b, argc);
}
