// The keyframes of the studio's timeline animation: ccs.Frame, the common
// base (index, owning timeline, target node, tweening and easing), and one
// class per kind of keyframe. Each keeps its values at their declared
// types; clone makes a frame of the same class with the same values.
//
// A frame's timeline and node are its owners' business: the timeline holds
// the frame, so the frame only watches them (a weak pointer), and a getter
// answers null once they are gone.
//
// A keyframe gives the node its value when the timeline reaches it. On the
// frames up to the next keyframe, a frame that tweens (isTween, the default)
// moves the node's value towards the next keyframe's along its tween type,
// when the next keyframe is of its own kind and holds another value; a
// frame set not to tween holds its value until the next keyframe. Frames
// whose values have no in-between (visibility, events, z order, the shown
// image, an inner action, a blend function) always hold.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/base/WeakPointer.h"
#include "engine/math/MathTypes.h"
#include "engine/studio/timeline/Timeline.h"

namespace veng {

// The easing curve between two keyframes. The named eases follow the ease
// actions' curves (EaseCurves.h); a custom easing follows the cubic Bezier
// over the heights of the four points its easing parameters give as x, y
// pairs (linear with fewer than four). Values beyond the named ones are
// kept as given and tween linearly.
enum TweenType : int {
    CUSTOM_EASING = -1,
    Linear = 0,
    Sine_EaseIn,
    Sine_EaseOut,
    Sine_EaseInOut,
    Quad_EaseIn,
    Quad_EaseOut,
    Quad_EaseInOut,
    Cubic_EaseIn,
    Cubic_EaseOut,
    Cubic_EaseInOut,
    Quart_EaseIn,
    Quart_EaseOut,
    Quart_EaseInOut,
    Quint_EaseIn,
    Quint_EaseOut,
    Quint_EaseInOut,
    Expo_EaseIn,
    Expo_EaseOut,
    Expo_EaseInOut,
    Circ_EaseIn,
    Circ_EaseOut,
    Circ_EaseInOut,
    Elastic_EaseIn,
    Elastic_EaseOut,
    Elastic_EaseInOut,
    Back_EaseIn,
    Back_EaseOut,
    Back_EaseInOut,
    Bounce_EaseIn,
    Bounce_EaseOut,
    Bounce_EaseInOut,
};

class Frame : public Ref {
public:
    // A frame of the same class with this frame's index, tweening, easing
    // and values, autoreleased; not on any timeline, without a node.
    virtual Frame* clone() = 0;

    void setFrameIndex(unsigned int frameIndex) { _frameIndex = frameIndex; }
    unsigned int getFrameIndex() const { return _frameIndex; }

    void setTimeline(Timeline* timeline) { _timeline = timeline; }
    Timeline* getTimeline() const { return _timeline; }

    virtual void setNode(Node* node) { _node = node; }
    Node* getNode() const { return _node; }

    void setTween(bool tween) { _tween = tween; }
    bool isTween() const { return _tween; }

    void setTweenType(TweenType tweenType) { _tweenType = tweenType; }
    TweenType getTweenType() const { return _tweenType; }

    void setEasingParams(const std::vector<float>& easingParams) { _easingParams = easingParams; }
    const std::vector<float>& getEasingParams() const { return _easingParams; }

    bool isEnterWhenPassed() const { return _enterWhenPassed; }

    // Moves the node `percent` of the way (0 at this frame, 1 at the next
    // keyframe) from this frame's value towards the next keyframe's, along
    // the tween type, when the frame tweens and its timeline entered it
    // with a next keyframe to tween to; otherwise nothing.
    virtual void apply(float percent);

    // The timeline has reached this frame (`nextFrame` is the keyframe after
    // it, null for the last): the frame gives the node its value, and a
    // frame whose value has an in-between takes the next keyframe's as the
    // one it tweens to.
    virtual void onEnter(Frame* nextFrame, int currentFrameIndex) {
        (void)nextFrame;
        (void)currentFrameIndex;
    }

protected:
    Frame() = default;
    // What every frame copies into its clone.
    void copyFrameState(const Frame& other);

    // The next keyframe when it is of this frame's own class, else null: a
    // frame tweens only to a value of its own kind.
    template <class T>
    static const T* sameKind(const T& frame, const Frame* next) {
        return next && typeid(*next) == typeid(frame) ? static_cast<const T*>(next) : nullptr;
    }
    // Whether apply moves the node: set as the frame is entered, true when
    // the value it tweens to differs from its own.
    void setTweensToNext(bool tweens) { _tweensToNext = tweens; }
    // Gives the node the value `progress` of the way to the one the frame
    // tweens to (the tween type's curve already taken).
    virtual void onApply(Node& node, float progress) {
        (void)node;
        (void)progress;
    }

    template <class T>
    static T* made() {
        auto* frame = new T();
        frame->autorelease();
        return frame;
    }

