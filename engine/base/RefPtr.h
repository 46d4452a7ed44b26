// The engine's one counted holder: an intrusive pointer that retains an
// engine object while it holds it and releases it when let go. Members keep
// what a setter gave them in one, and the steps and deliveries hold in one
// what a script's handler could otherwise free under them.
//
// Replacing the held object retains the new one and puts it in place before
// the old one is released, so whatever that release sets off (a destructor,
// a script's cleanup) already finds the new one.
//
// Classes the stand-in only declares (incomplete here, never defined) are
// held as plain pointers: scripts can pass nothing but nil for them.
#pragma once

#include <type_traits>
#include <utility>

#include "engine/base/Ref.h"

namespace veng {

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    explicit RefPtr(T* object) : _object(object) { retain(_object); }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    ~RefPtr() { release(_object); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(_object, other._object);
        return *this;  // `other` releases the old object on leaving
    }
    RefPtr& operator=(T* object) {
        if (object != _object) *this = RefPtr(object);
        return *this;
    }

    void reset(T* object = nullptr) { *this = object; }
    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    operator T*() const { return _object; }

private:
    template <class U, class = void>
    struct Counted : std::false_type {};
    template <class U>
    struct Counted<U, std::void_t<decltype(sizeof(U))>> : std::is_base_of<Ref, U> {};
    static constexpr bool counted() { return Counted<std::remove_cv_t<T>>::value; }

    static void retain(T* object) {
        if constexpr (counted())
            if (object) object->retain();
    }
    static void release(T* object) {
        if constexpr (counted())
            if (object) object->release();
    }

    T* _object = nullptr;
};

}  // namespace veng
