// Skeletal animation: the curves of a model file (Animation3D) and the
// action that plays them on a sprite (Animate3D). No model format is parsed
// here: an animation loads only from a file that exists and then has no
// curves and no duration.
#pragma once

#include <string>

#include "engine/actions/Action.h"

namespace veng {

// The curves of a model file's animation; nothing here fills one.
class Animation3DData {};

class Animation3D : public Ref {
public:
    Animation3D() = default;

    // Null unless the file exists.
    static Animation3D* create(const std::string& filename, const std::string& animationName = "");
    bool initWithFile(const std::string& filename, const std::string& animationName);
    bool init(const Animation3DData& data);
    float getDuration() const { return _duration; }

private:
    float _duration = 0;
};

enum class Animate3DQuality : int {
    QUALITY_NONE = 0,
    QUALITY_LOW,
    QUALITY_HIGH,
};

class Animate3D : public ActionInterval {
public:
    Animate3D() = default;

    // The part of `animation` from `fromTime` for `duration` seconds, or all
    // of it; null without an animation.
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);
    static Animate3D* create(Animation3D* animation);
    // Frames `startFrame` to `endFrame` at `frameRate` frames a second.
    static Animate3D* createWithFrames(Animation3D* animation, int startFrame, int endFrame,
                                       float frameRate = 30);

    bool init(Animation3D* animation);
    bool init(Animation3D* animation, float fromTime, float duration);
    bool initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate);

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    float getWeight() const { return _weight; }
    void setWeight(float weight) { _weight = weight; }
    Animate3DQuality getQuality() const { return _quality; }
    void setQuality(Animate3DQuality quality) { _quality = quality; }
    float getOriginInterval() const { return _originInterval; }
    void setOriginInterval(float interval) { _originInterval = interval; }
    // Leaves the table of animations running per sprite.
    void removeFromMap();

    Animate3D* clone() const override;
    Animate3D* reverse() const override;

    // How long a newly started animation blends in, for every Animate3D.
    static float getTransitionTime() { return s_transitionTime; }
    static void setTransitionTime(float transitionTime) { s_transitionTime = transitionTime; }

private:
    RefPtr<Animation3D> _animation;
    float _start = 0;
    float _last = 0;
    float _speed = 1;
    float _weight = 1;
    float _originInterval = 0;
    Animate3DQuality _quality = Animate3DQuality::QUALITY_HIGH;

    static float s_transitionTime;
};

}  // namespace veng
