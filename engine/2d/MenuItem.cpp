#include "engine/2d/MenuItem.h"

#include "engine/base/ScriptSupport.h"

namespace veng {

MenuItem* MenuItem::create() {
    return create(nullptr);
}

MenuItem* MenuItem::create(const ccMenuCallback& callback) {
    auto* item = new MenuItem();
    item->setCallback(callback);
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->autorelease();
    return item;
}

void MenuItem::activate() {
    if (!_enabled) return;
    retain();   // the callback may remove the item
    if (_callback) _callback(this);
    ObjectEventData data{this, nullptr};
    ScriptEventRecord record{SCRIPT_EVENT_MENU_TAP, &data};
    ScriptEngineManager::getInstance()->getScriptEngine()->dispatchScriptEvent(&record);
    release();
}

Rect MenuItem::rect() const {
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
                _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width, _contentSize.height);
}

std::string MenuItem::getDescription() const {
    return "<MenuItem | tag = " + std::to_string(_tag) + ">";
}

}  // namespace veng
