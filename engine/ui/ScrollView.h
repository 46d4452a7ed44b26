// A clipping layout whose inner container scrolls. Children added to the
// scroll view go into the inner container, placed in its coordinates; the
// container's position is the scroll offset.
//
// Vertically the container's y runs from (view height - container height),
// its top shown, to 0, its bottom shown; the vertical percent runs from 0
// (top) to 100 (bottom). Horizontally x runs from 0 (left shown) to
// (view width - container width) (right shown), percent 0 to 100.
//
// Scrolls (scrollTo*) move the container over the given time; jumps
// (jumpTo*) move it at once. A touch on the view drags the container in the
// view's direction(s): within its range, or with bounce on past its ends at
// half the finger's pace, coming back (bouncing) once let go. Let go while
// moving, with inertia on, the container goes on in the drag's direction,
// slowing to a stop within its range (with bounce on it stops at an end it
// passes, and comes back). A touch a child widget claimed drags the
// container once the view takes it over (ChildTouch.h): a drag on a button
// scrolls and clicks nothing, a tap clicks. Scrolling views inside one
// another share such a touch: the innermost that the move follows takes it.
//
// Each move of the container is reported as scrolling; a move that brings
// it to an end from within its range as that end's event; a bounce back as
// the bounce event of each end it comes back from. The view steps its
// moves in the frames (update) only while one runs or a touch holds it.
#pragma once

#include <deque>
#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/ui/ChildTouch.h"
#include "engine/ui/Layout.h"

namespace veng {
namespace ui {

class ScrollView : public Layout {
    friend class ScrollViewContainer;

public:
    enum class Direction : int { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType : int {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    // Public so that scripts' "new" can make one (without a container until
    // init).
    ScrollView();
    static ScrollView* create();
    static Ref* createInstance();
    ~ScrollView() override;
    bool init() override;
    std::string getDescription() const override;
    void update(float delta) override;

    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    // Null only for a scroll view that was never initialised.
    Layout* getInnerContainer() const { return _innerContainer.get(); }
    // Never smaller than the view; the position is kept within its range.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const Vec2& percent);

    void scrollToTop(float time, bool attenuated);
    void scrollToBottom(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToTopLeft(float time, bool attenuated);
    void scrollToTopRight(float time, bool attenuated);
    void scrollToBottomLeft(float time, bool attenuated);
    void scrollToBottomRight(float time, bool attenuated);
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated);

    // An empty callback removes the listener.
    virtual void addEventListener(const ccScrollViewCallback& callback) {
        _scrollViewEventCallback = callback;
    }

    bool isAutoScrolling() const { return _autoScrolling; }
    // Where the running (or last) scroll ends, as the container's position.
    const Vec2& getAutoScrollDestination() const { return _autoScrollDestination; }

    // The drag: the view's own touches, and those of the widgets in it.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    // Child operations reach the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void copyClonedState(const Widget& model) override;

    // The view's children are its inner container's, which has a layout
    // type of its own: the view's type places nothing.
    void doLayout() override { _doLayoutDirty = false; }

protected:
    // Told once a child has left the inner container, by whatever path:
    // views that keep records of the container's children drop theirs.
    virtual void containerChildLeft(Node* /*child*/) {}
    // Told when a widget in the inner container was resized or its layout
    // parameter changed.
    virtual void containerChildChanged(Widget* /*child*/) {}
    // On the stage the view steps a move under way; off it, no touch holds it.
    void startStageWork() override;
    void stopStageWork() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;

private:
    float minContainerY() const;
    float minContainerX() const;
    Vec2 clampToRange(const Vec2& position) const;
    Vec2 percentPosition(const Vec2& percent) const;
    void moveContainer(const Vec2& position);
    // A move of a scroll or jump, reported to the listener.
    void scrollContainer(const Vec2& position);
    // A move to `destination` (within the range, unless it carries on a
    // drag) over `time`, at once when there is none.
    void startAutoScroll(const Vec2& destination, float time, bool attenuated, bool carried = false);
    // A step of the touch that drags the view, its own or a widget's.
    void follow(ChildTouch::Step step, Touch* touch);
    // The frames step the view while a move runs or a touch holds it.
    void keepStepping();
    void stepAutoScroll(float delta);

    // A touch holds the container (the view's own, or a child's), drags it
    // and lets it go.
    void pressed();
    void dragged(Touch* touch);
    void released(Touch* touch);
    // The touch's last move in the view's space, along its direction(s).
    Vec2 touchMove(Touch* touch) const;
    Vec2 alongDirection(const Vec2& move) const;
    void noteMove(const Vec2& move);
    // Starts the container back into its range when it lies past an end
    // (bounce on), and reports each end it comes back from.
    bool startBounceBack();
    // Carries the container on after a quick drag (inertia on).
    void startInertia();

    // A child of this view, held: a script may take it off the view, which
    // still scrolls it.
    RefPtr<Layout> _innerContainer;
    Direction _direction = Direction::VERTICAL;
    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;

    bool _autoScrolling = false;
    bool _autoScrollAttenuated = false;
    float _autoScrollDuration = 0;
    float _autoScrollElapsed = 0;
    Vec2 _autoScrollStart;
    Vec2 _autoScrollDestination;
    // The running move carries on a drag: its destination may lie past an
    // end, where it stops.
    bool _autoScrollCarried = false;

    // A touch holds the container.
    bool _pressed = false;
    // The child's touch the view follows (its own listener, hearing it too
    // when the child lets it through, leaves it alone).
    ChildTouch _childTouch;
    // The touch's latest moves, each with the frames' time since the one
    // before, for the speed it is let go at.
    struct Move {
        Vec2 by;
        float after;
    };
    std::deque<Move> _recentMoves;
    float _sinceLastMove = 0;
    Vector<Node*> _noChildren;  // what a view without a container reports

protected:
    ccScrollViewCallback _scrollViewEventCallback;
};

}  // namespace ui
}  // namespace veng
