#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>

#include "engine/base/FlatHashMap.h"
#include "engine/base/Log.h"
#include "engine/base/ScopedValue.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/WeakPointer.h"

namespace veng {

namespace {
// Objects may be made on worker threads (downloads), so ids are atomic.
std::atomic<unsigned int> s_lastObjectId{0};

// The free under way on this thread, and the objects let go during it that
// wait for their turn. Plain thread storage, read only as an object goes;
// the list is made the first time one waits and kept for the thread's life
// (the main thread's for the process's: objects may go as it ends).
__thread bool t_freeing = false;
__thread std::vector<Ref*>* t_waiting = nullptr;

// Gives a worker thread's list back as the thread ends.
struct WaitingListOfThread {
    ~WaitingListOfThread() {
        delete t_waiting;
        t_waiting = nullptr;
    }
};

std::vector<Ref*>& waitingList() {
    if (!t_waiting) {
        t_waiting = new std::vector<Ref*>();
        // The main thread's id is the process's.
        if (gettid() != getpid()) {
            static thread_local WaitingListOfThread owner;
            (void)owner;
        }
    }
    return *t_waiting;
}
}  // namespace

Ref::Ref() : _ID(++s_lastObjectId), _luaID(0) {}

Ref::Ref(const Ref&) : Ref() {}

Ref::~Ref() {
    // Every object is reported, also one Lua never saw: the script side
    // decides what it holds for it.
    ScriptEngineManager::getInstance()->getScriptEngine()->forgetObject(this);
    detail::clearWeakSlots(this);
    if (_keepers) detail::tellKeepers(this);
}

void Ref::retain() { _counts += kOneReference; }

void Ref::release() {
    if (getReferenceCount() == 0) {
        log("Ref::release: object %u released with no reference left", _ID);
        return;
    }
    // A call that still holds the object frees it as its hold ends.
    if ((_counts -= kOneReference) == 0) freeInTurn();
}

void Ref::freeInTurn() {
    if (t_freeing) {
        // The list holds it while it waits (a hold: its count reads the
        // same), so a retain meanwhile keeps it, and it waits only once.
        _counts += kOneHold;
        waitingList().push_back(this);
        return;
    }
    const ScopedValue<bool> freeing(t_freeing, true);
    delete this;
    // What the frees let go of, the last first: each free may add more.
    while (t_waiting && !t_waiting->empty()) {
        Ref* const next = t_waiting->back();
        t_waiting->pop_back();
        if ((next->_counts -= kOneHold) == 0) delete next;
    }
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

namespace detail {

// What an object knows of its keepers, in one allocation for the few most
// objects have (the director's scheduler, action manager and dispatcher).
// Past a few more, an index finds a keeper's link at once, so an object
// kept by any number of keepers (a node that many action managers run
// actions on) costs each of them the same. A keeper that lets go while the
// keepers are being told leaves a hole, so none is passed by or told twice.
struct Keepers {
    struct Link {
        Keeper* keeper;  // null: a hole, while the keepers are told
        const void* key;
    };
    static constexpr size_t kFew = 3;
    // Past this many, the links are indexed by keeper.
    static constexpr size_t kSearched = 8;

    size_t size() const { return count; }
    Link& at(size_t i) { return i < kFew ? few[i] : more[i - kFew]; }
    // The index of the keeper's link; size() when it has none.
    size_t find(const Keeper* keeper) {
        if (indexed) {
            const size_t* found = index.find(keeper);
            return found ? *found : count;
        }
        for (size_t i = 0; i < count; ++i)
            if (at(i).keeper == keeper) return i;
        return count;
    }
    void push(const Link& link) {
        if (count < kFew)
            few[count] = link;
        else
            more.push_back(link);
        ++count;
        if (indexed) {
            index[link.keeper] = count - 1;
        } else if (count > kSearched) {
            indexed = true;
            for (size_t i = 0; i < count; ++i)
                if (at(i).keeper) index[at(i).keeper] = i;
        }
    }
    // The link turns into a hole, keeping the places of the others.
    void leaveHole(size_t i) {
        if (indexed) index.erase(at(i).keeper);
        at(i).keeper = nullptr;
    }
    // The last link takes the place of this one.
    void remove(size_t i) {
        if (indexed) index.erase(at(i).keeper);
        if (i + 1 < count) {
            at(i) = at(count - 1);
            if (indexed) index[at(i).keeper] = i;
        }
        if (--count >= kFew) more.pop_back();
    }

    Link few[kFew]{};
    std::vector<Link> more;
    FlatHashMap<const Keeper*, size_t, PointerHash> index;  // once there were more than kSearched
    size_t count = 0;
    bool indexed = false;
    bool telling = false;
};

void keepFor(Ref* object, Keeper* keeper, const void* key) {
    if (!object->_keepers) object->_keepers = new Keepers();
    object->_keepers->push({keeper, key});
}

void letGoOf(Ref* object, Keeper* keeper) {
    Keepers* keepers = object->_keepers;
    if (!keepers) return;
    const size_t i = keepers->find(keeper);
    if (i == keepers->size()) return;
    if (keepers->telling) {
        keepers->leaveHole(i);
        return;
    }
    keepers->remove(i);
    if (keepers->size() == 0) {
        delete keepers;
        object->_keepers = nullptr;
    }
}

const void* keptUnder(const Ref* object, const Keeper* keeper) {
    Keepers* keepers = object->_keepers;
    if (!keepers) return nullptr;
    const size_t i = keepers->find(keeper);
    return i == keepers->size() ? nullptr : keepers->at(i).key;
}

void tellKeepers(Ref* dying) {
    Keepers* keepers = dying->_keepers;
    keepers->telling = true;
    // By index: a keeper that forgets may end other keepers of this object
    // (a scheduler freed with its last timer), which leave holes, and one
    // that starts keeping state for it meanwhile is told too.
    for (size_t i = 0; i < keepers->size(); ++i) {
        const Keepers::Link link = keepers->at(i);
        if (!link.keeper) continue;
        keepers->leaveHole(i);
        link.keeper->forget(link.key);
    }
    dying->_keepers = nullptr;
    delete keepers;
}

}  // namespace detail

AutoreleasePool::AutoreleasePool() { _managedObjects.reserve(150); }

AutoreleasePool::~AutoreleasePool() { clear(); }

void AutoreleasePool::addObject(Ref* object) {
    if (object) _managedObjects.push_back(object);
}

void AutoreleasePool::clear() {
    if (_isClearing) return;  // a release inside the drain: its objects wait for the next one
    const ScopedValue clearing(_isClearing, true);
    // Objects autoreleased while draining land in _managedObjects again and
    // are kept for the next drain.
    _draining.swap(_managedObjects);
    for (Ref* obj : _draining) obj->release();
    _draining.clear();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

namespace {
PoolManager* s_poolManager = nullptr;
}

PoolManager* PoolManager::getInstance() {
    if (!s_poolManager) s_poolManager = new PoolManager();
    return s_poolManager;
}

void PoolManager::destroyInstance() {
    delete s_poolManager;
    s_poolManager = nullptr;
}

PoolManager::PoolManager() : _defaultPool(new AutoreleasePool()) {
    _releasePoolStack.push_back(_defaultPool);
}

PoolManager::~PoolManager() {
    while (!_releasePoolStack.empty()) {
        AutoreleasePool* pool = _releasePoolStack.back();
        _releasePoolStack.pop_back();
        delete pool;
    }
}

AutoreleasePool* PoolManager::getCurrentPool() const { return _releasePoolStack.back(); }

bool PoolManager::isObjectInPools(const Ref* object) const {
    for (const AutoreleasePool* pool : _releasePoolStack)
        if (pool->contains(object)) return true;
    return false;
}

void PoolManager::push(AutoreleasePool* pool) {
    if (pool) _releasePoolStack.push_back(pool);
}

void PoolManager::pop() {
    // The default pool stays: autorelease always has somewhere to go.
    if (_releasePoolStack.size() > 1) _releasePoolStack.pop_back();
}

}  // namespace veng
