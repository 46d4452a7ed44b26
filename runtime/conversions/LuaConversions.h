#pragma once
// Every conversion between Lua values and engine values that the bindings use.
//
// Conventions shared by all of them:
// - A reader takes (state, stack index, out value, function name) and returns
//   whether it read the slot. The function name is the calling binding's Lua
//   name, carried for its messages; readers report nothing and raise no Lua
//   error. A null state or out pointer gives false. Readers leave the stack
//   at the depth at which they found it.
// - A pusher pushes exactly one new value, a fresh table for a structure;
//   a null state pushes nothing.
// - Table fields have fixed names (x, y, width, height, r, g, b, a, ...),
//   arrays run from index 1.

#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/RecordConversions.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/conversions/ValueConversions.h"
