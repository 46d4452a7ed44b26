#include "widgets/LinkLable.h"

#include "engine/director/Director.h"

#include "widgets/LinkHandler.h"
#include "widgets/LinkHitTest.h"
#include "widgets/RichItem.h"

#include <new>
#include <vector>

using namespace veng;

LinkLable::LinkLable(TextHAlignment hAlignment, TextVAlignment vAlignment)
    : Label(nullptr, hAlignment, vAlignment, false, false) {}

LinkLable* LinkLable::create(const std::string& text, const std::string& font, float fontSize,
                             const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return finishLinkLabel(new (std::nothrow) LinkLable(hAlignment, vAlignment), text, font, fontSize,
                           dimensions);
}

LinkLable::~LinkLable() {
    _listeners.remove();
    if (_ownerItem) _ownerItem->removeLabel(this);
    _ownerItem = nullptr;
}

void LinkLable::enableLinkLine(const Color4B& linkColor, uint8_t thickness, const Color4B& hoverColor,
                               const Color4B& pressColor) {
    _look = LinkLook{linkColor, hoverColor, pressColor, thickness};
    if (thickness == 0) return;

    // A second call gives up what the first one installed instead of leaking it.
    _listeners.install(this);

    _underline = LayerColor::create(linkColor);
    _underline->setContentSize(Size(getContentSize().width, static_cast<float>(thickness)));
}

bool LinkLable::isInClippingAncestors(const Vec2& point) { return isInClippingAncestorsOf(this, point); }

bool LinkLable::areAncestorsVisible(Node* node) { return node && areAncestorsVisibleOf(node); }

bool LinkLable::hitTest(const Vec2& worldPoint) {
    return isPointInNode(this, worldPoint) && isInClippingAncestors(worldPoint) && areAncestorsVisible(this);
}

void LinkLable::showLook(Look look, const Color4B& itemColor) {
    Color4B textColor = itemColor;
    Color4B lineColor = _look.link;
    if (look == Look::Hovered) {
        textColor = lineColor = _look.hover;
    } else if (look == Look::Pressed) {
        textColor = lineColor = _look.press;
    }
    setTextColor(textColor);
    // A label without an underline (its link never enabled) recolours its text only.
    if (_underline)
        _underline->initWithColor(lineColor, getContentSize().width, static_cast<float>(_look.thickness));
}

void LinkLable::applyLook(Look look) {
    // Over a copy: a look never changes the list, but the labels in it are
    // each other's business, not this loop's.
    const std::vector<LinkLable*> labels = _ownerItem->getLabels();
    for (LinkLable* label : labels) label->showLook(look, _ownerItem->_color);
}

void LinkLable::onMouseMove(Event* event) {
    auto* mouse = static_cast<EventMouse*>(event);
    const Vec2 point = Director::getInstance()->convertToGL(mouse->getLocation());
    // The measuring label has no owner item: it is never a hit.
    if (_ownerItem && hitTest(point)) {
        _hovered = true;
        applyLook(Look::Hovered);
        setLinkCursor(LINK_CURSOR_HAND);
    } else if (_hovered) {
        if (_ownerItem) applyLook(Look::Normal);
        _hovered = false;
        setLinkCursor(LINK_CURSOR_NORMAL);
    }
}

bool LinkLable::onTouchBegan(Touch* touch, Event*) {
    if (!_ownerItem || !hitTest(touch->getLocation())) return false;
    applyLook(Look::Pressed);
    return true;
}

void LinkLable::onTouchEnded(Touch* touch, Event*) {
    if (!_delegate) return;
    // The delegate or the item's click callback may clear the view, which
    // would destroy this label and its item mid-call.
    const RefPtr<LinkLable> keepSelf(this);
    const RefPtr<RichItemText> keepItem(_ownerItem);

    _delegate->labelClicked(this);
    if (!_ownerItem) return;

    // The release is shown to every mouse listener as a move, so the looks
    // and the cursor follow where the pointer really is.
    EventMouse move(EventMouse::MouseEventType::MOUSE_MOVE);
    const Vec2 location = touch->getLocation();
    move.setCursorPosition(location.x, location.y);
    const std::vector<LinkLable*> labels = _ownerItem->getLabels();
    for (LinkLable* label : labels) {
        if (EventDispatcher* dispatcher = label->_listeners.dispatcher()) dispatcher->dispatchEvent(&move);
    }
    _ownerItem->callItemClick();
}
