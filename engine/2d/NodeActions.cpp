// A node's actions, run through its action manager.
#include "engine/2d/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Hold.h"

namespace veng {

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { _actionManager->removeAction(action); }

void Node::stopActionByTag(int tag) {
    if (tag != Action::INVALID_TAG) _actionManager->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) {
    return tag == Action::INVALID_TAG ? nullptr : _actionManager->getActionByTag(tag, this);
}

ssize_t Node::getNumberOfRunningActions() const {
    return _actionManager->getNumberOfRunningActionsInTarget(this);
}

void Node::setActionManager(ActionManager* actionManager) {
    if (!actionManager || actionManager == _actionManager) return;
    // This node's own actions may hold it last (a Follow of it, an action
    // targeted at it): it outlives their going.
    const Hold held(this);
    _actionManager->removeAllActionsFromTarget(this);
    _actionManager = actionManager;
}

}  // namespace veng
