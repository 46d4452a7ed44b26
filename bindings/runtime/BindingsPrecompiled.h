// The headers the binding sources parse, precompiled once for each library
// of bindings and for the script host: the binding runtime over Lua and the
// engine. A source still includes what it uses.
#pragma once

#include "lua.hpp"

#include "bindings/runtime/BindingFrame.h"
#include "engine/veng.h"
#include "script/LuaEngine.h"
