// What the hand-written bindings of the engine style add to the frame's
// readers and entries: the additions that call one engine function, and the
// readers of the values a generated binding never takes (a Lua function or
// value kept for later, values read as Lua's own conversions read them,
// values that may be left out or whose reading decides nothing, and the
// rest of the arguments). A hand-written binding is written as a generated
// one is, with method()/call() and c.list<...> (BindingFrame.h).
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
    ReaderHold<T> held;
    bool read(lua_State* L, int index, const Binding&) {
        if (check_lua_usertype(L, index, LuaClass<std::remove_cv_t<T>>::name, 0))
            value = static_cast<T*>(tolua_tousertype(L, index, nullptr));
        hold_read(held, value);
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
    ReaderHold<T> held;
    bool read(lua_State* L, int index, const Binding&) {
        value = luaconv::ref_element_at<T>(L, luaconv::absolute_slot(L, index));
        hold_read(held, value);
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
