/*
 * Builds the two clipping nodes, each handed over autoreleased, so a caller who wants to keep one
 * must retain it, and null when the allocation fails.
 */
#include "engine/2d/ClippingNode.h"

#include <new>

namespace veng {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new (std::nothrow) ClippingNode();
    if (!node) return nullptr;
    node->init(stencil);
    node->autorelease();
    return node;
}

// Running it again replaces the stencil and puts the threshold and the inversion back to these
// defaults.
bool ClippingNode::init(Node* stencil) {
    _stencil = stencil;
    _alphaThreshold = 1.0f;
    _inverted = false;
    return true;
}

ClippingRectangleNode* ClippingRectangleNode::create() {
    auto* node = new (std::nothrow) ClippingRectangleNode();
    if (!node) return nullptr;
    node->autorelease();
    return node;
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    ClippingRectangleNode* node = create();
    if (node) node->setClippingRegion(clippingRegion);
    return node;
}

}  // namespace veng
