// Interval actions that change one plain property of their target over their
// duration: position (move, jump), rotation, scale, skew, opacity, colour and
// visibility (blink). Each ends exactly at its target value; a To action
// under an ease whose curve goes past 0 or 1 goes past its ends with it
// (opacity and colour held within 0-255). A "By" action measures from the
// value the target has when the action starts; a move by a vector adds the
// change since its own last step to where the node is then, so moves on
// one node, and a script's own, add up.
#pragma once

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"
#include "engine/math/MathTypes.h"

namespace veng {

// Moves by a vector; the two-dimensional form leaves the depth alone.
class MoveBy : public ActionInterval {
public:
    MoveBy() = default;
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);
    bool initWithDuration(float duration, const Vec2& deltaPosition);
    bool initWithDuration(float duration, const Vec3& deltaPosition);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    // Adds the vector once a run.
    void passRuns(Node* target, double runs) override;

protected:
    void moveTo(const Vec3& position);

    Vec3 _positionDelta;
    Vec3 _startPosition;
    // Where this action last put the node (MoveBy): what moved the node
    // since then is kept.
    Vec3 _previousPosition;
    bool _is3D = false;
};

class MoveTo : public MoveBy {
public:
    MoveTo() = default;
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);
    bool initWithDuration(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec3& position);
    void update(float t) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void passRuns(Node* target, double runs) override { ActionInterval::passRuns(target, runs); }

protected:
    Vec3 _endPosition;
};

// Moves by a vector in a number of parabolic jumps of the given height.
class JumpBy : public ActionInterval {
public:
    JumpBy() = default;
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    // Adds the vector once a run.
    void passRuns(Node* target, double runs) override;

protected:
    // Whether the jumps add to what else moves the node (JumpBy), or go
    // to the given point (JumpTo).
    virtual bool addsUp() const { return true; }

    Vec2 _position;  // as given: the vector to move by (JumpTo: the end point)
    Vec2 _startPosition;
    Vec2 _previousPosition;  // where this action last put the node
    Vec2 _delta;             // the move of this run
    float _height = 0;
    int _jumps = 0;
};

class JumpTo : public JumpBy {
public:
    JumpTo() = default;
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void passRuns(Node* target, double runs) override { ActionInterval::passRuns(target, runs); }

protected:
    bool addsUp() const override { return false; }
};

// Rotations: one angle turns the node, two angles its x and y skew
// rotations, a vector its three-dimensional rotation.
class RotateBy : public ActionInterval {
public:
    RotateBy() = default;
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);
    bool initWithDuration(float duration, float deltaAngle);
    bool initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    bool initWithDuration(float duration, const Vec3& deltaAngle3D);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    // Turns by the angles once a run.
    void passRuns(Node* target, double runs) override;

    enum class Kind : unsigned char { Angle, Skew, ThreeD };

protected:
    Kind _kind = Kind::Angle;
    Vec3 _delta;
    Vec3 _start;     // where the turn starts, moved by what else turns the node
    Vec3 _previous;  // the angles this action last set
};

// Turns the shorter way to the angles given: each angle starts from the
// node's taken modulo 360 and turns by the difference brought into
// [-180, 180], so it may end a whole turn away from the number given.
class RotateTo : public ActionInterval {
public:
    RotateTo() = default;
    static RotateTo* create(float duration, float dstAngle);
    static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
    static RotateTo* create(float duration, const Vec3& dstAngle3D);
    bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
    bool initWithDuration(float duration, const Vec3& dstAngle3D);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }

protected:
    RotateBy::Kind _kind = RotateBy::Kind::Angle;
    Vec3 _end;
    Vec3 _start;
    // Where this run ends: the start turned the shorter way to _end.
    Vec3 _goal;
};

