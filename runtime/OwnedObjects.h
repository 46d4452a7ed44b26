// Objects that Lua owns and destroys: the check every collector makes, and
// how a userdata forgets an object destroyed from Lua.
#pragma once

struct lua_State;

namespace binding {

// For a class's ".collector", which tolua++ runs on its objects and a script
// can call as well: the object in argument 1 when it is a live object of
// `luaClass` (or a class derived from it); null when the userdata of the
// class holds no object any more. Raises tolua's argument error for any other
// value. A collector that destroys the object makes its userdata forget it
// first (forget_deleted_object), so nothing is destroyed twice or used after.
void* collected_object(lua_State* L, const char* luaClass);

// Makes the userdata at `index` (holding `object`) forget it once the native
// object is deleted from Lua: later calls see a null self, a new object at the
// same address gets a fresh userdata, and tolua++'s collector no longer runs
// for it.
void forget_deleted_object(lua_State* L, int index, void* object);
// The same for the userdata that Lua holds for `object` of `luaClass`, if any.
void forget_object_of_class(lua_State* L, const char* luaClass, void* object);

}  // namespace binding
