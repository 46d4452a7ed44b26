// The animation player of an armature: it plays the movements of its
// animation data by name or index, stepped by the armature every frame, and
// reports to two callbacks: movement events (a movement starts, completes,
// or completes a loop) and frame events (a frame of a bone's track that
// carries an event name is passed). It only watches its armature (the
// armature holds it).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/CheckedNarrowing.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakPointer.h"
#include "engine/studio/armature/ArmatureRecords.h"
#include "engine/studio/armature/ProcessBase.h"

namespace veng {

class Armature;
class Bone;
class Node;

enum MovementEventType : int { START, COMPLETE, LOOP_COMPLETE };

class ArmatureAnimation : public ProcessBase {
public:
    using MovementEventCallback = std::function<void(Armature*, MovementEventType, const std::string&)>;
    using FrameEventCallback = std::function<void(Bone*, const std::string&, int, int)>;

    // The time one frame lasts at speed scale 1.
    static constexpr float kFrameInterval = 1.0f / 60;

    static ArmatureAnimation* create(Armature* armature);

    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;
    virtual bool init(Armature* armature);
    Armature* getArmature() const;

    virtual void setAnimationData(AnimationData* data);
    AnimationData* getAnimationData() const { return _animationData.get(); }
    ssize_t getMovementCount() const;

    void setSpeedScale(float speedScale) { _speedScale = speedScale; }
    float getSpeedScale() const { return _speedScale; }

    // Plays the movement of the name when the animation data holds it: the
    // start is reported on the next step. A negative loop keeps the
    // movement's own looping; durationTo (the blend time) is not used here.
    virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
    virtual void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
    // The first movement of the list plays.
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1,
                                 bool loop = true);
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1,
                               bool loop = true);
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    bool isPlaying() const { return _playing; }
    std::string getCurrentMovementID() const { return _movementID; }
    int getCurrentFrameIndex() const { return saturated<int>(_currentFrame); }

    void setMovementEventCallFunc(MovementEventCallback callback);
    void setFrameEventCallFunc(FrameEventCallback callback);

    // Advances the movement by the elapsed time and reports what happened.
    // A callback's call to update() while the step runs does nothing, and a
    // callback that plays or moves the movement ends the step: nothing of
    // the old play is reported after it.
    virtual void update(float dt);

private:
    void movementEvent(MovementEventType type);
    // Reports the event frames of (from, to].
    void frameEvents(int from, int to);

    WeakPointer<Node> _armature;
    RefPtr<AnimationData> _animationData;
    RefPtr<MovementData> _movementData;
    std::string _movementID;
    MovementEventCallback _movementEventCallback;
    FrameEventCallback _frameEventCallback;
    float _speedScale = 1;
    float _currentFrame = 0;
    int _lastEventFrame = -1;  // event frames up to this one are reported
    bool _playing = false;
    bool _loop = false;
    bool _startPending = false;
    bool _updating = false;
    unsigned int _plays = 0;  // counts the plays and jumps: a step ends when it changes
};

}  // namespace veng
