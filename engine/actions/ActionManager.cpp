#include "engine/actions/ActionManager.h"

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/base/Chains.h"
#include "engine/base/ScopedValue.h"

namespace veng {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Empty before any action goes: their ends may reach back here. The
    // actions that outlive this manager no longer list its records.
    _order.clear();
    std::vector<RefPtr<Action>> actions;
    actions.reserve(_count + _removed.size());
    for (Target* record = _firstTarget; record; record = record->next) {
        detail::letGoOf(record->node, this);
        for (Entry* entry = record->actions.first; entry; entry = entry->inTarget.next) {
            unlistRecord(entry);
            actions.push_back(std::move(entry->action));
        }
    }
    for (Entry* entry : _removed) actions.push_back(std::move(entry->action));
    _firstTarget = nullptr;
    _count = 0;
    _removed.clear();
    _tagged.clear();
}

ActionManager::Target* ActionManager::findTarget(const Node* target) const {
    return target ? static_cast<Target*>(const_cast<void*>(detail::keptUnder(target, this))) : nullptr;
}

ActionManager::Entry* ActionManager::findEntry(const Action* action) const {
    for (detail::ActionRecord* record = action->_records.first; record; record = record->nextOfAction)
        if (record->manager == this) return static_cast<Entry*>(record);
    return nullptr;
}

void ActionManager::listRecord(Entry* entry) {
    Action* action = entry->action.get();
    entry->manager = this;
    entry->nextOfAction = action->_records.first;
    action->_records.first = entry;
}

void ActionManager::unlistRecord(Entry* entry) {
    detail::ActionRecord** link = &entry->action->_records.first;
    while (*link != entry) link = &(*link)->nextOfAction;
    *link = entry->nextOfAction;
    entry->nextOfAction = nullptr;
}

// Actions without a tag, most of them, are not indexed: a search for
// those walks the target's actions.
void ActionManager::indexTag(Entry* entry) {
    if (entry->tag == Action::INVALID_TAG) return;
    Chain& chain = _tagged[{entry->target, entry->tag}];
    // Walks from both ends to the entry's place by the order started, so
    // it costs the shorter way; a new action goes last at once.
    Entry* before = chain.last;
    Entry* after = chain.first;
    while (before && before->rank > entry->rank) {
        if (after->rank > entry->rank) {
            before = after->inTag.previous;
            break;
        }
        before = before->inTag.previous;
        after = after->inTag.next;
    }
    chainAfter(chain, before, entry, &Entry::inTag);
}

void ActionManager::unindexTag(Entry* entry) {
    if (entry->tag == Action::INVALID_TAG) return;
    const TagKey key{entry->target, entry->tag};
    Chain* chain = _tagged.find(key);
    unchain(*chain, entry, &Entry::inTag);
    if (!chain->first) _tagged.erase(key);
}

void ActionManager::retag(detail::ActionRecord* record) {
    auto* entry = static_cast<Entry*>(record);
    unindexTag(entry);
    entry->tag = entry->action->getTag();
    indexTag(entry);
}

ActionManager::Entry* ActionManager::firstTagged(int tag, const Node* target) {
    if (tag == Action::INVALID_TAG) {
        const Target* record = findTarget(target);
        Entry* entry = record ? record->actions.first : nullptr;
        while (entry && entry->tag != tag) entry = entry->inTarget.next;
        return entry;
    }
    const Chain* chain = _tagged.find({target, tag});
    return chain ? chain->first : nullptr;
}

ActionManager::Entry* ActionManager::nextTagged(const Entry* entry) {
    if (entry->tag != Action::INVALID_TAG) return entry->inTag.next;
    Entry* next = entry->inTarget.next;
    while (next && next->tag != entry->tag) next = next->inTarget.next;
    return next;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target || findEntry(action)) return;
    Target* record = findTarget(target);
    if (!record) {
        // A target that has actions keeps its paused state for new ones.
        record = _targetRecords.take();
        record->node = target;
        record->paused = paused;
        record->next = _firstTarget;
        if (_firstTarget) _firstTarget->previous = record;
        _firstTarget = record;
        detail::keepFor(target, this, record);
    }
    Entry* entry = _entries.take();
    entry->action = RefPtr<Action>(action);
    entry->target = target;
    entry->record = record;
    entry->tag = action->getTag();
    listRecord(entry);
    chainAfter(record->actions, record->actions.last, entry, &Entry::inTarget);
    ++record->count;
    ++_count;
    _steps.join(entry->stamp);
    _order.add(entry, !record->paused);
    indexTag(entry);  // last: by its rank
    action->startWithTarget(target);
}

