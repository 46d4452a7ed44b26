/*
 * Builds the listeners of each event kind and turns a generic Event into a typed handler call.
 * Each init() gives the base class a kind, a listener ID and, except for touches, a lambda that
 * casts the event and calls the handler kept on the listener. Those lambdas capture this, so
 * clone() goes through create() to get a fresh one and hands over the handlers, leaving _onEvent
 * uncopied. Handlers are looked up as the event arrives, so the public ones may be set or replaced
 * after create().
 */
#include "engine/base/EventListener.h"

namespace veng {

// Custom listeners put their event name in the same ID field, so a custom event given one of these
// strings would share its ID with that built-in kind.
const std::string EventListenerTouchOneByOne::LISTENER_ID = "__veng_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__veng_touch_all_at_once";
const std::string EventListenerMouse::LISTENER_ID = "__veng_mouse";
const std::string EventListenerKeyboard::LISTENER_ID = "__veng_keyboard";
const std::string EventListenerAcceleration::LISTENER_ID = "__veng_acceleration";
const std::string EventListenerFocus::LISTENER_ID = "__veng_focus";

namespace {

// new + init + autorelease, the shape of every create().
template <class L, class... A>
L* made(A&&... args) {
    auto* listener = new L();
    // init() is not virtual: the call binds to L's own version, which hides the protected one of
    // EventListener. Its result can be dropped, as the base init() it ends in returns true in
    // every case.
    listener->init(std::forward<A>(args)...);
    listener->autorelease();
    return listener;
}

}  // namespace

// ---- one by one ----

bool EventListenerTouchOneByOne::init() {
    // Touch events are routed by the dispatcher itself (claiming needs the
    // per-touch state), so no generic callback.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return made<EventListenerTouchOneByOne>();
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* copy = create();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // The handlers and the swallow flag carry over; claimed touches, priority, node and the
    // enabled and paused states do not, so the copy has a new listener's defaults there.
    copy->_needSwallow = _needSwallow;
    return copy;
}

// ---- all at once ----

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return made<EventListenerTouchAllAtOnce>();
}

// One handler of the four is enough: with only onTouchesEnded set this is true, while a one-by-one
// listener with only onTouchEnded set is unavailable, as that kind needs onTouchBegan.
bool EventListenerTouchAllAtOnce::checkAvailable() {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* copy = create();
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

// ---- mouse ----

bool EventListenerMouse::init() {
    return EventListener::init(Type::MOUSE, LISTENER_ID, [this](Event* event) {
        // The cast is unchecked: it relies on this listener being handed EventMouse events only.
        auto* mouse = static_cast<EventMouse*>(event);
        switch (mouse->getMouseEventType()) {
            case EventMouse::MouseEventType::MOUSE_DOWN:
                if (onMouseDown) onMouseDown(mouse);
                break;
            case EventMouse::MouseEventType::MOUSE_UP:
                if (onMouseUp) onMouseUp(mouse);
                break;
            case EventMouse::MouseEventType::MOUSE_MOVE:
                if (onMouseMove) onMouseMove(mouse);
                break;
            case EventMouse::MouseEventType::MOUSE_SCROLL:
                if (onMouseScroll) onMouseScroll(mouse);
                break;
            default:
                break;
        }
    });
}

EventListenerMouse* EventListenerMouse::create() { return made<EventListenerMouse>(); }

EventListenerMouse* EventListenerMouse::clone() {
    auto* copy = create();
    copy->onMouseDown = onMouseDown;
    copy->onMouseUp = onMouseUp;
    copy->onMouseMove = onMouseMove;
    copy->onMouseScroll = onMouseScroll;
    return copy;
}

// ---- keyboard ----

bool EventListenerKeyboard::init() {
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, [this](Event* event) {
        auto* key = static_cast<EventKeyboard*>(event);
        // A press stays in this branch even when onKeyPressed is empty: it then does nothing and
        // does not fall through to onKeyReleased.
        if (key->isPressed()) {
            if (onKeyPressed) onKeyPressed(key->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(key->getKeyCode(), event);
        }
    });
}

EventListenerKeyboard* EventListenerKeyboard::create() { return made<EventListenerKeyboard>(); }

EventListenerKeyboard* EventListenerKeyboard::clone() {
    auto* copy = create();
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

// ---- custom ----

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    return made<EventListenerCustom>(eventName, callback);
}

bool EventListenerCustom::init(const std::string& eventName,
                               const std::function<void(EventCustom*)>& callback) {
    _onCustomEvent = callback;
    return EventListener::init(Type::CUSTOM, eventName, [this](Event* event) {
        if (_onCustomEvent) _onCustomEvent(static_cast<EventCustom*>(event));
    });
}

// Passes on the stored callback, not the _onEvent wrapper, whose captured this would lead back to
// the original. The listener ID is the event name, so the copy listens for the same event.
EventListenerCustom* EventListenerCustom::clone() { return create(getListenerID(), _onCustomEvent); }

// ---- acceleration ----

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback) {
    return made<EventListenerAcceleration>(callback);
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    _onAccelerationEvent = callback;
    return EventListener::init(Type::ACCELERATION, LISTENER_ID, [this](Event* event) {
        if (!_onAccelerationEvent) return;
        // The callback gets its own copy: it may not keep the event's.
        Acceleration acc = static_cast<EventAcceleration*>(event)->getAcceleration();
        // acc lives in this call's frame, so the pointer is good only until the callback returns.
        _onAccelerationEvent(&acc, event);
    });
}

EventListenerAcceleration* EventListenerAcceleration::clone() { return create(_onAccelerationEvent); }

// ---- focus ----

bool EventListenerFocus::init() {
    return EventListener::init(Type::FOCUS, LISTENER_ID, [this](Event* event) {
        auto* focus = static_cast<EventFocus*>(event);
        // A copy: the callback may replace itself while it runs.
        auto callback = onFocusChanged;
        // The widget losing the focus comes first, the one getting it second.
        if (callback) callback(focus->getWidgetLoseFocus(), focus->getWidgetGetFocus());
    });
}

EventListenerFocus* EventListenerFocus::create() { return made<EventListenerFocus>(); }

EventListenerFocus* EventListenerFocus::clone() {
    auto* copy = create();
    copy->onFocusChanged = onFocusChanged;
    return copy;
}

}  // namespace veng
