#include "bindings/manual/lua_veng_3d_bounds.h"

#include <tolua++.h>

#include <vector>

#include "bindings/auto/3d/bounds.h"
#include "engine/3d/BoundingVolumes.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaTypeNames.h"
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

// ---- fields: getters give fresh tables; setters act on exactly (object,
// value) and leave the member as it is for a value that is no table. Both
// do nothing for anything but a live object of the class.

template <class T, veng::Vec3 T::*member>
int getField(lua_State* L) {
    T* self = binding::self_of<T>(L);
    if (!self) return 0;
    push_vec3_to_lua(L, self->*member);
    return 1;
}

template <class T, veng::Vec3 T::*member>
int setField(lua_State* L) {
    T* self = binding::self_of<T>(L);
    if (self && lua_gettop(L) == 2) vec3At(L, 2, &(self->*member));
    return 0;
}

template <class T>
int defineValueClass(lua_State* L, const char* plainName, lua_CFunction collector,
                     const binding::Variable* fields, const luaL_Reg* methods) {
    const char* luaName = binding::LuaClass<T>::name;
    binding::declare_class(L, plainName, luaName, "", collector, methods, fields);
    record_lua_type<T>(L, plainName, luaName);
    return 1;
}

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

}  // namespace

int lua_veng_3d_AABB_collect(lua_State* L) { return binding::collect<veng::AABB>(L); }
int lua_veng_3d_OBB_collect(lua_State* L) { return binding::collect<veng::OBB>(L); }
int lua_veng_3d_Ray_collect(lua_State* L) { return binding::collect<veng::Ray>(L); }

int lua_veng_3d_AABB_define_class(lua_State* L) {
    static const luaL_Reg methods[] = {{"new", lua_veng_3d_AABB_constructor},
                                       {"reset", lua_veng_3d_AABB_reset},
                                       {"set", lua_veng_3d_AABB_set},
                                       {"transform", lua_veng_3d_AABB_transform},
                                       {"getCenter", lua_veng_3d_AABB_getCenter},
                                       {"isEmpty", lua_veng_3d_AABB_isEmpty},
                                       {"getCorners", lua_veng_3d_AABB_getCorners},
                                       {"updateMinMax", lua_veng_3d_AABB_updateMinMax},
                                       {"containPoint", lua_veng_3d_AABB_containPoint},
                                       {nullptr, nullptr}};
    using veng::AABB;
    static const binding::Variable fields[] = {
        {"_min", getField<AABB, &AABB::_min>, setField<AABB, &AABB::_min>},
        {"_max", getField<AABB, &AABB::_max>, setField<AABB, &AABB::_max>},
        {nullptr, nullptr, nullptr}};
    return defineValueClass<AABB>(L, "AABB", lua_veng_3d_AABB_collect, fields, methods);
}

int lua_veng_3d_OBB_define_class(lua_State* L) {
    static const luaL_Reg methods[] = {{"new", lua_veng_3d_OBB_constructor},
                                       {"reset", lua_veng_3d_OBB_reset},
                                       {"set", lua_veng_3d_OBB_set},
                                       {"transform", lua_veng_3d_OBB_transform},
                                       {"containPoint", lua_veng_3d_OBB_containPoint},
                                       {"intersects", lua_veng_3d_OBB_intersects},
                                       {"getCorners", lua_veng_3d_OBB_getCorners},
                                       {nullptr, nullptr}};
    using veng::OBB;
    static const binding::Variable fields[] = {
        {"_center", getField<OBB, &OBB::_center>, setField<OBB, &OBB::_center>},
        {"_xAxis", getField<OBB, &OBB::_xAxis>, setField<OBB, &OBB::_xAxis>},
        {"_yAxis", getField<OBB, &OBB::_yAxis>, setField<OBB, &OBB::_yAxis>},
        {"_zAxis", getField<OBB, &OBB::_zAxis>, setField<OBB, &OBB::_zAxis>},
        {"_extents", getField<OBB, &OBB::_extents>, setField<OBB, &OBB::_extents>},
        {nullptr, nullptr, nullptr}};
    return defineValueClass<OBB>(L, "OBB", lua_veng_3d_OBB_collect, fields, methods);
}

int lua_veng_3d_Ray_define_class(lua_State* L) {
    static const luaL_Reg methods[] = {{"new", lua_veng_3d_Ray_constructor},
                                       {"set", lua_veng_3d_Ray_set},
                                       {"transform", lua_veng_3d_Ray_transform},
                                       {"intersects", lua_veng_3d_Ray_intersects},
                                       {nullptr, nullptr}};
    using veng::Ray;
    static const binding::Variable fields[] = {
        {"_origin", getField<Ray, &Ray::_origin>, setField<Ray, &Ray::_origin>},
        {"_direction", getField<Ray, &Ray::_direction>, setField<Ray, &Ray::_direction>},
        {nullptr, nullptr, nullptr}};
    return defineValueClass<Ray>(L, "Ray", lua_veng_3d_Ray_collect, fields, methods);
}

int lua_veng_3d_define_value_classes(lua_State* L) {
    tolua_open(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    lua_veng_3d_AABB_define_class(L);
    lua_veng_3d_OBB_define_class(L);
    lua_veng_3d_Ray_define_class(L);
    tolua_endmodule(L);
    lua_pop(L, 1);
    return 0;
}
