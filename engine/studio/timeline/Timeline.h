// A timeline of the studio's timeline animation: the keyframes of one
// property of one node, in frame-index order, with the action tag that ties
// it to a node of an editor file.
//
// The timeline holds its frames; its node and its timeline action only
// watch (a weak pointer): the action holds the timeline, and the node holds
// the action while it runs it.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakPointer.h"

namespace veng {

class ActionTimeline;
class Frame;
class Node;

class Timeline : public Ref {
public:
    static Timeline* create();

    Timeline();
    ~Timeline() override;

    // A timeline with the same action tag and clones of the frames, on no
    // node and in no action; autoreleased.
    virtual Timeline* clone();

    // Adds the frame after the frames of an index up to its own.
    virtual void addFrame(Frame* frame);
    // Inserts the frame at a position of the list (clamped to the list).
    virtual void insertFrame(Frame* frame, int index);
    virtual void removeFrame(Frame* frame);
    const Vector<Frame*>& getFrames() const { return _frames; }

    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // The node the frames change; the frames follow it.
    virtual void setNode(Node* node);
    Node* getNode() const;

    void setActionTimeline(ActionTimeline* action);
    ActionTimeline* getActionTimeline() const;

    // Jumps to the frame: the keyframe in force there is entered afresh,
    // the frames passed on the way are not. Between two keyframes, the one
    // in force tweens to the frame's place between them (Frame::apply).
    virtual void gotoFrame(int frameIndex);
    // Moves on to the frame: entering the keyframe in force there when it
    // changed, and every frame passed on the way that asks to be entered
    // when passed (event frames); then, as gotoFrame, the keyframe in force
    // tweens to the frame's place.
    virtual void stepToFrame(int frameIndex);

private:
    // The position of the last frame whose index is at most `frameIndex`;
    // -1 before the first.
    int keyFrameAt(int frameIndex) const;
    void enter(int keyIndex, int frameIndex);
    // The keyframe in force moves the node to the frame's place between it
    // and the keyframe it was entered with as the next.
    void tweenTo(int frameIndex);

    Vector<Frame*> _frames;
    int _actionTag = 0;
    WeakPointer<Node> _node;
    WeakPointer<Ref> _actionTimeline;
    Frame* _currentKeyFrame = nullptr;  // one of _frames, or null
    // Where the keyframe in force stands, and the frames from it to the
    // next keyframe as it was entered (none: nothing to tween to).
    double _keyFrameIndex = 0;
    double _framesToNext = 0;
    int _lastFrameIndex = -1;
};

}  // namespace veng
