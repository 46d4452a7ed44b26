// The templates behind the core classes' hand-written additions that call
// one engine function: additions rows of the classes' descriptions name
// them, and lua_veng_add_manual installs the bindings generated from those
// rows. The arguments are read by the engine function's own parameter
// types, through the frame's readers.
#pragma once

#include <tolua++.h>

#include <type_traits>

#include "bindings/auto/lua_class_names.h"
#include "runtime/HandWritten.h"

namespace core_methods {

// The parameter list of an engine function, member or not, as one of the
// frame's argument lists.
template <class F>
struct Parameters;
template <class R, class... P>
struct Parameters<R (*)(P...)> {
    template <class Rules, class Call>
    static bool list(Rules& c, Call&& call) {
        return c.template list<P...>(call);
    }
};
template <class C, class R, class... P>
struct Parameters<R (C::*)(P...)> : Parameters<R (*)(P...)> {};
template <class C, class R, class... P>
struct Parameters<R (C::*)(P...) const> : Parameters<R (*)(P...)> {};

// A setter whose call returns nothing instead of the object.
using ReturnsNothing = binding::BasicCall<binding::Unreadable::Raises, binding::VoidResult::Nothing>;

// obj:m(...) calling `member` of the object, by the frame's rules (or those
// of `Rules`).
template <class T, auto member, class Rules = binding::Call>
int engine_method(lua_State* L, const binding::Binding& b) {
    return binding::method<T, Rules>(L, b, [](Rules& c, T* self) {
        return Parameters<decltype(member)>::list(c, [&](auto&&... a) { return (self->*member)(a...); });
    });
}

// cc.X:m(...) calling the static `function` of the class.
template <class T, auto function>
int engine_function(lua_State* L, const binding::Binding& b) {
    return binding::call(L, b, [](binding::Call& c) {
        return Parameters<decltype(function)>::list(c, [](auto&&... a) { return function(a...); });
    });
}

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
