// The global table "gl": OpenGL for scripts, one Lua function per OpenGL
// call (plus the engine's vertex-attribute cache), called where the engine's
// GL context is current.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <lua.hpp>

// Registers the 128 functions, in their order, into the open tolua++ module
// "gl".
void lua_veng_gl_register(lua_State* L);

// The names in an extension string as "getSupportedExtensions" splits it: a
// blank or a comma ends a name (an empty one too), the end of the text ends
// the last one, and the character right after a split is never taken as a
// separator ("a, b" gives "a" and " b"; "a b " gives "a" and "b"; "" gives
// one empty name).
std::vector<std::string> lua_veng_gl_split_extensions(const char* text, size_t length);
