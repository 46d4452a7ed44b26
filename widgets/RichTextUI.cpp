#include "widgets/RichTextUI.h"

#include "engine/2d/Sprite.h"
#include "engine/director/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/ScopedValue.h"

#include "widgets/RichItem.h"
#include "widgets/Utf8Text.h"

#include <algorithm>
#include <cstdint>
#include <new>

using namespace veng;

namespace {

// Lines are laid out with local z-order 1; the tag of node i of line j is
// 10 j + i.
constexpr int kLineZOrder = 1;
constexpr int kTagsPerLine = 10;
constexpr float kUnderlineOffset = 2.0f;

}  // namespace

RichTextUI::RichTextUI() = default;

RichTextUI* RichTextUI::create(const Size& size) {
    auto* view = new (std::nothrow) RichTextUI();
    if (!view) return nullptr;
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->setDirection(ScrollView::Direction::VERTICAL);
    view->setInertiaScrollEnabled(true);
    view->autorelease();
    view->setSize(size);
    return view;
}

RichTextUI::~RichTextUI() {
    setMouseScrollEnable(false);
    clearAll();
}

std::string RichTextUI::getDescription() const { return "RichTextUI"; }

void RichTextUI::setAnchorPoint(const Vec2& point) { Node::setAnchorPoint(point); }

bool RichTextUI::init() {
    if (!ScrollView::init()) return false;
    setTouchEnabled(false);
    return true;
}

void RichTextUI::insertElement(RichItem* item) {
    if (item) addItem(item);
}

void RichTextUI::insertNewLine() { addItem(RichItemNewLine::create(0)); }

void RichTextUI::clearAll() {
    // The lines first: the nodes that then leave are on none.
    dropFirstLines(_lines.size());
    ScrollView::removeAllChildren();
    _remainingWidth = 0.0f;
}

void RichTextUI::forgetLabel(Node* node) {
    // A label a script keeps outlives its line, and may outlive this view:
    // it reports its clicks to no one from here on.
    if (auto* label = dynamic_cast<LinkLable*>(node); label && label->_delegate == this)
        label->_delegate = nullptr;
}

void RichTextUI::dropFirstLines(size_t count) {
    for (size_t j = 0; j < count; ++j)
        for (Node* node : _lines[j]) forgetLabel(node);
    _lines.erase(_lines.begin(), _lines.begin() + static_cast<ptrdiff_t>(count));
    ++_linesChanged;
}

template <class Leaves>
void RichTextUI::dropLineNodes(Leaves leaves) {
    for (Vector<Node*>& line : _lines)
        for (auto node = line.begin(); node != line.end();) {
            if (!leaves(*node)) {
                ++node;
                continue;
            }
            forgetLabel(*node);
            node = line.erase(node);
            ++_linesChanged;
        }
}

void RichTextUI::containerChildLeft(Node* child) {
    ScrollView::containerChildLeft(child);
    if (!_layingOut) dropLineNodes([child](Node* node) { return node == child; });
}

int RichTextUI::getMoveDiff() const {
    // Truncation toward zero, written out: a line height beyond the int range
    // must not reach an undefined cast.
    if (!(_wheelStep > -2147483648.0f && _wheelStep < 2147483648.0f)) return INT32_MIN;
    return static_cast<int>(_wheelStep);
}

void RichTextUI::addItem(RichItem* item) {
    if (!item) return;
    // The layout tells the lines' nodes they enter: a handler may let go of
    // the view on the way.
    const RefPtr<RichTextUI> hold(this);
    const bool filtered = _tagFilter != 0 && item->_tag != 0 && item->_tag != _tagFilter;
    if (!filtered) {
        switch (item->getItemType()) {
            case RICH_TEXT: {
                auto* text = static_cast<RichItemText*>(item);
                layoutText(text, text->_text);
                break;
            }
            case RICH_NEWLINE:
                startNewLine();
                break;
            case RICH_IMAGE: {
                auto* image = static_cast<RichItemImage*>(item);
                addImage(image->_file, image->_color, image->_opacity);
                break;
            }
            case RICH_CUSTOM: {
                auto* custom = static_cast<RichItemCustom*>(item);
                if (custom->_customNode) placeNode(custom->_customNode);
                break;
            }
            default:
                break;
        }
    }
    relayout();
    if (_jumpToBottom)
        jumpToBottom();
    else
        jumpToTop();
}

