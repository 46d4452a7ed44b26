// A bone's tween: it moves the bone between the frames of its movement. It
// only watches its bone and the animation player (both outlive it in use).
#pragma once

#include "engine/base/WeakPointer.h"
#include "engine/studio/armature/ProcessBase.h"

namespace veng {

class ArmatureAnimation;
class Bone;
class MovementBoneData;
class Node;

class Tween : public ProcessBase {
public:
    static Tween* create(Bone* bone);

    Tween() = default;
    virtual bool init(Bone* bone);
    Bone* getBone() const;
    void setAnimation(ArmatureAnimation* animation);
    ArmatureAnimation* getAnimation() const;

    // The bone's track of a movement; the stand-in moves no bone, so these
    // only note their calls.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

private:
    WeakPointer<Node> _bone;
    WeakPointer<Ref> _animation;
};

}  // namespace veng
