/*
 * Keeps an on or off state together with the place of a thumb that can be dragged between two
 * ends. During a touch showTouch moves only _thumbX, and _on stays as it was until moveValue
 * settles it on release. Every change of state goes through turn, which sets the flag, snaps the
 * thumb to its end, lays out the parts and then raises the event. The other parts are placed from
 * _thumbX, so it must be up to date before needsLayout runs.
 */
#include "engine/extension/ControlSwitch.h"

#include <algorithm>

#include "engine/base/CallObserver.h"
#include "engine/base/Creation.h"

namespace veng {
namespace extension {

ControlSwitch::ControlSwitch() = default;

ControlSwitch::~ControlSwitch() = default;

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                     Sprite* thumbSprite) {
    noteCall("ControlSwitch::create", maskSprite, onSprite, offSprite, thumbSprite);
    return createInitialized<ControlSwitch>([&](ControlSwitch* s) {
        return s->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
    });
}

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                     Sprite* thumbSprite, Label* onLabel, Label* offLabel) {
    noteCall("ControlSwitch::create", maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
    return createInitialized<ControlSwitch>([&](ControlSwitch* s) {
        return s->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
    });
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                       Sprite* thumbSprite) {
    noteCall("ControlSwitch::initWithMaskSprite", maskSprite, onSprite, offSprite, thumbSprite);
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                       Sprite* thumbSprite, Label* onLabel, Label* offLabel) {
    noteCall("ControlSwitch::initWithMaskSprite", maskSprite, onSprite, offSprite, thumbSprite, onLabel,
             offLabel);
    if (!Control::init()) return false;
    placeByCentre();
    listenForTouches();
    showPart(_maskSprite, maskSprite);
    showPart(_onSprite, onSprite);
    showPart(_offSprite, offSprite);
    showPart(_onLabel, onLabel);
    showPart(_offLabel, offLabel);
    showPart(_thumbSprite, thumbSprite);
    // The size comes before the thumb's place, because onPlace reads it. The starting state is set
    // directly rather than through turn, so no event is raised.
    setContentSize(sizeOf(_maskSprite));
    _on = true;
    _moved = false;
    _thumbX = onPlace();
    needsLayout();
    return true;
}

std::string ControlSwitch::getDescription() const { return "ControlSwitch"; }

void ControlSwitch::setOn(bool isOn) { turn(isOn); }

void ControlSwitch::setOn(bool isOn, bool animated) {
    noteCall("ControlSwitch::setOn", isOn, animated);
    // The animated flag goes no further than noteCall; both forms place the thumb at once.
    turn(isOn);
}

void ControlSwitch::turn(bool on) {
    const bool changed = on != _on;
    _on = on;
    // The thumb is placed even when the state stays the same, so a drag released short of the
    // middle returns to its end without an event.
    _thumbX = on ? onPlace() : offPlace();
    needsLayout();
    if (changed) sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

Vec2 ControlSwitch::locationFromTouch(Touch* touch) { return getTouchLocation(touch); }

// Half the thumb's width keeps its left edge on the switch's left edge. With a switch of 100 and a
// thumb of 20, the places are 10 for off and 90 for on. For a thumb wider than the switch both
// places become the middle, so offPlace never exceeds onPlace and the drag's clamp keeps a valid
// range.
float ControlSwitch::offPlace() const {
    return std::min(sizeOf(_thumbSprite).width / 2, _contentSize.width / 2);
}

float ControlSwitch::onPlace() const {
    return std::max(_contentSize.width - sizeOf(_thumbSprite).width / 2, _contentSize.width / 2);
}

void ControlSwitch::needsLayout() {
    const float middle = _contentSize.height / 2;
    const Size on = sizeOf(_onSprite), off = sizeOf(_offSprite);
    centrePart(_maskSprite, _contentSize.width / 2, middle);
    // The on side ends at the thumb's centre, the off side starts there.
    centrePart(_onSprite, _thumbX - on.width / 2, middle);
    // With both sprites 80 wide and the thumb at 90, the on sprite spans 10 to 90 and the off
    // sprite 90 to 170. Each label sits at its sprite's centre.
    centrePart(_offSprite, _thumbX + off.width / 2, middle);
    centrePart(_onLabel, _thumbX - on.width / 2, middle);
    centrePart(_offLabel, _thumbX + off.width / 2, middle);
    centrePart(_thumbSprite, _thumbX, middle);
}

// The thumb follows the touch between its two places.
void ControlSwitch::showTouch(TouchStep step, Touch* touch, bool /*inside*/) {
    const float x = locationFromTouch(touch).x;
    switch (step) {
        case TouchStep::Press:
            _moved = false;
            // Keeps the thumb from jumping under the touch. Taken at 85 with the thumb at 90, the
            // offset is -5, so a move to 40 puts the thumb at 45.
            _grabOffset = x - _thumbX;
            return;
        case TouchStep::Move:
            // Any move step makes the touch a drag, however short, and the release then goes by
            // the thumb's place.
            _moved = true;
            _thumbX = std::max(offPlace(), std::min(x - _grabOffset, onPlace()));
            break;
        case TouchStep::Release:
            return;  // the release reads where the thumb was left
        case TouchStep::Cancel:
            // The drag never changed _on, so it still tells which end the thumb came from.
            _thumbX = _on ? onPlace() : offPlace();
            break;
    }
    needsLayout();
}

void ControlSwitch::moveValue(TouchStep step, Touch* /*touch*/, bool /*inside*/) {
    // Without a move the state flips. After a drag the thumb's centre decides: 45 on a switch 100
    // wide turns it off, while exactly 50 turns it on.
    if (step == TouchStep::Release) turn(_moved ? _thumbX >= _contentSize.width / 2 : !_on);
}

}  // namespace extension
}  // namespace veng