void ActionManager::remove(Entry* entry) {
    Target* record = entry->record;
    unchain(record->actions, entry, &Entry::inTarget);
    unindexTag(entry);
    unlistRecord(entry);
    --_count;
    if (--record->count == 0) {
        detail::letGoOf(record->node, this);
        (record->previous ? record->previous->next : _firstTarget) = record->next;
        if (record->next) record->next->previous = record->previous;
        _targetRecords.give(record);
    }
    entry->record = nullptr;
    _order.leave(entry);
    entry->removed = true;
    // Stopped during its own step: nothing more of it runs in that step.
    if (entry->step) entry->step->end();
    _removed.push_back(entry);
}

void ActionManager::dropRemoved() {
    if (_steps.running()) return;
    _order.sweepIfSparse();
    if (_removed.empty() || _dropping) return;
    // An action's end may reach back here: stop more (they join the list,
    // and this loop drops them) or let go of this manager (held meanwhile).
    const RefPtr<ActionManager> hold(this);
    const ScopedValue<bool> dropping(_dropping, true);
    for (size_t i = 0; i < _removed.size(); ++i) {
        const RefPtr<Action> action = std::move(_removed[i]->action);
        _entries.give(_removed[i]);
    }
    _removed.clear();  // keeps its room for the next
}

void ActionManager::removeAllActions() {
    for (Target* record = _firstTarget; record;) {
        Target* next = record->next;
        removeEntriesOf(record);
        record = next;
    }
    dropRemoved();
}

void ActionManager::removeEntriesOf(Target* record) {
    for (Entry* entry = record->actions.first; entry;) {
        Entry* next = entry->inTarget.next;
        remove(entry);  // the last one takes the target's record
        entry = next;
    }
}

void ActionManager::removeTarget(Target* record) {
    removeEntriesOf(record);
    dropRemoved();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Target* record = findTarget(target)) removeTarget(record);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    if (Entry* entry = findEntry(action)) remove(entry);
    dropRemoved();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Entry* entry = firstTagged(tag, target)) remove(entry);
    dropRemoved();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (Entry* entry = firstTagged(tag, target); entry;) {
        Entry* next = nextTagged(entry);
        remove(entry);  // the last one takes the chain, and the target's record
        entry = next;
    }
    dropRemoved();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Entry* entry = const_cast<ActionManager*>(this)->firstTagged(tag, target);
    return entry ? entry->action.get() : nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Target* record = findTarget(target);
    return record ? static_cast<ssize_t>(record->count) : 0;
}

ssize_t ActionManager::getNumberOfRunningActions() const { return static_cast<ssize_t>(_count); }

void ActionManager::pauseTarget(Node* target) {
    Target* record = findTarget(target);
    if (!record || record->paused) return;
    record->paused = true;
    for (Entry* entry = record->actions.first; entry; entry = entry->inTarget.next) _order.leave(entry);
}

void ActionManager::resumeTarget(Node* target) {
    Target* record = findTarget(target);
    if (!record || !record->paused) return;
    record->paused = false;
    // Resumed during an update, they wait for the next one, as new actions do.
    for (Entry* entry = record->actions.first; entry; entry = entry->inTarget.next) {
        _steps.join(entry->stamp);
        _order.rejoin(entry);
    }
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
            if (!entry || !pass.take(entry->stamp)) continue;
            // The target too is held for the step: a step may take the last
            // other reference to it (an action that removes its node). A
            // stopped entry stays until the outermost pass ends.
            const RefPtr<Action> action = entry->action;
            const RefPtr<Node> target(entry->target);
            {
                ActionStep step;
                const LoopRuns runs;
                const ScopedValue<ActionStep*> stepping(entry->step, &step);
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
