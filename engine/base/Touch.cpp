/*
 * Keeps a touch's points as the view gave them and converts them on reading.
 */
#include "engine/base/Touch.h"

#include "engine/base/ViewCoordinates.h"

namespace veng {

Vec2 Touch::getLocation() const { return convertViewToGL(_point); }

Vec2 Touch::getPreviousLocation() const { return convertViewToGL(_prevPoint); }

Vec2 Touch::getStartLocation() const { return convertViewToGL(_startPoint); }

Vec2 Touch::getDelta() const { return getLocation() - getPreviousLocation(); }

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    _prevPoint = _point;
    _point = Vec2(x, y);
    // On the first call the previous point is the new one too, so the first delta is zero, not a
    // jump from the origin.
    if (!_startPointCaptured) {
        _startPoint = _point;
        _prevPoint = _point;
        _startPointCaptured = true;
    }
}

}  // namespace veng
