#include "engine/2d/Menu.h"

#include <algorithm>
#include <vector>

#include "engine/base/Creation.h"
#include "engine/base/Touch.h"
#include "engine/base/TouchListening.h"
#include "engine/director/Director.h"

namespace veng {

namespace {
constexpr float kDefaultPadding = 5;
}

Menu::Menu() {
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

Menu* Menu::create() { return createWithArray(Vector<MenuItem*>()); }

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
    return createInitialized<Menu>([&](Menu* menu) { return menu->initWithArray(items); });
}

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    _enabled = true;
    const Size& win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    int z = 0;
    for (MenuItem* item : items) {
        if (item && !item->getParent()) addChild(item, z++);
    }
    if (!_touchListener)
        _touchListener = listenToTouches(this, &Menu::onTouchBegan, &Menu::onTouchMoved, &Menu::onTouchEnded,
                                         &Menu::onTouchCancelled);
    return true;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (_trackingTouch || !_enabled || !isVisibleWithAncestors()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    _trackingTouch = true;
    _selectedItem = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!_trackingTouch) return;
    MenuItem* item = itemForTouch(touch);
    if (item == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // Its handlers may disable the item, remove the menu or switch scenes:
    // the menu tracks nothing by then (and the dispatcher holds the menu
    // while this runs).
    const RefPtr<MenuItem> item(dropSelection());
    if (item) item->activate();
}

void Menu::onTouchCancelled(Touch*, Event*) { dropSelection(); }

MenuItem* Menu::dropSelection() {
    MenuItem* const item = _selectedItem;
    _selectedItem = nullptr;
    _trackingTouch = false;
    if (item) item->unselected();  // runs no script
    return item;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    // The topmost is the last in drawing order: of the items hit, the one
    // no other is drawn after (of equals, the later listed, as the stable
    // sort before a draw keeps them). The list itself may be unsorted until
    // that draw, so it is not walked backwards.
    const Vec2 location = touch->getLocation();
    MenuItem* topmost = nullptr;
    for (Node* child : getChildren()) {
        if (topmost && drawsBefore(child, topmost)) continue;
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Size& size = item->getContentSize();
        if (item->isSeenPointInRect(location, Rect(0, 0, size.width, size.height))) topmost = item;
    }
    // Where an ancestor clips the items away, none of them is shown there.
    return topmost && topmost->isShownByClippingAncestors(location) ? topmost : nullptr;
}

void Menu::childLeft(Node* child) {
    Layer::childLeft(child);
    if (child == _selectedItem) {
        _selectedItem = nullptr;
        static_cast<MenuItem*>(child)->unselected();
    }
}

void Menu::stopStageWork() {
    Layer::stopStageWork();
    dropSelection();
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    const auto& children = getChildren();
    float height = -padding;
    for (Node* child : children) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2;
    for (Node* child : children) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const auto& children = getChildren();
    float width = -padding;
    for (Node* child : children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2;
    for (Node* child : children) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

namespace {

// Lays the children out in lines of the given counts, in child order: a
// row's items spread across the window's width at equal steps, whatever
// their widths, a column's one under the other from the top, each line
// centred on the origin; the rows stacked from the top, the columns from the
// left, the whole centred on the origin too.
void alignInLines(const Vector<Node*>& children, const ValueVector& counts, bool rows) {
    const float gap = kDefaultPadding;
    std::vector<std::vector<Node*>> lines;
    ssize_t next = 0;
    for (const Value& count : counts) {
        const int n = count.getType() == Value::Type::INTEGER || count.getType() == Value::Type::FLOAT ||
                              count.getType() == Value::Type::DOUBLE
                          ? count.asInt()
                          : 0;
        std::vector<Node*> line;
        for (int i = 0; i < n && next < children.size(); ++i) line.push_back(children.at(next++));
        lines.push_back(line);
    }
    const auto width = [](Node* n) { return n->getContentSize().width * n->getScaleX(); };
    const auto height = [](Node* n) { return n->getContentSize().height * n->getScaleY(); };
    // Across a line.
    const auto across = [&](Node* n) { return rows ? height(n) : width(n); };
    float total = -gap;
    std::vector<float> depths;
    for (const auto& line : lines) {
        float depth = 0;
        for (Node* n : line) depth = std::max(depth, across(n));
        depths.push_back(depth);
        total += depth + gap;
    }
    // The rows from the top down, each from its left; the columns from the
    // left on, each from its top.
    float lineEdge = rows ? total / 2 : -total / 2;
    for (size_t l = 0; l < lines.size(); ++l) {
        const float lineCentre = rows ? lineEdge - depths[l] / 2 : lineEdge + depths[l] / 2;
        if (rows) {
            // A row of n items cuts the window's width into n + 1 equal steps.
            const float windowWidth = Director::getInstance()->getWinSize().width;
            const float step = windowWidth / static_cast<float>(lines[l].size() + 1);
            float x = -windowWidth / 2;
            for (Node* n : lines[l]) {
                x += step;
                n->setPosition(x, lineCentre);
            }
        } else {
            float length = -gap;
            for (Node* n : lines[l]) length += height(n) + gap;
            float itemEdge = length / 2;
            for (Node* n : lines[l]) {
                n->setPosition(lineCentre, itemEdge - height(n) / 2);
                itemEdge -= height(n) + gap;
            }
        }
        lineEdge += rows ? -(depths[l] + gap) : depths[l] + gap;
    }
}

}  // namespace

void Menu::alignItemsInColumnsWithArray(const ValueVector& rows) { alignInLines(getChildren(), rows, true); }

void Menu::alignItemsInRowsWithArray(const ValueVector& columns) {
    alignInLines(getChildren(), columns, false);
}

std::string Menu::getDescription() const {
    return "<Menu | Tag = " + std::to_string(_tag) +
           ", Number of children = " + std::to_string(getChildren().size()) + ">";
}

}  // namespace veng
