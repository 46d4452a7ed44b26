// What a generated stand-in's clone takes over from its hand-written base:
// a hand-written class whose clones carry its properties declares
// copyClonedState(const Class& model), and a stand-in derived from it calls
// that for the part of the object the base keeps. Classes without one hand
// over nothing.
#pragma once

#include <type_traits>
#include <utility>

namespace veng {

template <class T, class = void>
struct HasClonedState : std::false_type {};

template <class T>
struct HasClonedState<T, std::void_t<decltype(std::declval<T&>().copyClonedState(std::declval<const T&>()))>>
    : std::true_type {};

template <class T>
void copy_cloned_state(T& copy, const T& model) {
    if constexpr (HasClonedState<T>::value) copy.copyClonedState(model);
}

}  // namespace veng
