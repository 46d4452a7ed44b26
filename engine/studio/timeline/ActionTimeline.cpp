#include "engine/studio/timeline/ActionTimeline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/CheckedNarrowing.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScopedValue.h"
#include "engine/studio/timeline/Frame.h"

namespace veng {

namespace {

// What a frame's time may fall short of it and still count as that frame,
// so that sums of frame times land on their frame.
constexpr float kFrameAllowance = 1e-3f;

// The most frames a float time tells apart: past them its frames are lost
// to rounding.
constexpr double kFramesAFloatTells = 16777216.0;

// The nodes of the tree under `root`, `root` included, that carry an action
// tag: the first of each tag met going down, a node before its children.
// A list of the nodes still to visit rather than recursion.
std::unordered_map<int, Node*> nodesByActionTag(Node* root) {
    std::unordered_map<int, Node*> found;
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (auto* data = dynamic_cast<ActionTimelineData*>(node->getUserObject()))
            found.emplace(data->getActionTag(), node);
        const std::vector<Node*>& children = node->getChildren().data();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (*child) pending.push_back(*child);
    }
    return found;
}

}  // namespace

ActionTimelineData* ActionTimelineData::create(int actionTag) {
    auto* data = new ActionTimelineData();
    data->init(actionTag);
    data->autorelease();
    return data;
}

bool ActionTimelineData::init(int actionTag) {
    _actionTag = actionTag;
    return true;
}

ActionTimeline* ActionTimeline::create() {
    auto* action = new ActionTimeline();
    action->init();
    action->autorelease();
    return action;
}

ActionTimeline::~ActionTimeline() = default;

bool ActionTimeline::init() {
    _playing = false;
    _time = 0;
    _currentFrame = 0;
    return true;
}

