// One counted reference to an engine object: retained while held, released
// when let go. The director keeps its scenes in these, and the scene and
// node steps hold what a script's handler could otherwise free under them.
#pragma once

#include <utility>

namespace veng {

template <class T>
class RefHold {
public:
    RefHold() = default;
    explicit RefHold(T* object) : _object(object) {
        if (_object) _object->retain();
    }
    RefHold(const RefHold& other) : RefHold(other._object) {}
    RefHold(RefHold&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    // The old object is released only once the new one is in place, so
    // whatever its release sets off already finds the new one.
    RefHold& operator=(RefHold other) noexcept {
        std::swap(_object, other._object);
        return *this;
    }
    ~RefHold() {
        if (_object) _object->release();
    }

    void reset(T* object = nullptr) { *this = RefHold(object); }
    T* get() const { return _object; }
    T* operator->() const { return _object; }
    explicit operator bool() const { return _object != nullptr; }

private:
    T* _object = nullptr;
};

}  // namespace veng
