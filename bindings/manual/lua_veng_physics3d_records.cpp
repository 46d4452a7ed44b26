/*
 * Carries the 3-D physics records between C++ structs and Lua tables, one named field at a time.
 * Readers fetch a field, convert it into the caller's record and pop it before fetching the next,
 * passing the caller's holds on for the object fields. Pushers build a fresh table and fill it
 * while it stays on top, so a caller finds a single new value there. The collision record nests
 * this: its list is made of tables from the point pusher.
 */
#include "bindings/manual/lua_veng_physics3d_records.h"

#include <tolua++.h>

#include <utility>

#include "bindings/auto/lua_class_names.h"
#include "engine/physics3d/Physics3DShape.h"
#include "runtime/CallHolds.h"
#include "runtime/conversions/LuaSlots.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/tolua_fix.h"

namespace {

// An object of T's Lua class (or a derived class) in the slot, held by
// `holds` (nothing holds it without); null for any other value, nil
// included.
template <class T>
T* objectOrNone(lua_State* L, int index, binding::ReadHolds* holds) {
    // The object read needs holds by reference, so this empty one serves when the caller has none.
    // It ends with this function, and whatever it held is let go before the pointer is used.
    binding::ReadHolds none;
    T* object = nullptr;
    take_object_from_lua(L, index, &object, holds ? *holds : none);
    return object;
}

// Sets t[key] (t on top) to the object. A class no registration declares
// pushes nothing: the field is nil.
void setObjectField(lua_State* L, const char* key, veng::Physics3DObject* object) {
    push_object_to_lua(L, "cc.Physics3DObject", object);
    lua_setfield(L, -2, key);
}

// Sets t[key] (t on top) to the vector.
void setVec3Field(lua_State* L, const char* key, const veng::Vec3& value) {
    push_vec3_to_lua(L, value);
    lua_setfield(L, -2, key);
}

// Reads t[key] (t at `table`) with `read` while the field is on top.
template <class F>
void withField(lua_State* L, int table, const char* key, F&& read) {
    // The fetch can run an __index metamethod. The field's slot goes to `read` as an absolute
    // index, and the single pop relies on `read` leaving the stack level.
    lua_getfield(L, table, key);
    read(lua_gettop(L));
    lua_pop(L, 1);
}

}  // namespace

bool read_physics3d_rigid_body_des_from_lua(lua_State* L, int lo, veng::Physics3DRigidBodyDes* outValue,
                                            const char*, binding::ReadHolds* holds) {
    if (!L || !outValue || !lua_istable(L, lo)) return false;
    // A relative slot such as -1 would point at the fetched field once one is pushed.
    const int table = luaconv::absolute_slot(L, lo);
    withField(L, table, "mass", [&](int field) {
        // A numeric string counts too: "2.5" gives 2.5, while a table or boolean gives 0.
        outValue->mass = lua_isnil(L, field) ? 0.f : static_cast<float>(lua_tonumber(L, field));
    });
    withField(L, table, "localInertia", [&](int field) {
        outValue->localInertia = veng::Vec3();
        if (lua_istable(L, field)) read_vec3_from_lua(L, field, &outValue->localInertia);
    });
    withField(L, table, "shape", [&](int field) {
        outValue->shape = objectOrNone<veng::Physics3DShape>(L, field, holds);
    });
    withField(L, table, "originalTransform", [&](int field) {
        // A table is read over the present matrix with no reset first, so whatever the read leaves
        // unwritten stays.
        if (lua_istable(L, field))
            read_mat4_from_lua(L, field, &outValue->originalTransform);
        else
            outValue->originalTransform = veng::Mat4();
    });
    withField(L, table, "disableSleep",
              [&](int field) { outValue->disableSleep = !lua_isnil(L, field) && lua_toboolean(L, field); });
    return true;
}

bool read_physics3d_hit_result_from_lua(lua_State* L, int lo, veng::Physics3DWorld::HitResult* outValue,
                                        const char*, binding::ReadHolds* holds) {
    if (!L || !outValue) return false;
    // Succeeding here lets rayCast take nil in this place, as the engine fills the record itself.
    if (!lua_istable(L, lo)) return true;
    const int table = luaconv::absolute_slot(L, lo);
    for (auto field : {std::make_pair("hitPosition", &outValue->hitPosition),
                       std::make_pair("hitNormal", &outValue->hitNormal)}) {
        withField(L, table, field.first, [&](int slot) {
            *field.second = veng::Vec3();
            if (lua_istable(L, slot)) read_vec3_from_lua(L, slot, field.second);
        });
    }
    withField(L, table, "hitObj", [&](int slot) {
        outValue->hitObj = objectOrNone<veng::Physics3DObject>(L, slot, holds);
    });
    return true;
}

void push_physics3d_hit_result_to_lua(lua_State* L, const veng::Physics3DWorld::HitResult& value) {
    if (!L) return;
    // The result goes into a new table; one that a script gave to rayCast is not written back to.
    lua_newtable(L);
    setVec3Field(L, "hitPosition", value.hitPosition);
    setVec3Field(L, "hitNormal", value.hitNormal);
    setObjectField(L, "hitObj", value.hitObj);
}

void push_physics3d_collision_point_to_lua(lua_State* L,
                                           const veng::Physics3DCollisionInfo::CollisionPoint& value) {
    if (!L) return;
    lua_newtable(L);
    setVec3Field(L, "localPositionOnA", value.localPositionOnA);
    setVec3Field(L, "worldPositionOnA", value.worldPositionOnA);
    setVec3Field(L, "localPositionOnB", value.localPositionOnB);
    setVec3Field(L, "worldPositionOnB", value.worldPositionOnB);
    setVec3Field(L, "worldNormalOnB", value.worldNormalOnB);
}

void push_physics3d_collision_info_to_lua(lua_State* L, const veng::Physics3DCollisionInfo& value) {
    if (!L) return;
    lua_newtable(L);
    setObjectField(L, "objA", value.objA);
    setObjectField(L, "objB", value.objB);
    if (value.collisionPointList.empty()) {
        // Both branches push one value for the setfield below. Storing nil leaves the key absent,
        // so a script must test it before walking the list.
        lua_pushnil(L);
    } else {
        lua_createtable(L, static_cast<int>(value.collisionPointList.size()), 0);
        int index = 1;
        for (const auto& point : value.collisionPointList) {
            push_physics3d_collision_point_to_lua(L, point);
            // Pops the point into the list beneath it; three points land at 1, 2 and 3.
            lua_rawseti(L, -2, index++);
        }
    }
    lua_setfield(L, -2, "collisionPointList");
}