// Scales to x, y and z factors; one number sets all three, two leave z at 1.
class ScaleTo : public ActionInterval {
public:
    ScaleTo() = default;
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    static ScaleTo* create(float duration, float sx, float sy, float sz);
    bool initWithDuration(float duration, float s);
    bool initWithDuration(float duration, float sx, float sy);
    bool initWithDuration(float duration, float sx, float sy, float sz);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }

protected:
    // The scale to end at, from the scale the target starts with.
    virtual Vec3 endScale(const Vec3& /*start*/) const { return _scale; }

    Vec3 _scale;
    Vec3 _start;
    Vec3 _end;
};

// Multiplies the target's scale by the factors.
class ScaleBy : public ScaleTo {
public:
    ScaleBy() = default;
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    static ScaleBy* create(float duration, float sx, float sy, float sz);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    // Multiplies by the factors once a run.
    void passRuns(Node* target, double runs) override;

protected:
    Vec3 endScale(const Vec3& start) const override {
        return Vec3(start.x * _scale.x, start.y * _scale.y, start.z * _scale.z);
    }
};

class SkewTo : public ActionInterval {
public:
    SkewTo() = default;
    static SkewTo* create(float duration, float sx, float sy);
    bool initWithDuration(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    SkewTo* clone() const override;
    SkewTo* reverse() const override { return nullptr; }

protected:
    virtual Vec2 endSkew(const Vec2& /*start*/) const { return _skew; }

    Vec2 _skew;
    Vec2 _start;
    Vec2 _end;
};

class SkewBy : public SkewTo {
public:
    SkewBy() = default;
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    // Adds the skews once a run.
    void passRuns(Node* target, double runs) override;

protected:
    Vec2 endSkew(const Vec2& start) const override { return Vec2(start.x + _skew.x, start.y + _skew.y); }

    Vec2 _previous;  // the skew this action last set
};

class FadeTo : public ActionInterval {
public:
    FadeTo() = default;
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }

protected:
    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// Fades to full opacity; the action to hand out as its reverse can be set.
class FadeIn : public FadeTo {
public:
    FadeIn() { _toOpacity = 255; }
    static FadeIn* create(float duration);
    void setReverseAction(FadeTo* action);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;

protected:
    RefPtr<FadeTo> _reverseAction;
};

// Fades to zero opacity; the action to hand out as its reverse can be set.
class FadeOut : public FadeTo {
public:
    FadeOut() = default;
    static FadeOut* create(float duration);
    void setReverseAction(FadeTo* action);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;

protected:
    RefPtr<FadeTo> _reverseAction;
};

class TintTo : public ActionInterval {
public:
    TintTo() = default;
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }

protected:
    Color3B _to;
    Color3B _from;
};

// Adds signed amounts to the colour channels; each channel keeps the low
// 8 bits of its sum, as the engine's byte colours do.
class TintBy : public ActionInterval {
public:
    TintBy() = default;
    static TintBy* create(float duration, short deltaRed, short deltaGreen, short deltaBlue);
    bool initWithDuration(float duration, short deltaRed, short deltaGreen, short deltaBlue);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;
    // Adds the amounts once a run.
    void passRuns(Node* target, double runs) override;

    short getDeltaRed() const { return _deltaR; }

protected:
    short _deltaR = 0, _deltaG = 0, _deltaB = 0;
    long _from[3] = {0, 0, 0};  // per channel, unwrapped: moved by what else tints the node
    Color3B _previous;          // the colour this action last set
};

// Blinks the target a number of times; at its end (or when stopped) the
// target has the visibility it started with.
class Blink : public ActionInterval {
public:
    Blink() = default;
    static Blink* create(float duration, int blinks);
    bool initWithDuration(float duration, int blinks);
    void startWithTarget(Node* target) override;
    // Takes the visibility to give back again, as at the start: the stop
    // gave it back, and what came after may have changed it since.
    void startAgain(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;
    Blink* reverse() const override;

protected:
    int _times = 0;
    bool _originalVisible = true;
};

}  // namespace veng
