#include "engine/studio/timeline/Frame.h"

#include "engine/studio/timeline/ActionTimeline.h"

namespace veng {

void Frame::copyFrameState(const Frame& other) {
    _frameIndex = other._frameIndex;
    _tween = other._tween;
    _tweenType = other._tweenType;
    _easingParams = other._easingParams;
    _enterWhenPassed = other._enterWhenPassed;
}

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

// What each kind of frame gives the node when its timeline reaches it.

void VisibleFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setVisible(_visible);
}

void RotationFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setRotation(_rotation);
}

void SkewFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) {
        node->setSkewX(_skewX);
        node->setSkewY(_skewY);
    }
}

void RotationSkewFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) {
        node->setRotationSkewX(getSkewX());
        node->setRotationSkewY(getSkewY());
    }
}

void PositionFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setPosition(_position);
}

void ScaleFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) {
        node->setScaleX(_scaleX);
        node->setScaleY(_scaleY);
    }
}

void AnchorPointFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setAnchorPoint(_anchorPoint);
}

void ColorFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setColor(_color);
}

void AlphaFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setOpacity(_alpha);
}

void ZOrderFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setLocalZOrder(_zorder);
}

void EventFrame::onEnter(Frame*, int currentFrameIndex) {
    Timeline* timeline = getTimeline();
    ActionTimeline* action = timeline ? timeline->getActionTimeline() : nullptr;
    if (!action) return;
    const long long index = getFrameIndex();
    if (index < action->getStartFrame() || index > action->getEndFrame() || currentFrameIndex < index) return;
    action->emitFrameEvent(this);
}

}  // namespace veng
