// The root of the UI widgets: a node with a size, a hit test, and touch
// handling that claims the touches that land on it.
//
// Size and position are kept both in points and as a percent of the
// parent's size; the size type and position type say which one leads when
// updateSizeAndPosition fits the widget to a parent size. A widget whose
// size or position type is PERCENT takes its size or place from its
// parent's size as it joins the parent, as the percent (or the type) is
// set, and whenever the parent's content size changes (Node::parentResized).
// A widget in a layout tells the layout when its size or
// layout parameter changes, so the layout arranges it again. One widget at a
// time has the focus. A clone is a new widget of the source's own class
// carrying its properties (createCloneInstance, copyClonedState).
#pragma once

#include <functional>
#include <string>

#include "engine/2d/ProtectedNode.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/LayoutParameter.h"

namespace veng {

class EventListenerTouchOneByOne;
class Touch;
class Event;

namespace ui {

class Widget : public ProtectedNode {
public:
    enum class TouchEventType : int { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class PositionType : int { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType : int { ABSOLUTE = 0, PERCENT = 1 };
    enum class BrightStyle : int { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };
    enum class FocusDirection : int { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    // Where a widget's image comes from: a file, or a frame of the sprite frame cache.
    enum class TextureResType : int { LOCAL = 0, PLIST = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;

    // Public so that scripts' "new" can make one, as for Node.
    Widget();
    static Widget* create();
    ~Widget() override;
    bool init() override;
    std::string getDescription() const override;

    // The widget's size (the older name of setContentSize).
    virtual void setSize(const Size& size) { setContentSize(size); }
    const Size& getSize() const { return getContentSize(); }
    // The size asked for becomes the custom size; the content size follows
    // it unless the widget keeps its renderer's size.
    void setContentSize(const Size& size) override;
    const Size& getCustomSize() const { return _customSize; }
    virtual Size getLayoutSize() { return _contentSize; }
    // A plain widget draws nothing of its own: it is its own renderer.
    // Widgets that show an image answer that image's size.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }
    // An adapting widget is its renderer's size; one that does not keeps the
    // custom size: the size the script set last, or the renderer's size the
    // widget took last while it adapted, so a widget that stops adapting
    // keeps the size it shows. With nine-slice on, a widget does not adapt.
    // A widget sized by percent in a parent is that share of the parent's
    // size, whether or not it adapts.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }

    // Points or percent of the parent's size.
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return _positionPercent; }
    // Fits the widget to `parentSize`: whichever of points and percent
    // leads sets the other.
    virtual void updateSizeAndPosition(const Size& parentSize);
    // The same with the parent's size (the window's for a widget without one).
    virtual void updateSizeAndPosition();

    // The edges of the widget's rectangle in its parent's coordinates.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    // The anchor point in world coordinates.
    Vec2 getWorldPosition() const;

    virtual void setFlippedX(bool flipped) { _flippedX = flipped; }
    bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flipped) { _flippedY = flipped; }
    bool isFlippedY() const { return _flippedY; }
    void setBrightStyle(BrightStyle style) { _brightStyle = style; }
    BrightStyle getBrightStyle() const { return _brightStyle; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }
    // Retained while kept; null clears it.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const { return _layoutParameter; }
    void setUnifySizeEnabled(bool enabled) { _unifySize = enabled; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    void setLayoutComponentEnabled(bool enabled) { _layoutComponentEnabled = enabled; }
    bool isLayoutComponentEnabled() const { return _layoutComponentEnabled; }

    // A touch-enabled widget claims (and by default swallows) the touches
    // that begin on its visible area.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    void setHighlighted(bool highlighted) { _highlighted = highlighted; }
    bool isHighlighted() const { return _highlighted; }
    void setBright(bool bright) { _bright = bright; }
    bool isBright() const { return _bright; }

    // True when the world point lies in the widget's rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // True unless a clipping ancestor of the widget (a layout, or any node
    // that clips) leaves the world point out.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) {
        return isShownByClippingAncestors(worldPoint);
    }
    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;
    // A widget that joins a parent takes its size and place by percent.
    void setParent(Node* parent) override;

    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // The listeners of the touches the widget claims: each step reports its
    // touch event type. The widget's highlight follows the touch's moves, on
    // it or off it (a scrolling parent that takes the touch over
    // unhighlights it): a touch that ends highlighted reports ENDED, then a
    // click; one that moved off the widget or was taken over reports
    // CANCELED, and no click. A still finger's end tests no hit again, so a
    // widget that shrinks or moves under it is released (an end that moves
    // the touch on counts as a last move).
    // An empty callback removes the listener; a clone has none.
    void addTouchEventListener(const ccWidgetTouchCallback& callback) { _touchEventCallback = callback; }
    void addClickEventListener(const ccWidgetClickCallback& callback) { _clickEventCallback = callback; }

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // A widget that propagates hands each touch step to its widget
    // ancestors' interceptTouchEvent, so a scrolling parent sees touches its
    // children claimed. Null senders and touches are passed on as they are.
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    // Focus: at most one focused widget at a time.
    bool isFocused() const { return _focused; }
    void setFocused(bool focused);
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    bool isFocusEnabled() const { return _focusEnabled; }
    // The focused widget, or null.
    Widget* getCurrentFocusedWidget() const { return _focusedWidget; }
    // Moves the focus here (nothing when this widget has it already).
    void requestFocus();
    // The focus moves from `loseFocus` (the focused widget when that one has
    // none) to `getFocus`, and focus listeners hear of it.
    void dispatchFocusEvent(Widget* loseFocus, Widget* getFocus);
    virtual void onFocusChange(Widget* loseFocus, Widget* getFocus);
    // The focus-enabled sibling after `current` in child order (RIGHT, DOWN)
    // or before it (LEFT, UP); `current` itself at either end (in a
    // loop-focused layout, the sibling at the other end), this widget when
    // there is no current one.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    static void enableDpadNavigation(bool enabled) { _dpadNavigationEnabled = enabled; }
    static bool isDpadNavigationEnabled() { return _dpadNavigationEnabled; }

