/*
 * Changes a node's position, rotation, scale, skew, opacity, colour or visibility over a duration.
 * An init stores the parameters, startWithTarget reads the node's state at that moment, and update
 * writes the state that belongs to progress t, so a start has to come before the updates. The
 * moves, jumps, turns, skews and tints by a delta compare the node with what they last left there
 * and shift their start by the difference, which lets several of them add up on one node. The
 * actions towards a fixed value interpolate from the start and overwrite outside changes. The
 * passRuns methods apply many whole runs in one step.
 */
#include "engine/actions/IntervalActions.h"

#include <cmath>

#include "engine/2d/Node.h"
#include "engine/actions/Interpolation.h"

namespace veng {

namespace {

// Plane moves read all three coordinates as well, so that both kinds share the same arithmetic.
Vec3 positionOf(const Node* node) { return node->getPosition3D(); }

}  // namespace

// ---- MoveBy, MoveTo ----

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    return createWithDuration<MoveBy>(duration, deltaPosition);
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
    return createWithDuration<MoveBy>(duration, deltaPosition);
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition) {
    ActionInterval::initWithDuration(duration);
    _positionDelta = Vec3(deltaPosition.x, deltaPosition.y, 0);
    // The flag decides which setter moveTo uses: a plane move hands on x and y only, and its z is
    // worked out but not written.
    _is3D = false;
    return true;
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition) {
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    _is3D = true;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start equal, so the first update finds no outside movement.
    if (target) _startPosition = _previousPosition = positionOf(target);
}

// The target must not be null here; both updates check it before they call.
void MoveBy::moveTo(const Vec3& position) {
    if (_is3D)
        _target->setPosition3D(position);
    else
        _target->setPosition(Vec2(position.x, position.y));
}

void MoveBy::update(float t) {
    if (!_target) return;
    // What moved the node since this action's last step moves its path too;
    // alone, the node ends exactly at the start plus the vector.
    const Vec3 now = positionOf(_target);
    // Say the delta is 100 and the last step, at t = 0.25, left x at 25. If something else then
    // moves the node to 35, the start shifts from 0 to 10, and t = 0.5 puts x at 60 instead of 50.
    _startPosition = Vec3(_startPosition.x + (now.x - _previousPosition.x),
                          _startPosition.y + (now.y - _previousPosition.y),
                          _startPosition.z + (now.z - _previousPosition.z));
    moveTo(Vec3(_startPosition.x + _positionDelta.x * t, _startPosition.y + _positionDelta.y * t,
                _startPosition.z + _positionDelta.z * t));
    // Read back from the node, not taken from the value written, so that a difference made by the
    // setter itself is not mistaken for an outside move next time.
    _previousPosition = positionOf(_target);
}

MoveBy* MoveBy::clone() const { return copyOf(*this); }

// Only the vector is negated; working on a copy keeps a plane move a plane move.
MoveBy* MoveBy::reverse() const {
    MoveBy* back = copyOf(*this);
    back->_positionDelta = Vec3(-_positionDelta.x, -_positionDelta.y, -_positionDelta.z);
    return back;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createWithDuration<MoveTo>(duration, position);
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    return createWithDuration<MoveTo>(duration, position);
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    // The base sets the duration and the choice between 2D and 3D. It also stores the point as a
    // delta, which the update of MoveTo does not read.
    MoveBy::initWithDuration(duration, position);
    _endPosition = Vec3(position.x, position.y, 0);
    return true;
}

bool MoveTo::initWithDuration(float duration, const Vec3& position) {
    MoveBy::initWithDuration(duration, position);
    _endPosition = position;
    return true;
}

// The path is fixed at the start: what others do to the position in between is overwritten at the
// next step.
void MoveTo::update(float t) {
    if (_target) moveTo(interpolate(_startPosition, _endPosition, t));
}

MoveTo* MoveTo::clone() const { return copyOf(*this); }

