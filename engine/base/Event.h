// Events delivered by the EventDispatcher.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Vec2.h"

namespace veng {

class Node;
class Touch;
namespace ui {
class Widget;
}

class Event : public Ref {
public:
    enum class Type : int {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        GAME_CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type) : _type(type) {}

    Type getType() const { return _type; }
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    // The node of the listener now being called (scene-graph listeners), else null.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }
    void resetStopped() { _isStopped = false; }

private:
    Type _type;
    bool _isStopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode : int { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3 };

    EventTouch() : Event(Type::TOUCH) {}

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;  // borrowed for the dispatch
};

class EventMouse : public Event {
public:
    enum class MouseEventType : int {
        MOUSE_NONE = 0,
        MOUSE_DOWN = 1,
        MOUSE_UP = 2,
        MOUSE_MOVE = 3,
        MOUSE_SCROLL = 4,
    };
    enum MouseButton : int { BUTTON_UNSET = -1, BUTTON_LEFT = 0, BUTTON_RIGHT = 1, BUTTON_MIDDLE = 2 };

    explicit EventMouse(MouseEventType mouseEventCode)
        : Event(Type::MOUSE), _mouseEventType(mouseEventCode) {}

    MouseEventType getMouseEventType() const { return _mouseEventType; }
    void setMouseEventType(MouseEventType type) { _mouseEventType = type; }
    // The cursor in GL coordinates (design units, origin bottom left).
    void setCursorPosition(float x, float y);
    float getCursorX() const { return _point.x; }
    float getCursorY() const { return _point.y; }
    // The cursor in view coordinates (origin top left); mouse users turn it
    // back into GL coordinates with Director::convertToGL.
    Vec2 getLocationInView() const { return getLocation(); }
    Vec2 getLocation() const;
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getPreviousLocation() const;
    // Where the cursor was first placed on this event.
    Vec2 getStartLocationInView() const { return _startPoint; }
    Vec2 getStartLocation() const;
    Vec2 getDelta() const { return _point - _prevPoint; }
    void setMouseButton(int button) { _mouseButton = button; }
    int getMouseButton() const { return _mouseButton; }
    void setScrollData(float scrollX, float scrollY) {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float getScrollX() const { return _scrollX; }
    float getScrollY() const { return _scrollY; }

private:
    MouseEventType _mouseEventType;
    int _mouseButton = BUTTON_UNSET;
    Vec2 _point;
    Vec2 _prevPoint;
    Vec2 _startPoint;
    bool _pointSet = false;
    float _scrollX = 0;
    float _scrollY = 0;
};

class EventKeyboard : public Event {
public:
    // Key codes are GLFW's (printable keys are their ASCII upper-case codes).
    using KeyCode = int;

    EventKeyboard(KeyCode keyCode, bool isPressed)
        : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

    const std::string& getEventName() const { return _eventName; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    std::string _eventName;
    void* _userData = nullptr;
};

// The focus moving from one widget to another; either may be null. The
// event holds both widgets while it lives: a listener may let go of one that
// the listeners after it are still handed. Widgets are the ui layer's, so
// the constructor and destructor are defined there (engine/ui/Widget.cpp).
class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);
    ~EventFocus() override;
    EventFocus(const EventFocus&) = delete;
    EventFocus& operator=(const EventFocus&) = delete;

    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus.get(); }
    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus.get(); }

private:
    // Held while the event lives. Made and destroyed only where the widget
    // class is complete (engine/ui/Widget.cpp), so the holds count.
    RefPtr<ui::Widget> _widgetLoseFocus;
    RefPtr<ui::Widget> _widgetGetFocus;
};

struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

    const Acceleration& getAcceleration() const { return _acc; }

private:
    Acceleration _acc;
};

}  // namespace veng
