// The linear layout: what a vertical or horizontal box (a layout of either
// linear type) does with its child widgets, and a list view with its items.
//
// The items go one after another in their order, each placed by its own
// anchor point and the size it shows (its bounding box). Vertically they
// stack from the box's top down: an item's top margin lies between it and
// the bottom of the one before, whose bottom margin adds to it; across the
// box an item stands at the left (LEFT, and any gravity that is not a
// horizontal one) its left margin in, at the right its right margin in, or
// centred (CENTER_HORIZONTAL), moved right by its left margin and left by
// its right one. Horizontally they line up from the left: the left margin
// of an item and the right margin of the one before lie between them;
// across, an item stands at the top (TOP, and any gravity that is not a
// vertical one) its top margin in, at the bottom its bottom margin in, or
// centred (CENTER_VERTICAL), moved up by its bottom margin and down by its
// top one.
#pragma once

#include <vector>

#include "engine/math/Geometry.h"
#include "engine/ui/LayoutParameter.h"

namespace veng {

class Node;

namespace ui {

struct LinearItem {
    Node* node;
    LinearLayoutParameter::LinearGravity gravity;
    Margin margin;
};

// Places the items in a box of `box` (its origin at the lower left); runs no
// script.
void placeLinearly(const std::vector<LinearItem>& items, const Size& box, bool vertical);

// The size a node shows in its parent, for placing it.
Size shownSize(const Node* node);

}  // namespace ui
}  // namespace veng
