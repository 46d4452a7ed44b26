#include "engine/base/Ref.h"

#include <algorithm>
#include <atomic>

#include "engine/base/Log.h"
#include "engine/base/ScopedValue.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/WeakPointer.h"

namespace veng {

namespace {
// Objects may be made on worker threads (downloads), so ids are atomic.
std::atomic<unsigned int> s_lastObjectId{0};
}  // namespace

Ref::Ref() : _ID(++s_lastObjectId), _luaID(0), _referenceCount(1) {}

Ref::Ref(const Ref&) : Ref() {}

Ref::~Ref() {
    // Every object is reported, also one Lua never saw: the script side
    // decides what it holds for it.
    ScriptEngineManager::getInstance()->getScriptEngine()->forgetObject(this);
    detail::clearWeakSlots(this);
    detail::tellDeathWatches(this);
}

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
    if (_referenceCount == 0) {
        log("Ref::release: object %u released with no reference left", _ID);
        return;
    }
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

namespace detail {

namespace {
// The watches made on this thread. A watch that ends while deaths are being
// told leaves a hole, swept when the outermost telling ends, so no watch is
// passed by.
struct ThreadWatches {
    std::vector<DeathWatch*> list;
    int telling = 0;
    bool holes = false;
};

// Made on first use and never freed: a watch may end after the thread's own
// objects are destroyed (a scheduler released by a static at exit).
ThreadWatches& threadWatches() {
    thread_local ThreadWatches* watches = nullptr;
    if (!watches) watches = new ThreadWatches();
    return *watches;
}
}  // namespace

void DeathWatch::watch() { threadWatches().list.push_back(this); }

DeathWatch::~DeathWatch() {
    ThreadWatches& watches = threadWatches();
    // From the back: the watch made last usually ends first.
    for (auto it = watches.list.end(); it != watches.list.begin();) {
        if (*--it != this) continue;
        if (watches.telling > 0) {
            *it = nullptr;
            watches.holes = true;
        } else {
            watches.list.erase(it);
        }
        break;
    }
}

void tellDeathWatches(const Ref* dying) {
    ThreadWatches& watches = threadWatches();
    if (watches.list.empty()) return;
    {
        // A keeper that forgets may free objects, which die in turn (a
        // nested telling), and may end watches (a scheduler freed with its
        // last timer).
        const ScopedValue telling(watches.telling, watches.telling + 1);
        for (size_t i = 0; i < watches.list.size(); ++i)
            if (DeathWatch* watch = watches.list[i])
                watch->_forget(watch->_keeper, static_cast<const void*>(dying));
    }
    if (watches.telling == 0 && watches.holes) {
        watches.list.erase(std::remove(watches.list.begin(), watches.list.end(), nullptr), watches.list.end());
        watches.holes = false;
    }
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
