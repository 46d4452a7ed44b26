#include "engine/ui/Widget.h"

#include <new>

#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/Touch.h"
#include "engine/ui/Layout.h"

namespace veng {
namespace ui {

Widget::Widget() { _anchorPoint = Vec2(0.5f, 0.5f); }

Widget::~Widget() { setTouchEnabled(false); }

Widget* Widget::create() {
    auto* widget = new (std::nothrow) Widget();
    if (widget && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Widget::init() { return ProtectedNode::init(); }

std::string Widget::getDescription() const { return "Widget"; }

void Widget::setContentSize(const Size& size) {
    ProtectedNode::setContentSize(size);
    onSizeChanged();
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (enabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->retain();
        _touchListener->setSwallowTouches(_swallowTouches);
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
            return onTouchBegan(touch, event);
        };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) {
            onTouchCancelled(touch, event);
        };
        if (dispatcher) dispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else if (_touchListener) {
        if (dispatcher) dispatcher->removeEventListener(_touchListener);
        safeRelease(_touchListener);
    }
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(local);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) {
    for (Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        auto* layout = dynamic_cast<Layout*>(ancestor);
        if (layout && layout->isClippingEnabled()) {
            if (!layout->hitTest(worldPoint)) return false;
            return layout->isClippingParentContainsPoint(worldPoint);
        }
    }
    return true;
}

Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(getParent()); }

bool Widget::isAncestorsVisible() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    _highlighted = false;
    const Vec2 location = touch->getLocation();
    if (!_enabled || !isAncestorsVisible() || !hitTest(location) || !isClippingParentContainsPoint(location))
        return false;
    _touchBeganPosition = location;
    _highlighted = true;
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    _touchMovePosition = touch->getLocation();
    _highlighted = hitTest(_touchMovePosition);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    _touchEndPosition = touch->getLocation();
    _highlighted = false;
}

void Widget::onTouchCancelled(Touch*, Event*) { _highlighted = false; }

}  // namespace ui
}  // namespace veng