    // A new, autoreleased widget of this one's class with its properties.
    virtual Widget* clone();
    // Takes over `model`'s properties (classes with their own add theirs).
    virtual void copyClonedState(const Widget& model);

protected:
    // The steps of a claimed touch, after the positions are kept; widgets
    // with their own events add them here.
    virtual void pushDownEvent();
    virtual void moveEvent();
    // The touch ended on the widget, highlighted: a click (a release off
    // it, or one taken over, is a cancel).
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    // Calls a copy of a listener with this widget first (a listener may
    // replace itself); the widget stays alive until the frame ends, however
    // the listener drops it.
    template <class Callback, class... Args>
    void report(const Callback& callback, Args... args) {
        if (!callback) return;
        Callback held = callback;
        retain();
        held(this, args...);
        autorelease();
    }

    // Called after the size changed.
    virtual void onSizeChanged() {}
    void parentResized() override;
    // A new widget of this one's class, for clone.
    virtual Widget* createCloneInstance();
    // The parent's size, or the window's for a widget without a parent.
    Size parentSize() const;
    // Sets the content size without touching the custom size.
    void applyContentSize(const Size& size);
    // The renderer's size changed (a new image): an adapting widget takes it.
    void rendererSizeChanged();
    // Takes the renderer's size, as the custom size too.
    void adaptToRenderer();
    // Nine-slice stretches the image to the size set: switched on, the
    // widget stops adapting (and refuses to start) until it is switched off,
    // when it adapts again if it did before.
    void setScale9(bool enabled);

    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _enabled = true;
    bool _highlighted = false;
    bool _bright = true;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _propagateTouchEvents = true;
    bool _focused = false;
    bool _focusEnabled = true;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _ignoreSize = false;
    bool _scale9Enabled = false;
    bool _ignoreSizeBeforeScale9 = false;
    bool _unifySize = false;
    bool _layoutComponentEnabled = false;
    BrightStyle _brightStyle = BrightStyle::NONE;
    int _actionTag = 0;
    std::string _callbackName;
    std::string _callbackType;
    Size _customSize;
    SizeType _sizeType = SizeType::ABSOLUTE;
    Vec2 _sizePercent;
    PositionType _positionType = PositionType::ABSOLUTE;
    Vec2 _positionPercent;
    RefPtr<LayoutParameter> _layoutParameter;

private:
    friend class ChildTouch;
    friend class LayoutParameter;

    // The parent's size is now `parentSize`: whichever of size and place
    // is by percent follows it.
    void followParentSize(const Size& parentSize);
    bool sizedByPercent() const { return _sizeType == SizeType::PERCENT && _parent; }
    // The size the widget shows for its custom size `custom`.
    Size shownSizeFor(const Size& custom) const {
        return _ignoreSize && !sizedByPercent() ? getVirtualRendererSize() : custom;
    }
    void sizeByPercentOf(const Size& parentSize);
    void placeByPercentOf(const Size& parentSize);
    // The container arranges this widget again.
    void sizeChanged();
    void layoutParameterChanged();

    ccWidgetTouchCallback _touchEventCallback;
    ccWidgetClickCallback _clickEventCallback;
    RefPtr<EventListenerTouchOneByOne> _touchListener;
    // Whether a scrolling container up the chain has taken the widget's
    // touch over: the others there then leave it (ChildTouch.h).
    bool _touchTakenOver = false;
    // The parent is a layout, which hears of this widget's changes.
    bool _parentIsLayout = false;
    static Widget* _focusedWidget;  // not retained: a widget clears it when it goes
    static bool _dpadNavigationEnabled;
};

}  // namespace ui
}  // namespace veng
