// Interval actions whose effect the stand-in does not draw or drive: camera
// moves, a float handed to a function, a tweened value, Bezier paths,
// splines, progress timers and frame animations. They run for their
// duration and keep the parameters they were given.
#pragma once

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

// Tweens the value its target keeps under a key.
class ActionTween : public ActionInterval {
public:
    ActionTween() = default;
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    bool initWithDuration(float duration, const std::string& key, float from, float to);
    const std::string& getKey() const { return _key; }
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
    BezierBy* reverse() const override;

protected:
    // Whether the path adds to what else moves the node (BezierBy), or
    // goes through the given points (BezierTo).
    virtual bool addsUp() const { return true; }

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

protected:
    bool addsUp() const override { return false; }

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

// Drives a progress timer to a percentage.
class ProgressTo : public ActionInterval {
public:
    ProgressTo() = default;
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override;

protected:
    float _to = 0;
};

// Drives a progress timer from one percentage to another.
class ProgressFromTo : public ActionInterval {
public:
    ProgressFromTo() = default;
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

protected:
    float _from = 0, _to = 0;
};

// Plays an animation: it lasts one run of the animation times its loops.
class Animate : public ActionInterval {
public:
    Animate() = default;
    // Null when the animation is missing.
    static Animate* create(Animation* animation);
    // False when the animation is missing.
    bool initWithAnimation(Animation* animation);
    Animation* getAnimation() { return _animation; }
    void setAnimation(Animation* animation);
    Animate* clone() const override;
    Animate* reverse() const override;

protected:
    RefPtr<Animation> _animation;
};

}  // namespace veng
