// What a call from Lua holds: its self and the engine objects among its
// arguments, from the moment each is read until the call returns
// (engine/base/Hold.h), so nothing the call runs frees what it still uses.
//
// Only objects that a script can pass and that are counted are held: those
// of a registered Lua class whose engine class derives from Ref. A class that
// no registration declares takes nothing but nil, so its objects (and those
// of the classes the stand-in only declares) need no hold; a registered
// class must be defined where a binding reads one, so that every binding
// decides alike whether to hold it.
#pragma once

#include <type_traits>

#include "engine/base/Hold.h"
#include "engine/base/Ref.h"
#include "runtime/LuaClass.h"

namespace binding {

namespace detail {
template <class T, class = void>
struct Defined : std::false_type {};
template <class T>
struct Defined<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

template <class T>
constexpr bool held_by_calls() {
    if constexpr (!LuaClass<T>::registered) {
        return false;
    } else {
        static_assert(Defined<T>::value,
                      "a binding that reads an object of a registered class needs the class defined, so that "
                      "the call holds it (include its header)");
        return std::is_base_of<veng::Ref, T>::value;
    }
}
}  // namespace detail

// Whether a call holds the objects of T it is given.
template <class T>
inline constexpr bool held_by_calls = detail::held_by_calls<std::remove_cv_t<T>>();

// A hold of `object` (null holds nothing) when calls hold objects of T;
// otherwise an empty hold.
template <class T>
inline veng::Hold hold_for_call(T* object) {
    if constexpr (held_by_calls<T>)
        return veng::Hold(const_cast<std::remove_cv_t<T>*>(object));
    else
        return veng::Hold();
}

// What a reader of objects of T keeps beside the pointer it read: a hold
// where calls hold them, nothing otherwise (hold_read).
struct NoHold {};
template <class T>
using ReaderHold = std::conditional_t<held_by_calls<T>, veng::Hold, NoHold>;

// The reader's `held` holds `object` from now on.
template <class T>
inline void hold_read(ReaderHold<T>& held, T* object) {
    if constexpr (held_by_calls<T>) held = hold_for_call(object);
}

}  // namespace binding
