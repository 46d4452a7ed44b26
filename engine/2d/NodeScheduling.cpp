// A node's scheduled callbacks, through its scheduler; pausing and
// resuming them with its actions; and the event dispatcher it listens
// through.
#include "engine/2d/Node.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"

namespace veng {

namespace {
// Both ways of scheduling the update use this one key, so unscheduleUpdate() need not know which
// was used.
const char* const kUpdateKey = "__veng_node_update";
}  // namespace

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // Off the stage `!_running` is true, so the update starts out paused; onEnter() calls resume()
    // once the node is running.
    _scheduler->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !_running, kUpdateKey);
}

void Node::scheduleUpdateWithPriorityLua(int handler, int priority) {
    _scheduler->scheduleScriptUpdate(
        handler > 0 ? static_cast<unsigned int>(handler) : 0u, [this](float dt) { update(dt); }, this,
        priority, !_running, kUpdateKey);
}

void Node::unscheduleUpdate() { _scheduler->unschedule(kUpdateKey, this); }

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    _scheduler->schedule(callback, this, interval, !_running, key);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
}

void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (!scheduler || scheduler == _scheduler) return;
    // Must come before the switch: afterwards the call would reach the new scheduler, leaving the
    // old one with callbacks that capture this node. They are dropped, not moved, so callers
    // schedule them again.
    _scheduler->unscheduleAllForTarget(this);
    _scheduler = scheduler;
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (!dispatcher || dispatcher == _eventDispatcher) return;
    // Listeners registered with the old dispatcher are not carried over to the new one.
    _eventDispatcher->removeEventListenersForTarget(this);
    _eventDispatcher = dispatcher;
}

}  // namespace veng
