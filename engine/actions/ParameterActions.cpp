/*
 * Turns the progress of a running action into a value and hands it on: a number to a callback or
 * delegate, a point on a Bezier curve to a node, a percentage to a progress timer, a picture to a
 * sprite. The init methods store what was asked for, startWithTarget reads from the target what
 * the run builds on, and update works out the value for a progress t and sets it. The start
 * therefore has to come before the first update for the Bezier, ProgressTo and Animate actions.
 * Where a target must be of a certain class it is found by dynamic_cast, so a target of another
 * class, or none, is passed over.
 */
#include "engine/actions/ParameterActions.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Animation.h"
#include "engine/2d/Node.h"
#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/ActionTweenDelegate.h"
#include "engine/actions/Interpolation.h"
#include "engine/base/Creation.h"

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

// Reads the target's position as an offset from the origin and gives it in spherical form, angles
// in radians: (3, 0, 4) gives radius 5, zenith acos(0.8), about 0.64, and azimuth 0. Each output
// pointer may be null; with no target none of them is written, so callers must set them
// beforehand.
void OrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) {
    if (!_target) return;
    const Vec3 eye = _target->getPosition3D();
    const float r = eye.length();
    if (radius) *radius = r;
    // At the origin the length is 0, and dividing by it would make the zenith NaN.
    if (zenith) *zenith = r > 0 ? std::acos(eye.z / r) : 0;
    if (azimuth) *azimuth = std::atan2(eye.y, eye.x);
}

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
    if (_callback) _callback(interpolate(_from, _to, t));
}

ActionFloat* ActionFloat::clone() const { return copyOf(*this); }
// Both ends are known from the start, so swapping them is enough; the reversed action reports to
// the same callback.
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

void ActionTween::update(float t) {
    // The cast also yields null when there is no target, so one test covers both cases.
    if (auto* delegate = dynamic_cast<ActionTweenDelegate*>(_target.get()))
        delegate->updateTweenAction(interpolate(_from, _to, t), _key);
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

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // With both positions equal, the first update counts as outside movement only what happened to
    // the node after this start.
    if (target) _startPosition = _previousPosition = target->getPosition();
}

namespace {

// One coordinate of the cubic Bezier curve from `a` through the controls
// `b` and `c` to `d`, at `t` (the curve goes on past 0 and 1).
float bezierAt(float a, float b, float c, float d, float t) {
    // The four weights add up to 1 for any t; at 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

}  // namespace

// The config's points are offsets from the start, so the curve is worked out from 0 and the start
// is added last. Moving _startPosition thus shifts the whole curve without bending it.
Vec2 BezierBy::pointAt(float t) const {
    const float x = bezierAt(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t);
    const float y = bezierAt(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t);
    return Vec2(_startPosition.x + x, _startPosition.y + y);
}

void BezierBy::update(float t) {
    if (!_target) return;
    if (addsUp()) {
        const Vec2 now = _target->getPosition();
        // Moves the start by whatever else moved the node since the last step. With a start of 10,
        // a last set position of 15 and the node now at 18, the start becomes 13 and the rest of
        // the curve keeps those 3.
        _startPosition = Vec2(_startPosition.x + (now.x - _previousPosition.x),
                              _startPosition.y + (now.y - _previousPosition.y));
    }
    _target->setPosition(pointAt(t));
    // Read back from the node rather than kept from pointAt, so the next difference holds only
    // changes made after this set.
    _previousPosition = _target->getPosition();
}

// Whole runs shift the node by the end vector alone, as the control points shape the way but not
// where it ends: 3 runs with an end of (10, 0) add (30, 0).
void BezierBy::passRuns(Node* target, double runs) {
    if (runs == 0 || !target) return;
    const auto times = static_cast<float>(runs);
    target->setPosition(target->getPosition() + _config.endPosition * times);
}

BezierBy* BezierBy::clone() const { return copyOf(*this); }
// The way back starts at the old end, so the control points swap places and are measured from
// there. On one axis, controls 2 and 7 with end 10 become controls -3 and -8 with end -10.
BezierBy* BezierBy::reverse() const {
    ccBezierConfig back;
    back.endPosition = -_config.endPosition;
    back.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    back.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, back);
}

BezierTo* BezierTo::create(float t, const ccBezierConfig& config) {
    return createWithDuration<BezierTo>(t, config);
}

