// The functions of the table "cc.DrawPrimitives" (the engine's immediate-mode
// drawing), registered into the module that lua_veng_gl_define_classes opens.
#pragma once

#include <lua.hpp>

// Registers the table's functions, in their order, into the open tolua++
// module "DrawPrimitives".
void lua_veng_DrawPrimitives_register(lua_State* L);
