/*
 * Builds animations and the actions that play them, each factory passing a new object and its init
 * step to autoreleasedIfInitialised. The whole-animation and frame-range forms of Animate3D both
 * reduce to a start and a duration in seconds, and both end in the three-argument init, which
 * alone stores the animation and its span. Speed, weight and quality are plain per-action settings
 * that clone and reverse carry over, while the transition time is shared by all actions.
 */
#include "engine/3d/Animation3D.h"

#include "engine/base/CallObserver.h"
#include "engine/platform/FileUtils.h"

namespace veng {

float Animate3D::s_transitionTime = 0.1f;

Animation3D* Animation3D::create(const std::string& filename, const std::string& animationName) {
    noteCall("Animation3D::create", filename, animationName);
    return autoreleasedIfInitialised(new Animation3D(), [&](Animation3D* animation) {
        return animation->initWithFile(filename, animationName);
    });
}

bool Animation3D::initWithFile(const std::string& filename, const std::string& animationName) {
    noteCall("Animation3D::initWithFile", filename, animationName);
    // Success depends on the file alone: animationName is noted but selects nothing, so a name
    // that is not in the file does not make this fail.
    return !filename.empty() && FileUtils::getInstance()->isFileExist(filename);
}

bool Animation3D::init(const Animation3DData&) {
    noteCall("Animation3D::init");
    return false;
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration) {
    noteCall("Animate3D::create", animation, fromTime, duration);
    return autoreleasedIfInitialised(new Animate3D(),
                                     [&](Animate3D* a) { return a->init(animation, fromTime, duration); });
}

Animate3D* Animate3D::create(Animation3D* animation) {
    noteCall("Animate3D::create", animation);
    return autoreleasedIfInitialised(new Animate3D(), [&](Animate3D* a) { return a->init(animation); });
}

Animate3D* Animate3D::createWithFrames(Animation3D* animation, int startFrame, int endFrame,
                                       float frameRate) {
    noteCall("Animate3D::createWithFrames", animation, startFrame, endFrame, frameRate);
    return autoreleasedIfInitialised(new Animate3D(), [&](Animate3D* a) {
        return a->initWithFrames(animation, startFrame, endFrame, frameRate);
    });
}

bool Animate3D::init(Animation3D* animation) {
    if (!animation) return false;
    return init(animation, 0, animation->getDuration());
}

bool Animate3D::init(Animation3D* animation, float fromTime, float duration) {
    if (!animation) return false;
    _animation = animation;
    _start = fromTime;
    _last = duration;
    _originInterval = duration;
    return initWithDuration(duration);
}

// Turns frames into seconds: frames 30 to 90 at 30 a second give a start of 1 and a duration of 2.
// Equal start and end frames are accepted and give a zero duration.
bool Animate3D::initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate) {
    if (!animation || frameRate <= 0 || endFrame < startFrame) return false;
    return init(animation, startFrame / frameRate, (endFrame - startFrame) / frameRate);
}

void Animate3D::removeFromMap() { noteCall("Animate3D::removeFromMap"); }

Animate3D* Animate3D::clone() const {
    auto* copy = new Animate3D();
    copy->autorelease();
    // Must come before the copies below, because init sets _originInterval to the duration and
    // would overwrite a value set through setOriginInterval.
    if (_animation) copy->init(_animation, _start, _last);
    copy->_speed = _speed;
    copy->_weight = _weight;
    copy->_quality = _quality;
    copy->_originInterval = _originInterval;
    return copy;
}

Animate3D* Animate3D::reverse() const {
    Animate3D* copy = clone();
    copy->_speed = -_speed;
    return copy;
}

}  // namespace veng
