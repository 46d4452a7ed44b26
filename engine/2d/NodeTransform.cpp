// The transform: position (z included), anchor, size, rotation, scale and
// skew, the additional and custom transforms, and the conversions between a
// node's space, its parent's and the world's, in their 2-D and matrix forms.
#include "engine/2d/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Camera.h"
#include "engine/2d/NodeInternals.h"
#include "engine/base/Touch.h"
#include "engine/director/Director.h"

namespace veng {

namespace {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr double kRadToDeg = 57.295779513082323;

// Whether `m` keeps the plane's x and y apart from z, as the transforms of
// nodes that are not tilted do: its 2-D part is then a transform of its own.
bool keepsThePlane(const Mat4& m) {
    return m.m[2] == 0 && m.m[3] == 0 && m.m[6] == 0 && m.m[7] == 0 && m.m[8] == 0 && m.m[9] == 0 &&
           m.m[11] == 0 && m.m[15] == 1;
}

// The inverse of a transform. One that keeps the plane is inverted as its
// 2-D part, with z apart, so a flat node's answer is the 2-D inverse it has
// always been (and a z scale of 0 leaves z as it is). One that has no 3-D
// inverse (a tilted node of scale z 0) answers its plane's part inverted.
Mat4 inverseOf(const Mat4& m) {
    Mat4 inverse;
    if (!keepsThePlane(m)) {
        if (m.invert(&inverse)) return inverse;
        return detail::matrixOf(AffineTransformInvert(detail::affineOf(m)));
    }
    inverse = detail::matrixOf(AffineTransformInvert(detail::affineOf(m)));
    if (m.m[10] != 0 && (m.m[10] != 1 || m.m[14] != 0)) {
        inverse.m[10] = 1 / m.m[10];
        inverse.m[14] = -m.m[14] / m.m[10];
    }
    return inverse;
}

// The unit quaternion of the turn `q` gives; a zero or unreadable one is
// no turn. In double, where the squares of any float neither overflow nor
// vanish: a quaternion is the turn of its direction at any length.
Quaternion unitTurn(const Quaternion& q) {
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(length > 0) || !std::isfinite(length)) return Quaternion();
    return Quaternion(static_cast<float>(x / length), static_cast<float>(y / length),
                      static_cast<float>(z / length), static_cast<float>(w / length));
}

// Where the line from `from` through `to` meets the plane z = 0 of the
// space that `toWorld` maps into the world, in that space: false where the
// line runs along the plane (or the plane has no extent), or meets it
// behind `from`. In double: the plane seen nearly edge on is steep.
bool meetPlane(const Mat4& toWorld, const Vec3& from, const Vec3& to, Vec2* local) {
    struct V {
        double x, y, z;
        V cross(const V& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
        double dot(const V& o) const { return x * o.x + y * o.y + z * o.z; }
    };
    // from + t (to - from) = origin + a xAxis + b yAxis, by Cramer's rule in
    // the columns xAxis, yAxis and (from - to).
    const V xAxis{toWorld.m[0], toWorld.m[1], toWorld.m[2]};
    const V yAxis{toWorld.m[4], toWorld.m[5], toWorld.m[6]};
    const V back{double(from.x) - to.x, double(from.y) - to.y, double(from.z) - to.z};
    const V offset{from.x - double(toWorld.m[12]), from.y - double(toWorld.m[13]),
                   from.z - double(toWorld.m[14])};
    const V yBack = yAxis.cross(back);
    const double det = xAxis.dot(yBack);
    if (det == 0 || !std::isfinite(det)) return false;
    const double a = offset.dot(yBack) / det;
    const double b = xAxis.dot(offset.cross(back)) / det;
    const double t = xAxis.dot(yAxis.cross(offset)) / det;
    if (!(t >= 0) || !std::isfinite(a) || !std::isfinite(b)) return false;
    *local = Vec2(static_cast<float>(a), static_cast<float>(b));
    return true;
}

// Where a rotational skew takes the node's axes in the plane, clockwise in
// degrees: Y turns the x axis to (xCos, xSin), X leans the y axis to
// (-ySin, yCos).
struct SkewedAxes {
    float xCos, xSin, yCos, ySin;
};

SkewedAxes skewedAxes(float rotationSkewX, float rotationSkewY) {
    const float turnX = -rotationSkewY * kDegToRad, leanY = -rotationSkewX * kDegToRad;
    return {std::cos(turnX), std::sin(turnX), std::cos(leanY), std::sin(leanY)};
}

}  // namespace

void Node::setPosition(const Vec2& position) {
    _position = position;
    transformChanged();
}

void Node::getPosition(float* x, float* y) const {
    if (x) *x = _position.x;
    if (y) *y = _position.y;
}

void Node::setPosition3D(const Vec3& position) {
    _positionZ = position.z;
    setPosition(Vec2(position.x, position.y));
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    _anchorPoint = anchorPoint;
    _anchorPointInPoints = Vec2(_contentSize.width * anchorPoint.x, _contentSize.height * anchorPoint.y);
    transformChanged();
}

void Node::setContentSize(const Size& contentSize) {
    const bool resized = !contentSize.equals(_contentSize);
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    transformChanged();
    if (resized && _children.size() > _children.holes) childrenFollowSize(this);
}

void Node::childrenFollowSize(Node* resized) {
    // The nodes whose children are still to be told (on the main thread, as
    // every change to the tree): a child that is resized in turn joins them,
    // for the pass under way to tell its own.
    static std::vector<RefPtr<Node>> pending;
    static bool underWay = false;
    pending.emplace_back(resized);
    if (underWay) return;
    underWay = true;
    while (!pending.empty()) {
        const RefPtr<Node> node = std::move(pending.back());
        pending.pop_back();
        // What a child does here runs no script: the list stays as it is.
        for (Node* child : withoutHoles(node->_children)) {
            child->_components.ownerParentResized();
            child->parentResized();
        }
    }
    underWay = false;
}

void Node::setRotation3D(const Vec3& rotation) {
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationSkewX = _rotationSkewY = rotation.z;
    rotationChanged();
}

void Node::setRotationQuat(const Quaternion& quat) {
    // The angles of the turn about x, then y, then z that the quaternion
    // makes; the turn about z is clockwise, as a node turns in the plane.
    // In double: near a quarter turn about y the sine is steep.
    const Quaternion unit = unitTurn(quat);
    const double x = unit.x, y = unit.y, z = unit.z, w = unit.w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    const double qx = x / length, qy = y / length, qz = z / length, qw = w / length;
    const double aboutX = std::atan2(2 * (qw * qx + qy * qz), 1 - 2 * (qx * qx + qy * qy));
    const double aboutY = std::asin(std::min(1.0, std::max(-1.0, 2 * (qw * qy - qz * qx))));
    const double aboutZ = std::atan2(2 * (qw * qz + qx * qy), 1 - 2 * (qy * qy + qz * qz));
    _rotationX = static_cast<float>(aboutX * kRadToDeg);
    _rotationY = static_cast<float>(aboutY * kRadToDeg);
    _rotationSkewX = _rotationSkewY = static_cast<float>(0 - aboutZ * kRadToDeg);  // no turn reads 0, not -0
    noteTurn();
    _rotationQuat = quat;
    _rotationQuatStale = false;
    transformChanged();
}

Quaternion Node::getRotationQuat() const {
    if (_rotationQuatStale) {
        // The turn about x, then y, then z (clockwise), from half angles.
        const float aboutZ = _rotationSkewX == _rotationSkewY ? -_rotationSkewX : 0;
        const float hx = _rotationX * kDegToRad / 2, hy = _rotationY * kDegToRad / 2,
                    hz = aboutZ * kDegToRad / 2;
        const float cx = std::cos(hx), sx = std::sin(hx), cy = std::cos(hy), sy = std::sin(hy);
        const float cz = std::cos(hz), sz = std::sin(hz);
        _rotationQuat = Quaternion(cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx,
                                   sz * cy * cx - cz * sy * sx, cz * cy * cx + sz * sy * sx);
        _rotationQuatStale = false;
    }
    return _rotationQuat;
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    _hasAdditionalTransform = additionalTransform != nullptr;
    _additionalTransform = additionalTransform ? *additionalTransform : Mat4::IDENTITY;
}

void Node::setAdditionalTransform(const AffineTransform& t) {
    const Mat4 m = detail::matrixOf(t);
    setAdditionalTransform(&m);
}

// Every flat node's 2-D transform is made here, inline, as it always was.
[[gnu::always_inline]] inline AffineTransform Node::planeTransform(float xCos, float xSin, float yCos,
                                                                   float ySin) const {
    float x = _position.x, y = _position.y;
    // Ignoring the anchor for position: the position names the bottom-left
    // corner; the anchor is still the centre of rotation and scale.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    AffineTransform t{xCos * _scaleX, xSin * _scaleX, -ySin * _scaleY, yCos * _scaleY, x, y};
    if (_skewX != 0 || _skewY != 0) {
        AffineTransform skew{1, std::tan(_skewY * kDegToRad), std::tan(_skewX * kDegToRad), 1, 0, 0};
        t = AffineTransformConcat(skew, t);
    }
    // Move the anchor to the origin first.
    AffineTransform toAnchor{1, 0, 0, 1, -_anchorPointInPoints.x, -_anchorPointInPoints.y};
    return AffineTransformConcat(toAnchor, t);
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    if (_turn != Turn::InPlane) return turnedAffineTransform();
    // Rotation is clockwise in degrees, as the engine's scripts expect.
    float radians = -_rotationSkewX * kDegToRad;
    float c = std::cos(radians), s = std::sin(radians);
    return planeTransform(c, s, c, s);
}

// Out of the flat nodes' way.
[[gnu::noinline]] AffineTransform Node::turnedAffineTransform() const {
    if (_turn == Turn::Tilted) return detail::affineOf(ownTransform());
    const SkewedAxes axes = skewedAxes(_rotationSkewX, _rotationSkewY);
    return planeTransform(axes.xCos, axes.xSin, axes.yCos, axes.ySin);
}

Mat4 Node::tiltedTurn() const {
    Mat4 turn;
    Mat4::createRotation(unitTurn(getRotationQuat()), &turn);
    if (_rotationSkewX != _rotationSkewY) {
        // The quaternion turns about x and y; the skewed turn in the plane
        // comes after, as it does for a flat node.
        const SkewedAxes axes = skewedAxes(_rotationSkewX, _rotationSkewY);
        Mat4 plane;
        plane.m[0] = axes.xCos;
        plane.m[1] = axes.xSin;
        plane.m[4] = -axes.ySin;
        plane.m[5] = axes.yCos;
        turn = plane * turn;
    }
    return turn;
}

Mat4 Node::ownTransform() const {
    if (!isTilted()) {
        // The 2-D transform as it stands; z is apart from it.
        Mat4 m = detail::matrixOf(getNodeToParentAffineTransform());
        m.m[10] = _scaleZ;
        m.m[14] = _positionZ;
        return m;
    }
    // Position, turn, scale, skew, about the anchor: the same steps as the
    // 2-D transform, in three dimensions.
    Mat4 m = tiltedTurn();
    for (int row = 0; row < 3; ++row) {
        m.m[row] *= _scaleX;
        m.m[4 + row] *= _scaleY;
        m.m[8 + row] *= _scaleZ;
    }
    if (_skewX != 0 || _skewY != 0) {
        const float leanX = std::tan(_skewX * kDegToRad), leanY = std::tan(_skewY * kDegToRad);
        for (int row = 0; row < 3; ++row) {
            const float xAxis = m.m[row], yAxis = m.m[4 + row];
            m.m[row] = xAxis + leanY * yAxis;
            m.m[4 + row] = leanX * xAxis + yAxis;
        }
    }
    Vec3 place(_position.x, _position.y, _positionZ);
    if (_ignoreAnchorPointForPosition) {
        place.x += _anchorPointInPoints.x;
        place.y += _anchorPointInPoints.y;
    }
    const float at[3] = {place.x, place.y, place.z};
    for (int row = 0; row < 3; ++row)
        m.m[12 + row] = at[row] - m.m[row] * _anchorPointInPoints.x - m.m[4 + row] * _anchorPointInPoints.y;
    return m;
}

Mat4 Node::ownTransformToWorld() const {
    Mat4 m = ownTransform();
    for (const Node* p = _parent; p; p = p->_parent) m = p->ownTransform() * m;
    return m;
}

bool Node::flatTransformToWorld(AffineTransform* flat) const {
    if (isTilted()) return false;
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p; p = p->_parent) {
        if (p->isTilted()) return false;
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    }
    *flat = t;
    return true;
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    // A tilted node on the way up brings z into x and y.
    AffineTransform flat;
    return flatTransformToWorld(&flat) ? flat : detail::affineOf(ownTransformToWorld());
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    AffineTransform flat;
    return flatTransformToWorld(&flat) ? AffineTransformInvert(flat)
                                       : detail::affineOf(inverseOf(ownTransformToWorld()));
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    if (isTilted()) return detail::affineOf(inverseOf(ownTransform()));
    return AffineTransformInvert(getNodeToParentAffineTransform());
}

