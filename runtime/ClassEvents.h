// The checked class events. The host replaces tolua++'s __index, __newindex
// and __gc of every class by checked entries that raise on arguments the
// library would read outside the stack or through a non-object, and
// otherwise behave as the library's; __newindex also stores a value assigned
// to a class table in that table (the library would recurse without end),
// and keeps the peer mirror in step with the peer the library makes on an
// object's first field (TwinMetatables.h). The operators and the call
// (__call, __add, __sub, __mul, __div, __lt, __le, __eq), which run a
// class's own function from C, and __index and __newindex ask for the stack
// room of the deepest walk first, as every entry from a script does
// (EntryRoom.h); __gc does not, as a refused collector would leave its
// object for good. tolua.inherit and tolua.cast are checked too.
#pragma once

#include <tolua++.h>

// Puts the checked entries in place of the library's handlers in every class
// metatable of the state (or in the class `luaClass` and its const twin).
// Safe to call again; classes already checked are left alone.
void toluafix_guard_classes(lua_State* L);
void toluafix_guard_class(lua_State* L, const char* luaClass);

// Sets the events the library sets on a new class metatable, in its order,
// on the new metatable at the top of the stack, each as what guarding it
// leaves: the metatable then holds what tolua_classevents and a guard would
// leave it, each key at the same place in its hash (pairs() lists them as it
// would have in this state), without the library's handlers being set and
// replaced. False, setting nothing, where the library has not opened.
bool toluafix_set_class_events(lua_State* L);

// Replaces tolua.inherit, which stores into the second value from the top
// without looking at it, and tolua.cast, which trusts the name and the
// object: a cast gives nil unless the object truly is of the named class or
// one derived from it. Does nothing where tolua++ has not opened, or twice.
void toluafix_check_tolua_functions(lua_State* L);
