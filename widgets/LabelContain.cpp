/*
 * Splits one text into line labels and lets them act as a single hyperlink. The first visit
 * measures the text, stacks the labels downwards as children and records the size of the block, so
 * the width, line changing and link look must be set before it to shape the lines. Pointer events
 * then come in through the shared listeners, are tested against the recorded lines and change the
 * look of all of them together.
 */
#include "widgets/LabelContain.h"

#include <algorithm>
#include <utility>

#include "engine/2d/Layer.h"
#include "engine/director/Director.h"

#include "widgets/LinkHandler.h"
#include "widgets/LinkHitTest.h"
#include "widgets/LinkLabelEx.h"
#include "widgets/Utf8Text.h"

#include <new>

using namespace veng;

LabelContain* LabelContain::create(const char* text, const Color4B& textColor, const char* font,
                                   float fontSize) {
    // Until autorelease the object belongs to this function, which must delete it when init fails;
    // afterwards a caller who wants to keep it has to add it to a parent or retain it.
    auto* contain = new (std::nothrow) LabelContain();
    if (!contain) return nullptr;
    if (!contain->init(text, textColor, font, fontSize)) {
        delete contain;
        return nullptr;
    }
    contain->autorelease();
    return contain;
}

bool LabelContain::init(const char* text, const Color4B& textColor, const char* font, float fontSize) {
    if (!Node::init()) return false;
    // Null text or font becomes an empty string, since a std::string must not be assigned from a
    // null pointer.
    _text = text ? text : "";
    _textColor = textColor;
    _font = font ? font : "";
    _fontSize = fontSize;
    return true;
}

LabelContain::~LabelContain() {
    _lineLabels.clear();
    // The installed callbacks hold a raw pointer to this node, so they must leave the dispatcher
    // before it is gone.
    _listeners.remove();
}

// Before the layout this is the width available to each line; layoutLines calls it again at the
// end, so from then on getOwnSize gives the measured block instead.
void LabelContain::setContentSize(const Size& size) {
    _ownSize = size;
    _remainingWidth = size.width;
}

void LabelContain::addClickEvent(LinkClickCallback callback) { _clickCallback = std::move(callback); }

void LabelContain::visit() { visit(nullptr, Mat4::IDENTITY, 0); }

void LabelContain::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    Node::visit(renderer, parentTransform, parentFlags);
    // Nothing sets the flag again, so settings changed later do not rebuild the lines. The
    // children added here come after Node::visit and are first drawn by the next visit.
    if (_layoutPending) {
        _lineLabels.clear();
        layoutLines();
        _layoutPending = false;
    }
}

void LabelContain::childLeft(Node* child) {
    Node::childLeft(child);
    const auto line = std::find(_lineLabels.begin(), _lineLabels.end(), child);
    if (line != _lineLabels.end()) _lineLabels.erase(line);
}

// Stacks the lines from y = 0 downwards; the anchor (0, 1) makes y the top edge of a label. With
// two underlined lines of height 20 and thickness 2, the first line is at 0, its underline at -20,
// the second line at -22, and the total height is 44.
void LabelContain::layoutLines() {
    appendText(_text);
    float y = 0.0f;
    float totalHeight = 0.0f;
    float widest = 0.0f;
    // The lines are the labels that became children: one the tree refuses
    // is no line (the pool lets it go).
    const std::vector<LinkLabelEx*> lines = _lineLabels;
    // The loop walks the copy because the member list is refilled inside it, and childLeft may
    // erase from it too.
    _lineLabels.clear();
    for (LinkLabelEx* label : lines) {
        const Size size = label->getContentSize();
        label->setPosition(Vec2(0.0f, y));
        label->setAnchorPoint(Vec2(0.0f, 1.0f));
        addRecorded(this, label, [&] { addChild(label); }, [&] { _lineLabels.push_back(label); });
        y -= size.height;
        totalHeight += size.height;
        if (size.width > widest) widest = size.width;
        if (LayerColor* underline = label->getUnderline()) {
            underline->setPosition(Vec2(0.0f, y));
            addChild(underline);
            y -= static_cast<float>(_look.thickness);
            totalHeight += static_cast<float>(_look.thickness);
        }
    }
    setContentSize(Size(widest, totalHeight));
}