// ---- JumpBy, JumpTo ----

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps) {
    return createWithDuration<JumpBy>(duration, position, height, jumps);
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    ActionInterval::initWithDuration(duration);
    // _position keeps what was asked for, while _delta is the working vector set again on each
    // start.
    _position = _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // JumpTo replaces _delta with a vector measured from the start position, so it is put back to
    // the stored value first.
    _delta = _position;
    if (target) _startPosition = _previousPosition = target->getPosition();
}

void JumpBy::update(float t) {
    if (!_target) return;
    if (addsUp()) {
        // As a move by a vector: what moved the node since the last step stays.
        const Vec2 now = _target->getPosition();
        _startPosition = Vec2(_startPosition.x + (now.x - _previousPosition.x),
                              _startPosition.y + (now.y - _previousPosition.y));
    }
    // A jump to a point lands on it exactly.
    Vec2 position = addsUp() ? Vec2(_startPosition.x + _delta.x * t, _startPosition.y + _delta.y * t)
                             : interpolate(_startPosition, _position, t);
    // From t = 1 on there is no arc, so the landing, an ease's overshoot and several runs taken at
    // once all lie on the straight path.
    if (t < 1.0f) {
        // One parabola per jump, zero at each landing.
        float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
        // The factor 4 makes the peak exactly _height, at frac = 0.5. With 2 jumps of height 50, t
        // = 0.125 gives frac = 0.25 and a lift of 50 x 0.75 = 37.5. With 0 jumps frac stays 0 and
        // the path is a straight line.
        position.y += _height * 4 * frac * (1 - frac);
    }
    _target->setPosition(position);
    _previousPosition = _target->getPosition();
}

JumpBy* JumpBy::clone() const { return copyOf(*this); }

JumpBy* JumpBy::reverse() const {
    JumpBy* back = copyOf(*this);
    // Both fields are negated because a start copies _position over _delta. The height keeps its
    // sign, so the way back hops upwards too.
    back->_position = back->_delta = Vec2(-_position.x, -_position.y);
    return back;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createWithDuration<JumpTo>(duration, position, height, jumps);
}

void JumpTo::startWithTarget(Node* target) {
    // The base call comes first: it records the start position needed below, and it sets _delta to
    // the point itself, which the next line turns into a vector.
    JumpBy::startWithTarget(target);
    if (target) _delta = Vec2(_position.x - _startPosition.x, _position.y - _startPosition.y);
}

JumpTo* JumpTo::clone() const { return copyOf(*this); }

// ---- RotateBy, RotateTo ----

namespace {

// Packs any kind of rotation into a Vec3 with zeros in the unused parts, so that starts and
// updates need no cases of their own. It must use the same layout as rotate, which writes the
// parts back.
Vec3 rotationOf(const Node* node, RotateBy::Kind kind) {
    switch (kind) {
        case RotateBy::Kind::Angle:
            return Vec3(node->getRotation(), 0, 0);
        case RotateBy::Kind::Skew:
            return Vec3(node->getRotationSkewX(), node->getRotationSkewY(), 0);
        case RotateBy::Kind::ThreeD:
            break;
    }
    return node->getRotation3D();
}

void rotate(Node* node, RotateBy::Kind kind, const Vec3& r) {
    switch (kind) {
        case RotateBy::Kind::Angle:
            node->setRotation(r.x);
            return;
        case RotateBy::Kind::Skew:
            node->setRotationSkewX(r.x);
            node->setRotationSkewY(r.y);
            return;
        case RotateBy::Kind::ThreeD:
            node->setRotation3D(r);
            return;
    }
}

}  // namespace

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return createWithDuration<RotateBy>(duration, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
    return createWithDuration<RotateBy>(duration, deltaAngleZ_X, deltaAngleZ_Y);
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D) {
    return createWithDuration<RotateBy>(duration, deltaAngle3D);
}

bool RotateBy::initWithDuration(float duration, float deltaAngle) {
    ActionInterval::initWithDuration(duration);
    _kind = Kind::Angle;
    _delta = Vec3(deltaAngle, 0, 0);
    return true;
}

