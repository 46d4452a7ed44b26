// What the functions of the global table "gl" (OpenGL for scripts, described
// in bindings/auto/gl/functions.bind) share with their tests: the splitting
// of the extension string.
#pragma once

#include <cstddef>
#include <string>
#include <vector>


// The names in an extension string as "getSupportedExtensions" splits it: a
// blank or a comma ends a name (an empty one too), the end of the text ends
// the last one, and the character right after a split is never taken as a
// separator ("a, b" gives "a" and " b"; "a b " gives "a" and "b"; "" gives
// one empty name).
std::vector<std::string> lua_veng_gl_split_extensions(const char* text, size_t length);
