// Steps the running actions of every target once per frame, in the order
// they were started, by the engine's one step pass (StepPass.h): an action
// started or started again during an update is first stepped in the next
// one, however the steps nest; a step that steps the manager again steps
// only what the outer one has not reached, and an action is never stepped
// inside its own step; an action stopped during its own step stops at once,
// inside a composite too (ActionStep); what is stopped during a step goes
// when the outermost step ends.
//
// The actions are kept by target, by action and by target and tag, so
// starting, stopping, finding by tag, pausing and resuming cost the same
// however many run, and an update costs what it steps: a paused target's
// actions are out of the order until it resumes. Each target's record is
// found from the target itself (the record it keeps for this manager), each
// action's from the action (the records of the managers running it), and
// the tag index is one flat table; the records come from pools, so starting
// an action allocates nothing once the pools hold enough. A target tells
// the manager when it dies, and takes its actions with it; an action's new
// tag is indexed as it is set, in the order the actions were started.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/FlatHashMap.h"
#include "engine/base/RecordPool.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/StepPass.h"
#include "engine/base/Vector.h"

namespace veng {

class Node;

class ActionManager : public Ref, private detail::Keeper {
public:
    ActionManager();
    ~ActionManager() override;

    // Retains the action and starts it on the target. Null arguments or an
    // action already running are ignored. A target that has actions keeps
    // its paused state for the new one; `paused` is the state of a target
    // with none.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action started on the target with that tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    ssize_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Pauses every target with a running action and returns those targets,
    // in the order their first running action was started.
    Vector<Node*> pauseAllRunningActions();
    void resumeTargets(const Vector<Node*>& targets);

    void update(float dt);

private:
    friend class Action;  // tells of a new tag

    // A chain of entries in the order started: a target's, or a target's
    // with one tag.
    struct Entry;
    struct Chain {
        Entry* first = nullptr;
        Entry* last = nullptr;
    };
    struct Link {
        Entry* previous = nullptr;
        Entry* next = nullptr;
    };
    struct Target {
        Node* node = nullptr;
        Chain actions;
        size_t count = 0;
        bool paused = false;
        // Every target with running actions, in no order.
        Target* previous = nullptr;
        Target* next = nullptr;
    };
    // One running action; `manager` and the action's list of its records
    // (detail::ActionRecord) say it runs here, until it is removed.
    struct Entry : detail::ActionRecord {
        RefPtr<Action> action;
        Node* target = nullptr;
        Target* record = nullptr;  // its target's, while it runs
        Link inTarget;
        Link inTag;   // unless it has no tag
        int tag = 0;  // the tag it is found by
        StepPass::Stamp stamp;
        uint64_t rank = 0;  // StepOrder's: the order started
        size_t slot = StepOrder<Entry>::kNoSlot;
        ActionStep* step = nullptr;  // its step, while one runs
        bool removed = false;
    };
    struct TagKey {
        const Node* target = nullptr;  // none: an empty slot
        int tag = 0;
        bool operator==(const TagKey& other) const { return target == other.target && tag == other.tag; }
    };
    // Neighbouring tags of one target (1, 2, 3, ... as scripts number
    // them) hash to neighbouring slots, 32 at a time: finding them one
    // after another reads memory in order. Each group of 32, and each
    // target, lands elsewhere; the index probes in steps of 33 slots, so a
    // tag's probes pass by its group.
    struct TagKeyHash {
        static constexpr uint32_t kGroup = 32;
        uint64_t operator()(const TagKey& key) const {
            const auto tag = static_cast<uint32_t>(key.tag);
            uint64_t h = reinterpret_cast<uintptr_t>(key.target) ^ ((tag / kGroup) * 0x9e3779b97f4a7c15ull);
            h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdull;
            h = (h ^ (h >> 33)) * 0xc4ceb9fe1a85ec53ull;
            return (h ^ (h >> 33)) + (tag % kGroup);
        }
    };

    Target* findTarget(const Node* target) const;
    // The action's entry here; null when it does not run here.
    Entry* findEntry(const Action* action) const;
    // The target's first action with the tag, in the order started, and
    // the one after it; null when none.
    Entry* firstTagged(int tag, const Node* target);
    static Entry* nextTagged(const Entry* entry);
    void indexTag(Entry* entry);
    void unindexTag(Entry* entry);
    // The entry's action changed its tag: the entry moves to the new tag's
    // chain, in its place by the order started.
    void retag(detail::ActionRecord* record);
    // The action lists the entry among its records from the start of the
    // entry to its removal.
    void listRecord(Entry* entry);
    void unlistRecord(Entry* entry);
    // Takes the entry out of every index; it is dropped at once, or when the
    // outermost step ends.
    void remove(Entry* entry);
    // Takes every entry of the target out, and with the last its record.
    void removeEntriesOf(Target* record);
    void removeTarget(Target* record);
    void dropRemoved();
    // The target died: its actions go.
    void forget(const void* record) override {
        removeTarget(static_cast<Target*>(const_cast<void*>(record)));
    }

    RecordPool<Entry> _entries;
    RecordPool<Target> _targetRecords;
    Target* _firstTarget = nullptr;  // those with running actions
    size_t _count = 0;               // running actions
    FlatHashMap<TagKey, Chain, TagKeyHash, TagKeyHash::kGroup + 1> _tagged;
    StepOrder<Entry> _order;
    StepPass _steps;
    // Stopped while a step runs: dropped when the outermost step ends.
    std::vector<Entry*> _removed;
    bool _dropping = false;  // while dropRemoved lets the actions go
};

}  // namespace veng
