// The base of the extension's controls: a layer that is enabled, selected
// and highlighted, with the state those give, and that reports its events
// to the installed script engine as control script events carrying the
// event mask, so the Lua handlers filed per event bit are called.
#pragma once

#include "engine/2d/Layer.h"

namespace veng {

class Touch;

namespace extension {

class Control : public Layer {
public:
    enum class EventType : int {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8
    };
    enum class State : int { NORMAL = 1 << 0, HIGH_LIGHTED = 1 << 1, DISABLED = 1 << 2, SELECTED = 1 << 3 };

    // Public so that scripts' "new" can make one.
    Control();
    static Control* create();
    bool init() override;
    std::string getDescription() const override;

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return _highlighted; }
    State getState() const { return _state; }

    // The script engine hears one control event with the whole mask.
    virtual void sendActionsForControlEvents(EventType controlEvents);
    // The touch's location in this control's space (zero for a null touch).
    virtual Vec2 getTouchLocation(Touch* touch);
    virtual bool isTouchInside(Touch* touch);
    bool hasVisibleParents() const;
    virtual void needsLayout() {}

protected:
    // The state the flags give: disabled, else highlighted, else selected,
    // else normal.
    void updateState();

    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
    State _state = State::NORMAL;
};

}  // namespace extension
}  // namespace veng
