#include "engine/studio/timeline/Frame.h"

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

}  // namespace veng
