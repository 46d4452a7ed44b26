#include "engine/base/Event.h"

#include "engine/base/Director.h"

namespace veng {

void EventMouse::setCursorPosition(float x, float y) {
    _prevPoint = _pointSet ? _point : Vec2(x, y);
    _point = Vec2(x, y);
    _pointSet = true;
}

Vec2 EventMouse::getLocation() const {
    return Director::getInstance()->convertToGL(_point);
}

}  // namespace veng
