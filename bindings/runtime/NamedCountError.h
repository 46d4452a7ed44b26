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

}  // namespace binding
