// The keyframes of the older editor actions: each keeps its index, time,
// type and easing, and its kind's value. The interval action a frame
// builds (getAction) is the engine's concern: here the call is noted and
// gives none.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/math/MathTypes.h"

namespace veng {

class ActionInterval;

class ActionFrame : public Ref {
public:
    ActionFrame() = default;

    // The action from this frame to the next (srcFrame, when given).
    virtual ActionInterval* getAction(float duration);
    virtual ActionInterval* getAction(float duration, ActionFrame* srcFrame);

    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }
    void setFrameTime(float time) { _time = time; }
    float getFrameTime() const { return _time; }
    void setFrameType(int frameType) { _frameType = frameType; }
    int getFrameType() const { return _frameType; }
    void setEasingType(int easingType) { _easingType = easingType; }
    int getEasingType() const { return _easingType; }
    void setEasingParameter(std::vector<float>& parameter) { _easingParameter = parameter; }
    const std::vector<float>& getEasingParameter() const { return _easingParameter; }

protected:
    // Notes the call of the kind's getAction.
    ActionInterval* noted(const char* function, float duration);

private:
    int _frameIndex = 0;
    float _time = 0;
    int _frameType = 0;
    int _easingType = 0;
    std::vector<float> _easingParameter;
};

class ActionFadeFrame : public ActionFrame {
public:
    void setOpacity(int opacity) { _opacity = opacity; }
    int getOpacity() const { return _opacity; }
    ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    int _opacity = 255;
};

class ActionMoveFrame : public ActionFrame {
public:
    void setPosition(Vec2 position) { _position = position; }
    Vec2 getPosition() const { return _position; }
    ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    Vec2 _position;
};

class ActionRotationFrame : public ActionFrame {
public:
    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }
    ActionInterval* getAction(float duration) override;
    ActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    float _rotation = 0;
};

class ActionScaleFrame : public ActionFrame {
public:
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    float getScaleX() const { return _scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleY() const { return _scaleY; }
    ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float _scaleX = 1;
    float _scaleY = 1;
};

class ActionTintFrame : public ActionFrame {
public:
    void setColor(Color3B color) { _color = color; }
    Color3B getColor() const { return _color; }
    ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    Color3B _color = Color3B::WHITE;
};

}  // namespace veng
