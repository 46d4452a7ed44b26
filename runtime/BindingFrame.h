// The frame every generated binding shares, and the hand-written bindings
// whose messages are the generated ones' (docs/bindings.md, "The two forms").
//
// A binding is a lua_CFunction of a few lines:
//
//     int lua_veng_Node_addChild(lua_State* L)
//     {
//         static constexpr binding::Binding b{"cc.Node:addChild", "lua_veng_Node_addChild",
//                                             binding::Form::Method, false, 3};
//         return binding::method<veng::Node>(L, b, [](binding::Call& c, veng::Node* self) {
//             return c.list<veng::Node*, int>([&](auto&& a0, auto&& a1) { return self->addChild(a0, a1); })
//                 || c.list<veng::Node*>([&](auto&& a0) { return self->addChild(a0); });
//         });
//     }
//
// Each c.list<P...> is one argument list: it is skipped unless the Lua call
// has exactly that many arguments; otherwise its readers run and, when they
// all succeed, the engine function is called and its result pushed. A
// binding of one engine function runs every reader of its list and reports
// invalid arguments when one failed; a binding of several tries the next list
// silently and reports the wrong count when none fitted.
//
// Errors are raised only after the body has returned: the values read and
// the engine's result are destroyed by then, so no C++ object is alive while
// Lua unwinds.
//
// A call holds its self and the engine objects it reads until the body has
// returned (CallHolds.h): nothing the engine call runs (a handler, a
// CallFunc, a script's release) frees what the call still uses.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/ArgumentReaders.h"
#include "runtime/BindingDescription.h"
#include "runtime/EntryRoom.h"
#include "runtime/LuaClass.h"
#include "runtime/LuaRuntime.h"
#include "runtime/Messages.h"
#include "runtime/ModuleRecords.h"
#include "runtime/OwnedObjects.h"
#include "runtime/ResultPushers.h"
#include "runtime/SelfTest.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace binding {

// Raise the binding's entries of the message table; none returns.
[[noreturn]] void raise_wrong_count(lua_State* L, const Binding& b, int argc);
[[noreturn]] void raise_invalid_arguments(lua_State* L, const Binding& b);
[[noreturn]] void raise_invalid_self(lua_State* L, const Binding& b);

// Results whose pusher pushes exactly one value, whatever the value: pushed
// above a value the self test left, they are still the call's one result.
template <class R, class V = std::decay_t<R>>
constexpr bool pushes_one_value = std::is_arithmetic<V>::value || std::is_enum<V>::value ||
                                  std::is_same<V, std::string>::value || std::is_same<V, const char*>::value;

// What the engine call of a hand-written list answers when it pushed its
// results itself: how many there are (the values on top of the stack).
struct Pushed {
    int count;
};

// What a list does when one of its values does not read, in a binding of
// one engine function (a binding of several tries its next list).
enum class Unreadable : unsigned char {
    Raises,       // the binding's text for it (invalid arguments)
    Ignored,      // the call does nothing and returns nothing
    AnswersSelf,  // the call does nothing and returns argument 1
};

// What a call of a void engine function returns.
enum class VoidResult : unsigned char {
    Self,     // argument 1 (the object, or the class table), so calls chain
    Nothing,  // no value
};

// Which readers of a list run when one of them does not read, in a binding
// of one engine function.
enum class Reading : unsigned char {
    Every,            // all of them, so every value is tried before the call ends
    UntilUnreadable,  // none after it
};

// What a call that the binding does not take does: one whose count no list
// fits, or a method's without a live object in argument 1.
enum class Misuse : unsigned char {
    Raises,   // the wrong-count message of the binding's form, or the self message
    Ignored,  // nothing, and no result
};

// The rules of a call. Generated bindings follow the frame's; a hand-written
// binding whose rules differ derives its own from these and states what
// differs (what it does not name stays the frame's).
struct FrameRules {
    static constexpr Unreadable unreadable = Unreadable::Raises;
    static constexpr Reading reading = Reading::Every;
    static constexpr VoidResult voidResult = VoidResult::Self;
    static constexpr Misuse wrongCount = Misuse::Raises;
    static constexpr Misuse invalidSelf = Misuse::Raises;
    // The stack slot of the first argument a list reads: 2, after the object
    // or the class table; 1 for a function of a plain table.
    static constexpr int firstArgument = 2;
};

