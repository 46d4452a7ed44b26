#include "bindings/manual/lua_veng_physics3d_manual.h"

#include <tolua++.h>

#include <cstdint>
#include <optional>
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
#include "runtime/conversions/StructConversions.h"
#include "script/ScriptHandlerMgr.h"

namespace {

using binding::Binding;
using binding::Form;

// The children of a compound shape (the table's items that are tables), each
// with the last shape and matrix read so far.
struct CompoundChildren {
    std::vector<std::pair<veng::Physics3DShape*, veng::Mat4>> items;
};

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

namespace binding {

// The rigid-body description and the ray cast's hit record, as their
// conversions read them (the hit record reads from any value).
BINDING_TABLE_ARG(veng::Physics3DRigidBodyDes, read_physics3d_rigid_body_des_from_lua);
BINDING_TABLE_ARG(veng::Physics3DWorld::HitResult, read_physics3d_hit_result_from_lua);

// Each shape is held from its read on: a metamethod of a later matrix may
// let go of it.
template <>
struct ArgOf<CompoundChildren> {
    CompoundChildren value;
    ReadHolds holds;
    bool read(lua_State* L, int index, const Binding& b) {
        if (!lua_istable(L, index)) return true;
        veng::Physics3DShape* shape = nullptr;
        veng::Mat4 matrix;
        const int count = static_cast<int>(lua_objlen(L, index));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, index, i);
            if (lua_istable(L, -1)) {
                lua_rawgeti(L, -1, 1);
                take_object_from_lua(L, -1, &shape, holds);
                lua_pop(L, 1);
                lua_rawgeti(L, -1, 2);
                read_mat4_from_lua(L, lua_gettop(L), &matrix, b.luaName);
                lua_pop(L, 1);
                value.items.emplace_back(shape, matrix);
            }
            lua_pop(L, 1);
        }
        return true;
    }
    CompoundChildren& get() { return value; }
};

}  // namespace binding

// ---- cc.Physics3DComponent

// (), (object), (object, translation) or (object, translation, rotation);
// an argument that does not read gives the count error.
int lua_veng_physics3d_Physics3DComponent_create(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DComponent:create", "lua_veng_physics3d_Physics3DComponent_create",
                               Form::StaticOverloaded, false, 0};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<>([] { return veng::Physics3DComponent::create(); }) ||
               c.list<veng::Physics3DObject*, std::optional<veng::Vec3>, std::optional<veng::Quaternion>>(
                   [](veng::Physics3DObject* object, std::optional<veng::Vec3> translation,
                      std::optional<veng::Quaternion> rotation) {
                       return veng::Physics3DComponent::create(object, translation.value_or(veng::Vec3()),
                                                               rotation.value_or(kNoRotation));
                   });
    });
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
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<veng::Physics3DRigidBodyDes>([](veng::Physics3DRigidBodyDes& description) {
            return veng::Physics3DRigidBody::create(&description);
        });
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
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::string, veng::Physics3DRigidBodyDes, std::optional<veng::Vec3>,
                      std::optional<veng::Quaternion>>(
            [](const std::string& model, veng::Physics3DRigidBodyDes& description,
               std::optional<veng::Vec3> translation, std::optional<veng::Quaternion> rotation) {
                return veng::PhysicsSprite3D::create(model, &description, translation.value_or(veng::Vec3()),
                                                     rotation.value_or(kNoRotation));
            });
    });
}

// ---- cc.Physics3DShape

// (points, count). A count beyond the points given is refused: the engine
// would read past them.
int lua_veng_physics3d_Physics3DShape_createMesh(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DShape:createMesh", "lua_veng_physics3d_Physics3DShape_createMesh",
                               Form::Static, true, 2};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::vector<veng::Vec3>, std::int32_t>(
            [&](std::vector<veng::Vec3>& points, std::int32_t count) -> veng::Physics3DShape* {
                if (count > 0 && static_cast<std::size_t>(count) > points.size()) {
                    c.refuse_values();
                    return nullptr;
                }
                return veng::Physics3DShape::createMesh(points.empty() ? nullptr : points.data(), count);
            });
    });
}

