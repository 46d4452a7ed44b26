/*
 * Connects a skeleton to its tracks: callers name an animation, the name is looked up in the
 * loaded data, and the result is handed to the track state. The scheduler drives `update`, which
 * scales the frame time and steps the tracks. Whatever the tracks report comes back through the
 * callback given to the state at construction and goes on to the matching listener. Loading new
 * data ends the tracks first, since their entries point into the old data without owning it.
 */
#include "engine/spine/SkeletonAnimation.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScopedValue.h"

namespace spine {

// The calls that reach the listeners hold the skeleton (`kept`) while they
// run: a listener may let go of its last reference.

SkeletonAnimation::SkeletonAnimation()
    : _state([this](int track, AnimationState::Notification kind, int loops, const Event* event) {
          hear(track, kind, loops, event);
      }) {
    scheduleUpdate();
}

SkeletonAnimation::SkeletonAnimation(const std::string& dataFile, const std::string& atlasFile, float scale)
    : SkeletonAnimation() {
    // Loading waits for this body because a virtual call made in the base constructor would reach
    // the base's empty `dataWillChange`, not the override here, which needs `_state` to be built.
    initWithFile(dataFile, atlasFile, scale);
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& dataFile,
                                                     const std::string& atlasFile, float scale) {
    auto* animation = new (std::nothrow) SkeletonAnimation(dataFile, atlasFile, scale);
    if (!animation) return nullptr;
    // No data means that a file failed to load. The object is not yet autoreleased, so it is
    // deleted directly.
    if (!animation->getData()) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

// A skeleton without data takes the same path as an unknown name: logged, then null. The pointer
// found lies inside the data and lives no longer than it.
const Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    const Animation* animation = getData() ? getData()->findAnimation(name) : nullptr;
    if (!animation) veng::log("Spine: Animation not found: %s", name.c_str());
    return animation;
}

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    const Animation* animation = findAnimation(name);
    if (!animation) return nullptr;
    const veng::RefPtr<SkeletonAnimation> kept(this);
    return _state.setAnimation(trackIndex, animation, loop);
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    const Animation* animation = findAnimation(name);
    if (!animation) return nullptr;
    const veng::RefPtr<SkeletonAnimation> kept(this);
    return _state.addAnimation(trackIndex, animation, loop, delay);
}

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation,
                               float duration) {
    _state.setMix(fromAnimation, toAnimation, duration);
}

void SkeletonAnimation::clearTracks() {
    const veng::RefPtr<SkeletonAnimation> kept(this);
    _state.clearTracks();
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    const veng::RefPtr<SkeletonAnimation> kept(this);
    _state.clearTrack(trackIndex);
}

// The tracks play the old data's animations: they end before it goes.
void SkeletonAnimation::dataWillChange() {
    const veng::RefPtr<SkeletonAnimation> kept(this);
    _state.clearTracks();
}

void SkeletonAnimation::update(float delta) {
    if (_updating) return;
    const veng::RefPtr<SkeletonAnimation> kept(this);
    // Locals are destroyed in reverse order, so this one goes before `kept` and `_updating` still
    // belongs to a live object.
    const veng::ScopedValue updating(_updating, true);
    // At scale 0.5 a frame of 0.1 s moves the tracks by 0.05 s. The state ignores a step that is
    // not above zero, so a scale of 0 pauses and a negative one does not rewind.
    _state.update(delta * getTimeScale());
}

// Each listener is copied before it runs: it may replace itself.
void SkeletonAnimation::hear(int trackIndex, AnimationState::Notification kind, int loopCount,
                             const Event* event) {
    switch (kind) {
        case AnimationState::Notification::Start:
            if (StartListener listener = _startListener) listener(trackIndex);
            break;
        case AnimationState::Notification::End:
            if (EndListener listener = _endListener) listener(trackIndex);
            break;
        case AnimationState::Notification::Complete:
            if (CompleteListener listener = _completeListener) listener(trackIndex, loopCount);
            break;
        case AnimationState::Notification::Event:
            if (EventListener listener = _eventListener) {
                // The listener takes a pointer it may write through; its changes stay in this
                // copy, which is gone after the call.
                Event copy = event ? *event : Event();
                listener(trackIndex, &copy);
            }
            break;
    }
}

}  // namespace spine
