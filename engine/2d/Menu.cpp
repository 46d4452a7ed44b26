#include "engine/2d/Menu.h"

#include <algorithm>
#include <vector>

#include "engine/base/Creation.h"
#include "engine/director/Director.h"

namespace veng {

namespace {
constexpr float kDefaultPadding = 5;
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
    return true;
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

// Lays the children out in lines of the given counts: each line's items
// side by side (`across`) around the centre, the lines stacked around it.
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
    const auto extent = [rows](Node* n) {
        return rows ? n->getContentSize().height * n->getScaleY()
                    : n->getContentSize().width * n->getScaleX();
    };
    float total = -gap;
    std::vector<float> depths;
    for (const auto& line : lines) {
        float depth = 0;
        for (Node* n : line) depth = std::max(depth, extent(n));
        depths.push_back(depth);
        total += depth + gap;
    }
    float offset = total / 2;
    for (size_t l = 0; l < lines.size(); ++l) {
        const float centre = offset - depths[l] / 2;
        const size_t count = lines[l].size();
        for (size_t i = 0; i < count; ++i) {
            const float spread = (static_cast<float>(i) + 0.5f) / static_cast<float>(count) - 0.5f;
            if (rows)
                lines[l][i]->setPosition(spread * 2 * total, centre);
            else
                lines[l][i]->setPosition(-centre, spread * 2 * total);
        }
        offset -= depths[l] + gap;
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
