// The hand-written additions of the 3D module: Sprite3D's two-number
// setBlendFunc, getAABB and createAsync, and Terrain's create and
// getHeight. The module's generated additions entry (lua_veng_3d_add_manual,
// bindings/auto/3d/additions.h) sets them, and Bundle3D's generated
// getTrianglesList.
#pragma once

#include <memory>

#include "runtime/LuaHandler.h"

struct lua_State;

namespace veng {
class Sprite3D;
}

// What createAsync hands the engine: on its one call it gives the handler
// the sprite (nil when the model did not load), then releases the handler.
struct lua_veng_3d_Sprite3D_createAsync_callback {
    std::shared_ptr<LuaHandler> handler;
    void operator()(veng::Sprite3D* sprite, void* param) const;
};
