// The hand-written half of the builder module: the cc.CCBProxy class, "load"
// on cc.CCBReader and "setCallFuncForLuaCallbackNamed" on
// cc.CCBAnimationManager. The module entry (generated) registers the
// generated classes first, then declares cc.CCBProxy, then sets the two
// methods (lua_veng_builder_add_manual, generated from the descriptions'
// fields tables, which bindings/auto/builder/additions.h declares).
#pragma once

#include "runtime/LuaClass.h"

struct lua_State;
class CCBProxy;

BINDING_LUA_CLASS(CCBProxy, "cc.CCBProxy", true);

int lua_veng_builder_CCBProxy_create(lua_State* L);
int lua_veng_builder_CCBProxy_createCCBReader(lua_State* L);
int lua_veng_builder_CCBProxy_readCCBFromFile(lua_State* L);
int lua_veng_builder_CCBProxy_getNodeTypeName(lua_State* L);
int lua_veng_builder_CCBProxy_setCallback(lua_State* L);

// Declares "cc.CCBProxy" (base "cc.Layer") in the "cc" table; its run-time
// type is recorded, its plain name is not. Returns 1.
int lua_veng_builder_CCBProxy_define_class(lua_State* L);
