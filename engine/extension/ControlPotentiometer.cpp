/*
 * Turns a circular drag into a value between two bounds and shows it as the progress timer's
 * percentage and the thumb's rotation. A press only records where the touch began and selects the
 * control. Each move then adds the angle swept since the last location, so the value never jumps
 * to the finger. Every change ends in setValue, which holds the value within its bounds, lays the
 * parts out and raises VALUE_CHANGED if it differs.
 */
#include "engine/extension/ControlPotentiometer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"

namespace veng {
namespace extension {

ControlPotentiometer::ControlPotentiometer() = default;

ControlPotentiometer::~ControlPotentiometer() = default;

ControlPotentiometer* ControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                   const char* thumbFile) {
    noteCall("ControlPotentiometer::create", backgroundFile, progressFile, thumbFile);
    return createInitialized<ControlPotentiometer>([&](ControlPotentiometer* p) {
        return p->initWithTrackSprite_ProgressTimer_ThumbSprite(
            spriteFromFile(backgroundFile), ProgressTimer::create(spriteFromFile(progressFile)),
            spriteFromFile(thumbFile));
    });
}

bool ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite,
                                                                         ProgressTimer* progressTimer,
                                                                         Sprite* thumbSprite) {
    if (!Control::init()) return false;
    placeByCentre();
    listenForTouches();
    // The range and value are assigned directly, not through the setters, so starting up raises no
    // VALUE_CHANGED.
    _minimumValue = 0;
    _maximumValue = 1;
    _value = 0;
    // The depths 0, 1 and 2 keep the track behind the progress timer and the thumb in front.
    showPart(_trackSprite, trackSprite);
    showPart(_progressTimer, progressTimer, 1);
    showPart(_thumbSprite, thumbSprite, 2);
    setContentSize(sizeOf(_trackSprite));
    needsLayout();
    return true;
}

std::string ControlPotentiometer::getDescription() const { return "ControlPotentiometer"; }

void ControlPotentiometer::setValue(float value) { takeValue(_value, value, _minimumValue, _maximumValue); }

void ControlPotentiometer::setMinimumValue(float minimumValue) {
    // Setting the value to itself holds it within the new range and redraws its share. With bounds
    // 0 to 1 and value 0, a minimum of 1 pushes the maximum to 2 and raises the value to 1. NaN
    // changes nothing.
    if (takeBound(_minimumValue, _maximumValue, minimumValue, true)) setValue(_value);
}

void ControlPotentiometer::setMaximumValue(float maximumValue) {
    if (takeBound(_maximumValue, _minimumValue, maximumValue, false)) setValue(_value);
}

void ControlPotentiometer::setProgressTimer(ProgressTimer* progressTimer) {
    if (showPart(_progressTimer, progressTimer, 1)) needsLayout();
}

void ControlPotentiometer::setThumbSprite(Sprite* sprite) {
    if (showPart(_thumbSprite, sprite, 2)) needsLayout();
}

void ControlPotentiometer::needsLayout() {
    const Vec2 middle = centre();
    centrePart(_trackSprite, middle.x, middle.y);
    centrePart(_progressTimer, middle.x, middle.y);
    centrePart(_thumbSprite, middle.x, middle.y);
    // A value of 0.25 between 0 and 1 gives 25 percent and a quarter turn of 90 degrees.
    const float share = shareOf(_value, _minimumValue, _maximumValue);
    if (_progressTimer) _progressTimer->setPercentage(share * 100);
    if (_thumbSprite) _thumbSprite->setRotation(share * 360);
}

bool ControlPotentiometer::isTouchInside(Touch* touch) {
    if (!touch) return false;
    // The active area is the circle that fits the shorter side: a 100 x 80 control answers within
    // 40 of its centre. The comparison is strict, so a control of zero size claims no touch.
    const float radius = std::min(_contentSize.width, _contentSize.height) / 2;
    Vec2 local;
    return seenPointToNodeSpace(touch->getLocation(), &local) &&
           distanceBetweenPointAndPoint(centre(), local) < radius;
}

void ControlPotentiometer::potentiometerBegan(Vec2 /*location*/) { setSelected(true); }

void ControlPotentiometer::potentiometerMoved(Vec2 location) {
    float angle = angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
        centre(), location, centre(), _previousLocation);
    // The shorter way round: a sweep across twelve o'clock is not a whole turn.
    if (angle > 180)
        angle -= 360;
    else if (angle < -180)
        angle += 360;
    // Recorded before setValue, whose VALUE_CHANGED handlers may run script. It also advances
    // while the value is held at a bound, so turning back takes effect at once.
    _previousLocation = location;
    // A full turn spans the whole range: 36 degrees clockwise on a range of 0 to 1 adds 0.1.
    setValue(_value + angle / 360 * (_maximumValue - _minimumValue));
}

void ControlPotentiometer::potentiometerEnded(Vec2 /*location*/) { setSelected(false); }

float ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
    Vec2 beginLineA, Vec2 endLineA, Vec2 beginLineB, Vec2 endLineB) {
    // Angles from twelve o'clock, clockwise.
    const float a = std::atan2(endLineA.x - beginLineA.x, endLineA.y - beginLineA.y);
    const float b = std::atan2(endLineB.x - beginLineB.x, endLineB.y - beginLineB.y);
    // Positive when line A lies clockwise of line B. Each angle runs from -180 to 180 and jumps at
    // six o'clock, so a move from 170 to -170 gives -340 here, which potentiometerMoved turns into
    // 20.
    return (a - b) * 180 / static_cast<float>(M_PI);
}

float ControlPotentiometer::distanceBetweenPointAndPoint(Vec2 point1, Vec2 point2) {
    return std::hypot(point2.x - point1.x, point2.y - point1.y);
}

void ControlPotentiometer::showTouch(TouchStep step, Touch* touch, bool /*inside*/) {
    if (step == TouchStep::Press) {
        // The first move is measured from this point; without it, the sweep would start from where
        // the previous touch left off.
        _previousLocation = getTouchLocation(touch);
        potentiometerBegan(_previousLocation);
    } else if (step != TouchStep::Move) {
        potentiometerEnded(getTouchLocation(touch));
    }
}

void ControlPotentiometer::moveValue(TouchStep step, Touch* touch, bool /*inside*/) {
    // Runs after the move's drag event, so handlers of that event still see the old value.
    if (step == TouchStep::Move) potentiometerMoved(getTouchLocation(touch));
}

}  // namespace extension
}  // namespace veng
