// The hand-written additions of the 3-D physics module: the creators of
// rigid bodies, components and physics sprites from description tables,
// the shape creators that take arrays, the world's rayCast and the physics
// objects' collision callback. The module's generated additions entry
// (lua_veng_physics3d_add_manual, bindings/auto/physics3d/additions.h) sets
// them.
#pragma once

struct lua_State;

namespace veng {
struct Physics3DCollisionInfo;
}

// What setCollisionCallback hands the engine: the object and the custom
// `kind` under which the handler registry holds the Lua function (an empty
// handler for none) until the object's end releases it. Each collision
// reaches the function as one table.
struct lua_veng_physics3d_Physics3DObject_setCollisionCallback_callback {
    const void* object;
    int kind;
    void operator()(const veng::Physics3DCollisionInfo& info) const;
};
