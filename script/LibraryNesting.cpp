#include "script/LibraryNesting.h"

#include <lua.hpp>

#include "script/LuaCallRoom.h"

namespace {

// Whether Lua run from C here would have the room a call into Lua gets.
int libraryRoom(lua_State* L) {
    lua_pushboolean(L, veng::stackRoom() >= script_room::kLeastLibraryRoom);
    return 1;
}

// Each bounded function asks only when the call may run Lua, then calls
// the library's own as a tail call: the library function then sees its
// caller's frame as its own caller, so its argument errors and positions
// read as they did. Varargs keep the count of values the call was given
// ("no value" and nil read differently in its messages).
const char kBoundedFunctions[] = R"lua(
local room, coroutine, string, table, _G = ...
local error, type, select, rawget, getmetatable = error, type, select, rawget, getmetatable
local resume, wrap = coroutine.resume, coroutine.wrap
local gsub, format, sort = string.gsub, string.format, table.sort
local load, collectgarbage = load, collectgarbage
local overflow = 'C stack overflow'

coroutine.resume = function(...)
  if type((...)) == 'thread' and not room() then return false, overflow end
  return resume(...)
end

coroutine.wrap = function(...)
  if type((...)) ~= 'function' then return wrap(...) end
  local resumeWrapped = wrap(...)
  return function(...)
    if not room() then error(overflow, 2) end
    return resumeWrapped(...)
  end
end

string.gsub = function(...)
  local kind = type((select(3, ...)))
  if (kind == 'function' or kind == 'table') and not room() then error(overflow, 0) end
  return gsub(...)
end

-- Numbers convert by __tostring only once a script gave them a metatable.
string.format = function(...)
  for i = 2, select('#', ...) do
    local kind = type((select(i, ...)))
    if kind ~= 'string' and (kind ~= 'number' or getmetatable(0) ~= nil) then
      if not room() then error(overflow, 0) end
      break
    end
  end
  return format(...)
end

-- Numbers and strings compare without metamethods, and a list whose first
-- value is one of them holds no other kind that compares at all.
table.sort = function(...)
  local list, comparator = ...
  if type(list) == 'table' then
    local kind = type(rawget(list, 1))
    if (comparator ~= nil or (kind ~= 'number' and kind ~= 'string')) and not room() then
      error(overflow, 0)
    end
  end
  return sort(...)
end

_G.load = function(...)
  if type((...)) == 'function' and not room() then return nil, overflow end
  return load(...)
end

_G.collectgarbage = function(...)
  local option = ...
  if (option == nil or option == 'collect' or option == 'step') and not room() then error(overflow, 0) end
  return collectgarbage(...)
end
)lua";

}  // namespace

void push_library_room(lua_State* L) { lua_pushcfunction(L, libraryRoom); }

void bound_library_nesting(lua_State* L) {
    if (luaL_loadbuffer(L, kBoundedFunctions, sizeof kBoundedFunctions - 1, "=library nesting bound") != 0) {
        lua_pop(L, 1);
        return;
    }
    push_library_room(L);
    lua_getglobal(L, "coroutine");
    lua_getglobal(L, "string");
    lua_getglobal(L, "table");
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_call(L, 5, 0);
}
