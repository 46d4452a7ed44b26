#include "bindings/manual/lua_veng_physics3d_manual.h"

#include <tolua++.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bindings/auto/physics3d/additions.h"
#include "bindings/auto/physics3d/bodies_shapes.h"
#include "bindings/auto/physics3d/world_component.h"
#include "bindings/manual/lua_veng_physics3d_records.h"
#include "engine/physics3d/Physics3DComponent.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "script/LuaStack.h"
#include "script/ScriptHandlerMgr.h"

namespace {

using binding::Binding;
using binding::Form;

// A zero rotation, which the engine takes as none.
const veng::Quaternion kNoRotation(0, 0, 0, 0);

// "new" of a world or body: the object, autoreleased; nil when it has no
// Bullet object (Bullet's module did not load), as a creator gives nil for
// values it refuses.
template <class T, class Native>
int newOverBullet(lua_State* L, const Binding& b, Native* (T::*native)() const) {
    return binding::call(L, b, [&](binding::Call& c) {
        return c.list<>([&]() -> T* {
            auto* made = new T();
            if (!(made->*native)()) {
                made->release();
                return nullptr;
            }
            made->autorelease();
            return made;
        });
    });
}

}  // namespace

// ---- cc.Physics3DComponent

// (), (object), (object, translation) or (object, translation, rotation);
// an argument that does not read gives the count error.
int lua_veng_physics3d_Physics3DComponent_create(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DComponent:create", "lua_veng_physics3d_Physics3DComponent_create",
                               Form::StaticOverloaded, false, 0};
    const int argc = binding::argument_count(L);
    veng::Physics3DComponent* component = nullptr;
    bool made = false;
    {
        veng::Physics3DObject* object = nullptr;
        veng::Vec3 translation;
        veng::Quaternion rotation = kNoRotation;
        if (argc == 0) {
            component = veng::Physics3DComponent::create();
            made = true;
        } else if (argc <= 3 && read_usertype_from_lua(L, 2, "cc.Physics3DObject", &object) &&
                   (argc < 2 || read_vec3_from_lua(L, 3, &translation)) &&
                   (argc < 3 || read_quaternion_from_lua(L, 4, &rotation))) {
            component = veng::Physics3DComponent::create(object, translation, rotation);
            made = true;
        }
    }
    if (!made) binding::raise_wrong_count(L, b, argc);
    binding::push_result(L, component);
    return 1;
}

// ---- cc.Physics3DRigidBody

int lua_veng_physics3d_Physics3DRigidBody_constructor(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DRigidBody:Physics3DRigidBody",
                               "lua_veng_physics3d_Physics3DRigidBody_constructor", Form::New, true, 0};
    return newOverBullet(L, b, &veng::Physics3DRigidBody::getRigidBody);
}

int lua_veng_physics3d_Physics3DRigidBody_create(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DRigidBody:create", "lua_veng_physics3d_Physics3DRigidBody_create",
                               Form::Static, true, 1};
    binding::check_count(L, b);
    return binding::read_then_call(L, b, 1, [&] {
        veng::Physics3DRigidBodyDes description;
        if (!read_physics3d_rigid_body_des_from_lua(L, 2, &description, b.luaName)) return false;
        binding::push_result(L, veng::Physics3DRigidBody::create(&description));
        return true;
    });
}

// ---- cc.Physics3DWorld

int lua_veng_physics3d_Physics3DWorld_constructor(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DWorld:Physics3DWorld",
                               "lua_veng_physics3d_Physics3DWorld_constructor", Form::New, true, 0};
    return newOverBullet(L, b, &veng::Physics3DWorld::getDynamicsWorld);
}

// ---- cc.PhysicsSprite3D