void RichTextUI::startNewLine() {
    _remainingWidth = getContentSize().width;
    _lines.emplace_back();
    ++_linesChanged;
}

void RichTextUI::placeNode(Node* node) {
    const float width = node->getContentSize().width;
    _remainingWidth -= width;
    if (_remainingWidth < 0.0f) {
        startNewLine();
        pushToLine(node);
        _remainingWidth -= width;
    } else {
        pushToLine(node);
    }
}

void RichTextUI::addImage(const std::string& file, const Color4B&, uint8_t) {
    // The sprite keeps its own colour and opacity; an image that cannot be
    // loaded is skipped.
    if (Sprite* sprite = Sprite::create(file)) placeNode(sprite);
}

LinkLable* RichTextUI::createTextLabel(RichItemText* item, const std::string& text) {
    LinkLable* label = LinkLable::create(text, item->_font, item->_fontSize, Size::ZERO, TextHAlignment::LEFT,
                                         TextVAlignment::TOP);
    if (!label) return nullptr;
    if (item->_outlineSize != 0) label->enableOutline(item->_outlineColor, item->_outlineSize);
    if (item->_thickness != 0)
        label->enableLinkLine(item->_linkColor, item->_thickness, item->_hoverColor, item->_pressColor);
    label->_delegate = this;
    return label;
}

void RichTextUI::attachTextLabel(RichItemText* item, LinkLable* label) {
    label->_ownerItem = item;
    label->setTextColor(item->_color);
    label->setOpacity(item->_opacity);
    label->setUserObject(item);
    pushToLine(label);
    item->appendLabel(label);
}

void RichTextUI::layoutText(RichItemText* item, const std::string& wholeText) {
    std::string text = wholeText;
    for (;;) {
        LinkLable* measure = createTextLabel(item, text);
        if (!measure) return;  // the font is unusable: the rest of the item is skipped
        const float width = measure->getContentSize().width;
        _remainingWidth -= width;
        if (!(_remainingWidth < 0.0f)) {
            attachTextLabel(item, measure);
            return;
        }

        // Split by byte share of the width still free on this line.
        const float ratio = -_remainingWidth / width;
        const int count = utf8CharCount(text);
        int fit = utf8FitCount(text, 1.0f - ratio);
        // On a line that holds nothing yet at least one character stays, or a
        // text too wide for any line would be moved on without end.
        if (fit == 0 && count > 0 && !_lines.empty() && _lines.back().empty()) fit = 1;
        const std::string head = utf8Substr(text, 0, fit);
        std::string tail = utf8Substr(text, static_cast<unsigned>(fit), count - fit);
        if (fit > 0) {
            if (LinkLable* headLabel = createTextLabel(item, head)) attachTextLabel(item, headLabel);
        }
        if (tail.empty()) return;  // only after a forced character: the line stays full
        startNewLine();
        text = std::move(tail);
    }
}

size_t RichTextUI::keptLineCount() const { return static_cast<size_t>(std::max<int16_t>(_maxLine, 1)); }

void RichTextUI::pushToLine(Node* node) {
    if (_lines.empty()) return;
    const size_t keep = keptLineCount();
    if (_lines.size() > keep) dropFirstLines(_lines.size() - keep);
    _lines.back().pushBack(node);
    ++_linesChanged;
}

