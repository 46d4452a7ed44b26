// The keyframes of the studio's timeline animation: ccs.Frame, the common
// base (index, owning timeline, target node, tweening and easing), and one
// class per kind of keyframe. Each keeps its values at their declared
// types; clone makes a frame of the same class with the same values.
//
// A frame's timeline and node are its owners' business: the timeline holds
// the frame, so the frame only watches them (a weak pointer), and a getter
// answers null once they are gone.
#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/base/WeakPointer.h"
#include "engine/math/MathTypes.h"
#include "engine/studio/timeline/Timeline.h"

namespace veng {

// The easing curve between two keyframes; values beyond the named ones are
// kept as given.
enum TweenType : int {
    CUSTOM_EASING = -1,
    Linear = 0,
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

    // Moves the node between this frame and the next one of a playing
    // timeline. The frames here do not tween: a frame's value holds from
    // its index to the next frame's.
    virtual void apply(float percent) { (void)percent; }

    // The timeline has reached this frame (`nextFrame` is the keyframe after
    // it, null for the last): the frame gives the node its value.
    virtual void onEnter(Frame* nextFrame, int currentFrameIndex) {
        (void)nextFrame;
        (void)currentFrameIndex;
    }

protected:
    Frame() = default;
    // What every frame copies into its clone.
    void copyFrameState(const Frame& other);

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

private:
    float _rotation = 0;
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

private:
    float _skewX = 0;
    float _skewY = 0;
};

// Skews and rotates alike: the skew values stand for the rotation too.
class RotationSkewFrame : public SkewFrame {
public:
    static RotationSkewFrame* create() { return made<RotationSkewFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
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

private:
    Vec2 _position;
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

private:
    float _scaleX = 1;
    float _scaleY = 1;
};

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create() { return made<AnchorPointFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    Vec2 getAnchorPoint() const { return _anchorPoint; }

private:
    Vec2 _anchorPoint;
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

private:
    Color3B _color = Color3B::WHITE;
};

class AlphaFrame : public Frame {
public:
    static AlphaFrame* create() { return made<AlphaFrame>(); }
    Frame* clone() override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void setAlpha(unsigned char alpha) { _alpha = alpha; }
    unsigned char getAlpha() const { return _alpha; }

private:
    unsigned char _alpha = 255;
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
