#pragma once
// How Lua lets go of a GLNode: never by itself. Its parent, the running scene
// or a pending frame may still hold the node, which goes with its last
// release, so the collector only checks its argument (a script calling it by
// hand on a live node must not free it).

#include "bindings/manual/GLNode.h"
#include "runtime/ToluaStyle.h"

namespace binding {

template <>
struct LuaOwnership<GLNode> : FreedByLastRelease {};

}  // namespace binding
