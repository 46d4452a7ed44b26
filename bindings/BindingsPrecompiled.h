// The headers the binding sources parse, precompiled once for each library
// of bindings and for the script host: the binding runtime over Lua and the
// engine. A source still includes what it uses.
#pragma once

#include "lua.hpp"

#include "engine/veng.h"
#include "runtime/BindingFrame.h"
#include "script/LuaEngine.h"
