/*
 * Ties a tween to its bone and its animation player through weak pointers, and passes play and
 * seek calls to the call observer with their arguments, changing no state of its own.
 */
#include "engine/studio/armature/Tween.h"

#include "engine/base/CallObserver.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureRecords.h"
#include "engine/studio/armature/Bone.h"

namespace veng {

Tween* Tween::create(Bone* bone) {
    auto* tween = new Tween();
    tween->init(bone);
    tween->autorelease();
    return tween;
}

bool Tween::init(Bone* bone) {
    _bone = bone;
    return true;
}

Bone* Tween::getBone() const { return static_cast<Bone*>(_bone.get()); }

void Tween::setAnimation(ArmatureAnimation* animation) { _animation = animation; }

// The player is watched as a plain Ref, so this cast relies on setAnimation being the one writer
// of the field, and needs the full class from its header.
ArmatureAnimation* Tween::getAnimation() const { return static_cast<ArmatureAnimation*>(_animation.get()); }

void Tween::play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                 int tweenEasing) {
    noteCall("Tween::play", movementBoneData, durationTo, durationTween, loop, tweenEasing);
}

void Tween::gotoAndPlay(int frameIndex) { noteCall("Tween::gotoAndPlay", frameIndex); }

void Tween::gotoAndPause(int frameIndex) { noteCall("Tween::gotoAndPause", frameIndex); }

}  // namespace veng