bool BezierTo::initWithDuration(float t, const ccBezierConfig& config) {
    // The points as given are kept apart, because each start overwrites _config with offsets from
    // where the node is then.
    _toConfig = config;
    return BezierBy::initWithDuration(t, config);
}

void BezierTo::startWithTarget(Node* target) {
    // Must come first: it sets _startPosition, which the offsets below are taken from.
    BezierBy::startWithTarget(target);
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

// Works on the points as given instead of the offsets in _config, since adding the start back to a
// difference could round to slightly beside the end.
Vec2 BezierTo::pointAt(float t) const {
    // At t = 1 every term but the end point's is zero: the end is exact.
    const ccBezierConfig& c = _toConfig;
    return Vec2(bezierAt(_startPosition.x, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t),
                bezierAt(_startPosition.y, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t));
}

BezierTo* BezierTo::clone() const { return copyOf(*this); }

// ---- PointArray and the splines ----

PointArray* PointArray::create(ssize_t capacity) {
    auto* points = new PointArray();
    // A negative capacity cast to size_t would ask for an enormous block, so only positive ones
    // are reserved.
    if (capacity > 0) points->_points.reserve(static_cast<size_t>(capacity));
    return autoreleased(points);
}

PointArray* PointArray::clone() const {
    auto* points = new PointArray();
    points->_points = _points;
    return autoreleased(points);
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension) {
    // Null points are refused before anything is stored.
    if (!points) return false;
    ActionInterval::initWithDuration(duration);
    // Keeps the caller's array itself, not a copy, so later changes to it reach this action; a
    // clone gets its own.
    _points = points;
    _tension = tension;
    return true;
}

void CardinalSplineTo::updatePosition(Vec2& newPos) {
    if (_target) _target->setPosition(newPos);
}

// Shared by the clone methods of the spline classes, which each make an object of their own type
// and fill it here. It calls the base init directly, as the spline init would refuse an action
// that has no points yet.
void CardinalSplineTo::copyInto(CardinalSplineTo* copy) const {
    copy->ActionInterval::initWithDuration(_duration);
    if (_points) copy->_points = _points->clone();
    copy->_tension = _tension;
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    auto* copy = new CardinalSplineTo();
    copyInto(copy);
    return autoreleased(copy);
}

CardinalSplineTo* CardinalSplineTo::reverse() const { return clone(); }

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
    return createInitialized<CardinalSplineBy>(
        [&](CardinalSplineBy* a) { return a->initWithDuration(duration, points, tension); });
}

CardinalSplineBy* CardinalSplineBy::clone() const {
    auto* copy = new CardinalSplineBy();
    copyInto(copy);
    return autoreleased(copy);
}

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points) {
    return createInitialized<CatmullRomTo>(
        [&](CatmullRomTo* a) { return a->initWithDuration(duration, points); });
}

bool CatmullRomTo::initWithDuration(float duration, PointArray* points) {
    // A Catmull-Rom spline is a cardinal spline with a tension of 0.5.
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const {
    auto* copy = new CatmullRomTo();
    copyInto(copy);
    return autoreleased(copy);
}

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points) {
    return createInitialized<CatmullRomBy>(
        [&](CatmullRomBy* a) { return a->initWithDuration(duration, points); });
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

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Taken afresh at each start, so the run sets out from the percentage the timer has then.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) _from = timer->getPercentage();
}

void ProgressTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(_target.get()))
        timer->setPercentage(interpolate(_from, _to, t));
}

ProgressTo* ProgressTo::clone() const { return copyOf(*this); }
// The starting percentage is known only once the action runs, so there is nothing to go back to;
// callers must expect null.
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

void ProgressFromTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(_target.get()))
        timer->setPercentage(interpolate(_from, _to, t));
}

ProgressFromTo* ProgressFromTo::clone() const { return copyOf(*this); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(_duration, _to, _from); }

// ---- Animate ----

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* action = new Animate();
    action->initWithAnimation(animation);
    return autoreleased(action);
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    // The action covers all loops in one duration: 0.5 seconds a loop and 3 loops make 1.5.
    ActionInterval::initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    setAnimation(animation);
    return true;
}

// Leaves the duration as it was; only initWithAnimation derives it from the animation.
void Animate::setAnimation(Animation* animation) { _animation = animation; }

