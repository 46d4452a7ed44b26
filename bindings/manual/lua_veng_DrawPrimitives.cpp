#include "bindings/manual/lua_veng_DrawPrimitives.h"

// The immediate-mode drawing functions are not bound yet: the table exists
// and is empty.
void lua_veng_DrawPrimitives_register(lua_State* /*L*/) {}
