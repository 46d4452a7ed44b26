// Listeners: what the EventDispatcher calls for each kind of event. Empty
// callbacks are allowed and skipped.
//
// A listener made with `new` has no kind until its init() runs (init sets
// the kind and the listener ID the dispatcher routes by); create() does
// both. A listener without a kind is kept when registered but never called.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"

namespace veng {

class EventDispatcher;
class Node;
namespace ui {
class Widget;
}

// What a listener made by a script reports to the script engine through
// dispatchHandlerEvent, by handler kind.
// Kind 36.
struct AccelerationEventArgs {
    Acceleration* acceleration;
    Event* event;
};

// Kinds 38 and 39.
struct KeyboardEventArgs {
    int keyCode;
    Event* event;
};

// Kinds 40 to 43.
struct TouchEventArgs {
    Touch* touch;
    Event* event;
};

// Kinds 44 to 47.
struct TouchesEventArgs {
    std::vector<Touch*> touches;
    Event* event;
};

// Kinds 48 to 51.
struct MouseEventArgs {
    Event* event;
};

class EventListener : public Ref {
public:
    enum class Type : int {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        MOUSE = 4,
        ACCELERATION = 5,
        FOCUS = 6,
        GAME_CONTROLLER = 7,
        CUSTOM = 8,
    };

    // A listener is called only when it is enabled, not paused, registered,
    // and (for scene-graph ones) its node is running.
    virtual bool checkAvailable() { return true; }
    virtual EventListener* clone() { return nullptr; }

    Type getType() const { return _type; }
    const std::string& getListenerID() const { return _listenerID; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    bool isRegistered() const { return _isRegistered; }
    int getFixedPriority() const { return _fixedPriority; }
    void setFixedPriority(int priority) { _fixedPriority = priority; }
    Node* getAssociatedNode() const { return _node; }
    void setAssociatedNode(Node* node) { _node = node; }

    // Called by the dispatcher for events of this listener's kind.
    virtual void onEvent(Event* event) {
        if (_onEvent) _onEvent(event);
    }

protected:
    EventListener() = default;
    bool init(Type type, const std::string& listenerID, std::function<void(Event*)> callback) {
        _type = type;
        _listenerID = listenerID;
        _onEvent = std::move(callback);
        return true;
    }

    std::function<void(Event*)> _onEvent;

private:
    Type _type = Type::UNKNOWN;
    std::string _listenerID;
    bool _isEnabled = true;
    bool _paused = false;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;

    // Its dispatcher's, while registered: the dispatcher's listeners and its
    // node's listeners there, each chained in registration order.
    friend class EventDispatcher;
    struct Link {
        EventListener* previous = nullptr;
        EventListener* next = nullptr;
    };
    const EventDispatcher* _dispatcher = nullptr;
    Link _inDispatcher;
    Link _ofNode;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;
    static EventListenerTouchOneByOne* create();

    EventListenerTouchOneByOne() = default;
    bool init();

    // onTouchBegan claims the touch by answering true; the other callbacks
    // are then called for that touch.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    bool checkAvailable() override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() override;

    // Touches claimed by onTouchBegan, held: a claim a paused or removed
    // listener never saw end is not taken for a later touch's, and is
    // cancelled as the next touch begins.
    std::vector<RefPtr<Touch>> _claimedTouches;

private:
    bool _needSwallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;
    static EventListenerTouchAllAtOnce* create();

    EventListenerTouchAllAtOnce() = default;
    bool init();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;
};

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;
    static EventListenerMouse* create();

    EventListenerMouse() = default;
    bool init();

    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

    EventListenerMouse* clone() override;
};

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;
    static EventListenerKeyboard* create();

    EventListenerKeyboard() = default;
    bool init();

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

    EventListenerKeyboard* clone() override;
};

class EventListenerCustom : public EventListener {
public:
    // Called for every EventCustom of that name.
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    EventListenerCustom() = default;
    bool init(const std::string& eventName, const std::function<void(EventCustom*)>& callback);

    EventListenerCustom* clone() override;

private:
    std::function<void(EventCustom*)> _onCustomEvent;
};

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;
    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

    EventListenerAcceleration* clone() override;

private:
    std::function<void(Acceleration*, Event*)> _onAccelerationEvent;
};

class EventListenerFocus : public EventListener {
public:
    static const std::string LISTENER_ID;
    static EventListenerFocus* create();

    EventListenerFocus() = default;
    bool init();

    std::function<void(ui::Widget*, ui::Widget*)> onFocusChanged;

    EventListenerFocus* clone() override;
};

}  // namespace veng
