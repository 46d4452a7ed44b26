// The engine's one counted holder: an intrusive pointer that retains an
// engine object while it holds it and releases it when let go. Members keep
// what a setter gave them in one, and the steps and deliveries hold in one
// what a script's handler could otherwise free under them.
//
// Replacing the held object retains the new one and puts it in place before
// the old one is released, so whatever that release sets off (a destructor,
// a script's cleanup) already finds the new one.
//
// The class held must be defined wherever a holder is made, copied or let
// go: a class only declared there cannot be counted, so the holder refuses
// to compile rather than hold it uncounted. Classes the stand-in only
// declares are held by UncountedPtr, which says so.
#pragma once

#include <cstddef>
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

    // Takes over a count the caller already owns (an object just made with
    // `new`, whose count of one is the caller's): nothing is retained.
    static RefPtr adopt(T* object) {
        RefPtr held;
        held._object = object;
        return held;
    }

    // Gives up the object without releasing it: its count goes to the caller,
    // who hands it on (to an adopt, in the end).
    T* detach() { return std::exchange(_object, nullptr); }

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
    struct Defined : std::false_type {};
    template <class U>
    struct Defined<U, std::void_t<decltype(sizeof(U))>> : std::true_type {};

    static Ref* counted(T* object) {
        static_assert(Defined<T>::value,
                      "RefPtr<T> needs T defined where the holder is used; a class only declared cannot be "
                      "counted (hold it in an UncountedPtr)");
        static_assert(std::is_base_of<Ref, std::remove_cv_t<T>>::value,
                      "RefPtr<T> holds engine objects (Ref)");
        return const_cast<std::remove_cv_t<T>*>(object);
    }
    static void retain(T* object) {
        if (object) counted(object)->retain();
    }
    static void release(T* object) {
        if (object) counted(object)->release();
    }

    T* _object = nullptr;
};

}  // namespace veng
