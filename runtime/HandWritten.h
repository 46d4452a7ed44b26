// What the hand-written bindings of the engine style add to the frame.
//
// Most hand-written methods fit the frame's method()/call() with c.list<...>
// as they stand (defaults are further lists of other lengths). These pieces
// serve the rest: the description of a hand-written binding, methods that
// test self and count their arguments first and then read loosely, and a
// Lua function argument that the binding keeps.
#pragma once

#include <initializer_list>

#include "runtime/BindingFrame.h"
#include "runtime/LuaHandler.h"

namespace binding {

// The object in argument 1 when it is a live object of T's class; raises the
// self error otherwise.
template <class T>
inline T* checked_self(lua_State* L, const Binding& b) {
    T* self = self_of<T>(L);
    if (!self) raise_invalid_self(L, b);
    return self;
}

// The description of a hand-written binding. Its readers all run before
// invalid arguments are reported, as for a binding of one engine function.
constexpr Binding hand_written(const char* luaName, const char* nativeName, int expected,
                               Form form = Form::HandWritten) {
    return Binding{luaName, nativeName, form, true, expected};
}

// How many arguments follow argument 1 (self, or the class table).
inline int argument_count(lua_State* L) { return lua_gettop(L) - 1; }

// Raises the wrong-count error of the binding's form unless `least` to
// `most` arguments follow argument 1.
inline void check_count_between(lua_State* L, const Binding& b, int least, int most) {
    const int argc = argument_count(L);
    if (argc < least || argc > most) raise_wrong_count(L, b, argc);
}

// Raises the wrong-count error of the binding's form unless `b.expected` to
// `most` arguments follow argument 1.
inline void check_count(lua_State* L, const Binding& b, int most = -1) {
    check_count_between(L, b, b.expected, most < b.expected ? b.expected : most);
}

// Raises the wrong-count error of the binding's form unless at least
// `b.expected` arguments follow argument 1 (a list of any length).
inline void check_count_at_least(lua_State* L, const Binding& b) {
    check_count_between(L, b, b.expected, argument_count(L));
}

// The object in argument 1, once it is a live object of T's class and
// `b.expected` to `most` arguments follow it (the opening of most methods
// that read their arguments loosely).
template <class T>
inline T* checked_self_and_count(lua_State* L, const Binding& b, int most = -1) {
    T* self = checked_self<T>(L, b);
    check_count(L, b, most);
    return self;
}

// The body of a hand-written binding that reads its arguments itself:
// `body` reads them and, when they all read, calls the engine and pushes its
// results; it answers whether they read. Invalid arguments are raised once it
// has returned, so none of its values is alive while Lua unwinds. Returns
// `results`, the count of values the body pushed.
template <class Body>
inline int read_then_call(lua_State* L, const Binding& b, int results, Body&& body) {
    if (!body()) raise_invalid_arguments(L, b);
    return results;
}

// The counts of arguments after argument 1 that a method takes where they
// are no one range: some counts ({1, 3}, each below 32), or a least count
// and any more.
class ArgumentCounts {
public:
    constexpr ArgumentCounts(std::initializer_list<int> counts) {
        for (int count : counts) _listed |= 1u << count;
    }
    static constexpr ArgumentCounts at_least(int least) {
        ArgumentCounts counts{};
        counts._least = least;
        return counts;
    }
    constexpr bool allow(int argc) const {
        if (_least >= 0) return argc >= _least;
        return argc >= 0 && argc < 32 && ((_listed >> argc) & 1u) != 0;
    }

private:
    unsigned _listed = 0;  // bit n: n arguments
    int _least = -1;       // not negative: this many or more
};

// The count after argument 1, once `counts` allow it; `raise(argc)`, which
// does not return, otherwise.
template <class Raise>
inline int allowed_count(lua_State* L, ArgumentCounts counts, Raise&& raise) {
    const int argc = argument_count(L);
    if (!counts.allow(argc)) raise(argc);
    return argc;
}

// Each returns the count after argument 1, once it is one of `counts`, and
// otherwise raises the binding's wrong-count message, or one of the older
// classes' messages (Messages.h) naming `expected`.
inline int check_count_in(lua_State* L, const Binding& b, ArgumentCounts counts) {
    return allowed_count(L, counts, [&](int argc) { raise_wrong_count(L, b, argc); });
}
inline int check_method_of_class_count(lua_State* L, const char* method, const char* className,
                                       ArgumentCounts counts, int expected) {
    return allowed_count(
        L, counts, [&](int argc) { raise_method_of_class_count(L, method, className, argc, expected); });
}
inline int check_method_of_class_has_count(lua_State* L, const char* method, const char* classText,
                                           ArgumentCounts counts, int expected) {
    return allowed_count(
        L, counts, [&](int argc) { raise_method_of_class_has_count(L, method, classText, argc, expected); });
}
inline int check_function_of_class_count(lua_State* L, const char* luaName, const char* className,
                                         ArgumentCounts counts, int expected) {
    return allowed_count(
        L, counts, [&](int argc) { raise_function_of_class_count(L, luaName, className, argc, expected); });
}

// The same, unless exactly `expected` arguments follow self.
inline void check_method_of_class_count(lua_State* L, const char* method, const char* className,
                                        int expected) {
    check_method_of_class_count(L, method, className, {expected}, expected);
}
inline void check_method_of_class_has_count(lua_State* L, const char* method, const char* classText,
                                            int expected) {
    check_method_of_class_has_count(L, method, classText, {expected}, expected);
}
// The same, with the method and its class (without its module) taken from
// the description's Lua name: "ccui.CheckBox:addEventListener".
[[noreturn]] void raise_method_of_class_count(lua_State* L, const Binding& b, int argc);
[[noreturn]] void raise_method_of_class_has_count(lua_State* L, const Binding& b, int argc);
inline void check_method_of_class_count(lua_State* L, const Binding& b) {
    const int argc = argument_count(L);
    if (argc != b.expected) raise_method_of_class_count(L, b, argc);
}
inline void check_method_of_class_has_count(lua_State* L, const Binding& b) {
    const int argc = argument_count(L);
    if (argc != b.expected) raise_method_of_class_has_count(L, b, argc);
}
inline void check_function_of_class_count(lua_State* L, const char* luaName, const char* className,
                                          int expected) {
    check_function_of_class_count(L, luaName, className, {expected}, expected);
}

// The object in argument 1, once it is a live object of T's class and
// `b.expected` arguments follow it; the count message is the older classes'
// "<luaName> function of <classText> has wrong number of arguments ...",
// the class text as the message shows it ("Control", or "Control ").
template <class T>
inline T* checked_self_of_class_count(lua_State* L, const Binding& b, const char* classText) {
    T* self = checked_self<T>(L, b);
    check_function_of_class_count(L, b.luaName, classText, b.expected);
    return self;
}

// The parameter list of an engine function, member or not, as one of the
// frame's argument lists.
template <class F>
struct EngineParameters;
template <class R, class... P>
struct EngineParameters<R (*)(P...)> {
    static constexpr std::size_t count = sizeof...(P);
    template <std::size_t I>
    using Parameter = std::tuple_element_t<I, std::tuple<P...>>;