bool RotateBy::initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y) {
    ActionInterval::initWithDuration(duration);
    _kind = Kind::Skew;
    _delta = Vec3(deltaAngleZ_X, deltaAngleZ_Y, 0);
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D) {
    ActionInterval::initWithDuration(duration);
    _kind = Kind::ThreeD;
    _delta = deltaAngle3D;
    return true;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // What is read depends on _kind, so the init must have chosen it before the start.
    if (target) _start = _previous = rotationOf(target, _kind);
}

void RotateBy::update(float t) {
    if (!_target) return;
    // What turned the node since this action's last step turns its path
    // too, so turns on one node add up; alone, it ends at start plus delta.
    const Vec3 now = rotationOf(_target, _kind);
    _start = Vec3(_start.x + (now.x - _previous.x), _start.y + (now.y - _previous.y),
                  _start.z + (now.z - _previous.z));
    // t is not held to 1 here: an ease may overshoot, and passRuns relies on t = 3 adding three
    // times the delta.
    rotate(_target, _kind, Vec3(_start.x + _delta.x * t, _start.y + _delta.y * t, _start.z + _delta.z * t));
    _previous = rotationOf(_target, _kind);
}

RotateBy* RotateBy::clone() const { return copyOf(*this); }

RotateBy* RotateBy::reverse() const {
    RotateBy* back = copyOf(*this);
    // The kind stays that of the copy; negating the unused zero parts does no harm.
    back->_delta = Vec3(-_delta.x, -_delta.y, -_delta.z);
    return back;
}

// The single angle has no init among those of RotateTo below, so the creator sets the duration,
// kind and end by itself.
RotateTo* RotateTo::create(float duration, float dstAngle) {
    auto* action = new RotateTo();
    action->ActionInterval::initWithDuration(duration);
    action->_kind = RotateBy::Kind::Angle;
    action->_end = Vec3(dstAngle, 0, 0);
    return autoreleased(action);
}

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY) {
    return createWithDuration<RotateTo>(duration, dstAngleX, dstAngleY);
}

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D) {
    return createWithDuration<RotateTo>(duration, dstAngle3D);
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY) {
    ActionInterval::initWithDuration(duration);
    _kind = RotateBy::Kind::Skew;
    _end = Vec3(dstAngleX, dstAngleY, 0);
    return true;
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle3D) {
    ActionInterval::initWithDuration(duration);
    // The kind chosen here decides which of the node's rotations is read on start and written on
    // update.
    _kind = RotateBy::Kind::ThreeD;
    _end = dstAngle3D;
    return true;
}

namespace {

// `start` brought into (-360, 360), and the angle at the end of the shorter
// turn from there to `end`: `end` itself, or a whole number of turns away
// from it, so that the turn ends on the angle given exactly where start +
// turn would miss it by a rounding step.
float shorterTurnEnd(float& start, float end) {
    // The caller's start changes too, since the interpolation has to begin from the same reduced
    // angle: 730 becomes 10.
    start = std::fmod(start, 360.0f);
    // The end may be many turns away, so the difference is cut to less than one turn before the
    // shorter way is chosen. A difference of exactly 180 either way is left as it is.
    float turn = std::fmod(end - start, 360.0f);
    if (turn > 180)
        turn -= 360;
    else if (turn < -180)
        turn += 360;
    // From 350 to 10 the difference is -340, which becomes a turn of 20. The sum 350 + 20 - 10 is
    // one whole turn, so the answer is 370, and the node passes from 350 up to 370 rather than
    // back through 180.
    return end + std::round((start + turn - end) / 360.0f) * 360.0f;
}

}  // namespace

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = rotationOf(target, _kind);
    // _end stays as given and _goal is worked out on each start, so the action can run again from
    // another rotation. Unused parts are 0 at both ends and stay 0.
    _goal = Vec3(shorterTurnEnd(_start.x, _end.x), shorterTurnEnd(_start.y, _end.y),
                 shorterTurnEnd(_start.z, _end.z));
}

// At t = 1 this writes _goal, which may be whole turns away from the angle asked for, such as 370
// for 10.
void RotateTo::update(float t) {
    if (_target) rotate(_target, _kind, interpolate(_start, _goal, t));
}

RotateTo* RotateTo::clone() const { return copyOf(*this); }

