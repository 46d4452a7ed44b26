// What the hand-written bindings of the engine style add to the frame.
//
// Most hand-written methods fit the frame's method()/call() with c.list<...>
// as they stand (defaults are further lists of other lengths). These pieces
// serve the rest: the description of a hand-written binding, methods that
// test self and count their arguments first and then read loosely, and a
// Lua function argument that the binding keeps.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "runtime/BindingFrame.h"
#include "runtime/LuaHandler.h"
#include "runtime/LuaValueRef.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/ValueConversions.h"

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

// obj:m(...) of a hand-written addition that calls the one engine member
// `member`: the arguments are read by the member's own parameter types,
// under the call rules given (the frame's by default).
template <class T, auto member, class CallRules = Call>
int engine_method(lua_State* L, const Binding& b) {
    return method<T, CallRules>(L, b, [](CallRules& c, T* self) {
        return EngineParameters<decltype(member)>::list(c,
                                                        [&](auto&&... a) { return (self->*member)(a...); });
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
    bool read(lua_State* L, int index, const Binding&) {
        value = LuaHandler::store(L, index);
        return true;
    }
    LuaHandler& get() { return value; }
};

// Any Lua value the binding keeps for the engine's later use (every value
// reads).
template <>
struct ArgOf<LuaValueRef> {
    LuaValueRef value;
    bool read(lua_State* L, int index, const Binding&) {
        value = LuaValueRef::store(L, index);
        return true;
    }
    LuaValueRef& get() { return value; }
};

// ---- readers of the values hand-written bindings take where the typed
// readers above would refuse them ----

// A value read as Lua's own conversions read it, which never fails: a number
// narrowed by its type's rule from Lua's conversion (anything that is neither
// a number nor a numeric text gives 0), a flag by its truth (nil and false
// are false), a text from a string or a number (every byte; anything else
// gives ""), a C text from a string or a number (null for anything else), an
// object of T's Lua class or of a class derived from it (null for anything
// else).
template <class V>
struct Loose {};

template <class V>
struct ArgOf<Loose<V>, std::enable_if_t<std::is_arithmetic<V>::value || std::is_enum<V>::value>> {
    V value{};
    bool read(lua_State* L, int index, const Binding&) {
        if constexpr (std::is_same<V, bool>::value)
            value = lua_toboolean(L, index) != 0;
        else
            value = luaconv::narrow<V>(lua_tonumber(L, index));
        return true;
    }
    V get() const { return value; }
};

template <>
struct ArgOf<Loose<std::string>> {
    std::string value;
    bool read(lua_State* L, int index, const Binding&) {
        const int type = lua_type(L, index);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            value.assign(text, length);
        }
        return true;
    }
    std::string& get() { return value; }
};

template <>
struct ArgOf<Loose<const char*>> {
    const char* value = nullptr;
    bool read(lua_State* L, int index, const Binding&) {
        value = lua_tostring(L, index);
        return true;
    }
    const char* get() const { return value; }
};

template <class T>
struct ArgOf<Loose<T*>> {
    T* value = nullptr;
    bool read(lua_State* L, int index, const Binding&) {
        if (check_lua_usertype(L, index, LuaClass<std::remove_cv_t<T>>::name, 0))
            value = static_cast<T*>(tolua_tousertype(L, index, nullptr));
        return true;
    }
    T* get() const { return value; }
};

// A string, or a number as its text (every byte of either); nothing else
// reads, nil included.
struct Text {};

template <>
struct ArgOf<Text> {
    std::string value;
    bool read(lua_State* L, int index, const Binding&) {
        const int type = lua_type(L, index);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        value.assign(text, length);
        return true;
    }
    std::string& get() { return value; }
};

// A string, every byte of it; nothing else reads (numbers neither).
struct String {};

template <>
struct ArgOf<String> {
    std::string value;
    bool read(lua_State* L, int index, const Binding&) {
        if (lua_type(L, index) != LUA_TSTRING) return false;
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        value.assign(text, length);
        return true;
    }
    std::string& get() { return value; }
};

// An engine object whose own class is T or derives from it, as an item of
// an object list is tested; null for any other value (this never fails).
template <class T>
struct Element {};

template <class T>
struct ArgOf<Element<T>> {
    T* value = nullptr;
    bool read(lua_State* L, int index, const Binding&) {
        value = luaconv::ref_element_at<T>(L, luaconv::absolute_slot(L, index));
        return true;
    }
    T* get() const { return value; }
};

// Nil, and only nil (a form of a method that takes an explicit nil).
struct Nil {};

template <>
struct ArgOf<Nil> {
    bool read(lua_State* L, int index, const Binding&) { return lua_isnil(L, index); }
    Nil get() const { return {}; }
};

// A value that may be left out: a list takes the call with it or without it
// (as its last values), and the engine call gets an empty optional when it
// was left out. A value given is read by P's reader (an explicit nil is a
// value).
template <class P>
struct ArgumentSpan<std::optional<P>> {
    static constexpr int least = 0;
    static constexpr int most = ArgumentSpan<P>::most;
};

template <class P>
struct ArgOf<std::optional<P>> {
    Arg<P> arg;
    bool present = false;
    bool read(lua_State* L, int index, const Binding& b) {
        present = index <= lua_gettop(L);
        return !present || arg.read(L, index, b);
    }
    auto get() -> std::optional<std::decay_t<decltype(arg.get())>> {
        if (!present) return std::nullopt;
        return std::move(arg.get());
    }
};

// A value whose reading does not decide whether the list is taken: P's
// reader runs, and the engine call gets an empty optional when it did not
// read (for a binding that goes on, or gives no result, where the frame
// would raise).
template <class P>
struct Maybe {};

template <class P>
struct ArgOf<Maybe<P>> {
    Arg<P> arg;
    bool read_ = false;
    bool read(lua_State* L, int index, const Binding& b) {
        read_ = arg.read(L, index, b);
        return true;
    }
    auto get() -> std::optional<std::decay_t<decltype(arg.get())>> {
        if (!read_) return std::nullopt;
        return std::move(arg.get());
    }
};

// The arguments from the list's first on, at least `least` of them, read into
// one value V (a list holding it holds nothing else):
//   veng::ValueVector          each argument as a value;
//   veng::Vector<T*>           the engine objects of class T, other values
//                              passed over, but a userdata that holds no
//                              engine object does not read;
//   Element<T>                 the engine objects of class T, anything else
//                              passed over (a veng::Vector<T*>).
template <class V, int least = 0>
struct Rest {};

template <class V, int least_>
struct ArgumentSpan<Rest<V, least_>> {
    static constexpr int least = least_;
    static constexpr int most = kAnyCount;
};

template <int least>
struct ArgOf<Rest<veng::ValueVector, least>> {
    veng::ValueVector value;
    bool read(lua_State* L, int index, const Binding&) {
        return index == 2 && read_args_as_value_vector(L, lua_gettop(L) - 1, &value);
    }
    veng::ValueVector& get() { return value; }
};

template <class T, int least>
struct ArgOf<Rest<veng::Vector<T*>, least>> {
    veng::Vector<T*> value;
    bool read(lua_State* L, int index, const Binding&) {
        return index == 2 && read_args_as_ref_vector(L, lua_gettop(L) - 1, &value);
    }
    veng::Vector<T*>& get() { return value; }
};

template <class T, int least>
struct ArgOf<Rest<Element<T>, least>> {
    veng::Vector<T*> value;
    bool read(lua_State* L, int index, const Binding&) {
        for (int i = index; i <= lua_gettop(L); ++i)
            if (T* item = luaconv::ref_element_at<T>(L, i)) value.pushBack(item);
        return true;
    }
    veng::Vector<T*>& get() { return value; }
};

// Any further values, none of them read (a method that takes more than it
// uses).
struct AnyArguments {};

template <>
struct ArgumentSpan<AnyArguments> {
    static constexpr int least = 0;
    static constexpr int most = kAnyCount;
};

template <>
struct ArgOf<AnyArguments> {
    bool read(lua_State*, int, const Binding&) { return true; }
    AnyArguments get() const { return {}; }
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
