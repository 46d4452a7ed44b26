/*
 * Plays one movement of the animation data at a time and reports its progress through two
 * callbacks. The play calls only set up the movement, counters and flags; update then sends the
 * pending start, advances the frame, fires the frame events it passed, and reports a loop or the
 * end. Callbacks may restart or move the player in the middle of a step, so each play or jump that
 * takes effect raises _plays, and update and frameEvents give up once it differs from the value
 * they began with.
 */
#include "engine/studio/armature/ArmatureAnimation.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/CallObserver.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScopedValue.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureRecords.h"
#include "engine/studio/armature/Bone.h"

namespace veng {

ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
    auto* animation = new ArmatureAnimation();
    animation->init(armature);
    animation->autorelease();
    return animation;
}

ArmatureAnimation::~ArmatureAnimation() = default;

bool ArmatureAnimation::init(Armature* armature) {
    _armature = armature;
    return true;
}

Armature* ArmatureAnimation::getArmature() const { return static_cast<Armature*>(_armature.get()); }

void ArmatureAnimation::setAnimationData(AnimationData* data) { _animationData = data; }

ssize_t ArmatureAnimation::getMovementCount() const {
    return _animationData ? _animationData->getMovementCount() : 0;
}

void ArmatureAnimation::play(const std::string& animationName, int durationTo, int loop) {
    noteCall("ArmatureAnimation::play", animationName, durationTo, loop);
    MovementData* movement = _animationData ? _animationData->getMovement(animationName) : nullptr;
    // An unknown name leaves whatever is playing untouched.
    if (!movement) return;
    _movementData = movement;
    _movementID = animationName;
    // A negative loop takes the movement's own setting, 0 plays once, and any other value loops.
    _loop = loop < 0 ? movement->loop : loop != 0;
    _currentFrame = 0;
    // One before the first frame, because events fire for frames after this one: an event on frame
    // 0 would be missed if it started at 0.
    _lastEventFrame = -1;
    _playing = true;
    // The start is reported by the next update, not from inside this call.
    _startPending = true;
    ++_plays;
}

void ArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int loop) {
    noteCall("ArmatureAnimation::playWithIndex", animationIndex, durationTo, loop);
    if (!_animationData) return;
    const auto& names = _animationData->getMovementNames();
    if (animationIndex < 0 || animationIndex >= static_cast<int>(names.size())) return;
    // play notes its own call too, so one playWithIndex with a valid index is noted twice, and one
    // that came through playWithIndexes three times.
    play(names[animationIndex], durationTo, loop);
}

void ArmatureAnimation::playWithIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop) {
    noteCall("ArmatureAnimation::playWithIndexes", static_cast<int>(movementIndexes.size()), durationTo,
             loop);
    // Only the first index is played; the others count just in the noted size.
    if (!movementIndexes.empty()) playWithIndex(movementIndexes.front(), durationTo, loop ? 1 : 0);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& movementNames, int durationTo,
                                      bool loop) {
    noteCall("ArmatureAnimation::playWithNames", static_cast<int>(movementNames.size()), durationTo, loop);
    if (!movementNames.empty()) play(movementNames.front(), durationTo, loop ? 1 : 0);
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (!_movementData) return;
    _currentFrame = static_cast<float>(frameIndex < 0 ? 0 : frameIndex);
    // Set one behind the current index so that events on the frame landed on still fire at the
    // next playing step, while those on the frames jumped over do not.
    _lastEventFrame = getCurrentFrameIndex() - 1;
    _playing = true;
    ++_plays;
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
    if (!_movementData) return;
    _currentFrame = static_cast<float>(frameIndex < 0 ? 0 : frameIndex);
    _lastEventFrame = getCurrentFrameIndex() - 1;
    _playing = false;
    // Raised for a pause too, so that a step in progress fires no further events from the old
    // position.
    ++_plays;
}

void ArmatureAnimation::setMovementEventCallFunc(MovementEventCallback callback) {
    _movementEventCallback = std::move(callback);
}

void ArmatureAnimation::setFrameEventCallFunc(FrameEventCallback callback) {
    _frameEventCallback = std::move(callback);
}