// The counts of arguments after argument 1 that a binding takes where it
// tests its count before anything else, and where no one list gives them:
// some counts ({1, 3}, each below 32), a least count and any more, or a
// most count and any fewer (a call without even argument 1 among them).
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
    static constexpr ArgumentCounts at_most(int most) {
        ArgumentCounts counts{};
        counts._most = most;
        return counts;
    }
    constexpr bool allow(int argc) const {
        if (_least >= 0) return argc >= _least;
        if (_most >= 0) return argc <= _most;
        return argc >= 0 && argc < 32 && ((_listed >> argc) & 1u) != 0;
    }

private:
    unsigned _listed = 0;  // bit n: n arguments
    int _least = -1;       // not negative: this many or more
    int _most = -1;        // not negative: this many or fewer
};

// One call of a binding. Generated bindings use the frame's rules (Call);
// hand-written ones may follow others (QuietCall, NoResultCall, or their
// own). The rules are a template argument, so a call pays for none it does
// not use.
template <class CallRules = FrameRules>
class BasicCall {
public:
    using Rules = CallRules;

    // `above`: values the self test left above the arguments (0 or 1).
    // The engine's refusals (CallRefusal.h) noted from here on are this
    // call's: finish() raises them.
    BasicCall(lua_State* L, const Binding& b, int above = 0)
        : L(L), argc(lua_gettop(L) - (Rules::firstArgument - 1) - above), _b(b), _above(above != 0) {
        veng::clearCallRefusal();
    }

    lua_State* const L;
    const int argc;

    // One argument list: taken when the count fits it (its parameters
    // each take one value, except those that may be left out or take the
    // rest); then its readers run, and when they read, the engine call is
    // made and its result pushed.
    template <class... P, class F>
    bool list(F&& engineCall) {
        constexpr int least = (0 + ... + ArgumentSpan<ParamValue<P>>::least);
        constexpr int most = (0 + ... + ArgumentSpan<ParamValue<P>>::most);
        if constexpr (least == most) {
            if (argc != least) return false;
        } else {
            if (argc < least || argc > most) return false;
            // Readers of values that may be missing look at the stack's top.
            if (_above) {
                lua_settop(L, Rules::firstArgument - 1 + argc);
                _above = false;
            }
        }
        return run<P...>(engineCall, std::index_sequence_for<P...>{});
    }

    // For an engine call that refuses values that read: the call raises
    // `raise(L, values...)`, a particular text of the message table, in
    // place of its results once the body has returned. The values are
    // integers or pointers that outlive the call (texts of the program).
    template <auto raise, class... V>
    void refuse(V... values) {
        static_assert(sizeof...(V) <= sizeof _refusalValues / sizeof _refusalValues[0], "at most two values");
        std::size_t i = 0;
        ((_refusalValues[i++] = as_word(values)), ...);
        _refusal = &raise_refused<raise, V...>;
        _outcome = Outcome::Refused;
    }

    // For an engine call that refuses values that read as a call of another
    // count: the call ends as one that no list fits (the wrong-count message
    // of the binding's form, under the frame's rules).
    void refuse_count() { _outcome = Outcome::NoList; }

    // For an engine call that refuses values that read: the call ends as one
    // whose values did not read (invalid arguments, under the frame's rules).
    void refuse_values() { _outcome = Outcome::Invalid; }

    // The binding's description.
    const Binding& description() const { return _b; }

    // Whether one of the body's lists took the call.
    bool taken() const { return _outcome != Outcome::NoList; }

    // Called by the entry templates once the body has returned. Inlined
    // into each, where the outcome the path set is known and the switch
    // folds away, beside the one test of the engine's note.
    [[gnu::always_inline]] int finish() {
        if (__builtin_expect(veng::callRefusal() != veng::CallRefusal::None, 0))
            raise_refused_call(L, _b.nativeName);
        switch (_outcome) {
            case Outcome::Called:
                return 1;
            case Outcome::CalledVoid:
                return Rules::voidResult == VoidResult::Nothing ? 0 : 1;
            case Outcome::Pushed:
                return _results;
            case Outcome::Refused:
                raise_refusal(L, _refusal, _refusalValues[0], _refusalValues[1]);
            default:
                return unreadOrUntaken(L, _b, argc, _outcome == Outcome::Invalid);
        }
    }

private:
    enum class Outcome : unsigned char { NoList, Called, CalledVoid, Pushed, Refused, Invalid };

