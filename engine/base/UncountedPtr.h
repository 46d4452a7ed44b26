// The holder of a class the stand-in only declares: no object of such a
// class is ever made here (scripts can pass nothing but nil for one), so
// there is no count to keep and the holder keeps none. It says so where
// RefPtr would be read as counting.
#pragma once

#include <cstddef>

namespace veng {

template <class T>
class UncountedPtr {
public:
    UncountedPtr() = default;
    UncountedPtr(std::nullptr_t) {}
    explicit UncountedPtr(T* object) : _object(object) {}

    UncountedPtr& operator=(T* object) {
        _object = object;
        return *this;
    }
    void reset(T* object = nullptr) { _object = object; }
    T* get() const { return _object; }
    T* operator->() const { return _object; }
    operator T*() const { return _object; }

private:
    T* _object = nullptr;
};

}  // namespace veng
