#pragma once

#include "engine/2d/Node.h"
#include "engine/math/MathTypes.h"

// The hit test the hyperlink widgets share, for a point in world coordinates.

// True when point lies in the node's own rectangle: (0, 0) and its stored
// content size, in node space.
bool isPointInNode(veng::Node* node, const veng::Vec2& worldPoint);

// Walks up from the node's parent: the first clipping layout decides (its own
// hit test, then its clipping-parent test); with none the point passes.
bool isInClippingAncestorsOf(veng::Node* node, const veng::Vec2& worldPoint);

// False as soon as one ancestor (not the node itself) is invisible.
bool areAncestorsVisibleOf(veng::Node* node);
