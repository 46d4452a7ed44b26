#include "engine/extension/Control.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Sprite.h"
#include "engine/base/Creation.h"
#include "engine/base/ScriptEvents.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/TouchListening.h"

namespace veng {
namespace extension {

Control::Control() = default;

Control* Control::create() {
    return createInitialized<Control>([](Control* c) { return c->init(); });
}

bool Control::init() {
    if (!Layer::init()) return false;
    _enabled = true;
    _selected = false;
    _highlighted = false;
    updateState();
    return true;
}

void Control::listenForTouches() {
    if (!_touchListener)
        _touchListener = listenToTouches(this, &Control::onTouchBegan, &Control::onTouchMoved,
                                         &Control::onTouchEnded, &Control::onTouchCancelled);
}

void Control::placeByCentre() {
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

std::string Control::getDescription() const { return "Control"; }

void Control::setEnabled(bool enabled) {
    _enabled = enabled;
    updateState();
    if (!enabled) letGoOfTouch();
}

void Control::setSelected(bool selected) {
    _selected = selected;
    updateState();
}

void Control::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    updateState();
}

void Control::updateState() {
    if (!_enabled)
        _state = State::DISABLED;
    else if (_highlighted)
        _state = State::HIGH_LIGHTED;
    else if (_selected)
        _state = State::SELECTED;
    else
        _state = State::NORMAL;
}

void Control::sendActionsForControlEvents(EventType controlEvents) {
    const RefPtr<Control> hold(this);  // a handler may remove the control
    int mask = static_cast<int>(controlEvents);
    ObjectEventData data{this, &mask};
    ScriptEventRecord record{SCRIPT_EVENT_CONTROL, &data};
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->dispatchScriptEvent(&record);
}

Vec2 Control::getTouchLocation(Touch* touch) {
    if (!touch) return Vec2::ZERO;
    Vec2 local;
    seenPointToNodeSpace(touch->getLocation(), &local);
    return local;
}

bool Control::isTouchInside(Touch* touch) {
    return touch &&
           isSeenPointInRect(touch->getLocation(), Rect(0, 0, _contentSize.width, _contentSize.height));
}

bool Control::hasVisibleParents() const { return !getParent() || getParent()->isVisibleWithAncestors(); }

// The dispatcher holds the control while these run; each step checks after
// the event's handlers that the control still follows the touch (they may
// have disabled or removed it), and that no other step of it began inside
// them: that one showed the touch and moved the value itself.
bool Control::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!touch || !_enabled || !isVisibleWithAncestors() || !isTouchInside(touch) ||
        !isShownByClippingAncestors(touch->getLocation()))
        return false;
    // One touch at a time: one whose end never came is forgotten.
    letGoOfTouch();
    const Turns::Turn step = _touchSteps.begin();
    _followed = touch;
    _touchInside = true;
    showTouch(TouchStep::Press, touch, true);
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    if (!step.overtaken() && follows(touch)) moveValue(TouchStep::Press, touch, true);
    return true;
}

void Control::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!follows(touch)) return;
    const Turns::Turn step = _touchSteps.begin();
    const bool inside = isTouchInside(touch);
    EventType event;
    if (inside)
        event = _touchInside ? EventType::DRAG_INSIDE : EventType::DRAG_ENTER;
    else
        event = _touchInside ? EventType::DRAG_EXIT : EventType::DRAG_OUTSIDE;
    _touchInside = inside;
    showTouch(TouchStep::Move, touch, inside);
    sendActionsForControlEvents(event);
    if (!step.overtaken() && follows(touch)) moveValue(TouchStep::Move, touch, inside);
}

void Control::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!follows(touch)) return;
    const Turns::Turn step = _touchSteps.begin();
    const bool inside = isTouchInside(touch);
    // Followed until the value has moved: a handler that disables the
    // control meanwhile keeps it where it is.
    showTouch(TouchStep::Release, touch, inside);
    sendActionsForControlEvents(inside ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
    if (!step.overtaken() && follows(touch)) moveValue(TouchStep::Release, touch, inside);
    // The touch has ended, whatever the handlers did with it meanwhile. The
    // release showed the end, and what the handlers showed since stands;
    // only a step of the touch that a handler began, which showed the touch
    // anew, is undone as a cancel is.
    if (!follows(touch)) return;
    if (step.overtaken())
        letGoOfTouch();
    else
        forgetTouch();
}

void Control::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!follows(touch)) return;
    forgetTouch();
    showTouch(TouchStep::Cancel, touch, false);
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

RefPtr<Touch> Control::forgetTouch() {
    _touchSteps.begin();
    return std::move(_followed);
}

void Control::letGoOfTouch() {
    if (!_followed) return;
    const RefPtr<Touch> touch = forgetTouch();
    showTouch(TouchStep::Cancel, touch, false);
}

float Control::shareOf(float value, float low, float high) {
    const float share = (value - low) / (high - low);
    return std::isfinite(share) ? std::max(0.0f, std::min(share, 1.0f)) : 0.0f;
}

void Control::centrePart(Node* part, float x, float y) {
    if (!part) return;
    part->setAnchorPoint(Vec2(0.5f, 0.5f));
    part->setPosition(x, y);
}

Sprite* Control::spriteFromFile(const char* file) { return file ? Sprite::create(file) : nullptr; }

void Control::stopStageWork() {
    Layer::stopStageWork();
    letGoOfTouch();
}

}  // namespace extension
}  // namespace veng
