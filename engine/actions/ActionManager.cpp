#include "engine/actions/ActionManager.h"

#include "engine/2d/Node.h"
#include "engine/actions/Action.h"
#include "engine/base/ScopedValue.h"

namespace veng {

namespace {

// The chains an entry lies in, each through its own link.
template <class Chain, class Entry, class Link>
void chainLast(Chain& chain, Entry* entry, Link Entry::*link) {
    (entry->*link).previous = chain.last;
    (entry->*link).next = nullptr;
    (chain.last ? (chain.last->*link).next : chain.first) = entry;
    chain.last = entry;
}

template <class Chain, class Entry, class Link>
void unchain(Chain& chain, Entry* entry, Link Entry::*link) {
    Link& own = entry->*link;
    (own.previous ? (own.previous->*link).next : chain.first) = own.next;
    (own.next ? (own.next->*link).previous : chain.last) = own.previous;
    own.previous = own.next = nullptr;
}

}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Empty before any action goes: their ends may reach back here.
    _order.clear();
    for (const auto& [target, record] : _targets) detail::letGoOf(const_cast<Node*>(target), this);
    _targets.clear();
    _tagged.clear();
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

// Actions without a tag, most of them, are not indexed: a search for
// those walks the target's actions.
void ActionManager::indexTag(Entry* entry) {
    entry->tag = entry->action->getTag();
    if (entry->tag != Action::INVALID_TAG)
        chainLast(_tagged[{entry->target, entry->tag}], entry, &Entry::inTag);
}

void ActionManager::unindexTag(Entry* entry) {
    if (entry->tag == Action::INVALID_TAG) return;
    auto found = _tagged.find({entry->target, entry->tag});
    unchain(found->second, entry, &Entry::inTag);
    if (!found->second.first) _tagged.erase(found);
}

void ActionManager::reindexTags(Target& record) {
    record.tagChanges = Action::startedTagChanges();
    bool changed = false;
    for (Entry* entry = record.actions.first; entry && !changed; entry = entry->inTarget.next)
        changed = entry->tag != entry->action->getTag();
    if (!changed) return;
    // Put back in the order started: every chain of the target anew.
    for (Entry* entry = record.actions.first; entry; entry = entry->inTarget.next) unindexTag(entry);
    for (Entry* entry = record.actions.first; entry; entry = entry->inTarget.next) indexTag(entry);
}

ActionManager::Entry* ActionManager::firstTagged(int tag, const Node* target) {
    Target* record = findTarget(target);
    if (!record) return nullptr;
    if (record->tagChanges != Action::startedTagChanges()) reindexTags(*record);
    if (tag == Action::INVALID_TAG) {
        Entry* entry = record->actions.first;
        while (entry && entry->tag != tag) entry = entry->inTarget.next;
        return entry;
    }
    auto found = _tagged.find({target, tag});
    return found == _tagged.end() ? nullptr : found->second.first;
}

ActionManager::Entry* ActionManager::nextTagged(const Entry* entry) {
    if (entry->tag != Action::INVALID_TAG) return entry->inTag.next;
    Entry* next = entry->inTarget.next;
    while (next && next->tag != entry->tag) next = next->inTarget.next;
    return next;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target || _entries.count(action)) return;
    auto owned = std::make_unique<Entry>();
    Entry* entry = owned.get();
    entry->action = RefPtr<Action>(action);
    entry->target = target;
    auto [found, isNew] = _targets.try_emplace(target);
    Target& record = found->second;
    if (isNew) {
        // A target that has actions keeps its paused state for new ones.
        record.paused = paused;
        record.tagChanges = Action::startedTagChanges();
        detail::keepFor(target, this, target);
    }
    chainLast(record.actions, entry, &Entry::inTarget);
    ++record.count;
    indexTag(entry);
    _entries.emplace(action, std::move(owned));
    _steps.join(entry->stamp);
    _order.add(entry, !record.paused);
    action->startWithTarget(target);
}

void ActionManager::remove(Entry* entry) {
    auto found = _targets.find(entry->target);
    Target& record = found->second;
    unchain(record.actions, entry, &Entry::inTarget);
    unindexTag(entry);
    if (--record.count == 0) {
        detail::letGoOf(entry->target, this);
        _targets.erase(found);
    }
    _order.leave(entry);
    entry->removed = true;
    // Stopped during its own step: nothing more of it runs in that step.
    if (entry->step) entry->step->end();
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
    for (Entry* entry = found->second.actions.first; entry;) {
        Entry* next = entry->inTarget.next;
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

ssize_t ActionManager::getNumberOfRunningActions() const { return static_cast<ssize_t>(_entries.size()); }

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
