// A scrolling container's hold on the touch one of its widgets claimed (a
// scroll view's, a page view's): the widget keeps the touch until it moves
// kTakeOverDistance from where it began, counted along the axes the
// container scrolls; the container then takes it over for good, and the
// widget is unhighlighted at each move after, so its release is a cancel
// and clicks nothing. A tap stays the widget's.
//
// Scrolling containers inside one another each follow the touch, as the
// widget passes each step up the chain, innermost first: the first whose
// axes the move follows past the distance takes it over, and the others
// leave it from then on (their end of it is a cancel). So a sideways swipe
// on an item of a vertical list in a page view turns the page, and a
// vertical drag on it scrolls the list.
//
// A widget that lets its touches through has them heard by the container's
// own listener too: that listener leaves the touch followed here alone, and
// its end ends the following.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"
#include "engine/math/Vec2.h"
#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

class ChildTouch {
public:
    // In points.
    static constexpr float kTakeOverDistance = 5;

    // What a step of a widget's touch asks of the container.
    enum class Step { NONE, PRESS, DRAG, RELEASE, CANCEL };
    // A step of a widget's touch (interceptTouchEvent), `axes` 1 where the
    // container scrolls and 0 elsewhere: the press of a touch it follows
    // from then on, a move it has taken over, or the end.
    Step stepOf(Widget::TouchEventType type, Widget* sender, Touch* touch, const Vec2& axes);

    // A step the container's own listener hears, which follows the same
    // way: the press or end of a touch of its own (a widget's whose end
    // never came is over once another begins), a move of any touch but the
    // one followed here. The followed touch's end ends the following.
    Step ownStep(Widget::TouchEventType type, Touch* touch);
    // Whether `touch` is the one followed (a null one never is).
    bool is(const Touch* touch) const { return touch && touch == _touch.get(); }
    void forget() { _touch = nullptr; }

private:
    RefPtr<Touch> _touch;  // held: compared with the touches that come
    bool _takenOver = false;
};

}  // namespace ui
}  // namespace veng
