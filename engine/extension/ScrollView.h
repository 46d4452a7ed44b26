// The extension's scroll view: a layer showing a window (the view size) onto
// one container node, which it moves (the content offset, kept between the
// minimum and maximum container offsets) and scales (the zoom scale, kept
// between the minimum and maximum scales). Its delegate hears of every
// offset and zoom change. The stand-in draws nothing, so clipping shows
// only in isNodeVisible and in touches (what the view clips away takes none
// there); an offset or zoom asked over a duration is applied at once.
//
// A touch that begins on the view drags the container along the direction,
// held within its ends. A release after the touch moved flicks it: the
// container goes on by the last move's distance each frame, slowing to 95%
// of it every frame, until that distance is 1 or less on both axes or the
// container meets an end. A bounceable view lets it pass an end by up to a
// fifth of the view's size, and then brings it back within its ends over
// 0.15 s. The delegate hears of every frame's move. A touch on the view
// stops the flick where it is. Leaving the stage ends the drag and the
// flick; a view that comes back on it with its container past an end brings
// it back.
#pragma once

#include <string>

#include "engine/2d/Layer.h"
#include "engine/actions/ActionTweenDelegate.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"

namespace veng {

class Event;
class EventListenerTouchOneByOne;
class Touch;

namespace extension {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void onScroll(ScrollView* /*view*/) {}
    virtual void onZoom(ScrollView* /*view*/) {}
};

class ScrollView : public Layer, public ActionTweenDelegate {
public:
    enum class Direction : int { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // Public so that scripts' "new" can make one.
    ScrollView();
    ~ScrollView() override;
    static ScrollView* create();
    // A null container gets a plain layer of the view's size.
    static ScrollView* create(Size size, Node* container = nullptr);
    bool init() override;
    virtual bool initWithViewSize(Size size, Node* container = nullptr);
    std::string getDescription() const override;

    // Replaces the container (a null one changes nothing); its offset is
    // kept within the limits. The container is a child of the view: one
    // the view refuses as a child (it has a parent, or would nest too deep)
    // is not taken, and the view keeps the one it had, off the view.
    void setContainer(Node* container);
    Node* getContainer() const { return _container; }
    void setViewSize(Size size);
    Size getViewSize() const { return _viewSize; }

    void setContentOffset(Vec2 offset, bool animated = false);
    Vec2 getContentOffset() const;
    void setContentOffsetInDuration(Vec2 offset, float duration);
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    float getZoomScale() const;
    void setZoomScaleInDuration(float scale, float duration);
    void setMinScale(float scale) { _minScale = scale; }
    void setMaxScale(float scale) { _maxScale = scale; }
    // The offsets between which the container is kept: the maximum (0, 0),
    // the minimum the view size less the scaled container size (never above
    // the maximum).
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Whether the node's box meets the view, both in world coordinates.
    bool isNodeVisible(Node* node) const;

    // The container's scheduled work and actions (nothing for null).
    void pause(Ref* sender);
    void resume(Ref* sender);
    void updateInset() {}
    // An ActionTween on the view drives its zoom scale under the key "zoomScale".
    void updateTweenAction(float value, const std::string& key) override;

    void setTouchEnabled(bool enabled) { _touchEnabled = enabled; }
    bool isTouchEnabled() const { return _touchEnabled; }
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    bool hasVisibleParents() const;

    // A delegate that is also a Ref is retained while it is installed, so
    // the view never calls one that is gone.
    void setDelegate(ScrollViewDelegate* delegate);
    ScrollViewDelegate* getDelegate() const { return _delegate; }

protected:
    // Sets the offset, kept within the limits, and tells of the move.
    void moveContainer(Vec2 offset);
    // Sets the offset as given and tells of the move.
    void placeContainer(Vec2 offset);
    // The offset kept within the limits.
    Vec2 withinLimits(Vec2 offset) const;
    // Tells the delegate (and a table view itself) that the offset moved.
    virtual void didScroll();
    // Tells the delegate that the zoom scale changed.
    virtual void didZoom();

    // The view's touch: claimed when it begins inside the visible view;
    // moving drags the container along the direction.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // The flick runs only on the stage.
    void startStageWork() override;
    void stopStageWork() override;
    // Clipping to its bounds, the view shows only what lies in its area.
    bool clipsAway(const Vec2& worldPoint) const override;

    RefPtr<Node> _container;
    Size _viewSize;
    Direction _direction = Direction::BOTH;
    float _minScale = 1;
    float _maxScale = 1;
    bool _touchEnabled = true;
    bool _dragging = false;
    bool _touchMoved = false;
    bool _bounceable = true;
    bool _clippingToBounds = true;
    ScrollViewDelegate* _delegate = nullptr;
    RefPtr<Ref> _delegateKeeper;  // the delegate when it is a Ref
    RefPtr<EventListenerTouchOneByOne> _touchListener;
    Vec2 _touchPoint;  // where the claimed touch was last, in world coordinates

private:
    // The flick's frames (scheduled only while it runs): coasting, then, for
    // a container left past an end, the way back.
    void scheduleFlick();
    void stopFlick();
    void flickStep(float dt);
    void coastStep();
    void returnStep(float dt);
    // Brings a container placed at `from`, past an end, back within its
    // ends; false when `from` is within them.
    bool startReturn(Vec2 from);

    Vec2 _scrollDistance;  // the touch's last move along the direction; the flick's speed per frame
    bool _returning = false;
    float _returnElapsed = 0;
    Vec2 _returnFrom;
};

}  // namespace extension
}  // namespace veng
