/*
 * Gives a timeline's node its values at and between keyframes. Entering a tweening kind of frame
 * writes the frame's own value, takes the target from the next keyframe and notes whether the two
 * differ; apply then turns a percent into progress along a curve, and onApply writes the value in
 * between. So onEnter has to run before apply, or the target is out of date. Visibility and
 * z-order frames write only on entry, and event frames report to the action instead of changing
 * the node. Clones copy settings and values but not the target, which their own entry works out.
 */
#include "engine/studio/timeline/Frame.h"

#include <iterator>

#include "engine/actions/EaseCurves.h"
#include "engine/actions/Interpolation.h"
#include "engine/studio/timeline/ActionTimeline.h"

namespace veng {

namespace {

using Curve = float (*)(float);

// The named tween types' curves, in the enumeration's order.
const Curve kNamedCurves[] = {
    easing::sineIn,
    easing::sineOut,
    easing::sineInOut,
    easing::quadraticIn,
    easing::quadraticOut,
    easing::quadraticInOut,
    easing::cubicIn,
    easing::cubicOut,
    easing::cubicInOut,
    easing::quarticIn,
    easing::quarticOut,
    easing::quarticInOut,
    easing::quinticIn,
    easing::quinticOut,
    easing::quinticInOut,
    easing::exponentialIn,
    easing::exponentialOut,
    easing::exponentialInOut,
    easing::circleIn,
    easing::circleOut,
    easing::circleInOut,
    [](float t) { return easing::elasticIn(t); },
    [](float t) { return easing::elasticOut(t); },
    [](float t) { return easing::elasticInOut(t); },
    easing::backIn,
    easing::backOut,
    easing::backInOut,
    easing::bounceIn,
    easing::bounceOut,
    easing::bounceInOut,
};
// tweenProgress indexes the table by the type's distance from Sine_EaseIn, so a type added to that
// range needs its curve at the same place. This catches a wrong count but not two entries in the
// wrong order.
static_assert(std::size(kNamedCurves) == Bounce_EaseInOut - Sine_EaseIn + 1);

// Four points as x, y pairs.
constexpr size_t kCustomEasingValues = 8;

// The progress along the tween type's curve at `percent` of the way between
// two keyframes: 0 up to the first, 1 from the second on, and in between
// where the curve puts it (past 0 or 1 where it overshoots).
float tweenProgress(TweenType tweenType, float percent, const std::vector<float>& easingParams) {
    // The ends are exact whatever a curve's rounding; a percent that is not
    // a number (from a script) counts as the start.
    if (!(percent > 0)) return 0;
    if (percent >= 1) return 1;
    // For example, the third named type has index 2 and runs sineInOut.
    if (tweenType >= Sine_EaseIn && tweenType <= Bounce_EaseInOut)
        return kNamedCurves[tweenType - Sine_EaseIn](percent);
    // Only the y values, at the odd places, are used: {0, 0, 0.3, 1, 0.7, 1, 1, 1} passes 0, 1, 1,
    // 1. Values past the eighth are ignored, and with fewer than eight the tween is linear.
    if (tweenType == CUSTOM_EASING && easingParams.size() >= kCustomEasingValues)
        return easing::bezier(percent, easingParams[1], easingParams[3], easingParams[5], easingParams[7]);
    return percent;
}

}  // namespace

// Does nothing when tweening is off or the next keyframe holds the same value: the node then keeps
// what onEnter gave it. The node is looked up on each call because it may have gone since the
// frame was entered, and onApply takes a reference that must be valid.
void Frame::apply(float percent) {
    if (!_tween || !_tweensToNext) return;
    if (Node* node = getNode()) onApply(*node, tweenProgress(_tweenType, percent, _easingParams));
}

// Shared by the clone methods. The link to a timeline is not copied, nor is _tweensToNext, which
// the clone's own onEnter sets. A new setting that clones should keep has to be added here.
void Frame::copyFrameState(const Frame& other) {
    _frameIndex = other._frameIndex;
    _tween = other._tween;
    _tweenType = other._tweenType;
    _easingParams = other._easingParams;
    _enterWhenPassed = other._enterWhenPassed;
}

// The clones below follow one pattern: create a default frame, copy the shared state, then copy
// the values of the kind. A value left out would silently fall back to its default in each action
// made from the cache.
Frame* VisibleFrame::clone() {
    VisibleFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_visible = _visible;
    return copy;
}

Frame* TextureFrame::clone() {
    TextureFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_textureName = _textureName;
    return copy;
}

Frame* RotationFrame::clone() {
    RotationFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_rotation = _rotation;
    return copy;
}

// Serves both skew kinds, which hold the same two values and differ only in what they write to the
// node.
void SkewFrame::copySkew(const SkewFrame& other) {
    copyFrameState(other);
    _skewX = other._skewX;
    _skewY = other._skewY;
}

Frame* SkewFrame::clone() {
    SkewFrame* copy = create();
    copy->copySkew(*this);
    return copy;
}

// Needed although the values are those of SkewFrame: the inherited clone would make a plain
// SkewFrame, which sets the node's skew instead of its rotation skew.
Frame* RotationSkewFrame::clone() {
    RotationSkewFrame* copy = create();
    copy->copySkew(*this);
    return copy;
}

Frame* PositionFrame::clone() {
    PositionFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_position = _position;
    return copy;
}

Frame* ScaleFrame::clone() {
    ScaleFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_scaleX = _scaleX;
    copy->_scaleY = _scaleY;
    return copy;
}

Frame* AnchorPointFrame::clone() {
    AnchorPointFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_anchorPoint = _anchorPoint;
    return copy;
}

Frame* InnerActionFrame::clone() {
    InnerActionFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_innerActionType = _innerActionType;
    copy->_startFrameIndex = _startFrameIndex;
    copy->_endFrameIndex = _endFrameIndex;
    copy->_singleFrameIndex = _singleFrameIndex;
    copy->_enterWithName = _enterWithName;
    copy->_animationName = _animationName;
    return copy;
}

Frame* ColorFrame::clone() {
    ColorFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_color = _color;
    return copy;
}

Frame* AlphaFrame::clone() {
    AlphaFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_alpha = _alpha;
    return copy;
}

// init runs before the frame is returned, so in clone the copied state and event name come after
// it and are not overwritten by it.
EventFrame* EventFrame::create() {
    EventFrame* frame = made<EventFrame>();
    frame->init();
    return frame;
}

Frame* EventFrame::clone() {
    EventFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_event = _event;
    return copy;
}

Frame* ZOrderFrame::clone() {
    ZOrderFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_zorder = _zorder;
    return copy;
}

Frame* BlendFuncFrame::clone() {
    BlendFuncFrame* copy = create();
    copy->copyFrameState(*this);
    copy->_blendFunc = _blendFunc;
    return copy;
}

// What each kind of frame gives the node when its timeline reaches it, and
// on the frames up to the next keyframe where it tweens.

void VisibleFrame::onEnter(Frame*, int) {
    // Visibility has no value in between, so the next keyframe is not looked at.
    if (Node* node = getNode()) node->setVisible(_visible);
}

// The target is worked out even when there is no node, so it is right for the frame's whole
// stretch. With no next frame of this kind the target is the frame's own rotation, and nothing
// tweens.
void RotationFrame::onEnter(Frame* nextFrame, int) {
    if (Node* node = getNode()) node->setRotation(_rotation);
    const RotationFrame* next = sameKind(*this, nextFrame);
    _toRotation = next ? next->_rotation : _rotation;
    // From 10 to 30 the frame tweens; from 10 to 10 apply returns early and the rotation is not
    // written again before the next keyframe.
    setTweensToNext(_toRotation != _rotation);
}

// Starts from the frame's stored rotation, not the node's current one, so steps do not add up
// errors: from 10 to 30, a progress of 0.5 gives 20 whatever was shown before.
void RotationFrame::onApply(Node& node, float progress) {
    node.setRotation(interpolate(_rotation, _toRotation, progress));
}

// Also runs for RotationSkewFrame, whose own skewNode then receives the values; entry and tweening
// therefore stay the same for both kinds.
void SkewFrame::onEnter(Frame* nextFrame, int) {
    if (Node* node = getNode()) skewNode(*node, _skewX, _skewY);
    const SkewFrame* next = sameKind(*this, nextFrame);
    _toSkewX = next ? next->_skewX : _skewX;
    _toSkewY = next ? next->_skewY : _skewY;
    // One differing axis is enough to tween, and both are then written on each apply, the equal
    // one with its unchanged value.
    setTweensToNext(_toSkewX != _skewX || _toSkewY != _skewY);
}

void SkewFrame::onApply(Node& node, float progress) {
    skewNode(node, interpolate(_skewX, _toSkewX, progress), interpolate(_skewY, _toSkewY, progress));
}

void SkewFrame::skewNode(Node& node, float x, float y) const {
    node.setSkewX(x);
    node.setSkewY(y);
}

// Writes the node's rotation skew, the one point where this kind departs from SkewFrame.
void RotationSkewFrame::skewNode(Node& node, float x, float y) const {
    node.setRotationSkewX(x);
    node.setRotationSkewY(y);
}

// The position is written at once on entry, so a node also lands exactly on a keyframe that does
// not tween.
void PositionFrame::onEnter(Frame* nextFrame, int) {
    if (Node* node = getNode()) node->setPosition(_position);
    const PositionFrame* next = sameKind(*this, nextFrame);
    _toPosition = next ? next->_position : _position;
    setTweensToNext(_toPosition != _position);
}

void PositionFrame::onApply(Node& node, float progress) {
    node.setPosition(interpolate(_position, _toPosition, progress));
}

void ScaleFrame::onEnter(Frame* nextFrame, int) {
    if (Node* node = getNode()) {
        node->setScaleX(_scaleX);
        node->setScaleY(_scaleY);
    }
    const ScaleFrame* next = sameKind(*this, nextFrame);
    _toScaleX = next ? next->_scaleX : _scaleX;
    _toScaleY = next ? next->_scaleY : _scaleY;
    // Scaling from (1, 1) to (2, 1) still tweens, with y staying at 1.
    setTweensToNext(_toScaleX != _scaleX || _toScaleY != _scaleY);
}

void ScaleFrame::onApply(Node& node, float progress) {
    node.setScaleX(interpolate(_scaleX, _toScaleX, progress));
    node.setScaleY(interpolate(_scaleY, _toScaleY, progress));
}

void AnchorPointFrame::onEnter(Frame* nextFrame, int) {
    if (Node* node = getNode()) node->setAnchorPoint(_anchorPoint);
    const AnchorPointFrame* next = sameKind(*this, nextFrame);
    _toAnchorPoint = next ? next->_anchorPoint : _anchorPoint;
    setTweensToNext(_toAnchorPoint != _anchorPoint);
}

// An overshooting curve gives a progress past 0 or 1, and the anchor point then goes beyond its
// two keyframes for a while.
void AnchorPointFrame::onApply(Node& node, float progress) {
    node.setAnchorPoint(interpolate(_anchorPoint, _toAnchorPoint, progress));
}

void ColorFrame::onEnter(Frame* nextFrame, int) {
    if (Node* node = getNode()) node->setColor(_color);
    const ColorFrame* next = sameKind(*this, nextFrame);
    _toColor = next ? next->_color : _color;
    setTweensToNext(_toColor != _color);
}

// Each channel moves on its own: from (255, 0, 0) to (0, 0, 255), red falls while blue rises and
// green stays at 0.
void ColorFrame::onApply(Node& node, float progress) {
    node.setColor(Color3B(interpolateByte(_color.r, _toColor.r, progress),
                          interpolateByte(_color.g, _toColor.g, progress),
                          interpolateByte(_color.b, _toColor.b, progress)));
}

void AlphaFrame::onEnter(Frame* nextFrame, int) {
    if (Node* node = getNode()) node->setOpacity(_alpha);
    const AlphaFrame* next = sameKind(*this, nextFrame);
    _toAlpha = next ? next->_alpha : _alpha;
    setTweensToNext(_toAlpha != _alpha);
}

// The alpha byte is written as the node's opacity; from 0 to 200, a progress of 0.5 gives 100.
void AlphaFrame::onApply(Node& node, float progress) {
    node.setOpacity(interpolateByte(_alpha, _toAlpha, progress));
}

// The order changes in one step on entry and holds until another keyframe sets it.
void ZOrderFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setLocalZOrder(_zorder);
}

// Reaches the action through the timeline, so a frame on no timeline, or on a timeline without an
// action, reports nothing.
void EventFrame::onEnter(Frame*, int currentFrameIndex) {
    Timeline* timeline = getTimeline();
    ActionTimeline* action = timeline ? timeline->getActionTimeline() : nullptr;
    if (!action) return;
    // Widened to a signed type that holds both an int and an unsigned index. In an unsigned
    // comparison a start frame of -1 would become 4294967295, and every smaller index would seem
    // to lie before it.
    const long long index = getFrameIndex();
    // Both ends of the play range count. In a play from 10 to 20, an event at 5 is dropped
    // although the play is past it, and an event at 15 entered while the current frame is 12 is
    // not reported yet.
    if (index < action->getStartFrame() || index > action->getEndFrame() || currentFrameIndex < index) return;
    // Kept as the last step, since the listener may start another play or jump to a frame; nothing
    // of this frame is used after it.
    action->emitFrameEvent(this);
}

}  // namespace veng