    // The outcomes off the frame's path take values, not the call: the call
    // object never escapes, so on that path its outcome is known and the
    // switch above folds away.
    [[noreturn]] static void raise_refusal(lua_State* L, void (*refusal)(lua_State*, const std::uintptr_t*),
                                           std::uintptr_t first, std::uintptr_t second) {
        const std::uintptr_t values[] = {first, second};
        refusal(L, values);
        __builtin_unreachable();
    }

    static int unreadOrUntaken(lua_State* L, const Binding& b, int argc, bool unread) {
        if (unread) {
            if constexpr (Rules::unreadable == Unreadable::Ignored) {
                return 0;
            } else if constexpr (Rules::unreadable == Unreadable::AnswersSelf) {
                return self_result(L);
            } else {
                raise_invalid_arguments(L, b);
            }
        }
        if constexpr (Rules::wrongCount == Misuse::Ignored) return 0;
        raise_wrong_count(L, b, argc);
    }

    template <class... P, class F, std::size_t... I>
    bool run(F& engineCall, std::index_sequence<I...>) {
        constexpr int first = Rules::firstArgument;
        std::tuple<Arg<P>...> args;
        bool ok = true;
        // A binding of several engine functions tries its next list at once.
        if (Rules::reading == Reading::Every && _b.oneFunction)
            ((ok &= std::get<I>(args).read(L, static_cast<int>(I) + first, _b)), ...);
        else
            ok = (std::get<I>(args).read(L, static_cast<int>(I) + first, _b) && ...);
        if (!ok) {
            if (!_b.oneFunction) return false;
            _outcome = Outcome::Invalid;
            return true;
        }
        // The outcome is set before the engine call, which may refuse.
        using Result = decltype(engineCall(std::get<I>(args).get()...));
        if constexpr (std::is_void<Result>::value) {
            _outcome = Outcome::CalledVoid;
            engineCall(std::get<I>(args).get()...);
            // The object (or class table) is the result, so calls chain.
            if constexpr (Rules::voidResult == VoidResult::Self) self_result(L);
        } else if constexpr (std::is_same<Result, Pushed>::value) {
            _outcome = Outcome::Pushed;
            _results = engineCall(std::get<I>(args).get()...).count;
        } else {
            _outcome = Outcome::Called;
            // A result that may push nothing (and so answer with the last
            // argument) or more is pushed onto the arguments alone.
            if constexpr (!pushes_one_value<Result>)
                if (_above) lua_settop(L, Rules::firstArgument - 1 + argc);
            push_result(L, engineCall(std::get<I>(args).get()...));
        }
        return true;
    }

    template <class V>
    static std::uintptr_t as_word(V value) {
        if constexpr (std::is_pointer<V>::value)
            return reinterpret_cast<std::uintptr_t>(value);
        else
            return static_cast<std::uintptr_t>(value);
    }
    template <class V>
    static V from_word(std::uintptr_t word) {
        if constexpr (std::is_pointer<V>::value)
            return reinterpret_cast<V>(word);
        else
            return static_cast<V>(word);
    }
    template <auto raise, class... V, std::size_t... I>
    static void raise_with(lua_State* L, const std::uintptr_t* values, std::index_sequence<I...>) {
        raise(L, from_word<V>(values[I])...);
    }
    template <auto raise, class... V>
    [[noreturn]] static void raise_refused(lua_State* L, const std::uintptr_t* values) {
        raise_with<raise, V...>(L, values, std::index_sequence_for<V...>{});
        __builtin_unreachable();
    }

    const Binding& _b;
    bool _above;
    Outcome _outcome = Outcome::NoList;
    int _results = 0;
    void (*_refusal)(lua_State*, const std::uintptr_t*) = nullptr;
    std::uintptr_t _refusalValues[2] = {};
};

// The frame's call.
using Call = BasicCall<>;

