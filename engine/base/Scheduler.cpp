#include "engine/base/Scheduler.h"

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/base/ScriptSupport.h"

namespace veng {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (auto* list : {&_timers, &_added})
        for (const Timer& t : *list) releaseScriptHandler(t);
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
    const bool outermost = !_runningPosted;
    _runningPosted = true;
    // Work posted while these run waits for the next frame.
    for (auto& fn : running) fn();
    running.clear();
    if (outermost) _runningPosted = false;
}

Scheduler::Timer* Scheduler::findTimer(void* target, const std::string& key) {
    for (auto* list : {&_timers, &_added})
        for (Timer& t : *list)
            if (!t.removed && t.scriptEntryId == 0 && t.target == target && t.key == key) return &t;
    return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(void* target, const std::string& key) const {
    return const_cast<Scheduler*>(this)->findTimer(target, key);
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback || !target || key.empty()) return;
    if (Timer* existing = findTimer(target, key)) {
        existing->interval = interval;
        return;
    }
    Timer t;
    t.callback = callback;
    t.target = target;
    t.key = key;
    t.interval = interval;
    t.repeat = repeat;
    t.delay = delay;
    t.paused = paused;
    (_updateDepth > 0 ? _added : _timers).push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* t = findTimer(target, key)) {
        t->removed = true;
        _needsCompact = true;
    }
    if (_updateDepth == 0) compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    for (auto* list : {&_timers, &_added})
        for (Timer& t : *list)
            if (t.target == target && t.scriptEntryId == 0) t.removed = true;
    _needsCompact = true;
    if (_updateDepth == 0) compact();
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&_timers, &_added})
        for (Timer& t : *list) t.removed = true;
    _needsCompact = true;
    if (_updateDepth == 0) compact();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    if (target && !isTargetPaused(target)) _pausedTargets.push_back(target);
}

void Scheduler::resumeTarget(void* target) {
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target),
                         _pausedTargets.end());
    // Pausing belongs to the target: what was scheduled paused for it (a
    // node off the scene) runs once the target resumes.
    if (!target) return;
    for (auto* list : {&_timers, &_added})
        for (Timer& t : *list)
            if (t.target == target) t.paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    return std::find(_pausedTargets.begin(), _pausedTargets.end(), target) != _pausedTargets.end();
}

void Scheduler::scheduleScriptUpdate(unsigned int handler, const SchedulerFunc& callback, void* target,
                                     bool paused, const std::string& key) {
    if (!target || key.empty() || (handler == 0 && !callback)) {
        if (handler != 0)
            ScriptEngineManager::getInstance()->getScriptEngine()->releaseHandler(static_cast<int>(handler));
        return;
    }
    unschedule(key, target);
    Timer t;
    t.callback = callback;
    t.target = target;
    t.key = key;
    t.scriptHandler = handler;
    t.paused = paused;
    (_updateDepth > 0 ? _added : _timers).push_back(std::move(t));
}

unsigned int Scheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused) {
    if (handler == 0) return 0;
    Timer t;
    t.scriptEntryId = ++_nextScriptEntryId;
    if (t.scriptEntryId == 0) t.scriptEntryId = ++_nextScriptEntryId;  // after wrap-around
    t.scriptHandler = handler;
    t.interval = interval;
    t.paused = paused;
    unsigned int id = t.scriptEntryId;
    (_updateDepth > 0 ? _added : _timers).push_back(std::move(t));
    return id;
}

void Scheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID) {
    if (scheduleScriptEntryID == 0) return;
    for (auto* list : {&_timers, &_added})
        for (Timer& t : *list)
            if (t.scriptEntryId == scheduleScriptEntryID) {
                t.removed = true;
                _needsCompact = true;
            }
    if (_updateDepth == 0) compact();
}

void Scheduler::fire(Timer& timer, float elapsed) {
    if (timer.scriptHandler != 0) {
        ScriptEngineManager::getInstance()->getScriptEngine()->deliverTick(
            static_cast<int>(timer.scriptHandler), elapsed, nullptr);
    } else {
        // Copy: the callback may unschedule (and so invalidate) its own timer.
        SchedulerFunc callback = timer.callback;
        callback(elapsed);
    }
}

bool Scheduler::tick(Timer& timer, float dt) {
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
    if (_timeScale != 1.0f) dt *= _timeScale;

    // A callback may drop the last other reference to this scheduler (a
    // script that replaces the director's); the pass ends on a live one.
    const RefPtr<Scheduler> hold(this);
    if (_updateDepth++ == 0 && ++_pass == 0) _pass = 1;  // 0 marks the unreached
    // Index loop: callbacks may schedule (into _added) but never resize _timers.
    for (size_t i = 0; i < _timers.size(); ++i) {
        Timer& timer = _timers[i];
        if (timer.removed || timer.paused || timer.pass == _pass) continue;
        if (timer.target && isTargetPaused(timer.target)) continue;
        timer.pass = _pass;
        if (!tick(timer, dt)) {
            timer.removed = true;
            _needsCompact = true;
        }
    }
    --_updateDepth;

    if (_updateDepth == 0) {
        if (!_added.empty()) {
            for (Timer& t : _added) _timers.push_back(std::move(t));
            _added.clear();
        }
        if (_needsCompact) compact();
    }
}

void Scheduler::compact() {
    for (auto* list : {&_timers, &_added})
        for (const Timer& t : *list)
            if (t.removed) releaseScriptHandler(t);
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.removed; }),
                  _timers.end());
    _added.erase(std::remove_if(_added.begin(), _added.end(), [](const Timer& t) { return t.removed; }),
                 _added.end());
    _needsCompact = false;
}

}  // namespace veng
