#include "engine/ui/ChildTouch.h"

#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

bool ChildTouch::moved(Widget* sender, Touch* touch, const Vec2& axes) {
    if (!_takenOver) {
        const Vec2 moved = touch->getLocation() - sender->getTouchBeganPosition();
        _takenOver = Vec2(moved.x * axes.x, moved.y * axes.y).length() > kTakeOverDistance;
    }
    if (_takenOver) sender->setHighlighted(false);
    return _takenOver;
}

}  // namespace ui
}  // namespace veng