// The former label classes' call: a value that does not read makes the call
// do nothing, and setters return nothing.
struct QuietRules : FrameRules {
    static constexpr Unreadable unreadable = Unreadable::Ignored;
    static constexpr Reading reading = Reading::UntilUnreadable;
    static constexpr VoidResult voidResult = VoidResult::Nothing;
};
using QuietCall = BasicCall<QuietRules>;

// The accessors of a C variable that never raise: called with anything but
// a live object (a setter: with anything but the object and one value), or
// given a value that does not read, they do nothing and answer nothing.
struct AccessorRules : QuietRules {
    static constexpr Misuse wrongCount = Misuse::Ignored;
    static constexpr Misuse invalidSelf = Misuse::Ignored;
};
using AccessorCall = BasicCall<AccessorRules>;

// A call in which a value that does not read makes the call do nothing (no
// result), while a void engine call returns self, as the frame's does.
struct ChainedQuietRules : FrameRules {
    static constexpr Unreadable unreadable = Unreadable::Ignored;
    static constexpr Reading reading = Reading::UntilUnreadable;
};
using ChainedQuietCall = BasicCall<ChainedQuietRules>;

// A call whose void engine functions return nothing instead of self; an
// unreadable value still raises invalid arguments.
struct NoResultRules : FrameRules {
    static constexpr VoidResult voidResult = VoidResult::Nothing;
};
using NoResultCall = BasicCall<NoResultRules>;

// Each entry below asks first for the stack room of the deepest walk
// (EntryRoom.h): a call without it is refused before self or any value is
// read.

// A binding called on an object: self is tested before anything is read.
// The self test leaves a value above the arguments instead of popping it:
// the call's result goes on top of it, or the void call's return of self
// drops it, so a method pays for no pop. Self is held until the body has
// returned (CallHolds.h), as the objects its lists read are.
template <class T, class CallRules = Call, class Body>
inline int method(lua_State* L, const Binding& b, Body&& body) {
    check_entry_room(L);
    T* self = self_of<T, SelfLeaves::OneValue>(L);
    if (!self) {
        if constexpr (CallRules::Rules::invalidSelf == Misuse::Ignored) return 0;
        raise_invalid_self(L, b);
    }
    CallRules c(L, b, 1);
    {
        const veng::Hold held = hold_for_call(self);
        body(c, self);
    }
    return c.finish();
}

// A static or constructor binding: argument 1 is the class table, not read.
// Under rules whose first argument is slot 1, a function of a plain table.
template <class CallRules = Call, class Body>
inline int call(lua_State* L, const Binding& b, Body&& body) {
    check_entry_room(L);
    CallRules c(L, b);
    body(c);
    return c.finish();
}

// Whether the count after argument 1 is one of `counts`; otherwise the
// wrong-count message of the binding's form is raised, or (under rules that
// ignore a call they do not take) false.
template <class CallRules>
inline bool counted(lua_State* L, const Binding& b, ArgumentCounts counts) {
    check_entry_room(L);
    const int argc = lua_gettop(L) - 1;
    if (counts.allow(argc)) return true;
    if constexpr (CallRules::Rules::wrongCount == Misuse::Ignored) return false;
    raise_wrong_count(L, b, argc);
}

// A method that tests its count before its self: `counts` first, then self,
// then the body's lists.
template <class T, class CallRules = Call, class Body>
inline int method(lua_State* L, const Binding& b, ArgumentCounts counts, Body&& body) {
    if (!counted<CallRules>(L, b, counts)) return 0;
    return method<T, CallRules>(L, b, body);
}

// A static binding that tests its count first, then runs the body's lists.
template <class CallRules = Call, class Body>
inline int call(lua_State* L, const Binding& b, ArgumentCounts counts, Body&& body) {
    if (!counted<CallRules>(L, b, counts)) return 0;
    return call<CallRules>(L, b, body);
}

// Whether argument 1 is an object of `luaClass` or of a class derived from
// it, or nil (tolua++'s object test).
bool object_or_nil(lua_State* L, const char* luaClass);

// Whether argument 1 is the class table of `luaClass` (tolua++'s test).
bool class_table(lua_State* L, const char* luaClass);

