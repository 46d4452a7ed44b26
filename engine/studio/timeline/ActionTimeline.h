// The timeline action of the studio's timeline animation, and the action tag
// record that ties a node of an editor file to its timelines.
//
// An ActionTimeline runs on a node like any action: the action manager
// steps it every frame, and it advances its current frame by the elapsed
// time (one frame per 1/60 s, scaled by its time speed). It plays from its
// start frame to its end frame, or over a named range, then stops on the end
// frame or starts again when it loops; a step that covers several loops
// plays each in turn (LoopRuns bounds them). At each frame it steps its
// timelines there, so their keyframes give the nodes their values and event
// frames reach the frame-event callback. It never finishes by itself: it
// stays with the action manager until it is stopped or its node goes.
//
// Each timeline drives the node of the tree under the action's target (the
// target included) whose ActionTimelineData, its user object, carries the
// timeline's action tag: the first such node a walk down the tree meets, a
// node before its children. The nodes are found once, as the action starts
// (and for a timeline added while it runs), not at every frame; a timeline
// only watches its node, so a node that goes meanwhile is driven no more.
// A tree in which no node carries an action tag is not an editor's: there
// the timelines without a node drive the target itself.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Vector.h"
#include "engine/studio/timeline/AnimationInfo.h"
#include "engine/studio/timeline/Timeline.h"

namespace veng {

class Frame;

class ActionTimelineData : public Ref {
public:
    static ActionTimelineData* create(int actionTag);

    ActionTimelineData() = default;
    virtual bool init(int actionTag);
    void setActionTag(int actionTag) { _actionTag = actionTag; }
    int getActionTag() const { return _actionTag; }

private:
    int _actionTag = 0;
};

class ActionTimeline : public Action {
public:
    // The time one frame lasts at time speed 1.
    static constexpr float kFrameInterval = 1.0f / 60;

    static ActionTimeline* create();

    ActionTimeline() = default;
    ~ActionTimeline() override;

    virtual bool init();

    // Plays the named range (see addAnimationInfo); an unknown name plays
    // nothing.
    virtual void play(std::string name, bool loop);

    // Plays from `startIndex`; to the end frame of the duration unless an
    // end is given; looping unless told otherwise. A `currentFrameIndex`
    // starts within the range.
    virtual void gotoFrameAndPlay(int startIndex);
    virtual void gotoFrameAndPlay(int startIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    // Shows the frame and stops there.
    virtual void gotoFrameAndPause(int startIndex);

    virtual void pause();
    virtual void resume();
    virtual bool isPlaying() const { return _playing; }

    void setTimeSpeed(float speed) { _timeSpeed = speed; }
    float getTimeSpeed() const { return _timeSpeed; }
    // The length in frames: a full play ends on frame `duration`.
    virtual void setDuration(int duration) { _duration = duration; }
    int getDuration() const { return _duration; }
    int getStartFrame() const { return _startFrame; }
    int getEndFrame() const { return _endFrame; }
    // Moves the play on to the frame, when it lies within the play range.
    virtual void setCurrentFrame(int frameIndex);
    int getCurrentFrame() const { return _currentFrame; }

    virtual void addTimeline(Timeline* timeline);
    virtual void removeTimeline(Timeline* timeline);
    const Vector<Timeline*>& getTimelines() const { return _timelines; }

    // Named frame ranges; a second range of a name replaces the first.
    virtual void addAnimationInfo(const AnimationInfo& animationInfo);
    virtual void removeAnimationInfo(std::string animationName);
    bool IsAnimationInfoExists(const std::string& animationName) const;
    // The range of the name; an empty one (no name, 0 to 0) when unknown.
    AnimationInfo getAnimationInfo(const std::string& animationName) const;

    // Called with each event frame the action passes while playing.
    void setFrameEventCallFunc(std::function<void(Frame*)> listener);
    void clearFrameEventCallFunc();
    // Called whenever a play reaches its end frame.
    void setLastFrameCallFunc(std::function<void()> listener);
    void clearLastFrameCallFunc();
    // Hands the frame to the frame-event callback.
    virtual void emitFrameEvent(Frame* frame);

    // A new action with this one's duration, time speed, ranges and clones
    // of its timelines; not playing and on no node.
    ActionTimeline* clone() const override;
    bool isDone() const override { return false; }
    // Starting on a node gives the timelines their nodes in its tree.
    void startWithTarget(Node* target) override;
    // A callback's call to step() while the step runs does nothing, and a
    // callback that starts a play or jumps to a frame ends the step: the
    // rest of the old play's frame is not stepped or reported.
    void step(float delta) override;

private:
    // Gives each timeline its node in the tree under `target`.
    static void findNodes(const std::vector<Timeline*>& timelines, Node* target);
    // Makes `frameIndex` current and steps every timeline there.
    void stepTimelinesTo(int frameIndex);
    // Jumps every timeline to `frameIndex` (no frames passed).
    void gotoTimelinesFrame(int frameIndex);
    void startPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    // `past`: the time the step went past the end frame. Each answers
    // whether the step covered the new loop to its end frame too and played
    // it there, `past` then being the time beyond that end.
    bool reachedLastFrame(double& past);
    bool carryIntoLoop(double& past);

    Vector<Timeline*> _timelines;
    std::map<std::string, AnimationInfo> _animationInfos;
    std::function<void(Frame*)> _frameEventListener;
    std::function<void()> _lastFrameListener;
    float _timeSpeed = 1;
    float _time = 0;
    int _duration = 0;
    int _startFrame = 0;
    int _endFrame = 0;
    int _currentFrame = 0;
    bool _playing = false;
    bool _loop = false;
    bool _stepping = false;
    unsigned int _plays = 0;  // counts the plays and jumps: a step ends when it changes
};

}  // namespace veng
