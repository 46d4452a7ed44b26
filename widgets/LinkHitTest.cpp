/*
 * Answers the questions that together decide whether a pointer is on a link: inside the node's
 * rectangle, inside the clipping layout above it, and under visible ancestors.
 */
#include "widgets/LinkHitTest.h"

#include "engine/ui/Layout.h"

bool isPointInNode(veng::Node* node, const veng::Vec2& worldPoint) {
    // Moving the point into node space lets a plain rectangle test hold for a scaled or rotated
    // node.
    const veng::Vec2 local = node->convertToNodeSpace(worldPoint);
    const veng::Size& size = node->getContentSize();
    return veng::Rect(0, 0, size.width, size.height).containsPoint(local);
}

bool isInClippingAncestorsOf(veng::Node* node, const veng::Vec2& worldPoint) {
    for (veng::Node* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent()) {
        auto* layout = dynamic_cast<veng::ui::Layout*>(ancestor);
        if (layout && layout->isClippingEnabled())
            return layout->hitTest(worldPoint) && layout->isClippingParentContainsPoint(worldPoint);
    }
    return true;
}

bool areAncestorsVisibleOf(veng::Node* node) {
    // A node without a parent passes.
    for (veng::Node* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    return true;
}
