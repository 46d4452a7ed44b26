// What the core classes' hand-written additions rows need: the templates of
// the additions that are not plain engine calls (those name
// binding::engine_method), and the Lua class of every engine class, which
// the additions' arguments and results may be of. lua_veng_add_manual
// installs the bindings generated from those rows.
#pragma once

#include <tolua++.h>

#include <type_traits>

#include "bindings/auto/lua_class_names.h"
#include "engine/base/Ref.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace core_methods {

// obj:registerX(function): files the function at argument 2 as the object's
// one handler of `kind`, under its engine identity (the address the engine
// reports events and deaths with). A value that is not a function files id
// 0: the earlier handler goes, none comes. No result.
template <class T, int kind>
int register_handler(lua_State* L, const binding::Binding& b) {
    return binding::method<T, binding::NoResultCall>(L, b, [](binding::NoResultCall& c, T* self) {
        return c.list<LuaHandler>([&](LuaHandler& function) {
            ScriptHandlerMgr::of(c.L).setHandler(static_cast<veng::Ref*>(self), std::move(function), kind);
        });
    });
}

// What an object without anything made for its handler releases.
template <class T>
void nothing_to_release(T*) {}

// obj:unregisterX(): drops the object's handler of `kind`, after `release`
// let go of what the object had made for it. No result. (A default that
// does nothing rather than a null pointer: a sanitizer build cannot compare
// a function's address in a constant expression.)
template <class T, int kind, void (*release)(T*) = nothing_to_release<T>>
int unregister_handler(lua_State* L, const binding::Binding& b) {
    return binding::method<T, binding::NoResultCall>(L, b, [](binding::NoResultCall& c, T* self) {
        return c.list<>([&] {
            release(self);
            ScriptHandlerMgr::of(c.L).dropHandler(static_cast<veng::Ref*>(self), kind);
        });
    });
}

// obj:m() answering the object `getter` gives pushed plain under its class
// (the engine keeps it; its module may not register the class), or nil.
template <class T, auto getter>
int plain_object_getter(lua_State* L, const binding::Binding& b) {
    return binding::method<T>(L, b, [](binding::Call& c, T* self) {
        return c.list<>([&] {
            auto* object = (self->*getter)();
            using Object = std::remove_cv_t<std::remove_pointer_t<decltype(object)>>;
            if (object)
                tolua_pushusertype(c.L, const_cast<Object*>(object), binding::LuaClass<Object>::name);
            else
                lua_pushnil(c.L);
            return binding::Pushed{1};
        });
    });
}

// obj:m() of a device this platform never is: false.
template <class T>
int answers_false(lua_State* L, const binding::Binding& b) {
    return binding::method<T>(L, b, [](binding::Call& c, T*) { return c.list<>([] { return false; }); });
}

// obj:m(value) of a setter whose value (a size or a point) is a table or
// two numbers (the second read only when the first did). A value that does
// not read ends the call with no result; otherwise self comes back.
template <class T, auto setter>
int set_pair_or_table(lua_State* L, const binding::Binding& b) {
    using Value = std::decay_t<typename binding::EngineParameters<decltype(setter)>::template Parameter<0>>;
    return binding::method<T, binding::ChainedQuietCall>(L, b, [](binding::ChainedQuietCall& c, T* self) {
        return c.list<Value>([self](const Value& value) { (self->*setter)(value); }) ||
               c.list<double, double>([self](double first, double second) {
                   (self->*setter)(Value(luaconv::to_float(first), luaconv::to_float(second)));
               });
    });
}

}  // namespace core_methods
