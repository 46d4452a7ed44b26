// tolua++ declares every class with a const twin beside it, registered
// under "const " and the class's name: the runtime makes both metatables
// (ClassMetatables.h) and guards both (ClassEvents.h) by that name.
#pragma once

#include <tolua++.h>

namespace binding {

// Pushes the name of the const twin of `luaClass` ("const <luaClass>").
void push_const_class_name(lua_State* L, const char* luaClass);

}  // namespace binding
