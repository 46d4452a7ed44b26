// A node whose children follow its movement each at its own ratio, from
// its own offset: on each visit a child is placed so that it shows on the
// stage at offset + place * ratio (parents that only move), where the place
// is the node's position summed over its parents' positions (a ratio of 1
// moves with the node, 0 stays put).
#pragma once

#include <unordered_map>

#include "engine/2d/Node.h"

namespace veng {

class ParallaxNode : public Node {
public:
    // Public so that scripts' "new" can make one, as for Node.
    ParallaxNode() = default;
    static ParallaxNode* create();
    std::string getDescription() const override;

    // The only way to add a child: with its ratio and offset. A node the
    // tree refuses (it has a parent already, this one included) changes
    // nothing.
    virtual void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);

    // The ratio and offset `child` was added with, while it is a child;
    // false otherwise.
    bool getParallax(const Node* child, Vec2* ratio, Vec2* offset) const;

    void visit() override;

protected:
    void childLeft(Node* child) override { _entries.erase(child); }

private:
    struct Entry {
        Vec2 ratio;
        Vec2 offset;
    };
    // The node's position summed over its parents' positions.
    Vec2 placeSummed() const;
    // Places `child` by its entry for the node at `place` (placeSummed).
    static void place(Node* child, const Entry& e, const Vec2& place);

    // By child (not retained: one of the children while it has an entry,
    // and the entry goes as the child leaves).
    std::unordered_map<const Node*, Entry> _entries;
};

}  // namespace veng
