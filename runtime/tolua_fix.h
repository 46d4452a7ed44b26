// Integer identities between Lua and native code, and what the script host
// builds on tolua++: the reference maps (object ids, ReferenceMaps.h), the
// function store (function ids, FunctionStore.h), the tolua additions
// (ToluaAdditions.h), and the checked class events (ClassEvents.h) with the
// twin metatables and the peer mirror (TwinMetatables.h). Code outside the
// runtime includes this header; the runtime's own files include the one
// they use.
#pragma once

#include "runtime/ClassEvents.h"
#include "runtime/FunctionStore.h"
#include "runtime/ReferenceMaps.h"
#include "runtime/ToluaAdditions.h"
#include "runtime/TwinMetatables.h"
