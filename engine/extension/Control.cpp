#include "engine/extension/Control.h"

#include "engine/base/Creation.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScriptEvents.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/Touch.h"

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

std::string Control::getDescription() const { return "Control"; }

void Control::setEnabled(bool enabled) {
    _enabled = enabled;
    updateState();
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
    return convertToNodeSpace(touch->getLocation());
}

bool Control::isTouchInside(Touch* touch) {
    if (!touch) return false;
    const Vec2 location = getTouchLocation(touch);
    return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(location);
}

bool Control::hasVisibleParents() const {
    for (Node* parent = getParent(); parent; parent = parent->getParent())
        if (!parent->isVisible()) return false;
    return true;
}

}  // namespace extension
}  // namespace veng
