// Reference counting for every engine object.
//
// Objects start with a count of one. autorelease() hands that reference to the
// current pool, which the Director drains once per frame. When the count
// reaches zero the object tells the installed script engine (forgetObject)
// before it is destroyed, so Lua can cut its userdata loose.
#pragma once

#include <cstddef>
#include <sys/types.h>
#include <vector>

namespace veng {

class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    virtual ~Ref();

    // Unique per object for the life of the process; never 0.
    unsigned int _ID;
    // 0 until the script host first pushes the object, then a copy of _ID.
    int _luaID;

protected:
    Ref();
    Ref(const Ref& other);  // a copy is a new object: new id, count 1
    Ref& operator=(const Ref&) { return *this; }

private:
    unsigned int _referenceCount;
};

// Holds autoreleased objects until clear() releases each of them once.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();

    void addObject(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _managedObjects.size(); }

private:
    std::vector<Ref*> _managedObjects;
    std::vector<Ref*> _draining;  // reused between drains: no allocation per frame
    bool _isClearing = false;
};

// The stack of pools; autorelease() goes to the top one. There is always one.
class PoolManager {
public:
    static PoolManager* getInstance();
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;
    bool isObjectInPools(const Ref* object) const;

    void push(AutoreleasePool* pool);
    void pop();

private:
    PoolManager();
    ~PoolManager();
    std::vector<AutoreleasePool*> _releasePoolStack;
    AutoreleasePool* _defaultPool;
};

namespace detail {

// What keeps state per object across frames (a scheduler's paused targets
// and timers, an action manager's actions) watches deaths through one of
// these: every object that dies is reported to it, by address, so the state
// goes with the object and one born later at the same address starts clean.
// A watch hears of the deaths on the thread that made it, where its keeper
// lives and ends: an object dying on a worker thread is no keeper's target.
class DeathWatch {
public:
    // `forget(keeper, dying)` gets the address of the dying object, whose
    // own parts are gone: it may compare the address, never use it.
    using Forget = void (*)(void* keeper, const void* dying);
    DeathWatch(void* keeper, Forget forget) : _keeper(keeper), _forget(forget) { watch(); }
    ~DeathWatch();
    DeathWatch(const DeathWatch&) = delete;
    DeathWatch& operator=(const DeathWatch&) = delete;

private:
    friend void tellDeathWatches(const Ref* dying);
    void watch();
    void* const _keeper;
    const Forget _forget;
};

// Called by Ref's destructor: every watch of this thread hears of `dying`.
void tellDeathWatches(const Ref* dying);

}  // namespace detail

// Releases and nulls a pointer; safe on null.
template <typename T>
inline void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

// Keeps `value` in `slot`, retained, releasing what the slot held before.
template <typename T>
inline void setRetained(T*& slot, T* value) {
    if (value == slot) return;
    if (value) value->retain();
    safeRelease(slot);
    slot = value;
}

// The shape of the creators: `object` autoreleased when `init` accepts it,
// else deleted and null.
template <typename T, typename Init>
inline T* autoreleasedIfInitialised(T* object, Init&& init) {
    if (object && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace veng
