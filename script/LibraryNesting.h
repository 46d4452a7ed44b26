// The bound on Lua that Lua's own library runs from C.
//
// A few library functions call a script's function from C: each level of
// their nesting (a replacement function of string.gsub that calls gsub, a
// coroutine that resumes another) takes C stack that LuaJIT counts nowhere,
// so a script could nest them until the stack overflows. In a state the
// host opens, each of them first asks for the room a call into Lua gets
// (LuaCallRoom.h) whenever the call may run Lua, and is refused without it
// as reference Lua 5.1 refuses a call past its C-call limit, with
// "C stack overflow":
//   coroutine.resume        returns false, "C stack overflow";
//   coroutine.wrap's        raises it, with the caller's position;
//   function
//   string.gsub             raises it, when the replacement is a function
//                           or a table (whose __index may run);
//   table.sort              raises it, when given a comparator or when the
//                           values may compare by metamethods;
//   string.format           raises it, when a value may convert by
//                           __tostring;
//   load                    returns nil, "C stack overflow", when given a
//                           reader function;
//   collectgarbage          raises it, when asked for a collection or a
//                           step, which run finalizers.
// LuaSocket's functions that run Lua from C ask the same (the network
// module bounds them as it opens socket.core, with push_library_room).
//
// Otherwise each answers as LuaJIT's own, which it calls last, as a tail
// call: the same results, errors and their positions, frames in a
// traceback, and the yields that work across it. What differs is the
// function value itself, a Lua function of the bound's chunk (so are the
// functions the bounded coroutine.wrap makes, and LuaSocket's bounded
// functions):
//   debug.getinfo(f)        what is "Lua", not "C"; source is
//                           "=library nesting bound", with the chunk's
//                           lines, where LuaJIT's reads "=[C]" and -1;
//   tostring(f)             "function: 0x...", where LuaJIT's reads
//                           "function: builtin#N";
//   string.dump(f)          dumps the bound's bytecode, where LuaJIT's
//                           raises "unable to dump given function";
//   setfenv(f, t)           succeeds, and changes nothing (the bound reads
//                           no global), where LuaJIT's raises "'setfenv'
//                           cannot change environment of given object";
//   debug.getupvalue(f, i)  names the bound's upvalues, the library's own
//                           function among them, which the debug library
//                           can thus reach and change (debug.setupvalue).
#pragma once

struct lua_State;

// Puts the bounded functions in place of the library's in `L`, whose
// libraries are open.
void bound_library_nesting(lua_State* L);

// Pushes the question a bound on a library opened later asks before it
// runs Lua from C: a function answering whether Lua run from C here would
// have the room a call into Lua gets.
void push_library_room(lua_State* L);
