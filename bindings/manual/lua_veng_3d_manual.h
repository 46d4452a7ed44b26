// The hand-written additions of the 3D module: Sprite3D's two-number
// setBlendFunc, getAABB and createAsync, Terrain's create and getHeight,
// and Bundle3D's getTrianglesList.
#pragma once

#include <memory>

#include "runtime/LuaHandler.h"

struct lua_State;

namespace veng {
class Sprite3D;
}

// Adds the methods to their generated classes; 0 at once for a null state.
int lua_veng_3d_add_manual(lua_State* L);
int lua_veng_3d_Sprite3D_add_methods(lua_State* L);
int lua_veng_3d_Terrain_add_methods(lua_State* L);

// What createAsync hands the engine: on its one call it gives the handler
// the sprite (nil when the model did not load), then releases the handler.
struct lua_veng_3d_Sprite3D_createAsync_callback {
    std::shared_ptr<LuaHandler> handler;
    void operator()(veng::Sprite3D* sprite, void* param) const;
};
