// A skeleton that plays animations on tracks (AnimationState.h), stepped
// every frame by the director's scheduler at its time scale while it is in
// the running scene. Its listeners hear each track's start, end, completed
// loops and events; an empty function removes a listener.
#pragma once

#include <functional>
#include <string>

#include "engine/spine/AnimationState.h"
#include "engine/spine/SkeletonRenderer.h"

namespace spine {

class SkeletonAnimation : public SkeletonRenderer {
public:
    using StartListener = std::function<void(int trackIndex)>;
    using EndListener = std::function<void(int trackIndex)>;
    using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
    using EventListener = std::function<void(int trackIndex, Event* event)>;

    SkeletonAnimation();
    SkeletonAnimation(const std::string& dataFile, const std::string& atlasFile, float scale = 1);
    // Null when either file cannot be loaded.
    static SkeletonAnimation* createWithFile(const std::string& dataFile, const std::string& atlasFile,
                                             float scale = 1);

    // An unknown animation name is logged ("Spine: Animation not found: %s")
    // and changes nothing (null result).
    virtual TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    virtual TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    virtual void setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
    virtual void clearTracks();
    virtual void clearTrack(int trackIndex = 0);
    virtual TrackEntry* getCurrent(int trackIndex = 0) { return _state.getCurrent(trackIndex); }
    virtual AnimationState* getState() { return &_state; }

    virtual void setStartListener(const StartListener& listener) { _startListener = listener; }
    virtual void setEndListener(const EndListener& listener) { _endListener = listener; }
    virtual void setCompleteListener(const CompleteListener& listener) { _completeListener = listener; }
    virtual void setEventListener(const EventListener& listener) { _eventListener = listener; }

    // A listener's call to update() while the step runs does nothing.
    void update(float delta) override;

protected:
    void dataWillChange() override;

private:
    const Animation* findAnimation(const std::string& name) const;
    void hear(int trackIndex, AnimationState::Notification kind, int loopCount, const Event* event);

    AnimationState _state;
    StartListener _startListener;
    EndListener _endListener;
    CompleteListener _completeListener;
    EventListener _eventListener;
    bool _updating = false;
};

}  // namespace spine