Animate* Animate::clone() const {
    auto* copy = new Animate();
    // Copies the duration as it stands instead of deriving it again, which also lets an action
    // without an animation be cloned. Both actions then share one animation.
    copy->ActionInterval::initWithDuration(_duration);
    copy->setAnimation(_animation);
    return autoreleased(copy);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Emptied before the return below, so that a start without an animation leaves update with
    // nothing to show.
    _frames.clear();
    _frameStarts.clear();
    _loops = 1;
    takeOriginalFrame(target);
    if (!_animation) return;
    _frames = _animation->getFrames();
    // At least 1, because update takes _loops - 1 and an unsigned 0 would wrap round.
    _loops = std::max(1u, _animation->getLoops());
    // Each frame begins at the share of the run its predecessors' units
    // take; with no units at all every frame begins at once.
    const float units = _animation->getTotalDelayUnits();
    float before = 0;
    for (AnimationFrame* frame : _frames) {
        // Delay units of 1, 2 and 1, with a total of 4, give starts of 0, 0.25 and 0.75.
        _frameStarts.push_back(units > 0 ? before / units : 0.0f);
        before += frame->getDelayUnits();
    }
}

// Keeps the frames and their starts from startWithTarget but takes the original frame again, since
// stop has let go of it.
void Animate::startAgain(Node* target) {
    ActionInterval::startAgain(target);
    takeOriginalFrame(target);
}

void Animate::takeOriginalFrame(Node* target) {
    _shownLoop = 0;
    // Matches no frame index, so the next update sets its frame even if it is the first one of the
    // first loop.
    _shownFrame = kNoFrame;
    _originalFrame = nullptr;
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite && _animation && _animation->getRestoreOriginalFrame())
        _originalFrame = sprite->getSpriteFrame();
}

void Animate::stop() {
    // The original frame is given back only where there was one.
    if (_originalFrame)
        if (auto* sprite = dynamic_cast<Sprite*>(_target.get())) sprite->setSpriteFrame(_originalFrame);
    // Dropped so that a second stop can't put the old frame back over a newer one.
    _originalFrame = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (_frames.empty()) return;
    // The loop under way and the progress through it; the end shows the
    // last loop's end.
    unsigned int loop = _loops - 1;
    // No frame starts later than 1, so this picks the last frame.
    float within = 1.0f;
    if (t < 1.0f) {
        // An ease may take t below 0, and a negative number can't be cast to unsigned; it counts
        // as the very start. With 3 loops, t = 0.5 gives 1.5 runs: loop 1, half way through.
        const float runs = std::max(0.0f, t) * static_cast<float>(_loops);
        // For a t just under 1 the product can round up to _loops itself, which would be one loop
        // too many.
        loop = std::min(static_cast<unsigned int>(runs), _loops - 1);
        within = runs - static_cast<float>(loop);
    }
    // The last frame begun by then.
    const auto begun = std::upper_bound(_frameStarts.begin(), _frameStarts.end(), within);
    // The search finds the first frame that starts after this moment, and the one before it is
    // showing: with starts 0, 0.25 and 0.75, 0.5 finds index 2 and shows frame 1. The test for the
    // beginning keeps the subtraction from wrapping below 0.
    const size_t frame =
        begun == _frameStarts.begin() ? 0 : static_cast<size_t>(begun - _frameStarts.begin()) - 1;
    // The sprite is touched only when the frame or the loop changes; comparing the loop as well
    // sets a single-frame animation again on each loop.
    if (frame == _shownFrame && loop == _shownLoop) return;
    auto* sprite = dynamic_cast<Sprite*>(_target.get());
    if (!sprite) return;
    _shownLoop = loop;
    _shownFrame = frame;
    sprite->setSpriteFrame(_frames.at(static_cast<ssize_t>(frame))->getSpriteFrame());
}

Animate* Animate::reverse() const {
    if (!_animation) return clone();
    Vector<AnimationFrame*> backwards;
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    // The index must be signed, or it could never fall below 0 to end the loop. The frames are
    // cloned, so the reversed animation doesn't share them with this one.
    for (ssize_t i = frames.size() - 1; i >= 0; --i) backwards.pushBack(frames.at(i)->clone());
    Animation* animation =
        Animation::create(backwards, _animation->getDelayPerUnit(), _animation->getLoops());
    if (!animation) return nullptr;
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    // The duration comes from the new animation, not from this action's own.
    return create(animation);
}

}  // namespace veng
