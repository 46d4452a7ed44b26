// A scrolling container's hold on the touch one of its widgets claimed (a
// scroll view's, a page view's): the widget keeps the touch until it moves
// kTakeOverDistance from where it began, counted along the axes the
// container scrolls; the container then takes it over for good, and the
// widget is unhighlighted at each move after, so its release is a cancel
// and clicks nothing. A tap stays the widget's.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Touch.h"
#include "engine/math/Vec2.h"

namespace veng {
namespace ui {

class Widget;

class ChildTouch {
public:
    // In points.
    static constexpr float kTakeOverDistance = 5;

    void began(Touch* touch) {
        _touch = touch;
        _takenOver = false;
    }
    // Whether `touch` is the one followed (a null one never is).
    bool is(const Touch* touch) const { return touch && touch == _touch.get(); }
    // A move of the followed touch, `axes` 1 where the container scrolls
    // and 0 elsewhere: whether the container has taken it over.
    bool moved(Widget* sender, Touch* touch, const Vec2& axes);
    void ended() { _touch = nullptr; }

private:
    RefPtr<Touch> _touch;  // held: compared with the touches that come
    bool _takenOver = false;
};

}  // namespace ui
}  // namespace veng
