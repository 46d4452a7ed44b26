// Pausing and resuming the targets of an ActionManager as a group.
#include "engine/2d/Node.h"
#include "engine/actions/ActionManager.h"

namespace veng {

Vector<Node*> ActionManager::pauseAllRunningActions() {
    Vector<Node*> paused;
    if (!_steps.running()) _order.prepare();  // in the order started
    // Only running actions are in the order: pausing a target takes all of
    // its actions out, so each target is met once.
    for (size_t i = 0; i < _order.size(); ++i)
        if (Entry* entry = _order.at(i)) {
            paused.pushBack(entry->target);
            pauseTarget(entry->target);
        }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targets) {
    for (Node* target : targets) resumeTarget(target);
}

}  // namespace veng
