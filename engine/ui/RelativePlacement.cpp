#include "engine/ui/RelativePlacement.h"

#include <string>
#include <unordered_map>

#include "engine/ui/LinearPlacement.h"
#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

// Where along one axis an extent of `extent`, anchored at `anchor`, has its
// anchor when it lies against the low end of [low, high] (`lowMargin` in),
// in its middle, or against its high end (`highMargin` in).
enum class Against { Low, Middle, High };
float within(Against against, float low, float high, float extent, float anchor, float lowMargin,
             float highMargin) {
    switch (against) {
        case Against::Low:
            return low + lowMargin + anchor * extent;
        case Against::Middle:
            return (low + high - extent) / 2 + anchor * extent;
        case Against::High:
            break;
    }
    return high - highMargin - (1 - anchor) * extent;
}

// The aligns to the parent run from the top left, row by row, to the bottom
// right; those to a sibling from above it, left of it and right of it to
// below it, three lined-up ways each (left, centre, right; or top, centre,
// bottom).
constexpr int kFirstParentAlign = static_cast<int>(Align::PARENT_TOP_LEFT);
constexpr int kFirstSiblingAlign = static_cast<int>(Align::LOCATION_ABOVE_LEFTALIGN);
constexpr int kLastSiblingAlign = static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN);
constexpr Against kAcross[] = {Against::Low, Against::Middle, Against::High};  // left to right
constexpr Against kDown[] = {Against::High, Against::Middle, Against::Low};    // top to bottom

// A value that is no align (a script may store any number) aligns nothing.
bool alignsToParent(Align align) {
    return static_cast<int>(align) >= kFirstParentAlign && static_cast<int>(align) < kFirstSiblingAlign;
}
bool alignsToSibling(Align align) {
    return static_cast<int>(align) >= kFirstSiblingAlign && static_cast<int>(align) <= kLastSiblingAlign;
}

Vec2 inParent(Align align, const Size& box, const Size& size, const Vec2& anchor, const Margin& m) {
    const int k = static_cast<int>(align) - kFirstParentAlign;
    return Vec2(within(kAcross[k % 3], 0, box.width, size.width, anchor.x, m.left, m.right),
                within(kDown[k / 3], 0, box.height, size.height, anchor.y, m.bottom, m.top));
}

Vec2 besideSibling(Align align, const Rect& sibling, const Size& size, const Vec2& anchor, const Margin& m) {
    const int k = static_cast<int>(align) - kFirstSiblingAlign;
    const int side = k / 3;  // above, left of, right of, below
    const float alongX = within(kAcross[k % 3], sibling.getMinX(), sibling.getMaxX(), size.width, anchor.x,
                                m.left, m.right);
    const float alongY = within(kDown[k % 3], sibling.getMinY(), sibling.getMaxY(), size.height, anchor.y,
                                m.bottom, m.top);
    switch (side) {
        case 0:
            return Vec2(alongX, sibling.getMaxY() + m.bottom + anchor.y * size.height);
        case 1:
            return Vec2(sibling.getMinX() - m.right - (1 - anchor.x) * size.width, alongY);
        case 2:
            return Vec2(sibling.getMaxX() + m.left + anchor.x * size.width, alongY);
        default:
            break;
    }
    return Vec2(alongX, sibling.getMinY() - m.top - (1 - anchor.y) * size.height);
}

}  // namespace

void placeRelatively(const std::vector<Widget*>& children, const Size& box) {
    enum class State : unsigned char { Waiting, Placing, Done };
    struct Child {
        const RelativeLayoutParameter* relative;
        Margin margin;
        State state;
    };
    std::vector<Child> entries;
    entries.reserve(children.size());
    // The first child that holds each relative name.
    std::unordered_map<std::string, size_t> named;
    for (Widget* widget : children) {
        LayoutParameter* parameter = widget->getLayoutParameter();
        const auto* relative = dynamic_cast<const RelativeLayoutParameter*>(parameter);
        entries.push_back({relative, parameter ? parameter->getMargin() : Margin(), State::Waiting});
        if (relative && !relative->getRelativeName().empty())
            named.emplace(relative->getRelativeName(), entries.size() - 1);
    }
    // Each chain of siblings is followed with a list of its own, not by
    // recursion, however long it is.
    std::vector<size_t> chain;
    for (size_t start = 0; start < children.size(); ++start) {
        if (entries[start].state != State::Waiting) continue;
        chain.push_back(start);
        while (!chain.empty()) {
            const size_t i = chain.back();
            Child& entry = entries[i];
            entry.state = State::Placing;
            Widget* const widget = children[i];
            const Align align = entry.relative ? entry.relative->getAlign() : Align::NONE;
            if (alignsToSibling(align)) {
                const auto found = named.find(entry.relative->getRelativeToWidgetName());
                const size_t j = found == named.end() ? i : found->second;
                if (j != i && entries[j].state == State::Waiting) {
                    chain.push_back(j);
                    continue;
                }
                // Placed already: beside it. Itself, no sibling, or one
                // still being placed (a loop): where it is.
                if (j != i && entries[j].state == State::Done)
                    widget->setPosition(besideSibling(align, children[j]->getBoundingBox(), shownSize(widget),
                                                      widget->getAnchorPoint(), entry.margin));
            } else if (alignsToParent(align)) {
                widget->setPosition(inParent(align, box, shownSize(widget), widget->getAnchorPoint(), entry.margin));
            }
            entry.state = State::Done;
            chain.pop_back();
        }
    }
}

}  // namespace ui
}  // namespace veng
