// Interval actions of parameters: camera moves, a float handed to a
// function, a value tweened on its target, Bezier paths, splines, a
// progress timer's percentage and frame animations played on a sprite. The
// To actions among them follow an ease past 0 and 1, as Interpolation.h says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Animation.h"
#include "engine/actions/Action.h"
#include "engine/actions/BezierConfig.h"
#include "engine/math/MathTypes.h"

namespace veng {

// The camera vectors of a target: eye, centre and up.
class ActionCamera : public ActionInterval {
public:
    ActionCamera() = default;
    void setEye(const Vec3& eye) { _eye = eye; }
    void setEye(float x, float y, float z) { _eye = Vec3(x, y, z); }
    const Vec3& getEye() const { return _eye; }
    void setCenter(const Vec3& center) { _center = center; }
    const Vec3& getCenter() const { return _center; }
    void setUp(const Vec3& up) { _up = up; }
    const Vec3& getUp() const { return _up; }
    ActionCamera* clone() const override;
    ActionCamera* reverse() const override;

protected:
    Vec3 _eye;
    Vec3 _center;
    Vec3 _up = Vec3(0, 1, 0);
};

// Orbits the camera around its target, in spherical coordinates.
class OrbitCamera : public ActionCamera {
public:
    OrbitCamera() = default;
    static OrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);
    OrbitCamera* clone() const override;
    // The target's eye position in spherical coordinates (radius, zenith,
    // azimuth in radians) from the target camera state; with no target the
    // three values are left as they are.
    void sphericalRadius(float* radius, float* zenith, float* azimuth);

protected:
    float _radius = 0, _deltaRadius = 0, _angleZ = 0, _deltaAngleZ = 0, _angleX = 0, _deltaAngleX = 0;
};

// Hands the value from `from` to `to` to its function at every update.
class ActionFloat : public ActionInterval {
public:
    using ActionFloatCallback = std::function<void(float value)>;
    ActionFloat() = default;
    static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);
    bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);
    void update(float t) override;
    ActionFloat* clone() const override;
    ActionFloat* reverse() const override;

protected:
    float _from = 0, _to = 0;
    ActionFloatCallback _callback;
};

// Tweens the value its target keeps under a key: a target that is an
// ActionTweenDelegate hears from + (to - from) x t at every step; any other
// target hears nothing.
class ActionTween : public ActionInterval {
public:
    ActionTween() = default;
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    bool initWithDuration(float duration, const std::string& key, float from, float to);
    const std::string& getKey() const { return _key; }
    void update(float t) override;
    ActionTween* clone() const override;
    ActionTween* reverse() const override;

protected:
    std::string _key;
    float _from = 0, _to = 0;
};

// Moves its target along a cubic Bezier path whose points are relative to
// where the target starts. What else moves the node meanwhile (other
// actions, a script) is added to the path, as for a move by a vector.
class BezierBy : public ActionInterval {
public:
    BezierBy() = default;
    static BezierBy* create(float t, const ccBezierConfig& config);
    bool initWithDuration(float t, const ccBezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    // The same curve run backwards: from the end back to the start, through
    // the second control point first.
    BezierBy* reverse() const override;
    // Adds the path's end once a run.
    void passRuns(Node* target, double runs) override;

protected:
    // Whether the path adds to what else moves the node (BezierBy), or
    // goes through the given points (BezierTo).
    virtual bool addsUp() const { return true; }
    // The point of the path at progress t (past 0 and 1 too, where an ease
    // takes it): the start plus the curve's offset.
    virtual Vec2 pointAt(float t) const;

    ccBezierConfig _config{};
    Vec2 _startPosition;
    Vec2 _previousPosition;  // where this action last put the node
};

// The same path with its points in the target's parent space.
class BezierTo : public BezierBy {
public:
    BezierTo() = default;
    static BezierTo* create(float t, const ccBezierConfig& config);
    bool initWithDuration(float t, const ccBezierConfig& config);
    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;
    // None, as for every action that goes to a given place.
    BezierTo* reverse() const override { return nullptr; }
    void passRuns(Node* target, double runs) override { ActionInterval::passRuns(target, runs); }

protected:
    bool addsUp() const override { return false; }
    // The curve through the given points themselves, so that it ends
    // exactly at the end point given.
    Vec2 pointAt(float t) const override;

private:
    ccBezierConfig _toConfig{};
};

// The control points of a spline.
class PointArray : public Ref {
public:
    PointArray() = default;
    static PointArray* create(ssize_t capacity);
    void addControlPoint(const Vec2& point) { _points.push_back(point); }
    ssize_t count() const { return static_cast<ssize_t>(_points.size()); }
    const std::vector<Vec2>& getControlPoints() const { return _points; }
    PointArray* clone() const;

private:
    std::vector<Vec2> _points;
};

// Moves along a cardinal spline through the points of an array.
class CardinalSplineTo : public ActionInterval {
public:
    CardinalSplineTo() = default;
    // False when the array is missing.
    bool initWithDuration(float duration, PointArray* points, float tension);
    PointArray* getPoints() { return _points; }
    // Places the target at the position.
    virtual void updatePosition(Vec2& newPos);
    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;

protected:
    // Gives `copy` this action's parameters with a copy of the array.
    void copyInto(CardinalSplineTo* copy) const;

