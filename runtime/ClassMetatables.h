// A class's two metatables (its own and its const twin), made at their final
// size before tolua++ declares the class, with their tables of supers.
//
// tolua++ starts each metatable empty and grows it key by key, so a class's
// events, methods and fields rehash it several times over; across the
// hundreds of classes registered at launch that rehashing is most of what
// declaring a class costs. Made here first, at the size they end with, the
// library finds them and only adds what it adds to any class: what the
// tables and the registry hold afterwards is the same. Their class events
// are set as the checked entries that guarding them would leave, so the
// library's handlers are not set only to be replaced.
#pragma once

#include <tolua++.h>

namespace binding {

// Makes the metatables of `luaClass` as tolua++ would (the registry maps
// the name to the table and the table to the name; the table holds the
// library's class events, already guarded: ClassEvents.h), sized for what
// the class's declaration adds: its `methods`, its C variables (kept in two
// tables, .get and .set) and its collector, which the const twin gets too.
// Their tables of supers are made at the size the declaration with
// `luaBase` (null or empty for none) gives them. A class of which either
// metatable exists already is left to the library. Needs tolua++ opened.
// True when it made both metatables with guarded events; otherwise the
// class still needs its guard.
bool make_class_metatables(lua_State* L, const char* luaClass, const char* luaBase, int methods,
                           bool hasVariables, bool hasCollector);

}  // namespace binding