void ActionTimeline::play(std::string name, bool loop) {
    auto found = _animationInfos.find(name);
    if (found == _animationInfos.end()) return;
    const AnimationInfo info = found->second;
    gotoFrameAndPlay(info.startIndex, info.endIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex) { gotoFrameAndPlay(startIndex, true); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) {
    gotoFrameAndPlay(startIndex, _duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
    startPlay(startIndex, endIndex, currentFrameIndex, loop);
}

void ActionTimeline::startPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
    _startFrame = startIndex;
    _endFrame = std::max(startIndex, endIndex);
    _currentFrame = std::clamp(currentFrameIndex, _startFrame, _endFrame);
    _time = _currentFrame * kFrameInterval;
    _loop = loop;
    _playing = true;
    ++_plays;
    gotoTimelinesFrame(_currentFrame);
}

void ActionTimeline::gotoFrameAndPause(int startIndex) {
    _startFrame = _currentFrame = startIndex;
    _time = _currentFrame * kFrameInterval;
    pause();
    ++_plays;
    gotoTimelinesFrame(_currentFrame);
}

void ActionTimeline::pause() { _playing = false; }

void ActionTimeline::resume() { _playing = true; }

void ActionTimeline::setCurrentFrame(int frameIndex) {
    if (frameIndex < _startFrame || frameIndex > _endFrame) return;
    _currentFrame = frameIndex;
    _time = _currentFrame * kFrameInterval;
}

void ActionTimeline::addTimeline(Timeline* timeline) {
    if (!timeline || _timelines.contains(timeline)) return;
    _timelines.pushBack(timeline);
    timeline->setActionTimeline(this);
    if (_target) findNodes({timeline}, _target);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
    if (!timeline || !_timelines.contains(timeline)) return;
    timeline->setActionTimeline(nullptr);
    _timelines.eraseObject(timeline);
}

void ActionTimeline::addAnimationInfo(const AnimationInfo& animationInfo) {
    _animationInfos[animationInfo.name] = animationInfo;
}

void ActionTimeline::removeAnimationInfo(std::string animationName) { _animationInfos.erase(animationName); }

bool ActionTimeline::IsAnimationInfoExists(const std::string& animationName) const {
    return _animationInfos.count(animationName) != 0;
}

AnimationInfo ActionTimeline::getAnimationInfo(const std::string& animationName) const {
    auto found = _animationInfos.find(animationName);
    return found == _animationInfos.end() ? AnimationInfo() : found->second;
}

void ActionTimeline::setFrameEventCallFunc(std::function<void(Frame*)> listener) {
    _frameEventListener = std::move(listener);
}

void ActionTimeline::clearFrameEventCallFunc() { _frameEventListener = nullptr; }

void ActionTimeline::setLastFrameCallFunc(std::function<void()> listener) {
    _lastFrameListener = std::move(listener);
}

void ActionTimeline::clearLastFrameCallFunc() { _lastFrameListener = nullptr; }

void ActionTimeline::emitFrameEvent(Frame* frame) {
    if (!_frameEventListener) return;
    // A copy: the callback may replace itself.
    auto listener = _frameEventListener;
    listener(frame);
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* copy = create();
    copy->_duration = _duration;
    copy->_timeSpeed = _timeSpeed;
    copy->_animationInfos = _animationInfos;
    for (Timeline* timeline : _timelines) copy->addTimeline(timeline->clone());
    return copy;
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (target) findNodes(_timelines.data(), target);
}

void ActionTimeline::findNodes(const std::vector<Timeline*>& timelines, Node* target) {
    const std::unordered_map<int, Node*> tagged = nodesByActionTag(target);
    for (Timeline* timeline : timelines) {
        auto found = tagged.find(timeline->getActionTag());
        if (found != tagged.end())
            timeline->setNode(found->second);
        else if (tagged.empty() && !timeline->getNode())
            timeline->setNode(target);
    }
}

void ActionTimeline::step(float delta) {
    if (!_playing || _stepping) return;
    // Held for the step: the callbacks run scripts, which may drop the action.
    const RefPtr<ActionTimeline> hold(this);
    const ScopedValue stepping(_stepping, true);
    const unsigned int play = _plays;
    // A speed or step from a script may be huge or not a number: the time
    // stays within a float's range, and an advance that is not a number
    // (an infinite speed times a zero step) leaves it where it was.
    const float advanced = saturated<float>(_time + delta * _timeSpeed);
    if (!std::isnan(advanced)) _time = advanced;
    // A time beyond the last frame an int counts plays that frame.
    const int frame = saturated<int>(std::floor(_time / kFrameInterval + kFrameAllowance));
    if (frame < _endFrame) {
        if (frame != _currentFrame) stepTimelinesTo(frame);
    } else {
        double past = static_cast<double>(_time) - static_cast<double>(_endFrame) * kFrameInterval;
        if (_currentFrame != _endFrame) stepTimelinesTo(_endFrame);
        // Every loop the step covers is played in turn, within what the
        // step's loops may run (LoopRuns).
        const LoopRuns runs;
        bool another = play == _plays;
        while (another) another = reachedLastFrame(past);
    }
}

bool ActionTimeline::reachedLastFrame(double& past) {
    const unsigned int play = _plays;
    if (_lastFrameListener) {
        auto listener = _lastFrameListener;
        listener();
    }
    if (!_playing) return false;  // paused by the callback
    if (!_loop) {
        _playing = false;
        _time = _endFrame * kFrameInterval;
        return false;
    }
    startPlay(_startFrame, _endFrame, _startFrame, true);
    return _plays == play + 1 && carryIntoLoop(past);
}

bool ActionTimeline::carryIntoLoop(double& past) {
    // Each loop takes exactly its frames' time, however many of them the
    // step covered: a loop the time covers to its end is played there, its
    // events raised, and what is left of the time past the end is the next
    // loop's; past the loops a step may run, the phase is kept. A loop of no
    // frames ends at every step, and a time too large for its frames to be
    // told apart carries nothing.
    const double frames = past / kFrameInterval;
    const double loop = static_cast<double>(_endFrame) - _startFrame;
    if (!(loop > 0 && frames > 0 && frames < kFramesAFloatTells)) return false;
    if (frames + kFrameAllowance >= loop && LoopRuns::countStart()) {
        const unsigned int play = _plays;
        past = (frames - loop) * kFrameInterval;
        _time = _endFrame * kFrameInterval;
        stepTimelinesTo(_endFrame);
        return play == _plays;
    }
    const double left = std::fmod(frames + kFrameAllowance, loop) - kFrameAllowance;
    if (!(left > 0)) return false;
    _time = saturated<float>((_startFrame + left) * kFrameInterval);
    const int frame = std::min(_startFrame + static_cast<int>(left + kFrameAllowance), _endFrame - 1);
    if (frame != _currentFrame) stepTimelinesTo(frame);
    return false;
}

void ActionTimeline::stepTimelinesTo(int frameIndex) {
    _currentFrame = frameIndex;
    // A copy: event callbacks may add or remove timelines.
    const Vector<Timeline*> timelines = _timelines;
    const unsigned int play = _plays;
    for (Timeline* timeline : timelines) {
        timeline->stepToFrame(frameIndex);
        if (play != _plays) return;
    }
}

void ActionTimeline::gotoTimelinesFrame(int frameIndex) {
    _currentFrame = frameIndex;
    const Vector<Timeline*> timelines = _timelines;
    for (Timeline* timeline : timelines) timeline->gotoFrame(frameIndex);
}

}  // namespace veng
