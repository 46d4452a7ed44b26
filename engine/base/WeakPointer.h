// A pointer to an engine object that does not keep it alive: it reads null
// once the object is destroyed. For links back to an owner (a keyframe's
// timeline and node), which a retain would turn into a cycle and a plain
// pointer into a dangling one. Main thread only, like the objects' counts.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

namespace detail {

// One watched link. Ref's destructor clears every slot that watches it.
class WeakSlot {
public:
    WeakSlot() = default;
    WeakSlot(const WeakSlot&) = delete;
    WeakSlot& operator=(const WeakSlot&) = delete;
    ~WeakSlot() { watch(nullptr); }

protected:
    // Watches `target` (null: nothing) instead of what the slot watched.
    void watch(Ref* target);
    Ref* watched() const { return _target; }

private:
    friend void clearWeakSlots(Ref* dying);
    Ref* _target = nullptr;
};

// Called by Ref's destructor: every slot watching `dying` reads null.
void clearWeakSlots(Ref* dying);

}  // namespace detail

template <class T>
class WeakPointer : private detail::WeakSlot {
public:
    WeakPointer() = default;
    WeakPointer(const WeakPointer& other) : WeakSlot() { watch(other.watched()); }
    WeakPointer& operator=(const WeakPointer& other) {
        watch(other.watched());
        return *this;
    }
    WeakPointer& operator=(T* object) {
        watch(object);
        return *this;
    }

    // The object, or null once it is gone. Engine objects keep Ref as their
    // primary base, so the address watched is the object's own.
    T* get() const { return static_cast<T*>(watched()); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
};

}  // namespace veng