// ---- ScaleTo, ScaleBy ----

ScaleTo* ScaleTo::create(float duration, float s) { return createWithDuration<ScaleTo>(duration, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return createWithDuration<ScaleTo>(duration, sx, sy);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz) {
    return createWithDuration<ScaleTo>(duration, sx, sy, sz);
}

bool ScaleTo::initWithDuration(float duration, float s) { return initWithDuration(duration, s, s, s); }

bool ScaleTo::initWithDuration(float duration, float sx, float sy) {
    // With two values given, z takes 1.
    return initWithDuration(duration, sx, sy, 1.0f);
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz) {
    ActionInterval::initWithDuration(duration);
    _scale = Vec3(sx, sy, sz);
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = Vec3(target->getScaleX(), target->getScaleY(), target->getScaleZ());
    // The end is asked for only after the start scale has been read, because endScale works from
    // it.
    _end = endScale(_start);
}

// Scale is not added up: each step writes all three factors from the stored ends, over anything
// set in between.
void ScaleTo::update(float t) {
    if (!_target) return;
    Vec3 s = interpolate(_start, _end, t);
    _target->setScaleX(s.x);
    _target->setScaleY(s.y);
    _target->setScaleZ(s.z);
}

ScaleTo* ScaleTo::clone() const { return copyOf(*this); }

ScaleBy* ScaleBy::create(float duration, float s) { return createWithDuration<ScaleBy>(duration, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    return createWithDuration<ScaleBy>(duration, sx, sy);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz) {
    return createWithDuration<ScaleBy>(duration, sx, sy, sz);
}

ScaleBy* ScaleBy::clone() const { return copyOf(*this); }

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no reciprocal, so there is no reverse and callers must be ready for null.
    // Otherwise a factor of 2 is reversed by 0.5.
    if (_scale.x == 0 || _scale.y == 0 || _scale.z == 0) return nullptr;
    return create(_duration, 1 / _scale.x, 1 / _scale.y, 1 / _scale.z);
}

// ---- SkewTo, SkewBy ----

SkewTo* SkewTo::create(float duration, float sx, float sy) {
    return createWithDuration<SkewTo>(duration, sx, sy);
}

bool SkewTo::initWithDuration(float duration, float sx, float sy) {
    ActionInterval::initWithDuration(duration);
    _skew = Vec2(sx, sy);
    return true;
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = Vec2(target->getSkewX(), target->getSkewY());
    // As with the scale, the start must be read before endSkew can answer from it.
    _end = endSkew(_start);
}

void SkewTo::update(float t) {
    if (!_target) return;
    Vec2 s = interpolate(_start, _end, t);
    _target->setSkewX(s.x);
    _target->setSkewY(s.y);
}

SkewTo* SkewTo::clone() const { return copyOf(*this); }

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY) {
    return createWithDuration<SkewBy>(duration, deltaSkewX, deltaSkewY);
}

void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    // The base has just read the node's skew into _start; taking the same value here means the
    // first update sees no outside change.
    _previous = _start;
}

void SkewBy::update(float t) {
    if (!_target) return;
    // As the moves by a vector: what skewed the node since this action's
    // last step moves its path too.
    const Vec2 now(_target->getSkewX(), _target->getSkewY());
    _start = Vec2(_start.x + (now.x - _previous.x), _start.y + (now.y - _previous.y));
    // The sum is built from the shifted _start and the delta _skew; the _end set by the base is
    // not used, as it would not follow outside changes.
    _target->setSkewX(_start.x + _skew.x * t);
    _target->setSkewY(_start.y + _skew.y * t);
    _previous = Vec2(_target->getSkewX(), _target->getSkewY());
}

SkewBy* SkewBy::clone() const { return copyOf(*this); }
SkewBy* SkewBy::reverse() const { return create(_duration, -_skew.x, -_skew.y); }

// ---- FadeTo, FadeIn, FadeOut ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createWithDuration<FadeTo>(duration, opacity);
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The opacity is read on start, so a fade begins from whatever the node shows then.
    if (target) _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    // From 0 to 255, t = 0.5 gives 127.5, which is rounded to 128.
    if (_target) _target->setOpacity(interpolateByte(_fromOpacity, _toOpacity, t));
}

