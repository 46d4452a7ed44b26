#include "engine/actions/ParameterActions.h"

#include "engine/2d/Animation.h"
#include "engine/2d/Node.h"

namespace veng {

// ---- ActionCamera, OrbitCamera ----

ActionCamera* ActionCamera::clone() const { return copyOf(*this); }
ActionCamera* ActionCamera::reverse() const { return clone(); }

OrbitCamera* OrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    return createWithDuration<OrbitCamera>(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
}

bool OrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                   float angleX, float deltaAngleX) {
    ActionInterval::initWithDuration(t);
    _radius = radius;
    _deltaRadius = deltaRadius;
    _angleZ = angleZ;
    _deltaAngleZ = deltaAngleZ;
    _angleX = angleX;
    _deltaAngleX = deltaAngleX;
    return true;
}

OrbitCamera* OrbitCamera::clone() const { return copyOf(*this); }

// ---- ActionFloat ----

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback) {
    return createWithDuration<ActionFloat>(duration, from, to, std::move(callback));
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback) {
    ActionInterval::initWithDuration(duration);
    _from = from;
    _to = to;
    _callback = std::move(callback);
    return true;
}

void ActionFloat::update(float t) {
    if (_callback) _callback(t >= 1.0f ? _to : _from + (_to - _from) * t);
}

ActionFloat* ActionFloat::clone() const { return copyOf(*this); }
ActionFloat* ActionFloat::reverse() const { return create(_duration, _to, _from, _callback); }

// ---- ActionTween ----

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    return createWithDuration<ActionTween>(duration, key, from, to);
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to) {
    ActionInterval::initWithDuration(duration);
    _key = key;
    _from = from;
    _to = to;
    return true;
}

ActionTween* ActionTween::clone() const { return copyOf(*this); }
ActionTween* ActionTween::reverse() const { return create(_duration, _key, _to, _from); }

// ---- BezierBy, BezierTo ----

BezierBy* BezierBy::create(float t, const ccBezierConfig& config) {
    return createWithDuration<BezierBy>(t, config);
}

bool BezierBy::initWithDuration(float t, const ccBezierConfig& config) {
    ActionInterval::initWithDuration(t);
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const { return copyOf(*this); }
BezierBy* BezierBy::reverse() const { return clone(); }

BezierTo* BezierTo::create(float t, const ccBezierConfig& config) {
    return createWithDuration<BezierTo>(t, config);
}

BezierTo* BezierTo::clone() const { return copyOf(*this); }

// ---- PointArray and the splines ----

PointArray* PointArray::create(ssize_t capacity) {
    auto* points = new PointArray();
    if (capacity > 0) points->_points.reserve(static_cast<size_t>(capacity));
    return autoreleased(points);
}

PointArray* PointArray::clone() const {
    auto* points = new PointArray();
    points->_points = _points;
    return autoreleased(points);
}

CardinalSplineTo::~CardinalSplineTo() { safeRelease(_points); }

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension) {
    if (!points) return false;
    ActionInterval::initWithDuration(duration);
    keepRetained(_points, points);
    _tension = tension;
    return true;
}

void CardinalSplineTo::updatePosition(Vec2& newPos) {
    if (_target) _target->setPosition(newPos);
}

void CardinalSplineTo::copyInto(CardinalSplineTo* copy) const {
    copy->ActionInterval::initWithDuration(_duration);
    if (_points) keepRetained(copy->_points, _points->clone());
    copy->_tension = _tension;
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    auto* copy = new CardinalSplineTo();
    copyInto(copy);
    return autoreleased(copy);
}

CardinalSplineTo* CardinalSplineTo::reverse() const { return clone(); }

CardinalSplineBy* CardinalSplineBy::clone() const {
    auto* copy = new CardinalSplineBy();
    copyInto(copy);
    return autoreleased(copy);
}

bool CatmullRomTo::initWithDuration(float duration, PointArray* points) {
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const {
    auto* copy = new CatmullRomTo();
    copyInto(copy);
    return autoreleased(copy);
}

bool CatmullRomBy::initWithDuration(float duration, PointArray* points) {
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const {
    auto* copy = new CatmullRomBy();
    copyInto(copy);
    return autoreleased(copy);
}

// ---- ProgressTo, ProgressFromTo ----

ProgressTo* ProgressTo::create(float duration, float percent) {
    return createWithDuration<ProgressTo>(duration, percent);
}

bool ProgressTo::initWithDuration(float duration, float percent) {
    ActionInterval::initWithDuration(duration);
    _to = percent;
    return true;
}

ProgressTo* ProgressTo::clone() const { return copyOf(*this); }
ProgressTo* ProgressTo::reverse() const { return nullptr; }

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return createWithDuration<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
    ActionInterval::initWithDuration(duration);
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

ProgressFromTo* ProgressFromTo::clone() const { return copyOf(*this); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(_duration, _to, _from); }

// ---- Animate ----

Animate::~Animate() { safeRelease(_animation); }

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* action = new Animate();
    action->initWithAnimation(animation);
    return autoreleased(action);
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    ActionInterval::initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    setAnimation(animation);
    return true;
}

void Animate::setAnimation(Animation* animation) { keepRetained(_animation, animation); }

Animate* Animate::clone() const {
    auto* copy = new Animate();
    copy->ActionInterval::initWithDuration(_duration);
    copy->setAnimation(_animation);
    return autoreleased(copy);
}

Animate* Animate::reverse() const { return clone(); }

}  // namespace veng
