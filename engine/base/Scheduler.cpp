#include "engine/base/Scheduler.h"

#include "engine/base/RefPtr.h"
#include "engine/base/ScopedValue.h"
#include "engine/base/ScriptSupport.h"

namespace veng {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    // Empty before any entry goes: what a callback holds may reach back here.
    _order.clear();
    auto targets = std::move(_targets);
    auto entries = std::move(_scriptEntries);
    auto removed = std::move(_removed);
    _targets.clear();
    _scriptEntries.clear();
    _removed.clear();
    for (const auto& [target, record] : targets) {
        if (record.object) detail::letGoOf(record.object, this);
        for (const auto& timer : record.timers) releaseScriptHandler(*timer);
    }
    for (const auto& [id, timer] : entries) releaseScriptHandler(*timer);
    for (const auto& timer : removed) releaseScriptHandler(*timer);
}

// A script entry or script update owns its Lua function id: the id is
// released when the timer ends, so a script that schedules and unschedules
// leaks no functions.
void Scheduler::releaseScriptHandler(const Timer& timer) {
    if (timer.scriptHandler != 0)
        ScriptEngineManager::getInstance()->getScriptEngine()->releaseHandler(
            static_cast<int>(timer.scriptHandler));
}

void Scheduler::performFunctionInEngineThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(_postedMutex);
    _posted.push_back(std::move(fn));
}

void Scheduler::removeAllFunctionsToBePerformedInEngineThread() {
    std::lock_guard<std::mutex> lock(_postedMutex);
    _posted.clear();
}

void Scheduler::runFunctionsPostedToEngineThread() {
    // Posted work may run a frame of its own (a script's update() from a
    // handler): that inner run takes its batch into a list of its own and
    // leaves the outer one's alone.
    std::vector<std::function<void()>> nested;
    std::vector<std::function<void()>>& running = _runningPosted ? nested : _running;
    {
        std::lock_guard<std::mutex> lock(_postedMutex);
        if (_posted.empty()) return;
        running.swap(_posted);
    }
    const ScopedValue runningPosted(_runningPosted, true);
    // Work posted while these run waits for the next frame. A function that
    // throws ends the run: what it left unrun goes back before what was
    // posted meanwhile, and the batch is empty again, however the run ends.
    size_t next = 0;
    struct BatchEnd {
        Scheduler& scheduler;
        std::vector<std::function<void()>>& batch;
        const size_t& next;
        ~BatchEnd() {
            if (next < batch.size()) {
                std::lock_guard<std::mutex> lock(scheduler._postedMutex);
                scheduler._posted.insert(
                    scheduler._posted.begin(),
                    std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(next)),
                    std::make_move_iterator(batch.end()));
            }
            batch.clear();
        }
    } end{*this, running, next};
    while (next < running.size()) {
        std::function<void()> fn = std::move(running[next++]);
        fn();
    }
}

Scheduler::Timer* Scheduler::findTimer(void* target, const std::string& key) const {
    auto found = _targets.find(target);
    if (found == _targets.end()) return nullptr;
    // A target has a few keys at most: the engine's own, one per use.
    for (const auto& timer : found->second.timers)
        if (timer->key == key) return timer.get();
    return nullptr;
}

bool Scheduler::targetPaused(const void* target) const {
    if (!target) return false;
    auto found = _targets.find(target);
    return found != _targets.end() && found->second.paused;
}

Scheduler::Target& Scheduler::targetRecord(SchedulerTarget target) {
    auto [found, made] = _targets.try_emplace(target.address());
    Target& record = found->second;
    if (!record.object && target.object()) {
        record.object = target.object();
        detail::keepFor(record.object, this, target.address());
    }
    return record;
}

void Scheduler::eraseTarget(std::unordered_map<const void*, Target>::iterator found) {
    if (found->second.object) detail::letGoOf(found->second.object, this);
    _targets.erase(found);
}

Scheduler::Timer* Scheduler::add(std::unique_ptr<Timer> owned, SchedulerTarget target) {
    Timer* timer = owned.get();
    if (timer->scriptEntryId != 0)
        _scriptEntries.emplace(timer->scriptEntryId, std::move(owned));
    else
        targetRecord(target).timers.push_back(std::move(owned));
    _steps.join(timer->stamp);
    _order.add(timer, !timer->paused && !targetPaused(timer->target));
    return timer;
}

