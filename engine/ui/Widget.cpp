/*
 * Gives a node a size and place in points or percent, touch handling, focus and cloning. Size
 * changes end in applyContentSize, which stores the shown size and tells a parent layout when it
 * differs. _customSize holds the size asked for, while shownSizeFor decides whether that or the
 * renderer's size is shown. A touch passes from the listener made in setTouchEnabled to the
 * onTouch methods, then to the widget ancestors, and last to the event methods that call the
 * listeners. Focus is one static pointer shared by the widgets, kept in step with each widget's
 * own flag by setFocused.
 */
#include "engine/ui/Widget.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/director/Director.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"
#include "engine/ui/Layout.h"

namespace veng {
namespace ui {

Widget* Widget::_focusedWidget = nullptr;
bool Widget::_dpadNavigationEnabled = false;

// With a centred anchor the position names the middle: a 40 wide widget at x 100 spans 80 to 120.
Widget::Widget() { _anchorPoint = Vec2(0.5f, 0.5f); }

Widget::~Widget() {
    // The static pointer holds no reference, so it would dangle if the focused widget went without
    // clearing it.
    if (_focusedWidget == this) _focusedWidget = nullptr;
    if (_layoutParameter) _layoutParameter->removeHolder(this);
    // The touch listener's handlers capture this widget as a plain pointer, so the listener has to
    // leave the dispatcher before the widget is gone. In a destructor the call reaches Widget's
    // own version, not an override.
    setTouchEnabled(false);
}

Widget* Widget::create() {
    auto* widget = new (std::nothrow) Widget();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Widget::init() { return ProtectedNode::init(); }

std::string Widget::getDescription() const { return "Widget"; }

void Widget::setContentSize(const Size& size) {
    _customSize = size;
    const Size parent = _parent ? _parent->getContentSize() : Size();
    // The percent follows the points, so a 50 by 20 widget in a 200 by 100 parent gets 0.25 and
    // 0.2. A parent without area would mean dividing by zero, so the former percent is kept.
    if (parent.width > 0 && parent.height > 0)
        _sizePercent = Vec2(size.width / parent.width, size.height / parent.height);
    applyContentSize(shownSizeFor(size));
}

void Widget::applyContentSize(const Size& size) {
    // Compared before the base setter overwrites _contentSize. onSizeChanged runs either way, but
    // the layout hears only of a real change, so setting a size the widget already has does not
    // start another arrangement.
    const bool changed = !size.equals(_contentSize);
    ProtectedNode::setContentSize(size);
    onSizeChanged();
    if (changed) sizeChanged();
}

void Widget::sizeChanged() {
    // The plain cast relies on _parentIsLayout, which setParent works out with a dynamic_cast each
    // time the parent changes.
    if (_parentIsLayout && _parent) static_cast<Layout*>(_parent)->childPlacementChanged(this);
}

void Widget::parentResized() {
    if (_parent) followParentSize(_parent->getContentSize());
}

void Widget::setParent(Node* parent) {
    ProtectedNode::setParent(parent);
    // A null parent casts to null, so leaving a parent clears the flag too.
    _parentIsLayout = dynamic_cast<Layout*>(_parent) != nullptr;
    // Joined (not only named): its handlers have not run yet.
    if (!_parent || !isListedUnder(this, _parent)) return;
    // Percent values are resolved before the layout is told, so it arranges the widget by its
    // final size.
    followParentSize(_parent->getContentSize());
    if (_parentIsLayout) static_cast<Layout*>(_parent)->childJoined(this);
}

void Widget::followParentSize(const Size& parentSize) {
    if (_sizeType == SizeType::PERCENT) sizeByPercentOf(parentSize);
    if (_positionType == PositionType::PERCENT) placeByPercentOf(parentSize);
}

void Widget::sizeByPercentOf(const Size& parentSize) {
    // For a parent of 400 by 200, percents of 0.5 and 0.25 give 200 by 50. The result is kept as
    // the custom size, so a later switch to points starts from it.
    _customSize = Size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
    applyContentSize(shownSizeFor(_customSize));
}

void Widget::placeByPercentOf(const Size& parentSize) {
    setPosition(Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y));
}

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    LayoutParameter* const kept = _layoutParameter;
    if (parameter != kept) {
        // The old parameter forgets this widget while _layoutParameter still holds it; the
        // assignment below may release its last reference.
        if (kept) kept->removeHolder(this);
        if (parameter) parameter->addHolder(this);
        _layoutParameter = parameter;
    }
    // Runs for the same parameter as well, so setting it again after editing it makes the layout
    // arrange the widget anew.
    layoutParameterChanged();
}

void Widget::layoutParameterChanged() {
    if (_parentIsLayout && _parent) static_cast<Layout*>(_parent)->childPlacementChanged(this);
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    // Under nine-slice a request to adapt is refused. A request not to adapt is also remembered,
    // so switching nine-slice off later does not bring adapting back.
    if (_scale9Enabled) {
        if (ignore) return;
        _ignoreSizeBeforeScale9 = false;
    }
    _ignoreSize = ignore;
    if (ignore && !sizedByPercent())
        adaptToRenderer();
    else
        applyContentSize(_customSize);
}

void Widget::rendererSizeChanged() {
    if (_ignoreSize && !sizedByPercent()) adaptToRenderer();
}

void Widget::adaptToRenderer() {
    // Keeping the renderer's size as the custom size lets a widget that stops adapting stay as
    // large as it was.
    _customSize = getVirtualRendererSize();
    applyContentSize(_customSize);
}

void Widget::setScale9(bool enabled) {
    // Enabling twice would otherwise store the already cleared _ignoreSize as the state to go back
    // to.
    if (enabled == _scale9Enabled) return;
    if (enabled) {
        const bool ignoredBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _ignoreSizeBeforeScale9 = ignoredBefore;
        _scale9Enabled = true;
    } else {
        // The flag must drop first: while it is set, ignoreContentAdaptWithSize refuses to turn
        // adapting on.
        _scale9Enabled = false;
        ignoreContentAdaptWithSize(_ignoreSizeBeforeScale9);
    }
}

Size Widget::parentSize() const {
    if (_parent) return _parent->getContentSize();
    return Director::getInstance()->getWinSize();
}

void Widget::setSizeType(SizeType type) {
    _sizeType = type;
    // Applies the percent already stored. Going back to ABSOLUTE leaves the present size as it is.
    if (type == SizeType::PERCENT) setSizePercent(_sizePercent);
}

void Widget::setPositionType(PositionType type) {
    _positionType = type;
    if (type == PositionType::PERCENT) setPositionPercent(_positionPercent);
}

void Widget::setSizePercent(const Vec2& percent) {
    _sizePercent = percent;
    // Without a parent the percent is only stored, and setParent applies it when the widget joins
    // one.
    if (_sizeType == SizeType::PERCENT && _parent) sizeByPercentOf(_parent->getContentSize());
}

void Widget::setPositionPercent(const Vec2& percent) {
    _positionPercent = percent;
    if (_positionType == PositionType::PERCENT && _parent) placeByPercentOf(_parent->getContentSize());
}

// Goes through the virtual overload, so a class that overrides the sized version is served by
// both.
void Widget::updateSizeAndPosition() { updateSizeAndPosition(parentSize()); }

void Widget::updateSizeAndPosition(const Size& parentSize) {
    // Guards the divisions below. For a parent without area the percents of a widget led by points
    // become zero, unlike in setContentSize, which keeps them.
    const bool hasArea = parentSize.width > 0 && parentSize.height > 0;
    if (_sizeType == SizeType::PERCENT) {
        _customSize = Size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
    } else if (hasArea) {
        // Points lead here: a custom size of 50 by 30 in a parent of 200 by 100 gives 0.25 and
        // 0.3.
        _sizePercent = Vec2(_customSize.width / parentSize.width, _customSize.height / parentSize.height);
    } else {
        _sizePercent = Vec2::ZERO;
    }
    // shownSizeFor looks at the real parent, not at the size passed in: an adapting widget with no
    // parent shows its renderer's size even when its type is PERCENT.
    applyContentSize(shownSizeFor(_customSize));

    if (_positionType == PositionType::PERCENT) {
        placeByPercentOf(parentSize);
    } else if (hasArea) {
        _positionPercent = Vec2(_position.x / parentSize.width, _position.y / parentSize.height);
    } else {
        _positionPercent = Vec2::ZERO;
    }
}

// Only position, anchor and content size count; scale and rotation play no part in the four
// boundaries.
float Widget::getLeftBoundary() const { return _position.x - _anchorPoint.x * _contentSize.width; }

float Widget::getBottomBoundary() const { return _position.y - _anchorPoint.y * _contentSize.height; }

float Widget::getRightBoundary() const { return getLeftBoundary() + _contentSize.width; }

float Widget::getTopBoundary() const { return getBottomBoundary() + _contentSize.height; }

Vec2 Widget::getWorldPosition() const {
    return convertToWorldSpace(
        Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height));
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // By default a step climbs widget by widget with the original sender, until it meets one that
    // does not propagate or has no widget parent. An override can act on the step and decide
    // whether it goes further.
    if (_propagateTouchEvents) propagateTouchEvent(type, sender, touch);
}

