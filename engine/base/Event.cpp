/*
 * Keeps a mouse event's cursor points as the view gave them, converting to GL on request.
 */
#include "engine/base/Event.h"

#include "engine/base/ViewCoordinates.h"

namespace veng {

void EventMouse::setCursorPosition(float x, float y) {
    // The first placing sets all three points alike, so getDelta starts at zero.
    _prevPoint = _pointSet ? _point : Vec2(x, y);
    if (!_pointSet) _startPoint = Vec2(x, y);
    _point = Vec2(x, y);
    _pointSet = true;
}

Vec2 EventMouse::getPreviousLocation() const { return convertViewToGL(_prevPoint); }

Vec2 EventMouse::getStartLocation() const { return convertViewToGL(_startPoint); }

Vec2 EventMouse::getLocation() const { return convertViewToGL(_point); }

}  // namespace veng
