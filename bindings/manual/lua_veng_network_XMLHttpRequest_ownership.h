#pragma once
// How Lua lets go of a cc.XMLHttpRequest: the object is reference counted,
// so its last release frees it, never a collector (the client or a pending
// reply may still hold it).

#include "bindings/manual/LuaMinXmlHttpRequest.h"
#include "runtime/ToluaStyle.h"

namespace binding {

template <>
struct LuaOwnership<LuaMinXmlHttpRequest> {
    static const char* refusal(LuaMinXmlHttpRequest*) { return "freed by its last release"; }
    static void destroy(lua_State*, LuaMinXmlHttpRequest*) {}
};

}  // namespace binding