    RefPtr<PointArray> _points;
    float _tension = 0;
};

class CardinalSplineBy : public CardinalSplineTo {
public:
    CardinalSplineBy() = default;
    // Null when the array is missing.
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);
    CardinalSplineBy* clone() const override;
};

class CatmullRomTo : public CardinalSplineTo {
public:
    CatmullRomTo() = default;
    // Null when the array is missing.
    static CatmullRomTo* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);
    CatmullRomTo* clone() const override;
};

class CatmullRomBy : public CardinalSplineBy {
public:
    CatmullRomBy() = default;
    // Null when the array is missing.
    static CatmullRomBy* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);
    CatmullRomBy* clone() const override;
};

// Drives a progress timer from the percentage it has when the action starts
// to a percentage; a target that is no progress timer is left as it is.
class ProgressTo : public ActionInterval {
public:
    ProgressTo() = default;
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;
    // None: where it comes from is known only once it runs.
    ProgressTo* reverse() const override;

protected:
    float _from = 0, _to = 0;
};

// Drives a progress timer from one percentage to another; a target that is
// no progress timer is left as it is.
class ProgressFromTo : public ActionInterval {
public:
    ProgressFromTo() = default;
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

protected:
    float _from = 0, _to = 0;
};

// Plays an animation on a sprite: it lasts one run of the animation times
// its loops. In each run every frame shows from its time on (the delay
// units of the frames before it, times the delay per unit) until the next
// one's; the progress may go back as well as forward. When the animation
// asks for it, the sprite gets back the frame it had at the start once the
// action stops. A target that is no sprite is left as it is.
class Animate : public ActionInterval {
public:
    Animate() = default;
    // Null when the animation is missing.
    static Animate* create(Animation* animation);
    // False when the animation is missing.
    bool initWithAnimation(Animation* animation);
    Animation* getAnimation() { return _animation; }
    void setAnimation(Animation* animation);
    void startWithTarget(Node* target) override;
    // Takes the sprite's frame to give back again, as at the start: the
    // stop gave it back.
    void startAgain(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    // A new animation of the same frames, each with its own delay units, in
    // reverse order; the same delay per unit, loops and restoring.
    Animate* reverse() const override;

protected:
    RefPtr<Animation> _animation;

private:
    // Keeps the sprite's frame to give back at the stop, when the
    // animation asks for it; nothing shown yet.
    void takeOriginalFrame(Node* target);

    // What one run plays, taken from the animation as the action starts,
    // so a change of the animation meanwhile reaches the next run: the
    // frames (owning references), the share of the run at which each
    // begins, and the loops.
    Vector<AnimationFrame*> _frames;
    std::vector<float> _frameStarts;
    unsigned int _loops = 1;
    // The loop and frame shown last in this run; none yet at the start.
    static constexpr size_t kNoFrame = SIZE_MAX;
    unsigned int _shownLoop = 0;
    size_t _shownFrame = kNoFrame;
    // The sprite's frame at the start (an owning reference), given back at
    // the stop when the animation asks for it; null when it is not to be
    // given back.
    RefPtr<SpriteFrame> _originalFrame;
};

}  // namespace veng
