// Twin metatables and the peer mirror.
//
// Objects without peer fields whose class (and bases) have no C variables
// use a twin of their class's metatable whose __index is the class table, so
// a method is found as in a table; an object gets its class's own metatable,
// whose __index reads its peer, when it gets a peer, and the twin again when
// it loses it. Type tests and type names take the twin for the class. New
// objects pushed by tolua_push_usertype_ex start in the twin.
//
// The peer mirror is a table where Lua code can read every object's peer
// (tolua.setpeer) fast: peers[userdata] = peer, weak both ways, kept in step
// by tolua.setpeer, by the checked __newindex and by object removal.
#pragma once

#include <tolua++.h>

// Gives the object at `index` the metatable its peer calls for (anything
// else is left alone).
void toluafix_match_metatable(lua_State* L, int index);
// Pushes the twin of class `luaClass` once made (nil before, and for a class
// that has none).
void toluafix_push_direct_metatable(lua_State* L, const char* luaClass);
// Pushes the peer mirror. Returns false (pushing nothing) in a state that
// toluafix_open_tolua did not open.
bool toluafix_push_peer_index(lua_State* L);

// What the rest of the host's tolua code builds on.
namespace twin_metatables {

// Pushes the direct twin of the class metatable at `mtIndex`, made on first
// use; nil when the class does not qualify or the state has no peer mirror
// (without it, a peer's fields could not be found for the object moved back).
void pushDirectTwin(lua_State* L, int mtIndex);
// Pushes the class metatable whose twin is the table at `index`; nil when
// it is no twin.
void pushClassOfTwin(lua_State* L, int index);
// After the peer of the userdata at `index` changed: the mirror and the
// object's metatable brought in step with it.
void followPeer(lua_State* L, int index);
// Gives the state the peer mirror and the tolua.setpeer that keeps it;
// once tolua++ has opened, and once per state.
void openPeerIndex(lua_State* L);

// The checked __newindex of a class (ClassEvents.h): the library would
// recurse without end on a class table, and makes a peer on an object's
// first field, which the mirror must follow. Its upvalue is the library's
// own handler.
int checkedNewIndexEvent(lua_State* L);

}  // namespace twin_metatables
