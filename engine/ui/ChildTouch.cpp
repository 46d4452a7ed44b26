#include "engine/ui/ChildTouch.h"

namespace veng {
namespace ui {

ChildTouch::Step ChildTouch::stepOf(Widget::TouchEventType type, Widget* sender, Touch* touch,
                                    const Vec2& axes) {
    if (!sender || !touch) return Step::NONE;
    if (type == Widget::TouchEventType::BEGAN) {
        _touch = touch;
        _takenOver = false;
        return Step::PRESS;
    }
    if (!is(touch)) return Step::NONE;
    if (type == Widget::TouchEventType::MOVED) {
        if (!_takenOver) {
            const Vec2 moved = touch->getLocation() - sender->getTouchBeganPosition();
            _takenOver = Vec2(moved.x * axes.x, moved.y * axes.y).length() > kTakeOverDistance;
        }
        if (!_takenOver) return Step::NONE;
        sender->setHighlighted(false);
        return Step::DRAG;
    }
    // One the container's own listener hears too ends there.
    if (sender->isSwallowTouches()) _touch = nullptr;
    return type == Widget::TouchEventType::ENDED ? Step::RELEASE : Step::CANCEL;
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
