/*
 * Raises the Lua errors of hand-written bindings that were called with a wrong number of arguments
 * or with arguments that do not read. The functions differ only in wording and in which names they
 * insert; a caller picks the one whose text scripts should see. luaL_error puts the position of
 * the calling Lua code in front where it is known, then unwinds to the nearest protected call, so
 * nothing after a raise runs.
 */
#include "bindings/runtime/NamedCountError.h"

extern "C" {
#include "lauxlib.h"
}

namespace binding {

void raise_method_of_class_count(lua_State* L, const char* method, const char* className, int argc,
                                 int expected) {
    luaL_error(L, "'%s' function of %s wrong number of arguments: %d, was expecting %d\n", method, className,
               argc, expected);
    // luaL_error is declared to return int, so this marker is what tells the compiler that the
    // [[noreturn]] promise holds.
    __builtin_unreachable();
}

void raise_method_of_class_has_count(lua_State* L, const char* method, const char* classText, int argc,
                                     int expected) {
    // The class text goes in unchanged and a space follows it, so "Bone " gives two spaces before
    // "has".
    luaL_error(L, "'%s' function of %s has wrong number of arguments: %d, was expecting %d\n", method,
               classText, argc, expected);
    __builtin_unreachable();
}

void raise_function_of_class_count(lua_State* L, const char* luaName, const char* className, int argc,
                                   int expected) {
    luaL_error(L, "%s function of %s has wrong number of arguments: %d, was expecting %d\n", luaName,
               className, argc, expected);
    __builtin_unreachable();
}

void raise_function_in_node_count(lua_State* L, const char* luaName, int argc, int expected) {
    luaL_error(L, "%s function in Node has wrong number of arguments: %d, was expecting %d\n", luaName, argc,
               expected);
    __builtin_unreachable();
}

void raise_count_in_function(lua_State* L, const char* method, const char* function, int argc, int expected) {
    luaL_error(L, "'%s' has wrong number of arguments in %s: %d, was expecting %d\n", method, function, argc,
               expected);
    __builtin_unreachable();
}

void raise_bare_create_count(lua_State* L, int argc, int expected) {
    luaL_error(L, "create wrong number of arguments: %d, was expecting %d\n", argc, expected);
    __builtin_unreachable();
}

void raise_error_in(lua_State* L, const char* function) {
    luaL_error(L, "error in %s \n", function);
    __builtin_unreachable();
}

}  // namespace binding
