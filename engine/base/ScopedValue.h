// A variable set for the length of a scope: a flag or a depth that a step
// or a dispatch keeps while it runs. The previous value comes back when the
// scope ends, however it ends (an early return, an exception), so nothing is
// left half-marked. Guards on one variable nest: each puts back what it
// found.
//
//     const ScopedValue updating(_updating, true);
//     const ScopedValue depth(_depth, _depth + 1);
//
// The variable must outlive the guard: a member of an object that a handler
// may free is held (RefPtr) before its guard is made.
#pragma once

#include <utility>

namespace veng {

template <class T>
class ScopedValue {
public:
    ScopedValue(T& slot, T value) : _slot(slot), _previous(std::exchange(slot, std::move(value))) {}
    ~ScopedValue() { _slot = std::move(_previous); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& _slot;
    T _previous;
};

}  // namespace veng
