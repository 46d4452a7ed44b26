// Steps the running actions of every target once per frame. Actions may be
// added or removed (also their own) from inside a step.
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
        bool paused = false;
        bool removed = false;
    };

    void markRemoved(Entry& entry);
    void compact();

    std::vector<Entry> _entries;
    bool _updating = false;
    bool _needsCompact = false;
};

}  // namespace veng
