// Pausing and resuming the targets of an ActionManager as a group.
#include "engine/2d/Node.h"
#include "engine/actions/ActionManager.h"

namespace veng {

Vector<Node*> ActionManager::pauseAllRunningActions() {
    Vector<Node*> paused;
    for (const Entry& entry : _entries) {
        if (!entry.removed && !entry.paused && entry.target && !paused.contains(entry.target))
            paused.pushBack(entry.target);
    }
    for (Node* target : paused) pauseTarget(target);
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targets) {
    for (Node* target : targets) resumeTarget(target);
}

}  // namespace veng
