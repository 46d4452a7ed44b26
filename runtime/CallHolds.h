// What a call from Lua holds: its self, the engine objects among its
// arguments and those its readers take out of tables, arrays and records,
// each from the moment it is read until the call returns
// (engine/base/Hold.h), so nothing the call runs frees what it still uses:
// neither the engine call nor a metamethod that a reader runs as it reads
// on.
//
// Only objects that a script can pass and that are counted are held: those
// of a registered Lua class whose engine class derives from Ref. A class that
// no registration declares takes nothing but nil, so its objects (and those
// of the classes the stand-in only declares) need no hold; a registered
// class must be defined where a binding reads one, so that every binding
// decides alike whether to hold it.
#pragma once

#include <type_traits>
#include <vector>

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

// What a reader holds of the engine objects it takes out of a table, an
// array or a record: every one it takes (take_object_from_lua), from the
// take until the reader goes with the call's values. A reader keeps one
// beside its value, as an argument's reader keeps its ReaderHold; a reader
// that puts each object into a veng::Vector at once holds it by the
// vector's reference instead.
class ReadHolds {
public:
    // Holds `object` (null holds nothing) from now on, when calls hold
    // objects of T.
    template <class T>
    void hold(T* object) {
        if constexpr (held_by_calls<T>)
            if (object) _held.push_back(hold_for_call(object));
    }

private:
    std::vector<veng::Hold> _held;
};

}  // namespace binding