LinkLabelEx* LabelContain::createLineLabel(const std::string& part) {
    LinkLabelEx* label =
        LinkLabelEx::create(part, _font, _fontSize, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    if (label && _look.thickness != 0)
        label->enableUnderline(_look.link, _look.thickness, _look.hover, _look.press);
    return label;
}

void LabelContain::appendLine(LinkLabelEx* label) {
    label->setNormalColor(_textColor);
    label->setOpacity(255);
    _lineLabels.push_back(label);
}

// Cuts the text into lines by measuring a trial label of all that is left. If it fits, or line
// changing is off, that label is the last line; otherwise a head is kept and the tail goes round
// again with the full width.
void LabelContain::appendText(const std::string& wholeText) {
    std::string part = wholeText;
    bool freshLine = _lineLabels.empty();
    for (;;) {
        LinkLabelEx* label = createLineLabel(part);
        if (!label) return;  // the font is unusable: nothing more can be measured
        const float width = label->getContentSize().width;
        _remainingWidth -= width;
        if (!(_remainingWidth < 0.0f) || !_changeLine) {
            appendLine(label);
            return;
        }

        // The ratio is the share of the part that sticks out. With 100 available and a part 160
        // wide, 60 is too much, the ratio is 0.375 and utf8FitCount is given 0.625. The head is
        // not measured again afterwards.
        const float ratio = -_remainingWidth / width;
        const int count = utf8CharCount(part);
        int fit = utf8FitCount(part, 1.0f - ratio);
        // A fresh line keeps at least one character, or a part wider than any
        // line would be moved on without end.
        if (fit == 0 && count > 0 && freshLine) fit = 1;
        const std::string head = utf8Substr(part, 0, fit);
        std::string tail = utf8Substr(part, static_cast<unsigned>(fit), count - fit);
        if (fit > 0) {
            if (LinkLabelEx* headLabel = createLineLabel(head)) appendLine(headLabel);
        }
        _remainingWidth = _ownSize.width;
        if (tail.empty()) return;
        part = std::move(tail);
        freshLine = true;
    }
}

void LabelContain::enableLinkLine(const Color4B& linkColor, uint8_t thickness, const Color4B& hoverColor,
                                  const Color4B& pressColor) {
    // LinkLook takes the thickness last, unlike the parameters of this method.
    _look = LinkLook{linkColor, hoverColor, pressColor, thickness};
    if (thickness == 0) return;

    // A second call gives up the listeners of the first instead of leaking them.
    _listeners.install(this);
}

// The clipping walk begins at the label's parent, the visibility walk at this container's parent.
bool LabelContain::isLineHit(LinkLabelEx* label, const Vec2& worldPoint) {
    return isPointInNode(label, worldPoint) && isInClippingAncestorsOf(label, worldPoint) &&
           areAncestorsVisibleOf(this);
}

void LabelContain::onMouseMove(Event* event) {
    auto* mouse = static_cast<EventMouse*>(event);
    const Vec2 point = Director::getInstance()->convertToGL(mouse->getLocation());
    // All lines are tested before any is changed, so that a hit on one highlights every line of a
    // wrapped link.
    bool hit = false;
    for (LinkLabelEx* label : _lineLabels) {
        if (isLineHit(label, point)) hit = true;
    }
    for (LinkLabelEx* label : _lineLabels) label->setHighlighted(hit);
    // The cursor is touched only when the hover state flips, so moves elsewhere do not override a
    // cursor set by another widget.
    if (hit != _hovered) {
        _hovered = hit;
        setLinkCursor(hit ? LINK_CURSOR_HAND : LINK_CURSOR_NORMAL);
    }
}

// Returning true claims the touch, which the listener then swallows; a miss leaves it to the
// listeners after this one.
bool LabelContain::onTouchBegan(Touch* touch, Event*) {
    const Vec2 point = touch->getLocation();
    for (LinkLabelEx* label : _lineLabels) {
        if (isLineHit(label, point)) {
            for (LinkLabelEx* line : _lineLabels) line->showPressed();
            return true;
        }
    }
    return false;
}

void LabelContain::onTouchEnded(Touch* touch, Event*) {
    // The callback may remove and destroy this container.
    const veng::RefPtr<LabelContain> keepSelf(this);
    // A made-up mouse move at the release point runs onMouseMove again, so the highlight is set
    // anew after showPressed. There is no dispatcher without installed listeners, and the click is
    // raised either way.
    EventMouse move(EventMouse::MouseEventType::MOUSE_MOVE);
    const Vec2 location = touch->getLocation();
    move.setCursorPosition(location.x, location.y);
    if (EventDispatcher* dispatcher = _listeners.dispatcher()) dispatcher->dispatchEvent(&move);
    raiseLinkClick(_clickCallback, _bindingData);
}
