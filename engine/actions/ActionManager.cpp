#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"

namespace veng {

namespace {
// The action under way for the length of its step: a nested update passes it by.
class SteppingMark {
public:
    SteppingMark(std::vector<const Action*>& stepping, const Action* action) : _stepping(stepping) {
        _stepping.push_back(action);
    }
    ~SteppingMark() { _stepping.pop_back(); }
    SteppingMark(const SteppingMark&) = delete;
    SteppingMark& operator=(const SteppingMark&) = delete;

private:
    std::vector<const Action*>& _stepping;
};
}  // namespace

ActionManager::ActionManager()
    : _deaths(this, [](void* manager, const void* dying) {
          static_cast<ActionManager*>(manager)->removeTarget(dying);
      }) {}

ActionManager::~ActionManager() {
    // Empty before any action goes: their ends may reach back here.
    _order.clear();
    _targets.clear();
    auto entries = std::move(_entries);
    auto removed = std::move(_removed);
    _entries.clear();
    _removed.clear();
}

ActionManager::Target* ActionManager::findTarget(const Node* target) {
    auto it = _targets.find(target);
    return it == _targets.end() ? nullptr : &it->second;
}

const ActionManager::Target* ActionManager::findTarget(const Node* target) const {
    return const_cast<ActionManager*>(this)->findTarget(target);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target || _entries.count(action)) return;
    auto owned = std::make_unique<Entry>();
    Entry* entry = owned.get();
    entry->action = RefPtr<Action>(action);
    entry->target = target;
    auto [found, isNew] = _targets.try_emplace(target);
    Target& record = found->second;
    // A target that has actions keeps its paused state for new ones.
    if (isNew) record.paused = paused;
    entry->previous = record.last;
    (record.last ? record.last->next : record.first) = entry;
    record.last = entry;
    ++record.count;
    _entries.emplace(action, std::move(owned));
    _steps.join(entry->stamp);
    _order.add(entry, !record.paused);
    action->startWithTarget(target);
}

void ActionManager::remove(Entry* entry) {
    auto found = _targets.find(entry->target);
    Target& record = found->second;
    (entry->previous ? entry->previous->next : record.first) = entry->next;
    (entry->next ? entry->next->previous : record.last) = entry->previous;
    entry->previous = entry->next = nullptr;
    if (--record.count == 0) _targets.erase(found);
    _order.leave(entry);
    entry->removed = true;
    auto owned = _entries.find(entry->action.get());
    _removed.push_back(std::move(owned->second));
    _entries.erase(owned);
}

void ActionManager::dropRemoved() {
    if (_steps.running()) return;
    _order.sweepIfSparse();
    if (_removed.empty()) return;
    // Out of the lists first: an action's end may reach back here.
    std::vector<std::unique_ptr<Entry>> dropped;
    dropped.swap(_removed);
}

void ActionManager::removeAllActions() {
    std::vector<Entry*> all;
    all.reserve(_entries.size());
    for (const auto& [action, entry] : _entries) all.push_back(entry.get());
    for (Entry* entry : all) remove(entry);
    dropRemoved();
}

void ActionManager::removeTarget(const void* target) {
    auto found = _targets.find(static_cast<const Node*>(target));
    if (found == _targets.end()) return;
    for (Entry* entry = found->second.first; entry;) {
        Entry* next = entry->next;
        remove(entry);  // the last one takes the target's record
        entry = next;
    }
    dropRemoved();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (target) removeTarget(target);
}

void ActionManager::removeAction(Action* action) {
    auto found = _entries.find(action);
    if (found == _entries.end()) return;
    remove(found->second.get());
    dropRemoved();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Target* record = findTarget(target))
        for (Entry* entry = record->first; entry; entry = entry->next)
            if (entry->action->getTag() == tag) {
                remove(entry);
                break;
            }
    dropRemoved();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (Target* record = findTarget(target))
        for (Entry* entry = record->first; entry;) {
            Entry* next = entry->next;
            if (entry->action->getTag() == tag) remove(entry);  // may take the record, with the last
            entry = next;
        }
    dropRemoved();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const Target* record = findTarget(target))
        for (const Entry* entry = record->first; entry; entry = entry->next)
            if (entry->action->getTag() == tag) return entry->action.get();
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Target* record = findTarget(target);
    return record ? static_cast<ssize_t>(record->count) : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const { return static_cast<ssize_t>(_entries.size()); }

void ActionManager::pauseTarget(Node* target) {
    Target* record = findTarget(target);
    if (!record || record->paused) return;
    record->paused = true;
    for (Entry* entry = record->first; entry; entry = entry->next) _order.leave(entry);
}

void ActionManager::resumeTarget(Node* target) {
    Target* record = findTarget(target);
    if (!record || !record->paused) return;
    record->paused = false;
    // Resumed during a step, they wait for the next one, as new actions do.
    for (Entry* entry = record->first; entry; entry = entry->next) {
        _steps.join(entry->stamp);
        _order.rejoin(entry);
    }
}

bool ActionManager::isStepping(const Action* action) const {
    return std::find(_stepping.begin(), _stepping.end(), action) != _stepping.end();
}

void ActionManager::update(float dt) {
    // A step may drop the last other reference to this manager (a script
    // that replaces the director's); the pass ends on a live one.
    const RefPtr<ActionManager> hold(this);
    if (!_steps.running()) _order.prepare();
    {
        const StepPass::Scope pass(_steps);
        // By index: steps may start actions (placed last) and stop them
        // (their slots turn into holes), but no slot moves while a pass runs.
        for (size_t i = 0; i < _order.size(); ++i) {
            Entry* entry = _order.at(i);
            if (!entry || !pass.due(entry->stamp) || isStepping(entry->action.get())) continue;
            pass.markStepped(entry->stamp);
            // The target too is held for the step: a step may take the last
            // other reference to it (an action that removes its node). A
            // stopped entry stays until the outermost pass ends.
            const RefPtr<Action> action = entry->action;
            const RefPtr<Node> target(entry->target);
            {
                const SteppingMark mark(_stepping, action.get());
                action->step(dt);
            }
            if (!entry->removed && action->isDone()) {
                action->stop();
                if (!entry->removed) remove(entry);
            }
        }
    }
    dropRemoved();
}

}  // namespace veng
