// The bindings of the tolua++-style classes that call one engine member or
// static function: every argument is tested first (ToluaArgs, with its
// messages), then read by the engine function's own parameter type, and the
// result is pushed by its type. A description's additions row names them:
//
//     | count | method | binding::tolua_method<&veng::__Array::count> | 0 | |
//
// The messages name the Lua method of the description ("CCArray:count"
// gives "count"). The call holds its self and its object arguments until it
// returns (CallHolds.h).
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "runtime/HandWritten.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/ObjectConversions.h"

namespace binding {

namespace tolua_calls {

// How an argument of an engine parameter type is tested and read. Only a
// flag may be left out (past the description's count): absent, it is true,
// as the engine's release flags are by default. A parameter of another type
// is always tested as present.
template <class P>
struct Argument;

template <>
struct Argument<bool> {
    static void test(ToluaArgs& args, bool optional) { optional ? args.optional_boolean() : args.boolean(); }
    static bool read(lua_State* L, int index) { return lua_gettop(L) < index || tolua_bool(L, index); }
};

// A size or an index: truncated to 64 bits, of which the low 32 count.
template <>
struct Argument<ssize_t> {
    static void test(ToluaArgs& args, bool) { args.number(); }
    static ssize_t read(lua_State* L, int index) {
        return static_cast<ssize_t>(tolua_number<std::uint32_t>(L, index));
    }
};

// Every byte of a string or a number; nil is "".
template <>
struct Argument<std::string> {
    static void test(ToluaArgs& args, bool) { args.text(); }
    static std::string read(lua_State* L, int index) { return tolua_bytes(L, index); }
};

// An object of the class's Lua class (or one derived from it), or nil; held
// for the call (hold).
template <class C>
struct Argument<C*> {
    static void test(ToluaArgs& args, bool) { args.object(LuaClass<C>::name); }
    static C* read(lua_State* L, int index) { return static_cast<C*>(tolua_tousertype(L, index, nullptr)); }
    static veng::Hold hold(lua_State* L, int index) { return hold_for_call(read(L, index)); }
};

// What the call holds of an argument: the object of an object argument,
// nothing of any other.
template <class A, class = void>
struct ArgumentHold {
    static veng::Hold hold(lua_State*, int) { return veng::Hold(); }
};
template <class A>
struct ArgumentHold<A, std::void_t<decltype(A::hold)>> {
    static veng::Hold hold(lua_State* L, int index) { return A::hold(L, index); }
};

template <class F, std::size_t I>
using ArgumentOf = Argument<std::decay_t<typename EngineParameters<F>::template Parameter<I>>>;

// The function's name in the messages: the description's Lua method.
inline const char* lua_function(const Binding& b) { return std::strchr(b.luaName, ':') + 1; }

template <class F, std::size_t... I>
void test_arguments(ToluaArgs& args, const Binding& b, std::index_sequence<I...>) {
    (ArgumentOf<F, I>::test(args, static_cast<int>(I) >= b.expected), ...);
}

// Calls `engineCall` with the arguments from slot 2 on, read by type, and
// pushes its result: nothing for void, a boolean, a number, a text (nil for
// null) or an object under its most derived registered class (its declared
// class by default; nil for null). The object arguments are held until the
// result is pushed.
template <class F, class EngineCall, std::size_t... I>
int call_and_push(lua_State* L, EngineCall&& engineCall, std::index_sequence<I...>) {
    const veng::Hold held[] = {veng::Hold(),
                               ArgumentHold<ArgumentOf<F, I>>::hold(L, 2 + static_cast<int>(I))...};
    (void)held;
    using R = decltype(engineCall(ArgumentOf<F, I>::read(L, 2 + static_cast<int>(I))...));
    if constexpr (std::is_void_v<R>) {
        engineCall(ArgumentOf<F, I>::read(L, 2 + static_cast<int>(I))...);
        return 0;
    } else {
        R result = engineCall(ArgumentOf<F, I>::read(L, 2 + static_cast<int>(I))...);
        if constexpr (std::is_same_v<R, bool>) {
            lua_pushboolean(L, result ? 1 : 0);
            return 1;
        } else if constexpr (std::is_arithmetic_v<R>) {
            return push_number(L, static_cast<lua_Number>(result));
        } else if constexpr (std::is_same_v<R, const char*>) {
            return push_text(L, result);
        } else {
            push_object_to_lua(L, LuaClass<std::remove_cv_t<std::remove_pointer_t<R>>>::name, result);
            return 1;
        }
    }
}

template <class F>
using Positions = std::make_index_sequence<EngineParameters<F>::count>;

}  // namespace tolua_calls

// obj:m(...) calling the engine member `member` of T. The object is tested
// as Self's Lua class (a class whose members test it as a constant object
// names one whose Lua class is "const ...").
template <class T, auto member, class Self = T>
int tolua_method(lua_State* L, const Binding& b) {
    using F = decltype(member);
    ToluaArgs args = ToluaArgs::method<Self>(L, tolua_calls::lua_function(b));
    tolua_calls::test_arguments<F>(args, b, tolua_calls::Positions<F>{});
    T* self = args.self<T>();
    const veng::Hold held = hold_for_call(self);
    return tolua_calls::call_and_push<F>(
        L, [self](auto&&... a) { return (self->*member)(std::forward<decltype(a)>(a)...); },
        tolua_calls::Positions<F>{});
}

// X.f(...) (called on the class table) calling the static `function` of T.
template <class T, auto function>
int tolua_function(lua_State* L, const Binding& b) {
    using F = decltype(function);
    ToluaArgs args = ToluaArgs::static_call(L, LuaClass<T>::name, tolua_calls::lua_function(b));
    tolua_calls::test_arguments<F>(args, b, tolua_calls::Positions<F>{});
    args.check();
    return tolua_calls::call_and_push<F>(
        L, [](auto&&... a) { return function(std::forward<decltype(a)>(a)...); }, tolua_calls::Positions<F>{});
}

}  // namespace binding