void Widget::setFocused(bool focused) {
    _focused = focused;
    if (focused)
        _focusedWidget = this;
    else if (_focusedWidget == this)
        _focusedWidget = nullptr;
}

void Widget::requestFocus() {
    if (_focusedWidget == this) return;
    dispatchFocusEvent(_focusedWidget, this);
}

void Widget::dispatchFocusEvent(Widget* loseFocus, Widget* getFocus) {
    // A widget named as losing the focus without having it is replaced by the real holder, so the
    // holder's flag is cleared. A null one stays null.
    if (loseFocus && !loseFocus->isFocused()) loseFocus = _focusedWidget;
    if (getFocus == loseFocus) return;
    // The event holds both widgets: either may go while listeners run.
    EventFocus event(loseFocus, getFocus);
    // The focus has already moved when the dispatcher's listeners run, so they see the new state.
    onFocusChange(loseFocus, getFocus);
    if (EventDispatcher* dispatcher = getEventDispatcher()) dispatcher->dispatchEvent(&event);
}

void Widget::onFocusChange(Widget* loseFocus, Widget* getFocus) {
    if (loseFocus) loseFocus->setFocused(false);
    if (getFocus) getFocus->setFocused(true);
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (!current) return this;
    Node* parent = current->getParent();
    if (!parent) return current;
    std::vector<Widget*> candidates;
    for (Node* child : parent->getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        // The current widget is listed even when it is disabled or not focus-enabled, because its
        // place is where the search starts.
        if (widget && (widget == current || (widget->isFocusEnabled() && widget->isEnabled())))
            candidates.push_back(widget);
    }
    const auto at = std::find(candidates.begin(), candidates.end(), current);
    // Reached when the parent does not list the current widget among getChildren; the focus then
    // stays put.
    if (at == candidates.end()) return current;
    const bool forward = direction == FocusDirection::RIGHT || direction == FocusDirection::DOWN;
    // Past an end of a loop-focused layout the search comes round to its
    // other end: the focus stays inside.
    auto* layout = dynamic_cast<Layout*>(parent);
    const bool loops = layout && layout->isLoopFocus();
    // With siblings A, B and C and the focus on C, RIGHT gives A in a looping layout and C
    // elsewhere. With B disabled, RIGHT from A gives C.
    if (forward) return at + 1 != candidates.end() ? *(at + 1) : loops ? candidates.front() : current;
    return at != candidates.begin() ? *(at - 1) : loops ? candidates.back() : current;
}

