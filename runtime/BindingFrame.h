// The frame every generated binding shares.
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
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/ArgumentReaders.h"
#include "runtime/LuaClass.h"
#include "runtime/LuaRuntime.h"
#include "runtime/Messages.h"
#include "runtime/ModuleRecords.h"
#include "runtime/OwnedObjects.h"
#include "runtime/ResultPushers.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace binding {

// How the binding is called; decides the wrong-count message's ending.
enum class Form : unsigned char {
    New,                  // cc.X:new(...)
    Method,               // obj:m(...), argument 1 is self
    Static,               // cc.X:m(...), one engine function
    StaticOverloaded,     // cc.X:m(...), several engine functions
    HandWritten,          // a hand-written method that counts its arguments itself
    HandWrittenTerse,     // as HandWritten, without "has": "%s wrong number of arguments: ..."
    HandWrittenIndented,  // as HandWritten, after a leading blank: " %s has wrong number ..."
};

// What a binding says about itself in its messages.
struct Binding {
    const char* luaName;     // "cc.Node:addChild", for the wrong-count message and the readers
    const char* nativeName;  // "lua_veng_Node_addChild", for the invalid-arguments message
    Form form;
    bool oneFunction;  // one engine function: read everything, then report invalid arguments
    int expected;      // the count the wrong-count message names
};

// Raise the binding's entries of the message table; none returns.
[[noreturn]] void raise_wrong_count(lua_State* L, const Binding& b, int argc);
[[noreturn]] void raise_invalid_arguments(lua_State* L, const Binding& b);
[[noreturn]] void raise_invalid_self(lua_State* L, const Binding& b);

// The native pointer of argument 1 when it is a live object of `luaClass` or
// of a class derived from it; null otherwise. The stack is left as found.
void* self_pointer(lua_State* L, const char* luaClass);

// What the self test leaves on the stack when it passes.
enum class SelfLeaves : unsigned char {
    Nothing,   // the stack as found
    OneValue,  // one value above the arguments (the frame's methods, see method)
};

// The self test as self_pointer, keeping in `cache` the metatables it
// accepted; `generation` is the state's count of declarations.
void* self_pointer_cached(lua_State* L, const char* luaClass, LuaSelfCache& cache, unsigned generation,
                          SelfLeaves leaves = SelfLeaves::Nothing);

// Where each state keeps the self cache of T's class.
template <class T>
inline const unsigned self_cache_index = LuaRuntime::newClassIndex();

// Tells L's state that a class was declared: the metatables its self tests
// cached are looked up again.
inline void class_declared(lua_State* L) { LuaRuntime::of(L).classDeclared(); }

// Fast path of the self test: one metatable comparison in the common case,
// against what this state's bindings of the class have accepted before.
template <class T, SelfLeaves Leaves = SelfLeaves::Nothing>
inline T* self_of(lua_State* L) {
    LuaRuntime& runtime = LuaRuntime::of(L);
    LuaSelfCache& cache = runtime.selfCache(self_cache_index<T>);
    const unsigned generation = runtime.declarations();
    if (cache.generation == generation && lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        const void* mt = lua_topointer(L, -1);
        const bool accepted = mt == cache.direct || mt == cache.exact || mt == cache.derived;
        if (Leaves == SelfLeaves::Nothing || !accepted) lua_pop(L, 1);
        if (accepted) return *static_cast<T**>(lua_touserdata(L, 1));
    }
    return static_cast<T*>(self_pointer_cached(L, LuaClass<T>::name, cache, generation, Leaves));
}

// Results whose pusher pushes exactly one value, whatever the value: pushed
// above a value the self test left, they are still the call's one result.
template <class R, class V = std::decay_t<R>>
constexpr bool pushes_one_value = std::is_arithmetic<V>::value || std::is_enum<V>::value ||
                                  std::is_same<V, std::string>::value || std::is_same<V, const char*>::value;

// What a list does when one of its values does not read, in a binding of
// one engine function (a binding of several tries its next list).
enum class Unreadable : unsigned char {
    Raises,   // invalid arguments
    Ignored,  // the call does nothing and returns nothing
};

// What a call of a void engine function returns.
enum class VoidResult : unsigned char {
    Self,     // argument 1 (the object, or the class table), so calls chain
    Nothing,  // no value
};