FadeTo* FadeTo::clone() const { return copyOf(*this); }

// A fade to full opacity: 255 is the largest value of the byte.
FadeIn* FadeIn::create(float duration) { return createWithDuration<FadeIn>(duration, 255); }

void FadeIn::setReverseAction(FadeTo* action) { _reverseAction = action; }

FadeIn* FadeIn::clone() const {
    FadeIn* copy = create(_duration);
    // The creator always sets 255, so an opacity given by a later init has to be carried over by
    // hand.
    copy->_toOpacity = _toOpacity;
    return copy;
}

FadeTo* FadeIn::reverse() const {
    // A reverse action that was set takes precedence, and a clone of it is handed out, so the
    // stored one is not run itself.
    return _reverseAction ? _reverseAction->clone() : FadeOut::create(_duration);
}

FadeOut* FadeOut::create(float duration) { return createWithDuration<FadeOut>(duration, 0); }

void FadeOut::setReverseAction(FadeTo* action) { _reverseAction = action; }

FadeOut* FadeOut::clone() const {
    FadeOut* copy = create(_duration);
    // The creator sets 0; as in FadeIn, an opacity from a later init is carried over.
    copy->_toOpacity = _toOpacity;
    return copy;
}

FadeTo* FadeOut::reverse() const {
    return _reverseAction ? _reverseAction->clone() : FadeIn::create(_duration);
}

// ---- TintTo, TintBy ----

TintTo* TintTo::create(float duration, const Color3B& color) {
    return create(duration, color.r, color.g, color.b);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return createWithDuration<TintTo>(duration, red, green, blue);
}

bool TintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    ActionInterval::initWithDuration(duration);
    _to = Color3B(red, green, blue);
    return true;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintTo::update(float t) {
    // Each channel is interpolated and clamped by itself, so an overshooting ease can hold one at
    // 0 or 255 while the others still move.
    if (_target)
        _target->setColor(Color3B(interpolateByte(_from.r, _to.r, t), interpolateByte(_from.g, _to.g, t),
                                  interpolateByte(_from.b, _to.b, t)));
}

TintTo* TintTo::clone() const { return copyOf(*this); }

TintBy* TintBy::create(float duration, short deltaRed, short deltaGreen, short deltaBlue) {
    return createWithDuration<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::initWithDuration(float duration, short deltaRed, short deltaGreen, short deltaBlue) {
    ActionInterval::initWithDuration(duration);
    // The deltas are signed and wider than a byte, so a channel can be lowered or moved by more
    // than 255.
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _previous = target->getColor();
    // Kept wider than a byte, so the running start can leave 0-255; only the value written to the
    // node is cut to 8 bits.
    _from[0] = _previous.r;
    _from[1] = _previous.g;
    _from[2] = _previous.b;
}

namespace {

// The low 8 bits of a channel plus its share of the delta. `from` moves by
// what changed the channel since the last step, so tints on one node add up.
uint8_t tinted(long& from, uint8_t previous, uint8_t now, short delta, float t) {
    from += static_cast<long>(now) - static_cast<long>(previous);
    // The sum wraps round and is not clamped: 200 + 100 gives 300, written as 44, and 10 - 50
    // gives -40, written as 216. The cast to unsigned makes the mask work the same for negative
    // sums.
    long sum = std::lround(static_cast<float>(from) + static_cast<float>(delta) * t);
    return static_cast<uint8_t>(static_cast<unsigned long>(sum) & 0xFFu);
}

}  // namespace

void TintBy::update(float t) {
    if (!_target) return;
    const Color3B now = _target->getColor();
    _target->setColor(Color3B(tinted(_from[0], _previous.r, now.r, _deltaR, t),
                              tinted(_from[1], _previous.g, now.g, _deltaG, t),
                              tinted(_from[2], _previous.b, now.b, _deltaB, t)));
    // The wrapped colour is what the next step compares with, so the wrap itself does not count as
    // an outside change.
    _previous = _target->getColor();
}

TintBy* TintBy::clone() const { return copyOf(*this); }

TintBy* TintBy::reverse() const {
    // Negating a short yields an int, hence the casts back.
    return create(_duration, static_cast<short>(-_deltaR), static_cast<short>(-_deltaG),
                  static_cast<short>(-_deltaB));
}

// ---- Blink ----

Blink* Blink::create(float duration, int blinks) { return createWithDuration<Blink>(duration, blinks); }

bool Blink::initWithDuration(float duration, int blinks) {
    ActionInterval::initWithDuration(duration);
    _times = blinks;
    return true;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _originalVisible = target->isVisible();
}

void Blink::startAgain(Node* target) {
    ActionInterval::startAgain(target);
    // Taken afresh for a repeated run, so a change of visibility made before it becomes the state
    // to return to.
    if (target) _originalVisible = target->isVisible();
}

void Blink::stop() {
    // Stopped halfway, a blink may be in its hidden phase; the node gets back the visibility it
    // had at the start.
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!_target) return;
    // With no blinks the slice below would divide by 0, so the node just keeps its visibility.
    // From t = 1 on it is restored, whatever phase the remainder would give.
    if (t >= 1.0f || _times <= 0) {
        _target->setVisible(_originalVisible);
        return;
    }
    // Each blink is a slice of the duration: hidden in its first half.
    float slice = 1.0f / static_cast<float>(_times);
    // With 2 blinks a slice is 0.5: t = 0.1 lies in its first half and inverts the visibility, t =
    // 0.3 is past 0.25 and shows the original. A node that started invisible therefore flashes
    // into view.
    float m = std::fmod(t, slice);
    _target->setVisible(m > slice / 2 ? _originalVisible : !_originalVisible);
}

