// The base of the extension's controls: a layer that is enabled, selected
// and highlighted, with the state those give, and that reports its events
// to the installed script engine as control script events carrying the
// event mask, so the Lua handlers filed per event bit are called.
//
// The kinds answer the pointer (a plain control, whose size is the window's,
// and the colour pickers claim nothing). Once initialised a kind listens for
// touches (one at a time, swallowing those it claims) and claims one that
// begins inside it while it is enabled and shown, its ancestors too, where
// no clipping ancestor cuts it away. It raises
// TOUCH_DOWN at the press; DRAG_INSIDE or DRAG_OUTSIDE at each move, or
// DRAG_ENTER and DRAG_EXIT at the move that crosses its edge; TOUCH_UP_INSIDE
// or TOUCH_UP_OUTSIDE at the release; TOUCH_CANCEL when the touch is
// cancelled. Each kind shows the touch before the event is raised (a button
// lights up while it is inside) and moves its value after it, raising
// VALUE_CHANGED when the value changed. A control that is disabled or
// leaves the stage while it follows a touch lets go of it quietly: nothing
// more is raised for that touch.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/2d/Layer.h"
#include "engine/base/EventListener.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"
#include "engine/base/Turns.h"

namespace veng {

class Sprite;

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

    // Disabling lets go of the touch the control follows.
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
    // Whether the touch lies on the control: its content rectangle here.
    virtual bool isTouchInside(Touch* touch);
    bool hasVisibleParents() const;
    virtual void needsLayout() {}

protected:
    // What a followed touch does, step by step.
    enum class TouchStep { Press, Move, Release, Cancel };

    // The state the flags give: disabled, else highlighted, else selected,
    // else normal.
    void updateState();

    // Starts listening for touches (once, however often it is called): a
    // kind's initialiser does.
    void listenForTouches();
    // Positions the control by its centre, as the kinds are.
    void placeByCentre();
    // The listener's callbacks: claim, follow and end the touch, raising
    // the events above around the kind's two steps below.
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    // The kind's part in a step of its touch. showTouch runs before the
    // step's event and changes only what the control shows; it runs no
    // script (Cancel also comes when the control lets go of the touch
    // quietly). moveValue runs after the event, unless its handlers let go
    // of the touch (disabling or removing the control) or began another
    // step of it, and moves the value (never on Cancel).
    // `inside` tells whether the touch lies on the control.
    virtual void showTouch(TouchStep /*step*/, Touch* /*touch*/, bool /*inside*/) {}
    virtual void moveValue(TouchStep /*step*/, Touch* /*touch*/, bool /*inside*/) {}
    // Whether the control follows `touch` now.
    bool follows(const Touch* touch) const { return touch && _followed == touch; }
    // Stops following the touch, showing nothing: it comes back, if any.
    // Begins a step, so one under way knows it has been overtaken.
    RefPtr<Touch> forgetTouch();
    // Ends the touch followed, if any, with no event: forgets it and shows
    // it cancelled.
    void letGoOfTouch();
    // The stage work of a control: it follows no touch off the stage.
    void stopStageWork() override;

    // A sprite of the image file, or none (a missing or unreadable file, no name).
    static Sprite* spriteFromFile(const char* file);
    // The value kinds' rules. A value is held within its bounds; setting it
    // lays the control out, and raises VALUE_CHANGED when it changed.
    template <class V>
    void takeValue(V& value, V given, V low, V high) {
        if (std::isnan(given)) return;
        given = std::max(low, std::min(given, high));
        const bool changed = given != value;
        value = given;
        needsLayout();
        if (changed) sendActionsForControlEvents(EventType::VALUE_CHANGED);
    }
    // Sets the lower (or upper) bound; the other goes one past it where they
    // would meet or cross. False, and nothing set, for NaN.
    template <class V>
    static bool takeBound(V& bound, V& other, V given, bool lower) {
        if (std::isnan(given)) return false;
        bound = given;
        if (lower ? other <= bound : other >= bound) other = lower ? bound + 1 : bound - 1;
        return true;
    }
    // Where `value` lies from `low` to `high`, 0 to 1 (0 for a range that
    // is empty or has no end).
    static float shareOf(float value, float low, float high);
    // Centres a part, if any, on (x, y).
    static void centrePart(Node* part, float x, float y);
    // A part's size: zero for none.
    static Size sizeOf(const Node* part) { return part ? part->getContentSize() : Size::ZERO; }
    // Shows `part` in `slot` as the control's child at `z`: the part there
    // leaves the control first, and the new one is recorded as it joins,
    // before its handlers run. One the control refuses as a child (it has
    // a parent, the depth bound) is none. False, and nothing shown, when
    // the leaving part's handlers put it back or showed another meanwhile.
    template <class T>
    bool showPart(RefPtr<T>& slot, T* part, int z = 0) {
        if (part && part == slot && isListedUnder(part, this)) return true;
        // The leaving part's handlers may let go of the control or the new part.
        const RefPtr<Control> hold(this);
        const RefPtr<T> incoming(part);
        if (!tookOffShown(this, slot, true, [&slot] { return slot.get(); })) return false;
        slot = nullptr;
        if (part)
            addRecorded(this, part, [&] { addChild(part, z); }, [&] { slot = part; });
        return true;
    }

    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
    State _state = State::NORMAL;

private:
    RefPtr<EventListenerTouchOneByOne> _touchListener;
    RefPtr<Touch> _followed;    // the touch the control claimed, until it ends
    bool _touchInside = false;  // whether the followed touch was last on the control
    Turns _touchSteps;          // so a step knows that a handler began another
};

}  // namespace extension
}  // namespace veng
