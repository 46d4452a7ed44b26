// One touch (here: the left mouse button). Locations in view are in design
// units with the origin top left; getLocation converts to GL coordinates.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"

namespace veng {

class Touch : public Ref {
public:
    enum class DispatchMode : int { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

    Touch() = default;

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const;
    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // The first call also sets the start location.
    void setTouchInfo(int id, float x, float y);
    int getID() const { return _id; }
    float getCurrentForce() const { return 0.0f; }
    float getMaxForce() const { return 0.0f; }

private:
    friend class EventDispatcher;

    int _id = 0;
    // Whether its end or cancel has been dispatched since its beginning
    // last was, heard or not: a listener whose began callback saw it end
    // answers after the end, and a claim made then would never be given
    // up; a claim on it after its end is one whose end its listener missed.
    bool _ended = false;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

}  // namespace veng
