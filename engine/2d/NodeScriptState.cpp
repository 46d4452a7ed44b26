// The node state that scripts reach besides the tree and the transform:
// camera mask, the scene, the renderer forms of drawing.
#include "engine/2d/Node.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Scheduler.h"

namespace veng {

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren)
        for (Node* child : withoutHoles(_children)) child->setCameraMask(mask, true);
}

Scene* Node::getScene() const {
    const Node* node = this;
    while (node->_parent) node = node->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

bool Node::isScheduled(const std::string& key) const {
    return _scheduler && _scheduler->isScheduled(key, const_cast<Node*>(this));
}

void Node::stopAllActionsByTag(int tag) {
    if (_actionManager) _actionManager->removeAllActionsByTag(tag, this);
}

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, unsigned int /*flags*/) { draw(); }

}  // namespace veng