void ArmatureAnimation::movementEvent(MovementEventType type) {
    Armature* armature = getArmature();
    if (!_movementEventCallback || !armature) return;
    // A copy: the callback may replace itself.
    auto callback = _movementEventCallback;
    callback(armature, type, _movementID);
}

// Fires the events with from < frameID <= to, so that steps that follow one another neither repeat
// nor skip a frame. They go track by track: one bone's later frame can be reported before another
// bone's earlier one.
void ArmatureAnimation::frameEvents(int from, int to) {
    Armature* armature = getArmature();
    if (!_frameEventCallback || !armature || !_movementData) return;
    // Held: a callback may start another movement. Its tracks and their
    // frames are walked in copies: a callback may add to them.
    const RefPtr<MovementData> movement(_movementData);
    const unsigned int play = _plays;
    std::vector<std::pair<std::string, RefPtr<MovementBoneData>>> tracks;
    for (const auto& entry : movement->getMovementBoneDataDic()) tracks.emplace_back(entry.first, entry.second);
    for (const auto& [name, track] : tracks) {
        const Vector<FrameData*> frames = track->getFrameDatas();
        for (FrameData* frame : frames) {
            if (frame->strEvent.empty() || frame->frameID <= from || frame->frameID > to) continue;
            // Found anew for each event, and held through it: a callback may
            // take the bone from the armature.
            const RefPtr<Bone> bone(armature->getBone(name));
            // Without its bone the rest of this track is dropped; the other tracks still run.
            if (!bone) break;
            auto callback = _frameEventCallback;
            // Tested for each event, since an earlier callback may have cleared it.
            if (callback) callback(bone, frame->strEvent, frame->frameID, to);
            if (play != _plays) break;
        }
        if (play != _plays) break;
    }
}

void ArmatureAnimation::update(float dt) {
    // A callback that calls update again returns here, so steps do not nest.
    if (_updating || !_playing || !_movementData) return;
    // Held for the step: the callbacks run scripts, which may drop the
    // armature or this player.
    const RefPtr<ArmatureAnimation> hold(this);
    const RefPtr<Armature> armature(getArmature());
    // Declared after hold and so destroyed before it, while the player that owns the flag still
    // exists.
    const ScopedValue updating(_updating, true);
    const unsigned int play = _plays;
    if (_startPending) {
        _startPending = false;
        movementEvent(START);
    }
    // Asked again because the start callback may have stopped the player or begun another play,
    // whose first advance belongs to a later step.
    if (_playing && _movementData && play == _plays) {
        // A speed from a script may be huge or not a number: the frame
        // stays within a float's range, and an advance that is not a number
        // leaves it where it was.
        const float advanced =
            saturated<float>(_currentFrame + dt / kFrameInterval * _speedScale * _movementData->scale);
        if (!std::isnan(advanced)) _currentFrame = advanced;
        const int duration = _movementData->duration;
        const int now = saturated<int>(std::floor(_currentFrame));
        // Capped at the duration, so events placed beyond it do not fire.
        const int reached = now < duration ? now : duration;
        const int from = _lastEventFrame;
        // Stored before the callbacks run: a jump made by one of them sets its own value, which a
        // later store would overwrite.
        _lastEventFrame = reached;
        frameEvents(from, reached);
        if (_playing && _movementData && play == _plays && _currentFrame >= duration) {
            // A movement of no length completes even when set to loop, as fmod by zero gives no
            // number.
            if (_loop && duration > 0) {
                // The overshoot is carried into the next round: with duration 10 and frame 12.5,
                // events up to 10 have fired, play goes on from 2.5, and the reset to -1 lets the
                // next step fire those from frame 0 on.
                _currentFrame = std::fmod(_currentFrame, static_cast<float>(duration));
                _lastEventFrame = -1;
                movementEvent(LOOP_COMPLETE);
            } else {
                _currentFrame = static_cast<float>(duration);
                // Settled before the report, so a callback that starts another movement is not
                // undone afterwards.
                _playing = false;
                movementEvent(COMPLETE);
            }
        }
    }
}

}  // namespace veng
