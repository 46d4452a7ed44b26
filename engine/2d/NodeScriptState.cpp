// The node state that scripts reach besides the tree and the 2-D transform:
// 3-D position, camera mask, the matrix forms of the transform, the scene,
// the renderer forms of drawing.
#include "engine/2d/Node.h"

#include "engine/2d/NodeInternals.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Touch.h"

namespace veng {

namespace {
AffineTransform affineOf(const Mat4& m) {
    return AffineTransform{m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}
}  // namespace

void Node::setPosition3D(const Vec3& position) {
    setPosition(Vec2(position.x, position.y));
    _positionZ = position.z;
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren)
        for (Node* child : withoutHoles(_children)) child->setCameraMask(mask, true);
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToParentAffineTransform());
}

const Mat4& Node::getNodeToParentTransform() const {
    if (!_customTransform) _transform = detail::matrixOf(getNodeToParentAffineTransform());
    return _transform;
}

void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _customTransform = true;
}

const Mat4& Node::getParentToNodeTransform() const {
    _inverse = detail::matrixOf(AffineTransformInvert(affineOf(getNodeToParentTransform())));
    return _inverse;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 m = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) m = p->getNodeToParentTransform() * m;
    return m;
}

Mat4 Node::getWorldToNodeTransform() const {
    return detail::matrixOf(AffineTransformInvert(affineOf(getNodeToWorldTransform())));
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
    if (!touch) return Vec2();
    return convertToNodeSpaceAR(touch->getLocation());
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