// (model, description[, translation[, rotation]]).
int lua_veng_physics3d_PhysicsSprite3D_create(lua_State* L) {
    static constexpr Binding b{"cc.PhysicsSprite3D:create", "lua_veng_physics3d_PhysicsSprite3D_create",
                               Form::Static, true, 2};
    binding::check_count(L, b, 4);
    const int argc = binding::argument_count(L);
    return binding::read_then_call(L, b, 1, [&] {
        bool read = true;
        std::string model;
        veng::Physics3DRigidBodyDes description;
        veng::Vec3 translation;
        veng::Quaternion rotation = kNoRotation;
        read = read_string_from_lua(L, 2, &model, b.luaName) && read;
        read = read_physics3d_rigid_body_des_from_lua(L, 3, &description, b.luaName) && read;
        if (argc >= 3) read = read_vec3_from_lua(L, 4, &translation, b.luaName) && read;
        if (argc >= 4) read = read_quaternion_from_lua(L, 5, &rotation, b.luaName) && read;
        if (read)
            binding::push_result(L,
                                 veng::PhysicsSprite3D::create(model, &description, translation, rotation));
        return read;
    });
}

// ---- cc.Physics3DShape

// (points, count). A count beyond the points given is refused: the engine
// would read past them.
int lua_veng_physics3d_Physics3DShape_createMesh(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DShape:createMesh", "lua_veng_physics3d_Physics3DShape_createMesh",
                               Form::Static, true, 2};
    binding::check_count(L, b);
    return binding::read_then_call(L, b, 1, [&] {
        bool read = true;
        std::vector<veng::Vec3> points;
        std::int32_t count = 0;
        read = read_vec3_vector_from_lua(L, 2, &points, b.luaName) && read;
        read = read_int32_from_lua(L, 3, &count, b.luaName) && read;
        read = read && (count <= 0 || static_cast<std::size_t>(count) <= points.size());
        if (read)
            binding::push_result(
                L, veng::Physics3DShape::createMesh(points.empty() ? nullptr : points.data(), count));
        return read;
    });
}

// (width, length, heights, scale, min, max, floats, flip[, diamond]). A
// grid with more cells than heights given is refused.
int lua_veng_physics3d_Physics3DShape_createHeightfield(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DShape:createHeightfield",
                               "lua_veng_physics3d_Physics3DShape_createHeightfield", Form::Static, true, 8};
    binding::check_count(L, b, 9);
    const int argc = binding::argument_count(L);
    return binding::read_then_call(L, b, 1, [&] {
        bool read = true;
        std::int32_t width = 0, length = 0;
        std::vector<float> heights;
        double scale = 0, minHeight = 0, maxHeight = 0;
        bool useFloats = false, flip = false, diamond = false;
        read = read_int32_from_lua(L, 2, &width, b.luaName) && read;
        read = read_int32_from_lua(L, 3, &length, b.luaName) && read;
        read = read_float_vector_from_lua(L, 4, &heights, b.luaName) && read;
        read = read_number_from_lua(L, 5, &scale, b.luaName) && read;
        read = read_number_from_lua(L, 6, &minHeight, b.luaName) && read;
        read = read_number_from_lua(L, 7, &maxHeight, b.luaName) && read;
        read = read_bool_from_lua(L, 8, &useFloats, b.luaName) && read;
        read = read_bool_from_lua(L, 9, &flip, b.luaName) && read;
        if (argc == 9) read = read_bool_from_lua(L, 10, &diamond, b.luaName) && read;
        if (read && width > 0 && length > 0)
            read = static_cast<std::int64_t>(width) * length <= static_cast<std::int64_t>(heights.size());
        if (read)
            binding::push_result(L, veng::Physics3DShape::createHeightfield(
                                        width, length, heights.empty() ? nullptr : heights.data(),
                                        static_cast<float>(scale), static_cast<float>(minHeight),
                                        static_cast<float>(maxHeight), useFloats, flip, diamond));
        return read;
    });
}