Blink* Blink::clone() const { return copyOf(*this); }
// Blinking ends where it began, so backwards is the same action.
Blink* Blink::reverse() const { return clone(); }

// ---- Whole runs passed over ----

// A By action's update follows t past its ends, adding its change t times
// over, so `runs` whole runs are one update to t = runs.

void MoveBy::passRuns(Node* target, double runs) {
    // Three runs of a move by 10 become one update to t = 3, which adds 30. With 0 runs the node
    // is not touched.
    if (runs != 0) runOnceTo(target, static_cast<float>(runs));
}

void JumpBy::passRuns(Node* target, double runs) {
    // Whole runs end on the ground, and update adds no arc from t = 1 on, so only the vector
    // counts.
    if (runs != 0) runOnceTo(target, static_cast<float>(runs));
}

void RotateBy::passRuns(Node* target, double runs) {
    if (runs != 0) runOnceTo(target, static_cast<float>(runs));
}

void SkewBy::passRuns(Node* target, double runs) {
    // This works because update uses the delta times t, without the exact end that interpolation
    // takes at t = 1.
    if (runs != 0) runOnceTo(target, static_cast<float>(runs));
}

// A channel keeps the low 8 bits of its sum: 256 runs add nothing.
void TintBy::passRuns(Node* target, double runs) {
    // 1000 runs leave 232, and with a whole delta the other 768 add a multiple of 256 to each
    // channel. The smaller number also keeps the float sum in tinted precise.
    runs = std::fmod(runs, 256.0);
    if (runs != 0) runOnceTo(target, static_cast<float>(runs));
}

void ScaleBy::passRuns(Node* target, double runs) {
    // Runs of a scale multiply instead of adding, so a single update to t = runs would not do; the
    // node is changed directly, and a null target is caught here.
    if (runs == 0 || !target) return;
    const auto times = [runs](float scale, float factor) {
        // Three runs with factor 2 take a scale of 1 to 8. The power is worked out in double and
        // narrowed once at the end.
        return static_cast<float>(scale * std::pow(static_cast<double>(factor), runs));
    };
    target->setScaleX(times(target->getScaleX(), _scale.x));
    target->setScaleY(times(target->getScaleY(), _scale.y));
    target->setScaleZ(times(target->getScaleZ(), _scale.z));
}

}  // namespace veng