// A static binding standing in front of another, `otherwise`: it takes the
// calls on the class table of T that one of its lists fits (its description
// names several engine functions, so a list whose values do not read is
// passed over); every other call goes to `otherwise` as it stands.
template <class T, class CallRules = Call, class Body>
inline int call_or(lua_State* L, const Binding& b, lua_CFunction otherwise, Body&& body) {
    check_entry_room(L);
    if (!class_table(L, LuaClass<T>::name)) return otherwise(L);
    CallRules c(L, b);
    body(c);
    if (!c.taken()) return otherwise(L);
    return c.finish();
}

// A method standing in front of another binding, `otherwise`: it takes the
// calls of `counts` on an object of its class (nil is one, and raises the
// self message); every other call goes to `otherwise` as it stands.
template <class T, class CallRules = Call, class Body>
inline int method_or(lua_State* L, const Binding& b, ArgumentCounts counts, lua_CFunction otherwise,
                     Body&& body) {
    if (!counts.allow(lua_gettop(L) - 1) || !object_or_nil(L, LuaClass<T>::name)) return otherwise(L);
    return method<T, CallRules>(L, b, body);
}

// Runs the destructor of a Lua-owned object that is not reference counted;
// called by a script on anything but an object of the class, it raises.
template <class T>
int collect(lua_State* L) {
    auto* object = static_cast<T*>(collected_object(L, LuaClass<T>::name));
    if (object) {
        forget_deleted_object(L, 1, object);
        delete object;
    }
    return 0;
}

// Gives the declared class `luaName` the host's checked class events (which
// it has when `guarded`: make_class_metatables made its metatables with
// them) and, over them, the Lua-written __index that LuaJIT compiles into
// the caller (unusual lookups fall back on the checked handler).
void install_index_event(lua_State* L, const char* luaName, bool guarded = false);

// A C variable of a class table (obj.name reads with the getter, assigns
// with the setter; a null setter makes it read-only). Lists end with a
// null name.
struct Variable {
    const char* name;
    lua_CFunction getter;
    lua_CFunction setter;
};

// Declares the Lua class inside the open module and fills its table with
// its variables and methods (null-terminated tables). Classes that are not
// reference counted get a collector, so the objects their "new" hands to
// Lua are destroyed properly.
void declare_class(lua_State* L, const char* plainName, const char* luaName, const char* luaBase,
                   lua_CFunction collector, const luaL_Reg* methods, const Variable* variables = nullptr);

// A function of a plain function table (no class): a C function, or a
// closure over one text where `upvalue` is not null. Tables end with a null
// name.
struct ModuleFunction {
    const char* name;
    lua_CFunction function;
    const char* upvalue;
};

// Sets `functions`, in order, into the table at `path` from the global
// table ("gl", "cc.DrawPrimitives"), making each table on the way that is
// missing as a module; the path "_G" is the global table itself (not its
// field "_G", which a script may rebind). The stack is left as found.
void register_functions(lua_State* L, const char* path, const ModuleFunction* functions);

// Declares the class of T; classes that are not reference counted get
// T's collector.
template <class T>
inline void declare_class_of(lua_State* L, const char* plainName, const char* luaName, const char* luaBase,
                             const luaL_Reg* methods, const Variable* variables = nullptr) {
    lua_CFunction collector = nullptr;
    if constexpr (!std::is_base_of<veng::Ref, T>::value) collector = &collect<T>;
    declare_class(L, plainName, luaName, luaBase, collector, methods, variables);
}

template <class T>
inline int define_class(lua_State* L, const char* plainName, const char* luaName, const char* luaBase,
                        const luaL_Reg* methods, const Variable* variables = nullptr) {
    declare_class_of<T>(L, plainName, luaName, luaBase, methods, variables);
    record_lua_type<T>(L, plainName, luaName);
    return 1;
}

// define_class for a class found by its run-time type only: its plain name
// stays out of the type-name maps.
template <class T>
inline int define_rtti_class(lua_State* L, const char* plainName, const char* luaName, const char* luaBase,
                             const luaL_Reg* methods, const Variable* variables = nullptr) {
    declare_class_of<T>(L, plainName, luaName, luaBase, methods, variables);
    record_lua_rtti_type<T>(L, luaName);
    return 1;
}

}  // namespace binding