Widget* Widget::createCloneInstance() { return Widget::create(); }

Widget* Widget::clone() {
    Widget* copy = createCloneInstance();
    // Virtual calls do the work: createCloneInstance picks the class, and copyClonedState lets
    // each class add its own state to the base's.
    if (copy) copy->copyClonedState(*this);
    return copy;
}

void Widget::copyClonedState(const Widget& model) {
    setName(model.getName());
    setTag(model.getTag());
    setVisible(model.isVisible());
    setAnchorPoint(model.getAnchorPoint());
    setPosition(model.getPosition());
    setLocalZOrder(model.getLocalZOrder());
    setScaleX(model.getScaleX());
    setScaleY(model.getScaleY());
    setRotation(model.getRotation());
    // The size and place rules are written straight to the fields, since their setters would
    // recompute sizes from a half-copied state. Then applyContentSize takes the size the model
    // shows, without asking the copy's renderer.
    _ignoreSize = model._ignoreSize;
    _scale9Enabled = model._scale9Enabled;
    _ignoreSizeBeforeScale9 = model._ignoreSizeBeforeScale9;
    _sizeType = model._sizeType;
    _sizePercent = model._sizePercent;
    _positionType = model._positionType;
    _positionPercent = model._positionPercent;
    _customSize = model._customSize;
    applyContentSize(model._contentSize);
    setTouchEnabled(model._touchEnabled);
    setSwallowTouches(model._swallowTouches);
    _enabled = model._enabled;
    _highlighted = model._highlighted;
    _bright = model._bright;
    _brightStyle = model._brightStyle;
    _propagateTouchEvents = model._propagateTouchEvents;
    _focusEnabled = model._focusEnabled;
    _flippedX = model._flippedX;
    _flippedY = model._flippedY;
    _unifySize = model._unifySize;
    _layoutComponentEnabled = model._layoutComponentEnabled;
    _actionTag = model._actionTag;
    _callbackName = model._callbackName;
    _callbackType = model._callbackType;
    LayoutParameter* parameter = model._layoutParameter;
    // The copy gets its own parameter, so editing one widget's margins or alignment object does
    // not reach the other.
    setLayoutParameter(parameter ? parameter->clone() : nullptr);
}

