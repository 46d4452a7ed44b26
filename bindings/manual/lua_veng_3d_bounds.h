// cc.AABB, cc.OBB and cc.Ray: the 3-D bounding volumes as plain Lua classes
// without a base. Objects made by "new" are Lua's, destroyed by each
// class's collector; a box the engine hands out (Sprite3D:getAABB) stays
// the engine's.
#pragma once

#include "runtime/LuaClass.h"

struct lua_State;

namespace veng {
class AABB;
class OBB;
class Ray;
}  // namespace veng

BINDING_LUA_CLASS(veng::AABB, "cc.AABB", true);
BINDING_LUA_CLASS(veng::OBB, "cc.OBB", true);
BINDING_LUA_CLASS(veng::Ray, "cc.Ray", true);

// Each registers its class in the module table that is open ("cc").
int lua_veng_3d_AABB_define_class(lua_State* L);
int lua_veng_3d_OBB_define_class(lua_State* L);
int lua_veng_3d_Ray_define_class(lua_State* L);

int lua_veng_3d_AABB_collect(lua_State* L);
int lua_veng_3d_OBB_collect(lua_State* L);
int lua_veng_3d_Ray_collect(lua_State* L);

// The three classes in "cc", after the generated classes and the additions.
int lua_veng_3d_define_value_classes(lua_State* L);