    bool _enterWhenPassed = false;

private:
    unsigned int _frameIndex = 0;
    bool _tween = true;
    bool _tweensToNext = false;
    TweenType _tweenType = Linear;
    std::vector<float> _easingParams;
    WeakPointer<Timeline> _timeline;
    WeakPointer<Node> _node;
};

class VisibleFrame : public Frame {
public:
    static VisibleFrame* create() { return made<VisibleFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

private:
    bool _visible = true;
};

class TextureFrame : public Frame {
public:
    static TextureFrame* create() { return made<TextureFrame>(); }
    Frame* clone() override;
    void setTextureName(const std::string& textureName) { _textureName = textureName; }
    std::string getTextureName() const { return _textureName; }

private:
    std::string _textureName;
};

class RotationFrame : public Frame {
public:
    static RotationFrame* create() { return made<RotationFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

protected:
    void onApply(Node& node, float progress) override;

private:
    float _rotation = 0;
    float _toRotation = 0;
};

class SkewFrame : public Frame {
public:
    static SkewFrame* create() { return made<SkewFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setSkewX(float skewX) { _skewX = skewX; }
    float getSkewX() const { return _skewX; }
    void setSkewY(float skewY) { _skewY = skewY; }
    float getSkewY() const { return _skewY; }

protected:
    void copySkew(const SkewFrame& other);
    void onApply(Node& node, float progress) override;
    // Gives the node the two values.
    virtual void skewNode(Node& node, float x, float y) const;

private:
    float _skewX = 0;
    float _skewY = 0;
    float _toSkewX = 0;
    float _toSkewY = 0;
};

// Skews and rotates alike: the skew values stand for the rotation too.
class RotationSkewFrame : public SkewFrame {
public:
    static RotationSkewFrame* create() { return made<RotationSkewFrame>(); }
    Frame* clone() override;

protected:
    void skewNode(Node& node, float x, float y) const override;
};

class PositionFrame : public Frame {
public:
    static PositionFrame* create() { return made<PositionFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setPosition(const Vec2& position) { _position = position; }
    const Vec2& getPosition() const { return _position; }
    void setX(float x) { _position.x = x; }
    float getX() const { return _position.x; }
    void setY(float y) { _position.y = y; }
    float getY() const { return _position.y; }

protected:
    void onApply(Node& node, float progress) override;

private:
    Vec2 _position;
    Vec2 _toPosition;
};

class ScaleFrame : public Frame {
public:
    static ScaleFrame* create() { return made<ScaleFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    // Both factors.
    void setScale(float scale) { _scaleX = _scaleY = scale; }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }

protected:
    void onApply(Node& node, float progress) override;

private:
    float _scaleX = 1;
    float _scaleY = 1;
    float _toScaleX = 1;
    float _toScaleY = 1;
};

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create() { return made<AnchorPointFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    Vec2 getAnchorPoint() const { return _anchorPoint; }

protected:
    void onApply(Node& node, float progress) override;

private:
    Vec2 _anchorPoint;
    Vec2 _toAnchorPoint;
};

// Plays an action of the node's own timeline while the outer one passes.
class InnerActionFrame : public Frame {
public:
    enum InnerActionType : int { LoopAction, NoLoopAction, SingleFrame };

    static InnerActionFrame* create() { return made<InnerActionFrame>(); }
    Frame* clone() override;
    void setInnerActionType(InnerActionType type) { _innerActionType = type; }
    InnerActionType getInnerActionType() const { return _innerActionType; }
    void setStartFrameIndex(int frameIndex) { _startFrameIndex = frameIndex; }
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setEndFrameIndex(int frameIndex) { _endFrameIndex = frameIndex; }
    int getEndFrameIndex() const { return _endFrameIndex; }
    void setSingleFrameIndex(int frameIndex) { _singleFrameIndex = frameIndex; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }
    void setEnterWithName(bool isEnterWithName) { _enterWithName = isEnterWithName; }
    void setAnimationName(const std::string& animationName) { _animationName = animationName; }

private:
    InnerActionType _innerActionType = LoopAction;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    int _singleFrameIndex = 0;
    bool _enterWithName = false;
    std::string _animationName;
};

class ColorFrame : public Frame {
public:
    static ColorFrame* create() { return made<ColorFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setColor(const Color3B& color) { _color = color; }
    Color3B getColor() const { return _color; }

protected:
    // Each channel stays within 0-255 where the curve overshoots.
    void onApply(Node& node, float progress) override;

private:
    Color3B _color = Color3B::WHITE;
    Color3B _toColor = Color3B::WHITE;
};

class AlphaFrame : public Frame {
public:
    static AlphaFrame* create() { return made<AlphaFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setAlpha(unsigned char alpha) { _alpha = alpha; }
    unsigned char getAlpha() const { return _alpha; }

protected:
    // Stays within 0-255 where the curve overshoots.
    void onApply(Node& node, float progress) override;

private:
    unsigned char _alpha = 255;
    unsigned char _toAlpha = 255;
};

// Raises a named event when the timeline passes it: the frame reaches the
// frame-event callback of its timeline's action while the action plays
// between its start and end frames.
class EventFrame : public Frame {
public:
    static EventFrame* create();
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    // Makes the frame one that fires when the timeline passes it.
    void init() { _enterWhenPassed = true; }
    void setEvent(const std::string& event) { _event = event; }
    std::string getEvent() const { return _event; }

private:
    std::string _event;
};

class ZOrderFrame : public Frame {
public:
    static ZOrderFrame* create() { return made<ZOrderFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setZOrder(int zorder) { _zorder = zorder; }
    int getZOrder() const { return _zorder; }

private:
    int _zorder = 0;
};

class BlendFuncFrame : public Frame {
public:
    static BlendFuncFrame* create() { return made<BlendFuncFrame>(); }
    Frame* clone() override;
    void setBlendFunc(BlendFunc blendFunc) { _blendFunc = blendFunc; }
    BlendFunc getBlendFunc() const { return _blendFunc; }

private:
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace veng
