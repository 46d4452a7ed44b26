// What the descriptions of "CCArray" and "CCString" name besides the
// runtime's tolua-style engine calls.
#pragma once

#include "engine/deprecated/String.h"
#include "runtime/LuaClass.h"
#include "runtime/ToluaEngineCalls.h"

namespace deprecated_containers {

// String members test their object as a constant string, which every
// "CCString" object is.
struct ConstString : veng::__String {};

}  // namespace deprecated_containers

BINDING_LUA_CLASS(deprecated_containers::ConstString, "const CCString", true);
