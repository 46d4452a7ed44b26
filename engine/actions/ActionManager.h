// Steps the running actions of every target once per frame, in the order
// they were started, by the engine's one step pass (StepPass.h): an action
// started or started again during a step is first stepped in the next
// update; a step that steps the manager again steps only what the outer one
// has not reached, and an action is never stepped inside its own step; what
// is stopped during a step goes when the outermost step ends.
//
// The actions are kept by target and by action, so starting, stopping,
// pausing and resuming cost the same however many run, and an update costs
// what it steps: a paused target's actions are out of the order until it
// resumes. A target that dies takes its actions with it.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/StepPass.h"
#include "engine/base/Vector.h"

namespace veng {

class Action;
class Node;

class ActionManager : public Ref {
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
    struct Entry {
        RefPtr<Action> action;
        Node* target = nullptr;
        Entry* previous = nullptr;  // the target's actions, in the order started
        Entry* next = nullptr;
        StepPass::Stamp stamp;
        uint64_t rank = 0;  // StepOrder's
        size_t slot = StepOrder<Entry>::kNoSlot;
        bool removed = false;
    };
    struct Target {
        Entry* first = nullptr;
        Entry* last = nullptr;
        size_t count = 0;
        bool paused = false;
    };

    Target* findTarget(const Node* target);
    const Target* findTarget(const Node* target) const;
    // Takes the entry out of every index; it is dropped at once, or when the
    // outermost step ends.
    void remove(Entry* entry);
    void removeTarget(const void* target);
    void dropRemoved();
    bool isStepping(const Action* action) const;

    std::unordered_map<const Action*, std::unique_ptr<Entry>> _entries;  // the running ones
    std::unordered_map<const Node*, Target> _targets;                    // those with running actions
    StepOrder<Entry> _order;
    StepPass _steps;
    // Stopped while a step runs: dropped when the outermost step ends.
    std::vector<std::unique_ptr<Entry>> _removed;
    // The actions whose steps are under way, outermost first.
    std::vector<const Action*> _stepping;
    detail::DeathWatch _deaths;
};

}  // namespace veng
