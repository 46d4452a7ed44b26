#include "bindings/runtime/NamedCountError.h"

extern "C" {
#include "lauxlib.h"
}

namespace binding {

void raise_method_of_class_count(lua_State* L, const char* method, const char* className, int argc,
                                 int expected) {
    luaL_error(L, "'%s' function of %s wrong number of arguments: %d, was expecting %d\n", method, className,
               argc, expected);
    __builtin_unreachable();
}

void raise_method_of_class_has_count(lua_State* L, const char* method, const char* classText, int argc,
                                     int expected) {
    luaL_error(L, "'%s' function of %s has wrong number of arguments: %d, was expecting %d\n", method,
               classText, argc, expected);
    __builtin_unreachable();
}

}  // namespace binding
