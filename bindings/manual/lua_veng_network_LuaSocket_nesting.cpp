/*
 * Replaces the functions of socket.core that can run Lua from C with Lua closures that test for
 * room first. The C++ side loads one Lua chunk and passes it the room test, the module table and
 * the class metatables found in the registry. The chunk keeps the original functions as upvalues
 * and stores its wrappers in those same tables, so the classes must be registered beforehand, and
 * a second run would wrap the wrappers.
 */
#include "bindings/manual/lua_veng_network_LuaSocket_nesting.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "script/LibraryNesting.h"

namespace {

// The classes of socket objects socket.core registers, each with its own
// table of methods.
const char* const kSocketClasses[] = {"tcp{master}", "tcp{client}", "tcp{server}", "udp{unconnected}",
                                      "udp{connected}"};

// Each bounded function asks only when the call may run Lua, then calls
// LuaSocket's own as a tail call, so that its argument errors read as they
// did (see LibraryNesting.cpp).
const char kBoundedFunctions[] = R"lua(
local room, socket = ...
local classes = {select(3, ...)}
local error, type, select, getmetatable = error, type, select, getmetatable
local rawget, rawequal = rawget, rawequal
local socketSelect, protect, newtry = socket.select, socket.protect, socket.newtry
local overflow = 'C stack overflow'

-- Reading a list runs no Lua when it is nil, or an empty table without a
-- metatable.
local function mayRunLua(list)
  return type(list) == 'table' and (rawget(list, 1) ~= nil or getmetatable(list) ~= nil)
end

socket.select = function(...)
  local receive, send = ...
  if (mayRunLua(receive) or mayRunLua(send)) and not room() then error(overflow, 0) end
  return socketSelect(...)
end

socket.protect = function(...)
  local protected = protect(...)
  return function(...)
    if not room() then error(overflow, 0) end
    return protected(...)
  end
end

socket.newtry = function(...)
  local try = newtry(...)
  if (...) == nil then return try end
  return function(...)
    if not (...) and not room() then error(overflow, 0) end
    return try(...)
  end
end

for i = 1, #classes do
  local class = classes[i]
  local methods = rawget(class, '__index')
  local setoption = type(methods) == 'table' and rawget(methods, 'setoption')
  if setoption then
    methods.setoption = function(...)
      local value = (select(3, ...))
      if type(value) == 'table' and getmetatable(value) ~= nil and not room() then error(overflow, 0) end
      return setoption(...)
    end
  end
  local describe = rawget(class, '__tostring')
  if describe then
    class.__tostring = function(...)
      local found = rawequal(getmetatable((...)), class) and rawget(class, '__index')
      if not (type(found) == 'table' and rawget(found, 'class') ~= nil) and not room() then
        error(overflow, 0)
      end
      return describe(...)
    end
  end
end
)lua";

}  // namespace

// Leaves the stack as found, since open_socket_core returns the module table from its top.
void bound_luasocket_nesting(lua_State* L) {
    if (!lua_istable(L, -1)) return;
    if (luaL_loadbuffer(L, kBoundedFunctions, sizeof kBoundedFunctions - 1, "=LuaSocket nesting bound") !=
        0) {
        // Drops the error message; LuaSocket's own functions then stay in place.
        lua_pop(L, 1);
        return;
    }
    push_library_room(L);
    // The module table now lies under the chunk and the room test, hence -3.
    lua_pushvalue(L, -3);
    int classes = 0;
    for (const char* name : kSocketClasses) {
        lua_getfield(L, LUA_REGISTRYINDEX, name);
        if (lua_istable(L, -1)) {
            ++classes;
        } else {
            // A missing class is popped, not passed as nil, so the chunk's list has no gap and its
            // # stays reliable.
            lua_pop(L, 1);
        }
    }
    // With all five classes found this passes 7 arguments; the call consumes them and the chunk.
    lua_call(L, 2 + classes, 0);
}
