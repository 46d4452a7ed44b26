/*
 * Turns a list of items into node positions in a single pass, in list order. A running edge, next,
 * starts at the box's height when vertical and at 0 when horizontal, and each item moves it on by
 * its size and margins. Nodes are only moved, not resized, and a long list may run past the box.
 */
#include "engine/ui/LinearPlacement.h"

#include "engine/2d/Node.h"

namespace veng {
namespace ui {

using Gravity = LinearLayoutParameter::LinearGravity;

Size shownSize(const Node* node) { return node->getBoundingBox().size; }

void placeLinearly(const std::vector<LinearItem>& items, const Size& box, bool vertical) {
    // Where the next item begins: the bottom of the one before (vertically)
    // or its right (horizontally), with that one's margin.
    float next = vertical ? box.height : 0;
    for (const LinearItem& item : items) {
        const Size size = shownSize(item.node);
        const Vec2& anchor = item.node->getAnchorPoint();
        const Margin& m = item.margin;
        Vec2 at;
        if (vertical) {
            // In a box 100 high, a first item 20 high with anchor 0.5, top margin 5 and bottom
            // margin 3 goes to y 85; its lower edge is at 75, so next becomes 72.
            at.y = next - m.top - (1 - anchor.y) * size.height;
            if (item.gravity == Gravity::RIGHT)
                at.x = box.width - m.right - (1 - anchor.x) * size.width;
            else if (item.gravity == Gravity::CENTER_HORIZONTAL)
                at.x = (box.width - size.width) / 2 + anchor.x * size.width + m.left - m.right;
            else
                at.x = m.left + anchor.x * size.width;
            next = at.y - anchor.y * size.height - m.bottom;
        } else {
            at.x = next + m.left + anchor.x * size.width;
            if (item.gravity == Gravity::BOTTOM)
                at.y = m.bottom + anchor.y * size.height;
            else if (item.gravity == Gravity::CENTER_VERTICAL)
                at.y = (box.height - size.height) / 2 + anchor.y * size.height + m.bottom - m.top;
            else
                at.y = box.height - m.top - (1 - anchor.y) * size.height;
            next = at.x + (1 - anchor.x) * size.width + m.right;
        }
        item.node->setPosition(at);
    }
}

}  // namespace ui
}  // namespace veng