    template <class CallRules, class EngineCall>
    static bool list(CallRules& c, EngineCall&& engineCall) {
        return c.template list<P...>(engineCall);
    }
};
template <class C, class R, class... P>
struct EngineParameters<R (C::*)(P...)> : EngineParameters<R (*)(P...)> {};
template <class C, class R, class... P>
struct EngineParameters<R (C::*)(P...) const> : EngineParameters<R (*)(P...)> {};

// The class and the type of a data member, from a pointer to it
// (`&veng::AABB::_min`), for accessors that take the member alone.
template <class M>
struct DataMember;
template <class C, class V>
struct DataMember<V C::*> {
    using Class = C;
    using Value = V;
};

// A call whose void engine functions return nothing instead of self; an
// unreadable value still raises invalid arguments.
using NoResultCall = BasicCall<Unreadable::Raises, VoidResult::Nothing>;

// obj:m(...) of a hand-written addition that calls the one engine member
// `member`: the arguments are read by the member's own parameter types,
// under the call rules given (the frame's by default).
template <class T, auto member, class CallRules = Call>
int engine_method(lua_State* L, const Binding& b) {
    return method<T, CallRules>(L, b, [](CallRules& c, T* self) {
        return EngineParameters<decltype(member)>::list(c, [&](auto&&... a) { return (self->*member)(a...); });
    });
}

// cc.X:m(...) of a hand-written addition that calls the static `function`
// of the class T.
template <class T, auto function>
int engine_function(lua_State* L, const Binding& b) {
    return call(L, b, [](Call& c) {
        return EngineParameters<decltype(function)>::list(c, [](auto&&... a) { return function(a...); });
    });
}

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

// The description `b` of a hand-written binding of the form `form`:
// "<luaClass>:<method>" in the count message, "<prefix><method>" in the
// others.
#define BINDING_DESCRIPTION(luaClass, nativePrefix, method, form, expected) \
    static constexpr ::binding::Binding b =                                 \
        ::binding::hand_written(luaClass ":" #method, nativePrefix #method, expected, form)

// The same for a method (self in argument 1, the frame's method form).
#define BINDING_METHOD_DESCRIPTION(luaClass, nativePrefix, method, expected) \
    BINDING_DESCRIPTION(luaClass, nativePrefix, method, ::binding::Form::Method, expected)
