// An object pointer that a stand-in class keeps from a setter: it retains an
// engine object while it holds it, so a getter never hands out an object
// that is gone. Classes the stand-in only declares are kept as plain
// pointers (scripts can pass nothing but nil for them).
#pragma once

#include <type_traits>

#include "engine/base/Ref.h"

namespace veng {

template <class T>
class RetainedPointer {
public:
    RetainedPointer() = default;
    RetainedPointer(const RetainedPointer&) = delete;
    RetainedPointer& operator=(const RetainedPointer&) = delete;
    ~RetainedPointer() { reset(nullptr); }

    RetainedPointer& operator=(T* object) {
        reset(object);
        return *this;
    }
    operator T*() const { return _object; }

private:
    template <class U, class = void>
    struct Counted : std::false_type {};
    template <class U>
    struct Counted<U, std::void_t<decltype(sizeof(U))>> : std::is_base_of<Ref, U> {};

    void reset(T* object) {
        if constexpr (Counted<std::remove_cv_t<T>>::value) {
            if (object) object->retain();
            if (_object) _object->release();
        }
        _object = object;
    }

    T* _object = nullptr;
};

}  // namespace veng
