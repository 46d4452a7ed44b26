#include "engine/studio/timeline/Timeline.h"

#include <algorithm>

#include "engine/2d/Node.h"
#include "engine/base/RefPtr.h"
#include "engine/studio/timeline/ActionTimeline.h"
#include "engine/studio/timeline/Frame.h"

namespace veng {

Timeline* Timeline::create() {
    auto* timeline = new Timeline();
    timeline->autorelease();
    return timeline;
}

Timeline::Timeline() = default;

Timeline::~Timeline() {
    for (Frame* frame : _frames) frame->setTimeline(nullptr);
}

Timeline* Timeline::clone() {
    Timeline* copy = create();
    copy->_actionTag = _actionTag;
    for (Frame* frame : _frames) copy->addFrame(frame->clone());
    return copy;
}

void Timeline::addFrame(Frame* frame) {
    if (!frame) return;
    auto after = std::upper_bound(_frames.begin(), _frames.end(), frame->getFrameIndex(),
                                  [](unsigned int index, Frame* f) { return index < f->getFrameIndex(); });
    insertFrame(frame, static_cast<int>(after - _frames.begin()));
}

void Timeline::insertFrame(Frame* frame, int index) {
    if (!frame) return;
    const int size = static_cast<int>(_frames.size());
    _frames.insert(std::clamp(index, 0, size), frame);
    frame->setTimeline(this);
    frame->setNode(getNode());
}

void Timeline::removeFrame(Frame* frame) {
    if (!frame || !_frames.contains(frame)) return;
    if (frame == _currentKeyFrame) _currentKeyFrame = nullptr;
    frame->setTimeline(nullptr);
    frame->setNode(nullptr);
    _frames.eraseObject(frame);
}

void Timeline::setNode(Node* node) {
    _node = node;
    for (Frame* frame : _frames) frame->setNode(node);
}

Node* Timeline::getNode() const { return _node.get(); }

void Timeline::setActionTimeline(ActionTimeline* action) { _actionTimeline = action; }

ActionTimeline* Timeline::getActionTimeline() const {
    return static_cast<ActionTimeline*>(_actionTimeline.get());
}

int Timeline::keyFrameAt(int frameIndex) const {
    int found = -1;
    for (int i = 0; i < static_cast<int>(_frames.size()); ++i) {
        if (static_cast<long long>(_frames.at(i)->getFrameIndex()) > frameIndex) break;
        found = i;
    }
    return found;
}

void Timeline::enter(int keyIndex, int frameIndex) {
    Frame* frame = _frames.at(keyIndex);
    Frame* next = _frames.at(keyIndex + 1);
    _currentKeyFrame = frame;
    // A list put out of order by insertFrame may hold a next frame that
    // does not come later: nothing to tween to.
    _keyFrameIndex = frame->getFrameIndex();
    _framesToNext = next ? std::max(0.0, next->getFrameIndex() - _keyFrameIndex) : 0;
    // Held for the call: a script answering an event may remove the frame.
    const RefPtr<Frame> held(frame);
    frame->onEnter(next, frameIndex);
}

void Timeline::tweenTo(int frameIndex) {
    if (!_currentKeyFrame || !(_framesToNext > 0)) return;
    _currentKeyFrame->apply(static_cast<float>((frameIndex - _keyFrameIndex) / _framesToNext));
}

void Timeline::gotoFrame(int frameIndex) {
    _lastFrameIndex = frameIndex;
    const int key = keyFrameAt(frameIndex);
    if (key < 0) {
        _currentKeyFrame = nullptr;
        return;
    }
    enter(key, frameIndex);
    // Unless a script answering the entry moved the timeline elsewhere.
    if (_lastFrameIndex == frameIndex) tweenTo(frameIndex);
}

void Timeline::stepToFrame(int frameIndex) {
    const int key = keyFrameAt(frameIndex);
    // Frames passed on the way, before the one now in force. Copied: a
    // script answering an event may change the list.
    Vector<Frame*> passed;
    for (int i = 0; i < key; ++i) {
        Frame* frame = _frames.at(i);
        if (static_cast<long long>(frame->getFrameIndex()) > _lastFrameIndex && frame->isEnterWhenPassed())
            passed.pushBack(frame);
    }
    _lastFrameIndex = frameIndex;
    for (Frame* frame : passed) {
        if (_frames.contains(frame)) frame->onEnter(nullptr, frameIndex);
        // A script answering an event moved the timeline to another frame:
        // the rest of this step belongs to the play it left.
        if (_lastFrameIndex != frameIndex) return;
    }
    const int now = passed.empty() ? key : keyFrameAt(frameIndex);
    if (now < 0) {
        _currentKeyFrame = nullptr;
        return;
    }
    if (_frames.at(now) != _currentKeyFrame) enter(now, frameIndex);
    if (_lastFrameIndex == frameIndex) tweenTo(frameIndex);
}

}  // namespace veng
