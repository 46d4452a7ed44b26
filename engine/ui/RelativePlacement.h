// The relative layout: what a relative box (a layout of the relative type)
// does with its child widgets, each by its relative layout parameter.
//
// The nine aligns to the parent put a child at a corner, the middle of an
// edge or the centre of the box; a margin counts off each edge the child is
// put against (none off a centre). The twelve aligns to a sibling put a
// child above, below, left of or right of the sibling whose parameter holds
// the relative name that the child's parameter names, lined up with the
// sibling's left edge, centre or right edge (above and below), or its top,
// centre or bottom (left of and right of): the margin on the side facing the
// sibling keeps the child further off it, and the one on the side lined up
// moves it in. A sibling is placed before the children aligned to it,
// whatever their order, through chains of siblings. A child with no align,
// or aligned to a name no sibling holds (or through a loop of siblings back
// to itself), stays where it is. Each child is placed by its own anchor
// point and the size it shows (its bounding box), each sibling by the
// rectangle it shows.
#pragma once

#include <vector>

#include "engine/math/Geometry.h"

namespace veng {
namespace ui {

class Widget;

// Places the children in a box of `box` (its origin at the lower left);
// runs no script.
void placeRelatively(const std::vector<Widget*>& children, const Size& box);

}  // namespace ui
}  // namespace veng
