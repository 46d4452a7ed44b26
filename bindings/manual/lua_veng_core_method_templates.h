// What the core classes' hand-written additions rows need: the templates of
// the additions that are not plain engine calls (those name
// binding::engine_method), and the Lua class of every engine class, which
// the additions' arguments and results may be of. lua_veng_add_manual
// installs the bindings generated from those rows.
#pragma once

#include <tolua++.h>

#include <type_traits>

#include "bindings/auto/lua_class_names.h"
#include "runtime/HandWritten.h"

namespace core_methods {

// obj:m() answering the object `getter` gives pushed plain under its class
// (the engine keeps it; its module may not register the class), or nil.
template <class T, auto getter>
int plain_object_getter(lua_State* L, const binding::Binding& b) {
    T* self = binding::checked_self<T>(L, b);
    binding::check_count(L, b);
    auto* object = (self->*getter)();
    using Object = std::remove_cv_t<std::remove_pointer_t<decltype(object)>>;
    if (object)
        tolua_pushusertype(L, const_cast<Object*>(object), binding::LuaClass<Object>::name);
    else
        lua_pushnil(L);
    return 1;
}

// obj:m() of a device this platform never is: false.
template <class T>
int answers_false(lua_State* L, const binding::Binding& b) {
    binding::checked_self<T>(L, b);
    binding::check_count(L, b);
    lua_pushboolean(L, 0);
    return 1;
}

}  // namespace core_methods