void RichTextUI::relayout() {
    // The nodes stay in their lines and come straight back: removed without
    // cleanup, so a custom node keeps its actions and a link its listeners.
    const ScopedValue layingOut(_layingOut, true);
    ScrollView::removeAllChildrenWithCleanup(false);
    const size_t keep = keptLineCount() + 1;
    if (_lines.size() > keep) dropFirstLines(_lines.size() - keep);

    std::vector<float> heights;
    heights.reserve(_lines.size());
    float total = 0.0f;
    for (const auto& line : _lines) {
        float tallest = 0.0f;
        for (Node* node : line) tallest = std::max(tallest, node->getContentSize().height);
        const float height = static_cast<float>(_lineSpace) + tallest;
        heights.push_back(height);
        total += height;
    }
    if (!heights.empty() && heights.front() >= _wheelStep) _wheelStep = heights.front();

    const Size viewSize = getContentSize();
    float y = total;
    if (_addChildDir == 1 && viewSize.height > total) y = viewSize.height;

    // A node that comes back hears "enter" when the view is on the stage, and
    // its handler may insert into the view (a layout of its own, which lays
    // out every line) or clear it: either way the lines walked here are no
    // longer the view's, and what they became is laid out already.
    const unsigned walked = _linesChanged;
    for (size_t j = 0; j < _lines.size(); ++j) {
        y -= heights[j];
        float x = 0.0f;
        for (size_t i = 0; i < _lines[j].size(); ++i) {
            const RefPtr<Node> node(_lines[j].at(i));
            const int tag = kTagsPerLine * static_cast<int>(j) + static_cast<int>(i);
            node->setAnchorPoint(Vec2::ZERO);
            node->setPosition(Vec2(x, y));
            ScrollView::addChild(node.get(), kLineZOrder, tag);
            if (_linesChanged != walked) return;
            auto* label = dynamic_cast<LinkLable*>(node.get());
            if (label && label->getUnderline()) {
                label->getUnderline()->setPosition(Vec2(x, y + kUnderlineOffset));
                ScrollView::addChild(label->getUnderline(), kLineZOrder, tag);
                if (_linesChanged != walked) return;
            }
            x += node->getContentSize().width;
        }
    }
    // One that a handler took off while the lines came back has left.
    Node* const container = getInnerContainer();
    dropLineNodes([container](Node* node) { return node->getParent() != container; });
    setInnerContainerSize(Size(viewSize.width, std::max(viewSize.height, total)));
}

void RichTextUI::setMouseScrollEnable(bool enable) {
    if (enable) {
        if (_mouseListener && _mouseListener->isRegistered()) return;
        _mouseListener = EventListenerMouse::create();
        _mouseListener->onMouseScroll = [this](EventMouse* event) { onMouseScroll(event); };
        _mouseListener->onMouseMove = [this](EventMouse* event) { onMouseMove(event); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(_mouseListener.get(), this);
    } else if (_mouseListener) {
        getEventDispatcher()->removeEventListener(_mouseListener.get());
        _mouseListener = nullptr;
    }
}

void RichTextUI::onMouseMove(Event* event) {
    _pointerOver = false;
    auto* mouse = static_cast<EventMouse*>(event);
    const Vec2 point = Director::getInstance()->convertToGL(mouse->getLocation());
    if (hitTest(point)) _pointerOver = true;
}

void RichTextUI::onMouseScroll(Event* event) {
    if (!_pointerOver) return;
    auto* mouse = static_cast<EventMouse*>(event);
    const float step = _wheelStep * mouse->getScrollY();
    Layout* inner = getInnerContainer();
    const float b = getContentSize().height - inner->getContentSize().height;
    const float c = inner->getPositionY() + step;
    float percent;
    if (b > c)
        percent = 0.0f;
    else if (c > 0.0f)
        percent = 100.0f;
    else if (b == 0.0f)
        percent = 100.0f;  // a container exactly as tall as the view: nothing to divide
    else
        percent = 100.0f - c * 100.0f / b;
    scrollToPercentVertical(percent, 0.1f, false);
}

void RichTextUI::labelClicked(LinkLable* label) {
    if (!label) return;  // a click without a label is no click
    if (auto* item = dynamic_cast<RichItem*>(label->getUserObject())) _lastClickedName = item->_name;
    if (Ref* target = _clickTarget.get(); target && _clickCallback) (target->*_clickCallback)(this, 0);
}

void RichTextUI::setClickCallback(Ref* target, ClickCallback callback) {
    _clickTarget = target;
    _clickCallback = callback;
}