// (width, length, heights, scale, min, max, floats, flip[, diamond]). A
// grid with more cells than heights given is refused.
int lua_veng_physics3d_Physics3DShape_createHeightfield(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DShape:createHeightfield",
                               "lua_veng_physics3d_Physics3DShape_createHeightfield", Form::Static, true, 8};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::int32_t, std::int32_t, std::vector<float>, double, double, double, bool, bool,
                      std::optional<bool>>([&](std::int32_t width, std::int32_t length,
                                               std::vector<float>& heights, double scale, double minHeight,
                                               double maxHeight, bool useFloats, bool flip,
                                               std::optional<bool> diamond) -> veng::Physics3DShape* {
            if (width > 0 && length > 0 &&
                static_cast<std::int64_t>(width) * length > static_cast<std::int64_t>(heights.size())) {
                c.refuse_values();
                return nullptr;
            }
            return veng::Physics3DShape::createHeightfield(
                width, length, heights.empty() ? nullptr : heights.data(), static_cast<float>(scale),
                static_cast<float>(minHeight), static_cast<float>(maxHeight), useFloats, flip,
                diamond.value_or(false));
        });
    });
}

// ({{shape, matrix}, ...}): an item that is not a table is skipped; a child
// without a usable shape or matrix keeps the previous child's. Never
// raises for its contents.
int lua_veng_physics3d_Physics3DShape_createCompoundShape(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DShape:createCompoundShape",
                               "lua_veng_physics3d_Physics3DShape_createCompoundShape", Form::Static, true,
                               1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<CompoundChildren>([](const CompoundChildren& children) {
            return veng::Physics3DShape::createCompoundShape(children.items);
        });
    });
}

// ---- cc.Physics3DWorld

int lua_veng_physics3d_Physics3DWorld_rayCast(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DWorld:rayCast", "lua_veng_physics3d_Physics3DWorld_rayCast",
                               Form::Method, true, 3};
    return binding::method<veng::Physics3DWorld>(L, b, [](binding::Call& c, veng::Physics3DWorld* self) {
        return c.list<veng::Vec3, veng::Vec3, veng::Physics3DWorld::HitResult>(
            [&](const veng::Vec3& start, const veng::Vec3& end, veng::Physics3DWorld::HitResult& hit) {
                const bool found = self->rayCast(start, end, &hit);
                lua_pushboolean(c.L, found ? 1 : 0);
                push_physics3d_hit_result_to_lua(c.L, hit);
                return binding::Pushed{2};
            });
    });
}

// ---- cc.Physics3DObject

// (handler): any value; only a function is ever called. Returns nothing.
int lua_veng_physics3d_Physics3DObject_setCollisionCallback(lua_State* L) {
    static constexpr Binding b{"cc.Physics3DObject:setCollisionCallback",
                               "lua_veng_physics3d_Physics3DObject_setCollisionCallback", Form::Method, true,
                               1};
    return binding::method<veng::Physics3DObject, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, veng::Physics3DObject* self) {
            return c.list<LuaHandler>([&](LuaHandler& function) {
                using Callback = lua_veng_physics3d_Physics3DObject_setCollisionCallback_callback;
                ScriptHandlerMgr* registry = &ScriptHandlerMgr::of(c.L);
                // The callback replaced lets go of its function.
                if (const Callback* previous = self->getCollisionCallback().target<Callback>())
                    registry->dropHandler(self, previous->kind);
                const int kind = registry->allocateCustomKind(self, std::move(function));
                self->setCollisionCallback(Callback{self, kind});
            });
        });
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
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<binding::Nil, std::int32_t>(
            [&](binding::Nil, std::int32_t count) -> veng::Physics3DShape* {
                if (count > 0) {
                    c.refuse_values();
                    return nullptr;
                }
                return veng::Physics3DShape::createConvexHull(nullptr, count);
            });
    });
}
