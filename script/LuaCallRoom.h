// The C stack the script host asks of a call into Lua, wherever the call
// comes from: a delivery of the engine's, or a library function of Lua's
// that runs a script's function from C (LibraryNesting.h).
#pragma once

#include <cstddef>

#include "engine/base/StackRoom.h"

namespace script_room {

// A call into Lua may start a walk (its handler adds, removes or draws a
// chain of nodes), and a walk calls into Lua again at its nodes' events:
// so a call is refused when the room left is less than two of the deepest
// walks and the calls into and out of Lua around them: one walk its handler
// may start, and one the message handler of a call refused at that walk's
// bottom may start. The reserves (StackRoom.h) fit 200 nested calls with
// both in a stack of the usual 8 MiB.
constexpr size_t kLeastRoom = 2 * (veng::kDeepestWalk + veng::kCallRoom);
// A refusal runs its message handler only with room for one walk.
constexpr size_t kLeastRefusalRoom = veng::kDeepestWalk + veng::kCallRoom;
// Lua that a library function runs from C gets the room a delivery gets,
// less a share of the calls' room, so that the deepest delivery allowed can
// still sort with a comparator or replace through a function once.
constexpr size_t kLeastLibraryRoom = kLeastRoom - veng::kCallRoom / 2;

}  // namespace script_room
