// One step of a node's place in the drawing order: where the node, or one
// of its ancestors, is drawn within the visit of the node above it. A
// node's place is the list of its steps from a drawn root down to the node
// itself; one place is drawn before another when its list is the smaller,
// step by step.
#pragma once

#include <cstddef>
#include <tuple>

namespace veng {

struct DrawStep {
    // Within the visit of the node above: the nodes carried and drawn
    // before everything (a transition's scenes), the second child list
    // below zero (protected children), the children below zero, the node
    // itself, the children at zero or more, the second list at zero or
    // more. At the root, the rank of the tree among those drawn.
    enum Band : int {
        kCarriedOut = -2,
        kCarriedIn = -1,
        kSecondBelowZero = 0,
        kChildBelowZero = 1,
        kSelf = 2,
        kChildAboveZero = 3,
        kSecondAboveZero = 4,
    };

    int band = kSelf;
    // Within the band: a child list's order, local z then arrival, then
    // the place in the list.
    int localZ = 0;
    unsigned int arrival = 0;
    std::ptrdiff_t index = 0;

    bool operator<(const DrawStep& other) const {
        return std::tie(band, localZ, arrival, index) <
               std::tie(other.band, other.localZ, other.arrival, other.index);
    }
};

}  // namespace veng