const Mat4& Node::getNodeToParentTransform() const {
    if (!_customTransform) _transform = ownTransform();
    return _transform;
}

void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _customTransform = true;
}

const Mat4& Node::getParentToNodeTransform() const {
    _inverse = inverseOf(getNodeToParentTransform());
    return _inverse;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 m = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) m = p->getNodeToParentTransform() * m;
    return m;
}

Mat4 Node::getWorldToNodeTransform() const { return inverseOf(getNodeToWorldTransform()); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return PointApplyAffineTransform(worldPoint, getWorldToNodeAffineTransform());
}

bool Node::seenPointToNodeSpace(const Vec2& worldPoint, Vec2* local) const {
    // A flat chain: convertToNodeSpace's arithmetic, and its cost.
    AffineTransform flat;
    if (flatTransformToWorld(&flat)) {
        *local = PointApplyAffineTransform(worldPoint, AffineTransformInvert(flat));
        return true;
    }
    return tiltedSeenPointToNodeSpace(worldPoint, local);
}

bool Node::isSeenPointInRect(const Vec2& worldPoint, const Rect& rect) const {
    Vec2 local;
    return seenPointToNodeSpace(worldPoint, &local) && rect.containsPoint(local);
}

// Out of the flat nodes' way.
[[gnu::noinline]] bool Node::tiltedSeenPointToNodeSpace(const Vec2& worldPoint, Vec2* local) const {
    const Scene* scene = getScene();
    const Camera* camera = scene ? scene->getDefaultCamera() : nullptr;
    if (!camera) camera = Camera::getDefaultCamera();
    if (camera) {
        // The ray under the point from the near plane to the far plane (the
        // camera's window points have their origin top left).
        const float fromTop = Director::getInstance()->getWinSize().height - worldPoint.y;
        const Vec3 nearPoint = camera->unproject(Vec3(worldPoint.x, fromTop, 0));
        const Vec3 farPoint = camera->unproject(Vec3(worldPoint.x, fromTop, 1));
        if (meetPlane(ownTransformToWorld(), nearPoint, farPoint, local)) return true;
    }
    *local = convertToNodeSpace(worldPoint);
    return !camera;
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

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
    if (!touch) return Vec2();
    return convertToNodeSpaceAR(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    return RectApplyAffineTransform(Rect(0, 0, _contentSize.width, _contentSize.height),
                                    getNodeToParentAffineTransform());
}

}  // namespace veng
