// Object ids: an engine object pushed to Lua is recorded under its object id
// in "toluafix_refid_ptr_mapping" (native pointer) and
// "toluafix_refid_type_mapping" (Lua class). Its userdata is kept alive by
// "tolua_value_root" until the engine reports the object gone; then the
// userdata's pointer is set to null, so tolua.isnull answers true.
#pragma once

#include <tolua++.h>

namespace veng {
class Ref;
}

// Creates the three "toluafix_" registry tables (objects' pointers, their
// classes, and the function store's functions), each empty.
void toluafix_open_maps(lua_State* L);

// Pushes `object` under its most derived registered Lua class (`typeName` as
// the default) and returns 0; pushes nil and returns -1 when the object or
// `luaId` is null, or when the class is not registered. The first push copies
// `objectId` into *luaId and records the object in the maps (also for an
// unregistered class). The object is not retained. Exactly one value is
// pushed in every case.
int toluafix_push_ref_object(lua_State* L, int objectId, int* luaId, veng::Ref* object, const char* typeName);

// Forgets the object recorded under `luaId`: 0 done; -1 id 0 or no class
// recorded; -2 no entry; -3 never boxed.
int toluafix_remove_ref_object(lua_State* L, int luaId);
