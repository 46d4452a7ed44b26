// The graph the walks over the tree go down, child lists and carried nodes:
// the nodes that node kinds carry beside their children, counted, and the
// checks that keep the graph a tree of bounded depth (no loops, no chain
// deeper than kMaxTreeDepth).
#include "engine/2d/Node.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/2d/NodeInternals.h"
#include "engine/base/Log.h"

namespace veng {

static_assert(Node::kMaxTreeDepth <= 65535, "a node counts the levels below it in 16 bits");

bool Node::mayTakeChild(Node* child, const char* caller) {
    // The walks up a chain of parents, listed or only named, would never end.
    for (Node* n = this; n; n = n->_parent)
        if (n == child) {
            log("%s: a node cannot be added below itself", caller);
            return false;
        }
    return mayHoldBelow(child, caller);
}

bool Node::mayCarry(Node* node, const char* caller) {
    if (node->carryingKind() != carryingKind()) {
        log("%s: a node carries only nodes of its own carrying kind", caller);
        return false;
    }
    return mayHoldBelow(node, caller);
}

bool Node::mayHoldBelow(Node* node, const char* caller) {
    bool loops = false;
    const int levelsAbove = levelsDownTo(node, &loops);
    if (loops) {
        log("%s: a node cannot be added below itself", caller);
        return false;
    }
    auto fits = [&] { return levelsAbove + 1 + node->_levelsBelow <= kMaxTreeDepth; };
    if (fits()) return true;
    node->measureLevelsBelow();
    if (fits()) return true;
    log("%s: the child would nest nodes deeper than %d", caller, kMaxTreeDepth);
    refuseCall(CallRefusal::TreeTooDeep);
    return false;
}

bool Node::carry(Node* node) {
    if (node->carryingKind() != carryingKind()) return false;
    node->retain();
    _carried.push_back(node);
    node->_carriedBy.push_back(this);
    raiseLevelsBelow(this, node->_levelsBelow + 1);
    return true;
}

void Node::stopCarrying(Node* node) {
    const auto carried = std::find(_carried.begin(), _carried.end(), node);
    if (carried == _carried.end()) return;
    _carried.erase(carried);
    detail::eraseOne(node->_carriedBy, this);
    node->release();
}

int Node::levelsDownTo(const Node* node, bool* meets) const {
    // Up one list at a time while nothing carries the node reached: one chain
    // (a parent named without listing it walks nothing below it).
    int levels = 0;
    const Node* n = this;
    for (; n && n->_carriedBy.empty(); n = n->listOwner()) {
        if (n == node) *meets = true;
        ++levels;
    }
    return n ? levels + levelsDownToCarried(n, node, meets) : levels;
}

int Node::levelsDownToCarried(const Node* from, const Node* node, bool* meets) {
    // Depth first without recursion, each node's chain counted once: a
    // node's is one more than the longest of those it is reached from (its
    // list's owner and its carriers), and chains that branch above meet
    // again wherever a node has several.
    struct Place {
        const Node* node;
        size_t next;  // 0: the list's owner; i: the carrier i - 1
        int deepest;
    };
    std::unordered_map<const Node*, int> counted;
    std::vector<Place> path{{from, 0, 0}};
    if (from == node) *meets = true;
    for (;;) {
        Place& place = path.back();
        const size_t at = place.next++;
        if (at <= place.node->_carriedBy.size()) {
            const Node* above = at == 0 ? place.node->listOwner() : place.node->_carriedBy[at - 1];
            if (!above) continue;
            if (above == node) *meets = true;
            const auto found = counted.find(above);
            if (found == counted.end())
                path.push_back({above, 0, 0});
            else
                place.deepest = std::max(place.deepest, found->second);
            continue;
        }
        const int levels = place.deepest + 1;
        counted.emplace(place.node, levels);
        path.pop_back();
        if (path.empty()) return levels;
        path.back().deepest = std::max(path.back().deepest, levels);
    }
}

void Node::raiseLevelsBelow(Node* node, int levels) {
    // The chains above it grow with its own (checked before it joined).
    std::vector<std::pair<Node*, int>> rising{{node, levels}};
    while (!rising.empty()) {
        auto [n, count] = rising.back();
        rising.pop_back();
        if (n->_levelsBelow >= count) continue;
        n->_levelsBelow = static_cast<unsigned short>(std::min(count, 65535));
        if (Node* owner = n->listOwner()) rising.emplace_back(owner, count + 1);
        for (Node* carrier : n->_carriedBy) rising.emplace_back(carrier, count + 1);
    }
}

void Node::measureLevelsBelow() {
    // Depth first without recursion (the tree may be as deep as allowed):
    // each node's count is the deepest of its children's and carried nodes'
    // plus one. A node that others carry may be met on several ways down: it
    // is measured once.
    struct Place {
        Node* node;
        const ChildList* list;  // null once the lists are done: the carried nodes
        size_t next;
        unsigned short deepest;
    };
    std::unordered_set<const Node*> measured;  // the carried ones
    std::vector<Place> path{{this, &_children, 0, 0}};
    while (!path.empty()) {
        Place& place = path.back();
        Node* below = nullptr;
        if (place.list) {
            const std::vector<Node*>& entries = place.list->data();
            if (place.next < entries.size()) {
                below = entries[place.next++];
                if (below->_entryList != place.list) continue;  // a hole
            } else {
                const ChildList* second = place.node->secondChildList();
                place.list = second && place.list != second ? second : nullptr;
                place.next = 0;
                continue;
            }
        } else if (place.next < place.node->_carried.size()) {
            below = place.node->_carried[place.next++];
        }
        if (below && !below->_carriedBy.empty() && measured.count(below)) {
            const unsigned short levels = below->_levelsBelow + 1;
            if (place.deepest < levels) place.deepest = levels;
            continue;
        }
        if (below) {
            path.push_back({below, &below->_children, 0, 0});
            continue;
        }
        place.node->_levelsBelow = place.deepest;
        if (!place.node->_carriedBy.empty()) measured.insert(place.node);
        const unsigned short levels = place.deepest + 1;
        path.pop_back();
        if (!path.empty() && path.back().deepest < levels) path.back().deepest = levels;
    }
}

}  // namespace veng
