// What the hand-written bindings of the engine style add to the frame.
//
// Most hand-written methods fit the frame's method()/call() with c.list<...>
// as they stand (defaults are further lists of other lengths). These pieces
// serve the rest: methods that test self and count their arguments first and
// then read loosely, and a Lua function argument that the binding keeps.
#pragma once

#include "bindings/runtime/BindingFrame.h"
#include "script/LuaHandler.h"

namespace binding {

// The object in argument 1 when it is a live object of T's class; raises the
// self error otherwise.
template <class T>
inline T* checked_self(lua_State* L, const Binding& b) {
    T* self = self_of<T>(L);
    if (!self) raise_invalid_self(L, b);
    return self;
}

// Raises the wrong-count error of the binding's form unless `b.expected` to
// `most` arguments follow argument 1.
inline void check_count(lua_State* L, const Binding& b, int most = -1) {
    const int argc = lua_gettop(L) - 1;
    if (argc < b.expected || argc > (most < b.expected ? b.expected : most)) raise_wrong_count(L, b, argc);
}

// Adds hand-written methods to the class table of the registered Lua class
// `luaClass`, replacing generated methods of the same names. A class that is
// not registered is skipped without a message (its module may not be
// opened). The stack is left as found.
void add_methods(lua_State* L, const char* luaClass, const luaL_Reg* methods);

// A Lua function argument that the binding keeps: a function becomes an owned
// handler, any other value no handler (every value reads).
template <>
struct ArgOf<LuaHandler> {
    LuaHandler value;
    bool read(lua_State* L, int index, const char*) {
        value = LuaHandler::store(L, index);
        return true;
    }
    LuaHandler& get() { return value; }
};

}  // namespace binding

// The description `b` of a hand-written method binding of one engine
// function: "<luaClass>:<method>" in the count message, "<prefix><method>"
// in the others.
#define BINDING_METHOD_DESCRIPTION(luaClass, nativePrefix, method, expected)                \
    static constexpr ::binding::Binding b {                                                 \
        luaClass ":" #method, nativePrefix #method, ::binding::Form::Method, true, expected \
    }
