// The wrong-count message of the older hand-written classes that name the
// method and the class themselves:
// "'open' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n".
#pragma once

struct lua_State;

namespace binding {

// Raises the message as a Lua error; does not return.
[[noreturn]] void raise_method_of_class_count(lua_State* L, const char* method, const char* className,
                                              int argc, int expected);

// The studio additions' shape, with "has" before "wrong": "'setFrameEventCallFunc'
// function of ActionTimeline has wrong number of arguments: 0, was expecting 1\n".
// The class text is given as the message shows it (the bone's is "Bone ").
[[noreturn]] void raise_method_of_class_has_count(lua_State* L, const char* method, const char* classText,
                                                  int argc, int expected);

// "<luaName> function of <className> has wrong number of arguments: %d, was
// expecting %d\n" ("cc.TextureCache:addImageAsync function of TextureCache ...").
[[noreturn]] void raise_function_of_class_count(lua_State* L, const char* luaName, const char* className,
                                                int argc, int expected);

// "<luaName> function in Node has wrong number of arguments: %d, was
// expecting %d\n" ("cc.Node:getPosition").
[[noreturn]] void raise_function_in_node_count(lua_State* L, const char* luaName, int argc, int expected);

// "'<method>' has wrong number of arguments in <function>: %d, was expecting
// %d\n" (the menu's row and column layouts).
[[noreturn]] void raise_count_in_function(lua_State* L, const char* method, const char* function, int argc,
                                          int expected);

// "create wrong number of arguments: %d, was expecting %d\n": the count
// message of "create" of "cc.Menu", which names neither class nor method.
[[noreturn]] void raise_bare_create_count(lua_State* L, int argc, int expected);

// "error in <function> \n": the one message of a creator whose arguments do
// not read ("error in tolua_veng_LayerMultiplex_create \n").
[[noreturn]] void raise_error_in(lua_State* L, const char* function);

}  // namespace binding