void Widget::setTouchEnabled(bool enabled) {
    // Repeated calls stop here, so a widget never registers a second listener.
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (enabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        // setSwallowTouches reaches only a listener that exists, so a choice made before touch was
        // enabled is handed over here.
        _touchListener->setSwallowTouches(_swallowTouches);
        // Listeners of the widget or of its parents may drop it while a step
        // runs: it stays alive until the frame ends.
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
            retain();
            const bool claimed = onTouchBegan(touch, event);
            autorelease();
            return claimed;
        };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) {
            retain();
            onTouchMoved(touch, event);
            autorelease();
        };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) {
            retain();
            onTouchEnded(touch, event);
            autorelease();
        };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) {
            retain();
            onTouchCancelled(touch, event);
            autorelease();
        };
        if (dispatcher) dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else if (_touchListener) {
        if (dispatcher) dispatcher->removeEventListener(_touchListener);
        _touchListener = nullptr;
    }
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // The rectangle starts at the widget's own origin, whatever its anchor.
    return isSeenPointInRect(worldPoint, Rect(0, 0, _contentSize.width, _contentSize.height));
}

Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(getParent()); }

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // Cleared first, so a refused touch leaves the widget unhighlighted.
    _highlighted = false;
    const Vec2 location = touch->getLocation();
    if (!_enabled || !isVisibleWithAncestors() || !hitTest(location) ||
        !isClippingParentContainsPoint(location))
        return false;
    // Past the checks the touch is claimed. The ancestors hear of it before the widget's own
    // listener does.
    _touchBeganPosition = location;
    _highlighted = true;
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    _touchMovePosition = touch->getLocation();
    // Decided before the step is propagated, so an ancestor that takes the touch over can clear
    // the highlight afterwards and have it stay cleared for this step. A finger that comes back
    // onto the widget lights it again.
    _highlighted = hitTest(_touchMovePosition);
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    _touchEndPosition = touch->getLocation();
    // The highlight the moves left stands (a parent that took the touch over
    // has left the widget unhighlighted): a widget that shrinks or moves
    // under a still finger is still the one released. Only an end that moved
    // the touch on counts as a last move there. A highlighted release is one
    // the widget ends (and a click).
    if (_touchEndPosition != touch->getPreviousLocation())
        _highlighted = _highlighted && hitTest(_touchEndPosition);
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after propagation, so an ancestor that clears the highlight while handling ENDED turns
    // the release into a cancel. The flag is then reset before the listeners run, and they find
    // the widget unhighlighted.
    const bool highlighted = _highlighted;
    _highlighted = false;
    if (highlighted)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    // No hit test here: a cancelled touch never becomes a click, even with the finger still on the
    // widget.
    _highlighted = false;
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    cancelUpEvent();
}

void Widget::pushDownEvent() { report(_touchEventCallback, TouchEventType::BEGAN); }

void Widget::moveEvent() { report(_touchEventCallback, TouchEventType::MOVED); }

void Widget::releaseUpEvent() {
    // Listeners get ENDED before the click. report keeps the widget alive until the frame ends, so
    // the click callback can still be read if the first listener drops the widget.
    report(_touchEventCallback, TouchEventType::ENDED);
    report(_clickEventCallback);
}

void Widget::cancelUpEvent() { report(_touchEventCallback, TouchEventType::CANCELED); }

}  // namespace ui

// The focus event holds its widgets (engine/base/Event.h).
EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetLoseFocus(widgetLoseFocus), _widgetGetFocus(widgetGetFocus) {}

// Defaulted here, where Widget is a complete type, so the held references can be released.
EventFocus::~EventFocus() = default;

}  // namespace veng
