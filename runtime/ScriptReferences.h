// The references to engine objects that a state's scripts hold.
//
// A script may release only what it holds: the references its own retain
// took, and those a binding handed it that no pool, parent or other owner
// holds (an image made for the caller, the reference an array gives up
// without releasing it). Any other release would give up a reference that
// the engine counts on (the dispatcher's for a listener, a parent's for its
// child, the autorelease pool's for a fresh object) and free the object
// while the engine still uses it, so the release binding refuses it and the
// object stays as it was. The counts live in the state's record
// (LuaRuntime::scriptReferences) and go when their object dies.
#pragma once

struct lua_State;

namespace veng {
class Ref;
}

namespace binding {

// One more reference to `object` (not null) that L's scripts hold.
void script_holds_reference(lua_State* L, veng::Ref* object);

// Takes one of the references that L's scripts hold to `object` (not null):
// false, with nothing changed, when they hold none. The caller then
// releases the object.
bool script_gives_up_reference(lua_State* L, veng::Ref* object);

}  // namespace binding
