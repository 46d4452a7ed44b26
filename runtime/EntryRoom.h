// The stack room a call from a script into the engine checks on its way in.
//
// Any such call may start a walk over the tree of nodes (an addition enters
// a chain, a removal leaves and cleans it up, a frame draws it, a release
// frees it, a colour or a mask cascades down it), and a script can call
// from deep in the C stack: from the bottom of nested coroutines, or from a
// metamethod a reader runs. Each form of binding passes through one place
// that asks here first, so a call made without the room for the deepest
// walk is refused as the nesting bound refuses a call into Lua, with the
// same text, before it reads anything.
#pragma once

#include "engine/base/StackRoom.h"
#include "runtime/Messages.h"

namespace binding {

[[gnu::always_inline]] inline void check_entry_room(lua_State* L) {
    if (__builtin_expect(!veng::roomForWalk(), 0)) raise_nested_too_deep(L);
}

}  // namespace binding
