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
// actions are out of the order until it resumes. A target tells the manager
// when it dies, and takes its actions with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/StepPass.h"
#include "engine/base/Vector.h"

namespace veng {

class Action;
class ActionStep;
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
    struct Entry {
        RefPtr<Action> action;
        Node* target = nullptr;
        Link inTarget;
        Link inTag;   // unless it has no tag
        int tag = 0;  // the tag it is found by
        StepPass::Stamp stamp;
        uint64_t rank = 0;  // StepOrder's
        size_t slot = StepOrder<Entry>::kNoSlot;
        ActionStep* step = nullptr;  // its step, while one runs
        bool removed = false;
    };
    struct Target {
        Chain actions;
        size_t count = 0;
        bool paused = false;
        uint64_t tagChanges = 0;  // Action::startedTagChanges() when its tags were last indexed
    };
    struct TagKey {
        const Node* target;
        int tag;
        bool operator==(const TagKey& other) const { return target == other.target && tag == other.tag; }
    };
    struct TagKeyHash {
        size_t operator()(const TagKey& key) const {
            return std::hash<const void*>()(key.target) ^ (std::hash<int>()(key.tag) * 0x9e3779b97f4a7c15ull);
        }
    };

    Target* findTarget(const Node* target);
    const Target* findTarget(const Node* target) const;
    // The target's first action with the tag, in the order started, and
    // the one after it; null when none.
    Entry* firstTagged(int tag, const Node* target);
    static Entry* nextTagged(const Entry* entry);
    void indexTag(Entry* entry);
    void unindexTag(Entry* entry);
    // Indexes again the actions of the target whose tags changed since.
    void reindexTags(Target& record);
    // Takes the entry out of every index; it is dropped at once, or when the
    // outermost step ends.
    void remove(Entry* entry);
    void removeTarget(const void* target);
    void dropRemoved();
    // The target died: its actions go.
    void forget(const void* target) override { removeTarget(target); }

    std::unordered_map<const Action*, std::unique_ptr<Entry>> _entries;  // the running ones
    std::unordered_map<const Node*, Target> _targets;                    // those with running actions
    std::unordered_map<TagKey, Chain, TagKeyHash> _tagged;
    StepOrder<Entry> _order;
    StepPass _steps;
    // Stopped while a step runs: dropped when the outermost step ends.
    std::vector<std::unique_ptr<Entry>> _removed;
};

}  // namespace veng
