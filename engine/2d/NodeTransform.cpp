// The 2-D transform: position, anchor, size, the additional transform,
// and the conversions between a node's space, its parent's and the world's.
#include "engine/2d/Node.h"

#include <cmath>

#include "engine/2d/NodeInternals.h"
#include "engine/base/Touch.h"

namespace veng {

void Node::setPosition(const Vec2& position) {
    _position = position;
    transformChanged();
}

void Node::getPosition(float* x, float* y) const {
    if (x) *x = _position.x;
    if (y) *y = _position.y;
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    _anchorPoint = anchorPoint;
    _anchorPointInPoints = Vec2(_contentSize.width * anchorPoint.x, _contentSize.height * anchorPoint.y);
    transformChanged();
}

void Node::setContentSize(const Size& contentSize) {
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    transformChanged();
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    _hasAdditionalTransform = additionalTransform != nullptr;
    _additionalTransform = additionalTransform ? *additionalTransform : Mat4::IDENTITY;
}

void Node::setAdditionalTransform(const AffineTransform& t) {
    const Mat4 m = detail::matrixOf(t);
    setAdditionalTransform(&m);
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    const float kDegToRad = 0.017453292519943295f;
    float x = _position.x, y = _position.y;
    // Ignoring the anchor for position: the position names the bottom-left
    // corner; the anchor is still the centre of rotation and scale.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    // Rotation is clockwise in degrees, as the engine's scripts expect.
    float radians = -_rotation * kDegToRad;
    float c = std::cos(radians), s = std::sin(radians);
    AffineTransform t{c * _scaleX, s * _scaleX, -s * _scaleY, c * _scaleY, x, y};
    if (_skewX != 0 || _skewY != 0) {
        AffineTransform skew{1, std::tan(_skewY * kDegToRad), std::tan(_skewX * kDegToRad), 1, 0, 0};
        t = AffineTransformConcat(skew, t);
    }
    // Move the anchor to the origin first.
    AffineTransform toAnchor{1, 0, 0, 1, -_anchorPointInPoints.x, -_anchorPointInPoints.y};
    return AffineTransformConcat(toAnchor, t);
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p; p = p->_parent)
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    return t;
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return PointApplyAffineTransform(worldPoint, getWorldToNodeAffineTransform());
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return PointApplyAffineTransform(nodePoint, getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Rect Node::getBoundingBox() const {
    return RectApplyAffineTransform(Rect(0, 0, _contentSize.width, _contentSize.height),
                                    getNodeToParentAffineTransform());
}

}  // namespace veng