// One call of a binding. Generated bindings use the frame's rules (Call);
// the former label classes keep theirs (QuietCall). The rules are template
// arguments, so a call pays for none it does not use.
template <Unreadable OnUnreadable = Unreadable::Raises, VoidResult OnVoid = VoidResult::Self>
class BasicCall {
public:
    // `above`: values the self test left above the arguments (0 or 1).
    BasicCall(lua_State* L, const Binding& b, int above = 0)
        : L(L), argc(lua_gettop(L) - 1 - above), _b(b), _above(above != 0) {}

    lua_State* const L;
    const int argc;

    template <class... P, class F>
    bool list(F&& engineCall) {
        if (argc != static_cast<int>(sizeof...(P))) return false;
        return run<P...>(engineCall, std::index_sequence_for<P...>{});
    }

    // Called by the entry templates once the body has returned.
    int finish() {
        if constexpr (OnVoid == VoidResult::Nothing)
            if (_outcome == Outcome::CalledVoid) return 0;
        switch (_outcome) {
            case Outcome::Called:
            case Outcome::CalledVoid:
                return 1;
            case Outcome::Invalid:
                if constexpr (OnUnreadable == Unreadable::Ignored) return 0;
                raise_invalid_arguments(L, _b);
            case Outcome::NoList:
                break;
        }
        raise_wrong_count(L, _b, argc);
    }

private:
    enum class Outcome : unsigned char { NoList, Called, CalledVoid, Invalid };

    template <class... P, class F, std::size_t... I>
    bool run(F& engineCall, std::index_sequence<I...>) {
        std::tuple<Arg<P>...> args;
        bool ok = true;
        // A call whose unreadable values do nothing stops at the first.
        if (OnUnreadable == Unreadable::Raises && _b.oneFunction)
            ((ok &= std::get<I>(args).read(L, static_cast<int>(I) + 2, _b.luaName)), ...);
        else
            ok = (std::get<I>(args).read(L, static_cast<int>(I) + 2, _b.luaName) && ...);
        if (!ok) {
            if (!_b.oneFunction) return false;
            _outcome = Outcome::Invalid;
            return true;
        }
        using Result = decltype(engineCall(std::get<I>(args).get()...));
        if constexpr (std::is_void<Result>::value) {
            engineCall(std::get<I>(args).get()...);
            if constexpr (OnVoid == VoidResult::Nothing) {
                _outcome = Outcome::CalledVoid;
                return true;
            }
            self_result(L);
        } else {
            // A result that may push nothing (and so answer with the last
            // argument) or more is pushed onto the arguments alone.
            if constexpr (!pushes_one_value<Result>)
                if (_above) lua_settop(L, argc + 1);
            push_result(L, engineCall(std::get<I>(args).get()...));
        }
        _outcome = Outcome::Called;
        return true;
    }

    const Binding& _b;
    const bool _above;
    Outcome _outcome = Outcome::NoList;
};

// The frame's call.
using Call = BasicCall<>;

// The former label classes' call: a value that does not read makes the call
// do nothing, and setters return nothing.
using QuietCall = BasicCall<Unreadable::Ignored, VoidResult::Nothing>;

// A binding called on an object: self is tested before anything is read.
// The self test leaves a value above the arguments instead of popping it:
// the call's result goes on top of it, or the void call's return of self
// drops it, so a method pays for no pop.
template <class T, class CallRules = Call, class Body>
inline int method(lua_State* L, const Binding& b, Body&& body) {
    T* self = self_of<T, SelfLeaves::OneValue>(L);
    if (!self) raise_invalid_self(L, b);
    CallRules c(L, b, 1);
    body(c, self);
    return c.finish();
}

// A static or constructor binding: argument 1 is the class table, not read.
template <class CallRules = Call, class Body>
inline int call(lua_State* L, const Binding& b, Body&& body) {
    CallRules c(L, b);
    body(c);
    return c.finish();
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

// Gives the declared class `luaName` the host's checked class events and,
// over them, the Lua-written __index that LuaJIT compiles into the caller
// (unusual lookups fall back on the checked handler).
void install_index_event(lua_State* L, const char* luaName);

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
