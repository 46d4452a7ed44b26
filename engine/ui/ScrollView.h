// A clipping layout whose inner container scrolls. Children added to the
// scroll view go into the inner container, placed in its coordinates; the
// container's position is the scroll offset.
//
// Vertically the container's y runs from (view height - container height),
// its top shown, to 0, its bottom shown; the vertical percent runs from 0
// (top) to 100 (bottom). Horizontally x runs from 0 (left shown) to
// (view width - container width) (right shown), percent 0 to 100.
//
// Scrolls (scrollTo*) move the container over the given time, stepped by
// update() each frame; jumps (jumpTo*) move it at once. Each move of a scroll
// or jump is reported as scrolling, and a move that reaches an edge of the
// container as that edge's event. Inertia and bounce are kept as settings:
// the stand-in does not drag.
#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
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

protected:
    // Told once a child has left the inner container, by whatever path:
    // views that keep records of the container's children drop theirs.
    virtual void containerChildLeft(Node* /*child*/) {}
    // On the stage the view steps its scrolls every frame.
    void startStageWork() override { scheduleUpdate(); }
    void stopStageWork() override { unscheduleUpdate(); }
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
    void startAutoScroll(const Vec2& destination, float time, bool attenuated);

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
    Vector<Node*> _noChildren;  // what a view without a container reports

protected:
    ccScrollViewCallback _scrollViewEventCallback;
};

}  // namespace ui
}  // namespace veng