void Scheduler::place(Timer* timer) {
    const bool runs = !timer->removed && !timer->paused && !targetPaused(timer->target);
    if (runs && timer->slot == Order::kNoSlot) {
        // Back during an update, it waits for the next one, as a new entry does.
        _steps.join(timer->stamp);
        _order.rejoin(timer);
    } else if (!runs) {
        _order.leave(timer);
    }
}

void Scheduler::remove(Timer* timer) {
    if (timer->removed) return;
    timer->removed = true;
    _order.leave(timer);
    if (timer->scriptEntryId != 0) {
        auto found = _scriptEntries.find(timer->scriptEntryId);
        _removed.push_back(std::move(found->second));
        _scriptEntries.erase(found);
        return;
    }
    auto found = _targets.find(timer->target);
    auto& timers = found->second.timers;
    for (auto& owned : timers)
        if (owned.get() == timer) {
            _removed.push_back(std::move(owned));
            owned = std::move(timers.back());
            timers.pop_back();
            break;
        }
    if (timers.empty() && !found->second.paused) eraseTarget(found);
}

void Scheduler::removeTarget(const void* target, bool forgetPaused) {
    auto found = _targets.find(target);
    if (found == _targets.end()) return;
    std::vector<std::unique_ptr<Timer>> timers = std::move(found->second.timers);
    found->second.timers.clear();
    if (forgetPaused || !found->second.paused) eraseTarget(found);
    for (auto& timer : timers) {
        timer->removed = true;
        _order.leave(timer.get());
        _removed.push_back(std::move(timer));
    }
    dropRemoved();
}

void Scheduler::dropRemoved() {
    if (_steps.running()) return;
    _order.sweepIfSparse();
    if (_removed.empty()) return;
    // Out of the lists first: a callback's end may reach back here.
    std::vector<std::unique_ptr<Timer>> dropped;
    dropped.swap(_removed);
    for (const auto& timer : dropped) releaseScriptHandler(*timer);
}

std::unique_ptr<Scheduler::Timer> Scheduler::targetTimer(const SchedulerFunc& callback, void* target,
                                                         const std::string& key, bool paused) {
    auto timer = std::make_unique<Timer>();
    timer->callback = callback;
    timer->target = target;
    timer->key = key;
    timer->paused = paused;
    return timer;
}

void Scheduler::schedule(const SchedulerFunc& callback, SchedulerTarget target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
    if (!callback || !target.address() || key.empty()) return;
    if (Timer* existing = findTimer(target.address(), key)) {
        existing->interval = interval;
        return;
    }
    auto timer = targetTimer(callback, target.address(), key, paused);
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    add(std::move(timer), target);
}

void Scheduler::scheduleUpdate(const SchedulerFunc& callback, SchedulerTarget target, int priority,
                               bool paused, const std::string& key) {
    if (!callback || !target.address() || key.empty()) return;
    if (Timer* existing = findTimer(target.address(), key)) {
        if (existing->priority == priority) return;
        remove(existing);
    }
    auto timer = targetTimer(callback, target.address(), key, paused);
    timer->priority = priority;
    add(std::move(timer), target);
    dropRemoved();
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = findTimer(target, key)) remove(timer);
    dropRemoved();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (target) removeTarget(target, false);
}

