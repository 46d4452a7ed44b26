// The root of the UI widgets: a node with a size, a hit test, and touch
// handling that claims the touches that land on it.
#pragma once

#include "engine/2d/ProtectedNode.h"

namespace veng {

class EventListenerTouchOneByOne;
class Touch;
class Event;

namespace ui {

class Widget : public ProtectedNode {
public:
    enum class TouchEventType : int { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };

    static Widget* create();
    ~Widget() override;
    bool init() override;
    std::string getDescription() const override;

    // The widget's size (the older name of setContentSize).
    virtual void setSize(const Size& size) { setContentSize(size); }
    const Size& getSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;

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
    // True unless a clipping layout above the widget leaves the point out:
    // the nearest clipping ancestor must contain it, and so on upward.
    bool isClippingParentContainsPoint(const Vec2& worldPoint);
    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;

    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Widget();
    // Called after the size changed.
    virtual void onSizeChanged() {}
    bool isAncestorsVisible() const;

    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _enabled = true;
    bool _highlighted = false;
    bool _bright = true;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;

private:
    EventListenerTouchOneByOne* _touchListener = nullptr;  // retained
};

}  // namespace ui
}  // namespace veng
