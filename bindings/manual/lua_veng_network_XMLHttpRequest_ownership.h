#pragma once
// How Lua lets go of a cc.XMLHttpRequest: never by itself. The object is
// reference counted and goes with its last release, never a collector (the
// client or a pending reply may still hold it).

#include "bindings/manual/LuaMinXmlHttpRequest.h"
#include "runtime/ToluaStyle.h"

namespace binding {

template <>
struct LuaOwnership<LuaMinXmlHttpRequest> : FreedByLastRelease {};

}  // namespace binding
