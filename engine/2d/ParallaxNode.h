// A node whose children follow its movement each at its own ratio, from
// its own offset: on each visit a child is placed so that it shows at
// offset + position * ratio in the parent's space (a ratio of 1 moves with
// the node, 0 stays put).
#pragma once

#include <vector>

#include "engine/2d/Node.h"

namespace veng {

class ParallaxNode : public Node {
public:
    // Public so that scripts' "new" can make one, as for Node.
    ParallaxNode() = default;
    static ParallaxNode* create();
    std::string getDescription() const override;

    // The only way to add a child: with its ratio and offset.
    virtual void addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset);
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The ratio and offset `child` was added with; false when it was not.
    bool getParallax(const Node* child, Vec2* ratio, Vec2* offset) const;

    void visit() override;

private:
    struct Entry {
        Node* child;  // not retained: it is one of _children while listed
        Vec2 ratio;
        Vec2 offset;
    };
    void place(const Entry& e);

    std::vector<Entry> _entries;
};

}  // namespace veng
