#include "engine/ui/ChildTouch.h"

namespace veng {
namespace ui {

ChildTouch::Step ChildTouch::stepOf(Widget::TouchEventType type, Widget* sender, Touch* touch,
                                    const Vec2& axes) {
    if (!sender || !touch) return Step::NONE;
    if (type == Widget::TouchEventType::BEGAN) {
        _touch = touch;
        _takenOver = false;
        sender->_touchTakenOver = false;
        return Step::PRESS;
    }
    if (!is(touch)) return Step::NONE;
    // Another container up or down the chain took the touch over: this one
    // leaves it, and its end is a cancel here.
    const bool takenByAnother = !_takenOver && sender->_touchTakenOver;
    if (type == Widget::TouchEventType::MOVED) {
        if (takenByAnother) return Step::NONE;
        if (!_takenOver) {
            const Vec2 moved = touch->getLocation() - sender->getTouchBeganPosition();
            if (Vec2(moved.x * axes.x, moved.y * axes.y).length() <= kTakeOverDistance) return Step::NONE;
            _takenOver = true;
            sender->_touchTakenOver = true;
        }
        sender->setHighlighted(false);
        return Step::DRAG;
    }
    // One the container's own listener hears too ends there.
    if (sender->isSwallowTouches()) _touch = nullptr;
    return type == Widget::TouchEventType::ENDED && !takenByAnother ? Step::RELEASE : Step::CANCEL;
}

ChildTouch::Step ChildTouch::ownStep(Widget::TouchEventType type, Touch* touch) {
    if (is(touch)) {
        // The widget's touch, let through: its end ends the following.
        if (type == Widget::TouchEventType::ENDED || type == Widget::TouchEventType::CANCELED)
            _touch = nullptr;
        return Step::NONE;
    }
    switch (type) {
        case Widget::TouchEventType::BEGAN:
            _touch = nullptr;
            return Step::PRESS;
        case Widget::TouchEventType::MOVED:
            return Step::DRAG;
        case Widget::TouchEventType::ENDED:
            return Step::RELEASE;
        default:
            return Step::CANCEL;
    }
}

}  // namespace ui
}  // namespace veng