void Scheduler::unscheduleAll() {
    std::vector<Timer*> all;
    for (const auto& [target, record] : _targets)
        for (const auto& timer : record.timers) all.push_back(timer.get());
    for (const auto& [id, timer] : _scriptEntries) all.push_back(timer.get());
    for (Timer* timer : all) remove(timer);
    dropRemoved();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::pauseTarget(SchedulerTarget target) {
    if (!target.address()) return;
    Target& record = targetRecord(target);
    if (record.paused) return;
    record.paused = true;
    for (const auto& timer : record.timers) _order.leave(timer.get());
}

void Scheduler::resumeTarget(void* target) {
    if (!target) return;
    auto found = _targets.find(target);
    if (found == _targets.end()) return;
    found->second.paused = false;
    // Pausing belongs to the target: what was scheduled paused for it (a
    // node off the scene) runs once the target resumes.
    for (const auto& timer : found->second.timers) {
        timer->paused = false;
        place(timer.get());
    }
    if (found->second.timers.empty()) eraseTarget(found);
}

bool Scheduler::isTargetPaused(void* target) const { return targetPaused(target); }

void Scheduler::scheduleScriptUpdate(unsigned int handler, const SchedulerFunc& callback,
                                     SchedulerTarget target, int priority, bool paused,
                                     const std::string& key) {
    if (!target.address() || key.empty() || (handler == 0 && !callback)) {
        if (handler != 0)
            ScriptEngineManager::getInstance()->getScriptEngine()->releaseHandler(static_cast<int>(handler));
        return;
    }
    unschedule(key, target.address());
    auto timer = targetTimer(callback, target.address(), key, paused);
    timer->scriptHandler = handler;
    timer->priority = priority;
    add(std::move(timer), target);
}

unsigned int Scheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused) {
    if (handler == 0) return 0;
    // Ids wrap around after four billion entries; one still in use is passed by.
    do ++_nextScriptEntryId;
    while (_nextScriptEntryId == 0 || _scriptEntries.count(_nextScriptEntryId));
    auto timer = std::make_unique<Timer>();
    timer->scriptEntryId = _nextScriptEntryId;
    timer->scriptHandler = handler;
    timer->interval = interval;
    timer->paused = paused;
    return add(std::move(timer), nullptr)->scriptEntryId;
}

void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID) {
    auto found = _scriptEntries.find(scheduleScriptEntryID);
    if (found != _scriptEntries.end()) remove(found->second.get());
    dropRemoved();
}

void Scheduler::fire(Timer& timer, float elapsed) {
    if (timer.scriptHandler != 0) {
        ScriptEngineManager::getInstance()->getScriptEngine()->deliverTick(
            static_cast<int>(timer.scriptHandler), elapsed, nullptr);
    } else {
        // The timer outlives its callback's call, also when the callback
        // unschedules it: it is dropped when the outermost update ends.
        timer.callback(elapsed);
    }
}

bool Scheduler::tick(Timer& timer, float dt) {
    if (timer.isUpdate()) {
        fire(timer, dt);
        return !timer.removed;
    }
    if (timer.elapsed < 0) {  // first tick after scheduling
        timer.elapsed = 0;
        timer.timesExecuted = 0;
        return true;
    }
    timer.elapsed += dt;
    bool forever = timer.repeat == REPEAT_FOREVER;
    if (timer.delay > 0) {
        if (timer.elapsed < timer.delay) return true;
        float elapsed = timer.elapsed;
        timer.elapsed -= timer.delay;
        timer.delay = 0;
        ++timer.timesExecuted;
        fire(timer, elapsed);
        if (timer.removed) return false;
        if (!forever && timer.timesExecuted > timer.repeat) return false;
        return true;
    }
    if (timer.elapsed < timer.interval) return true;
    float elapsed = timer.elapsed;
    timer.elapsed = 0;
    ++timer.timesExecuted;
    fire(timer, elapsed);
    if (timer.removed) return false;
    return forever || timer.timesExecuted <= timer.repeat;
}

void Scheduler::update(float dt) {
    runFunctionsPostedToEngineThread();
    stepCallbacks(dt);
}

void Scheduler::stepCallbacks(float dt) {
    dt = scaled(dt);

    // A callback may drop the last other reference to this scheduler (a
    // script that replaces the director's); the pass ends on a live one.
    const RefPtr<Scheduler> hold(this);
    if (!_steps.running()) _order.prepare();
    {
        const StepPass::Scope pass(_steps);
        // By index: callbacks may schedule (placed last) and unschedule
        // (their slots turn into holes), but no slot moves while a pass runs.
        for (size_t i = 0; i < _order.size(); ++i) {
            Timer* timer = _order.at(i);
            if (!timer || !pass.take(timer->stamp)) continue;
            if (!tick(*timer, dt)) remove(timer);
        }
    }
    dropRemoved();
}

}  // namespace veng
