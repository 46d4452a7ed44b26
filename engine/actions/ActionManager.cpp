#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace veng {

ActionManager::~ActionManager() {
    for (Entry& e : _entries) e.action->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    for (const Entry& e : _entries)
        if (e.action == action && !e.removed) return;
    action->retain();
    Entry entry;
    entry.target = target;
    entry.action = action;
    // A target already paused keeps new actions paused too.
    entry.paused = paused;
    for (const Entry& e : _entries)
        if (e.target == target && !e.removed) {
            entry.paused = e.paused;
            break;
        }
    _entries.push_back(entry);
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& entry) {
    if (entry.removed) return;
    entry.removed = true;
    _needsCompact = true;
}

void ActionManager::compact() {
    if (_updateDepth > 0 || !_needsCompact) return;
    std::vector<Action*> doomed;
    auto keep = std::remove_if(_entries.begin(), _entries.end(), [&doomed](const Entry& e) {
        if (e.removed) doomed.push_back(e.action);
        return e.removed;
    });
    _entries.erase(keep, _entries.end());
    _needsCompact = false;
    for (Action* a : doomed) a->release();  // after the list is consistent: destructors may re-enter
}

void ActionManager::removeAllActions() {
    for (Entry& e : _entries) markRemoved(e);
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    for (Entry& e : _entries)
        if (e.target == target) markRemoved(e);
    compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Entry& e : _entries)
        if (e.action == action) markRemoved(e);
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (Entry& e : _entries)
        if (!e.removed && e.target == target && e.action->getTag() == tag) {
            markRemoved(e);
            break;
        }
    compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (Entry& e : _entries)
        if (e.target == target && e.action->getTag() == tag) markRemoved(e);
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : _entries)
        if (!e.removed && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    ssize_t n = 0;
    for (const Entry& e : _entries)
        if (!e.removed && e.target == target) ++n;
    return n;
}

ssize_t ActionManager::getNumberOfRunningActions() const {
    ssize_t n = 0;
    for (const Entry& e : _entries)
        if (!e.removed) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    for (Entry& e : _entries)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (Entry& e : _entries)
        if (e.target == target) e.paused = false;
}

bool ActionManager::isStepping(const Action* action) const {
    return std::find(_stepping.begin(), _stepping.end(), action) != _stepping.end();
}

void ActionManager::update(float dt) {
    // A step may drop the last other reference to this manager (a script
    // that replaces the director's); the pass ends on a live one.
    const RefPtr<ActionManager> hold(this);
    if (_updateDepth++ == 0 && ++_pass == 0) _pass = 1;  // 0 marks the unstepped
    // By index: steps may add actions (appended) but nothing is erased while
    // any pass runs, so an index names the same entry until the outermost
    // pass ends.
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].removed || _entries[i].paused || _entries[i].pass == _pass) continue;
        Action* action = _entries[i].action;
        if (isStepping(action)) continue;  // re-added from inside its own step
        _entries[i].pass = _pass;
        // The target too is held for the step: a step may take the last
        // other reference to it (an action that removes its node).
        const RefPtr<Action> heldAction(action);
        const RefPtr<Node> heldTarget(_entries[i].target);
        _stepping.push_back(action);
        action->step(dt);
        _stepping.pop_back();
        if (!_entries[i].removed && action->isDone()) {
            action->stop();
            markRemoved(_entries[i]);
        }
    }
    --_updateDepth;
    compact();
}

}  // namespace veng
