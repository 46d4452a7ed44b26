// Timed callbacks, script tick entries, and work posted from other threads.
//
// All callbacks run on the main thread inside update(): first the updates,
// by priority (lower first) and in the order they were scheduled among
// equal ones, then the timed callbacks in the order they were scheduled.
// An update is called in every update after the one it was scheduled in (or
// from the next one, scheduled between updates), with that update's time;
// a timed callback's first update only starts its count. They run by the
// engine's one step pass (StepPass.h): an entry added
// during an update is first reached by the next one; a callback may run
// update() again, and that inner pass runs only the entries the outer one
// has not reached, so no entry runs twice in one update or inside its own
// call. Entries may be added or removed from inside a callback; removals
// take effect at once (the entry is not called again) and the entry goes
// when the outermost update ends.
//
// Entries are kept by target and key, and script entries by id, so
// scheduling, unscheduling, pausing, resuming and "is paused" cost the same
// however many there are, and an update costs what it runs: a paused
// target's entries are out of the order until it resumes. A target that is
// an engine object tells the scheduler when it dies, and takes its entries
// and its paused state with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/StepPass.h"

namespace veng {

using SchedulerFunc = std::function<void(float)>;

// What the scheduler keeps entries for: any address, and the engine object
// at that address when it is one, which tells the scheduler when it dies.
class SchedulerTarget {
public:
    SchedulerTarget(std::nullptr_t) {}
    template <class T>
    SchedulerTarget(T* target)
        : _address(const_cast<std::remove_cv_t<T>*>(target)), _object(objectAt(target)) {}

    void* address() const { return _address; }
    Ref* object() const { return _object; }

private:
    template <class T>
    static Ref* objectAt(T* target) {
        if constexpr (std::is_base_of<Ref, std::remove_cv_t<T>>::value)
            return const_cast<std::remove_cv_t<T>*>(target);
        else
            return nullptr;
    }

    void* _address = nullptr;
    Ref* _object = nullptr;
};

class Scheduler : public Ref, private detail::Keeper {
    struct Timer;
    using Order = StepOrder<Timer, true>;
    // The timed callbacks come after the updates of every priority.
    static constexpr int64_t kTimedPriority = int64_t{INT32_MAX} + 1;

public:
    // Repeat count meaning "until unscheduled".
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // One frame: runs work posted from other threads (in posting order), then
    // every due callback, with dt scaled by the time scale.
    void update(float dt);
    // The due callbacks alone, with dt scaled by the time scale: the
    // director's frame steps its actions between the posted work and these.
    void stepCallbacks(float dt);
    // The frame time scaled, as the callbacks get it.
    float scaled(float dt) const { return _timeScale != 1.0f ? dt * _timeScale : dt; }

    // Calls callback every interval seconds (0: every frame), repeat+1 times
    // after delay, for (target, key). Scheduling the same pair again only
    // changes its interval. An empty callback, null target or empty key is
    // ignored.
    void schedule(const SchedulerFunc& callback, SchedulerTarget target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, SchedulerTarget target, float interval, bool paused,
                  const std::string& key) {
        schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;

    // Calls callback in every frame, among the updates at `priority`, for
    // (target, key). Scheduling the pair again at another priority, or a
    // timed callback of the pair, replaces it; at the same priority it
    // changes nothing. An empty callback, null target or empty key is
    // ignored.
    void scheduleUpdate(const SchedulerFunc& callback, SchedulerTarget target, int priority, bool paused,
                        const std::string& key);

    void pauseTarget(SchedulerTarget target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // The update of (target, key) at `priority` handed to a Lua function:
    // every frame the script engine's deliverTick gets `handler` and the
    // elapsed time (a handler of 0 runs `callback` instead). It replaces the
    // pair's earlier callback. The scheduler owns the function id from here
    // on and releases it when the update ends: unscheduled by key or with
    // the target's callbacks (as a destroyed node does). A null target or
    // empty key schedules nothing and releases the id at once.
    void scheduleScriptUpdate(unsigned int handler, const SchedulerFunc& callback, SchedulerTarget target,
                              int priority, bool paused, const std::string& key);

    // Calls the Lua function (function id) through the script engine's
    // deliverTick every interval seconds. Answers the entry id (never 0), or
    // 0 when the function id is 0.
    unsigned int scheduleScriptFunc(unsigned int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned int scheduleScriptEntryID);

    // Thread-safe. Runs fn on the main thread at the start of the next
    // update(), in posting order. An empty function is ignored.
    void performFunctionInEngineThread(std::function<void()> fn);
    // Drops posted work that has not run yet.
    void removeAllFunctionsToBePerformedInEngineThread();
    // Runs the posted work now (update() does this first; the Director calls
    // it alone while paused, so posted work never waits on a pause).
    void runFunctionsPostedToEngineThread();

private:
    struct Timer {
        SchedulerFunc callback;
        void* target = nullptr;
        std::string key;
        unsigned int scriptEntryId = 0;  // non-zero for script entries
        unsigned int scriptHandler = 0;  // owned Lua function id: script entries and script updates
        float interval = 0;
        float elapsed = -1;  // -1: first tick pending
        float delay = 0;
        unsigned int repeat = REPEAT_FOREVER;
        unsigned int timesExecuted = 0;
        bool paused = false;  // scheduled paused: runs once its target resumes
        bool removed = false;
        StepPass::Stamp stamp;
        // StepOrder's: an update's priority, or kTimedPriority.
        int64_t priority = kTimedPriority;
        uint64_t rank = 0;
        size_t slot = Order::kNoSlot;
        bool isUpdate() const { return priority != kTimedPriority; }
    };
    // What is kept per target: its keyed entries, and whether it is paused.
    struct Target {
        std::vector<std::unique_ptr<Timer>> timers;
        Ref* object = nullptr;  // the engine object at the target's address, told of this record
        bool paused = false;
    };

    // Calls an update, or advances a timed callback; answers false when it
    // is finished.
    bool tick(Timer& timer, float dt);
    void fire(Timer& timer, float elapsed);
    Timer* add(std::unique_ptr<Timer> timer, SchedulerTarget target);
    // A new timer of (target, key), not yet added.
    static std::unique_ptr<Timer> targetTimer(const SchedulerFunc& callback, void* target,
                                              const std::string& key, bool paused);
    // The record of the target, made when it has none.
    Target& targetRecord(SchedulerTarget target);
    void eraseTarget(std::unordered_map<const void*, Target>::iterator found);
    // The target died: its entries and paused state go.
    void forget(const void* target) override { removeTarget(target, true); }
    // Puts the timer in the order when it runs, takes it out when it waits.
    void place(Timer* timer);
    // Takes the timer out of every index; it is dropped at once, or when
    // the outermost update ends.
    void remove(Timer* timer);
    void removeTarget(const void* target, bool forgetPaused);
    void dropRemoved();
    static void releaseScriptHandler(const Timer& timer);
    Timer* findTimer(void* target, const std::string& key) const;
    bool targetPaused(const void* target) const;

    float _timeScale = 1.0f;
    std::unordered_map<const void*, Target> _targets;
    std::unordered_map<unsigned int, std::unique_ptr<Timer>> _scriptEntries;
    Order _order;
    StepPass _steps;
    // Unscheduled during an update: dropped when the outermost one ends.
    std::vector<std::unique_ptr<Timer>> _removed;
    unsigned int _nextScriptEntryId = 0;

    std::mutex _postedMutex;
    std::vector<std::function<void()>> _posted;
    std::vector<std::function<void()>> _running;  // reused: no allocation per frame
    bool _runningPosted = false;
};

}  // namespace veng