// ({{shape, matrix}, ...}): an item that is not a table is skipped; a child
// without a usable shape or matrix keeps the previous child's. Never
// raises for its contents.
int lua_veng_physics3d_Physics3DShape_createCompoundShape(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DShape:createCompoundShape",
                               "lua_veng_physics3d_Physics3DShape_createCompoundShape", Form::Static, true,
                               1};
    binding::check_count(L, b);
    std::vector<std::pair<veng::Physics3DShape*, veng::Mat4>> children;
    if (lua_istable(L, 2)) {
        veng::Physics3DShape* shape = nullptr;
        veng::Mat4 matrix;
        const int count = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, 2, i);
            if (lua_istable(L, -1)) {
                lua_rawgeti(L, -1, 1);
                if (check_lua_usertype(L, lua_gettop(L), "cc.Physics3DShape", 0))
                    shape = static_cast<veng::Physics3DShape*>(tolua_tousertype(L, -1, nullptr));
                lua_pop(L, 1);
                lua_rawgeti(L, -1, 2);
                read_mat4_from_lua(L, lua_gettop(L), &matrix, b.luaName);
                lua_pop(L, 1);
                children.emplace_back(shape, matrix);
            }
            lua_pop(L, 1);
        }
    }
    binding::push_result(L, veng::Physics3DShape::createCompoundShape(children));
    return 1;
}

// ---- cc.Physics3DWorld

int lua_veng_physics3d_Physics3DWorld_rayCast(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DWorld:rayCast", "lua_veng_physics3d_Physics3DWorld_rayCast",
                               Form::Method, true, 3};
    auto* self = binding::checked_self_and_count<veng::Physics3DWorld>(L, b);
    return binding::read_then_call(L, b, 2, [&] {
        bool read = true;
        veng::Vec3 start, end;
        veng::Physics3DWorld::HitResult hit;
        read = read_vec3_from_lua(L, 2, &start, b.luaName) && read;
        read = read_vec3_from_lua(L, 3, &end, b.luaName) && read;
        read = read_physics3d_hit_result_from_lua(L, 4, &hit, b.luaName) && read;
        if (read) {
            const bool found = self->rayCast(start, end, &hit);
            lua_pushboolean(L, found ? 1 : 0);
            push_physics3d_hit_result_to_lua(L, hit);
        }
        return read;
    });
}

// ---- cc.Physics3DObject

// (handler): any value; only a function is ever called. Returns nothing.
int lua_veng_physics3d_Physics3DObject_setCollisionCallback(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DObject:setCollisionCallback",
                               "lua_veng_physics3d_Physics3DObject_setCollisionCallback", Form::Method, true,
                               1};
    auto* self = binding::checked_self_and_count<veng::Physics3DObject>(L, b);
    using Callback = lua_veng_physics3d_Physics3DObject_setCollisionCallback_callback;
    ScriptHandlerMgr* registry = &ScriptHandlerMgr::of(L);
    // The callback replaced lets go of its function.
    if (const Callback* previous = self->getCollisionCallback().target<Callback>())
        registry->dropHandler(self, previous->kind);
    const int kind = registry->allocateCustomKind(self, LuaHandler::store(L, 2));
    self->setCollisionCallback(Callback{self, kind});
    return 0;
}

void lua_veng_physics3d_Physics3DObject_setCollisionCallback_callback::operator()(
    const veng::Physics3DCollisionInfo& info) const {
    // The registry owns the handler; the call uses nothing of it afterwards.
    const LuaHandler* handler = ScriptHandlerMgr::filed(object, kind);
    if (!handler) return;
    push_physics3d_collision_info_to_lua(handler->state(), info);
    handler->call(1);
}

// Only nil passes for the points ("cc.Vec3" is no class scripts can hand
// over); a positive count without points is refused, as the engine would
// read them.
int lua_veng_physics3d_Physics3DShape_createConvexHull(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DShape:createConvexHull",
                               "lua_veng_physics3d_Physics3DShape_createConvexHull", Form::Static, true, 2};
    binding::check_count(L, b);
    return binding::read_then_call(L, b, 1, [&] {
        bool read = true;
        std::int32_t count = 0;
        read = check_lua_usertype(L, 2, "cc.Vec3", 0) && read;
        read = read_int32_from_lua(L, 3, &count, b.luaName) && read;
        read = read && count <= 0;
        if (read) binding::push_result(L, veng::Physics3DShape::createConvexHull(nullptr, count));
        return read;
    });
}
