/*
 * Steps a bounded value by taps and by held touches on two halves. showTouch keeps the held half
 * in _touchedPart and runs the schedule that steps it, while moveValue gives the single step of a
 * release. Both go through stepBy into setValueWithSendingEvent, the one place where the value is
 * clamped or wrapped and the event raised.
 */
#include "engine/extension/ControlStepper.h"

#include <algorithm>
#include <cmath>

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"
#include "engine/base/Scheduler.h"

namespace veng {
namespace extension {

namespace {
// Starting and stopping must use the same key, or the schedule would not be found again.
const char* const kAutorepeatKey = "__veng_stepper_autorepeat";
// A held half steps first after the delay, then at every interval.
constexpr float kAutorepeatDelay = 0.45f;
// A touch held for one second therefore repeats at about 0.45, 0.60, 0.75 and 0.90 s.
constexpr float kAutorepeatInterval = 0.15f;
}  // namespace

ControlStepper::ControlStepper() = default;

ControlStepper::~ControlStepper() = default;

ControlStepper* ControlStepper::create(Sprite* minusSprite, Sprite* plusSprite) {
    noteCall("ControlStepper::create", minusSprite, plusSprite);
    return createInitialized<ControlStepper>(
        [&](ControlStepper* s) { return s->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite); });
}

bool ControlStepper::initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite) {
    if (!Control::init()) return false;
    placeByCentre();
    listenForTouches();
    _value = 0;
    _minimumValue = 0;
    _maximumValue = 100;
    _stepValue = 1;
    _wraps = false;
    _continuous = true;
    showPart(_minusSprite, minusSprite);
    showPart(_plusSprite, plusSprite);
    takeSizeFromParts();
    return true;
}

std::string ControlStepper::getDescription() const { return "ControlStepper"; }

void ControlStepper::setValue(double value) { setValueWithSendingEvent(value, true); }

void ControlStepper::setValueWithSendingEvent(double value, bool send) {
    // NaN compares false with both bounds and would slip past the checks below into the value.
    if (std::isnan(value)) return;
    // Wrapping lands on the other bound and drops the excess: between 0 and 100, 98 plus a step of
    // 7 gives 0, not 5. A value exactly on a bound stays there.
    if (value < _minimumValue)
        value = _wraps ? _maximumValue : _minimumValue;
    else if (value > _maximumValue)
        value = _wraps ? _minimumValue : _maximumValue;
    // Compared after the bounds are applied, so a step against a bound without wrapping raises
    // nothing. The value is stored before the event, so handlers read the new one.
    const bool changed = value != _value;
    _value = value;
    if (changed && send) sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

// Setting the value again brings it within the new bounds. When the stepper wraps, a value left
// below a raised minimum goes to the maximum, and the event may be raised.
void ControlStepper::setMinimumValue(double minimumValue) {
    if (takeBound(_minimumValue, _maximumValue, minimumValue, true)) setValue(_value);
}

void ControlStepper::setMaximumValue(double maximumValue) {
    if (takeBound(_maximumValue, _minimumValue, maximumValue, false)) setValue(_value);
}

void ControlStepper::setMinusSprite(Sprite* sprite) {
    if (showPart(_minusSprite, sprite)) takeSizeFromParts();
}

void ControlStepper::setPlusSprite(Sprite* sprite) {
    if (showPart(_plusSprite, sprite)) takeSizeFromParts();
}

void ControlStepper::setMinusLabel(Label* label) {
    // Labels do not count towards the size, so a layout is enough.
    if (showPart(_minusLabel, label, 1)) needsLayout();
}

void ControlStepper::setPlusLabel(Label* label) {
    if (showPart(_plusLabel, label, 1)) needsLayout();
}

void ControlStepper::takeSizeFromParts() {
    const Size minus = sizeOf(_minusSprite), plus = sizeOf(_plusSprite);
    setContentSize(Size(minus.width + plus.width, std::max(minus.height, plus.height)));
    needsLayout();
}

void ControlStepper::needsLayout() {
    const float minusWidth = sizeOf(_minusSprite).width;
    const float middle = _contentSize.height / 2;
    // With a minus of 40 and a plus of 60, the centres lie at 20 and 70. Each label shares its
    // half's centre.
    const float minusX = minusWidth / 2, plusX = minusWidth + sizeOf(_plusSprite).width / 2;
    centrePart(_minusSprite, minusX, middle);
    centrePart(_minusLabel, minusX, middle);
    centrePart(_plusSprite, plusX, middle);
    centrePart(_plusLabel, plusX, middle);
}

void ControlStepper::startAutorepeat() {
    getScheduler()->schedule(
        [this](float) {
            // The value's handlers may let go of the stepper.
            const RefPtr<ControlStepper> hold(this);
            // The half is read at every tick, so a touch that slides to the other half reverses
            // the stepping without a new delay.
            stepBy(_touchedPart);
        },
        this, kAutorepeatInterval, Scheduler::REPEAT_FOREVER, kAutorepeatDelay, !isRunning(), kAutorepeatKey);
}

void ControlStepper::stopAutorepeat() { unschedule(kAutorepeatKey); }

void ControlStepper::updateLayoutUsingTouchLocation(Vec2 location) { _touchedPart = partAt(location); }

// With a minus 40 wide, x 39 is minus and x 40 is plus. There is no check for places outside the
// stepper; the touch handlers make that check through inside.
ControlStepper::Part ControlStepper::partAt(Vec2 location) const {
    return location.x < sizeOf(_minusSprite).width ? Part::MINUS : Part::PLUS;
}

void ControlStepper::stepBy(Part part) {
    if (part == Part::MINUS)
        setValue(_value - _stepValue);
    else if (part == Part::PLUS)
        setValue(_value + _stepValue);
}

// The half under a touch on the stepper repeats while the touch holds it.
void ControlStepper::showTouch(TouchStep step, Touch* touch, bool inside) {
    const bool holds = inside && (step == TouchStep::Press || step == TouchStep::Move);
    if (!holds) {
        _touchedPart = Part::NONE;
        stopAutorepeat();
        return;
    }
    // Read before the next line overwrites it. Only a touch that newly takes a half starts the
    // schedule, so moves within the stepper do not restart the delay; leaving and coming back
    // does.
    const bool wasHeld = _touchedPart != Part::NONE;
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    if (!wasHeld) startAutorepeat();
}

void ControlStepper::moveValue(TouchStep step, Touch* touch, bool inside) {
    if (step != TouchStep::Release || !inside) return;
    // The half is worked out from the touch, since showTouch clears _touchedPart on a release.
    stepBy(partAt(getTouchLocation(touch)));
}

}  // namespace extension
}  // namespace veng
