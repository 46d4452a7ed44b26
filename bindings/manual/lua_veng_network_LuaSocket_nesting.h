// The bound on Lua that LuaSocket's core runs from C.
//
// A few of its functions run a script's Lua from C, and each level of their
// nesting takes C stack that LuaJIT counts nowhere, as the library
// functions do that LibraryNesting.h bounds. Each of them first asks for the
// same room whenever the call may run Lua, and without it raises "C stack
// overflow":
//   socket.select           when a list holds a member or has a metatable:
//                           it reads the lists and their members and calls
//                           each member's getfd and dirty;
//   socket.protect's        always: they run what they were made of, which
//   functions               may be anything callable;
//   socket.newtry's         when the first value they check fails: they
//   functions               run the finalizer they were made with (those of
//                           newtry() finalize with nothing and are
//                           LuaSocket's own);
//   a socket's setoption    when the option's value is a table with a
//                           metatable, whose fields it reads (linger and
//                           the multicast memberships);
//   a socket's __tostring   when its class's name is not where LuaSocket
//                           put it, so that reading it may run an __index.
// Otherwise each answers as LuaSocket's own, which it calls last, and
// differs from it only as a function value, as LibraryNesting.h states:
// its source reads "=LuaSocket nesting bound", and its tostring reads as
// that of LuaSocket's, which is no builtin. Every other function of
// socket.core and mime.core reads its arguments as strings, numbers and
// booleans, and reads only tables it made or keys it put there (its
// classes), so it runs no Lua.
#pragma once

struct lua_State;

// Puts the bounded functions in place of LuaSocket's in the table of
// socket.core on top of the stack, and in the socket classes' metatables,
// which socket.core has registered. Anything else is left as it is.
void bound_luasocket_nesting(lua_State* L);
