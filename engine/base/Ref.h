// Reference counting for every engine object.
//
// Objects start with a count of one. autorelease() hands that reference to the
// current pool, which the Director drains once per frame. When the count
// reaches zero the object tells the installed script engine (forgetObject)
// before it is destroyed, so Lua can cut its userdata loose. An object that a
// call holds (Hold.h) outlives its last release until the last hold ends.
//
// Objects are freed one at a time: an object whose last release (or hold)
// ends while another's destructor runs on the same thread is freed once
// that free has ended, and the objects freed meanwhile in turn, the last
// let go first. So a chain of objects each owning the next, by any kind of
// owner (a counted holder, a list, a map), ends without one destructor
// inside another, however long it is. Such an object waits with no
// reference and no hold of a caller: a destructor that let go of it may
// still find it through a weak pointer or a keeper until it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace veng {

class Ref;
class Hold;
namespace detail {
class Keeper;
struct Keepers;
void keepFor(Ref* object, Keeper* keeper, const void* key);
void letGoOf(Ref* object, Keeper* keeper);
const void* keptUnder(const Ref* object, const Keeper* keeper);
void tellKeepers(Ref* dying);
}  // namespace detail

class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return static_cast<unsigned int>(_counts >> kReferenceShift); }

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
    friend void detail::keepFor(Ref*, detail::Keeper*, const void*);
    friend void detail::letGoOf(Ref*, detail::Keeper*);
    friend const void* detail::keptUnder(const Ref*, const detail::Keeper*);
    friend void detail::tellKeepers(Ref*);
    friend class Hold;

    // Frees the object, whose references and holds have all ended: at once,
    // or after the free under way on this thread.
    void freeInTurn();

    // The references (the high half) and the calls that hold the object now
    // (the low half, Hold) in one word: a hold is no reference, so it
    // changes no count (the deliveries inside a call may: Hold.h), and the
    // object goes when the whole word reaches zero, which one test tells.
    // The holds take the low half as every call from a script takes and
    // ends one, where a single add or subtract of one does.
    static constexpr unsigned kReferenceShift = 32;
    static constexpr std::uint64_t kOneReference = std::uint64_t{1} << kReferenceShift;
    static constexpr std::uint64_t kOneHold = 1;
    std::uint64_t _counts = kOneReference;
    // The keepers that hold state for this object; null for most objects.
    detail::Keepers* _keepers = nullptr;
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

// What keeps state for objects it does not own: a scheduler's timers and
// paused targets, an action manager's actions, a dispatcher's listeners by
// node. A keeper tells the object when it starts keeping state for it
// (keepFor) and when it stops (letGoOf); the object tells each keeper it
// has once, just before it is freed, so the state goes with the object and
// one born later at the same address starts clean. A death costs what that
// object had, however many keepers are alive. Main thread only, as the
// counts: an object made on a worker thread is no keeper's.
class Keeper {
public:
    // `key` is what the state was kept under (keepFor): the object's
    // address, or the keeper's own record of it. The object is dying and its
    // own parts are gone, so its address may be compared, never used.
    virtual void forget(const void* key) = 0;

protected:
    Keeper() = default;
    ~Keeper() = default;
    Keeper(const Keeper&) = default;
    Keeper& operator=(const Keeper&) = default;
};

// `keeper` starts holding state for `object` under the address `key`: told
// once, when it makes its record of the object, however much it then holds.
void keepFor(Ref* object, Keeper* keeper, const void* key);
// `keeper` holds nothing for `object` any more.
void letGoOf(Ref* object, Keeper* keeper);
// The key `keeper` keeps state for `object` under; null when it keeps none.
// Costs the same however many keepers the object has, so a keeper may find
// its record of an object from the object rather than look it up.
const void* keptUnder(const Ref* object, const Keeper* keeper);
// Called by Ref's destructor: each keeper of `dying` hears of it once.
void tellKeepers(Ref* dying);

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
