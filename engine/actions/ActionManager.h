// Steps the running actions of every target once per frame. Actions may be
// added or removed (also their own) from inside a step, and a step may step
// the manager again: that inner pass steps only what the outer one has not
// stepped yet (later and new actions), and the outer one then passes them
// by, so no action runs twice in one update or inside its own step.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace veng {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // Retains the action and starts it on the target. Null arguments or an
    // action already running are ignored.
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
    // Pauses every target with a running action and returns those targets.
    Vector<Node*> pauseAllRunningActions();
    void resumeTargets(const Vector<Node*>& targets);

    void update(float dt);

private:
    struct Entry {
        Node* target = nullptr;
        Action* action = nullptr;  // retained
        unsigned int pass = 0;  // the update that last stepped it
        bool paused = false;
        bool removed = false;
    };

    void markRemoved(Entry& entry);
    void compact();
    bool isStepping(const Action* action) const;

    std::vector<Entry> _entries;
    // The actions whose steps are under way, outermost first: a nested
    // update() passes them by.
    std::vector<Action*> _stepping;
    int _updateDepth = 0;  // entries are erased only when no update() runs
    unsigned int _pass = 0;  // counts the outermost updates
    bool _needsCompact = false;
};

}  // namespace veng
