#include "engine/2d/ParallaxNode.h"

#include <algorithm>

namespace veng {

ParallaxNode* ParallaxNode::create() {
    auto* node = new ParallaxNode();
    node->autorelease();
    return node;
}

std::string ParallaxNode::getDescription() const {
    return "<ParallaxNode | Tag = " + std::to_string(_tag) + ">";
}

void ParallaxNode::addChild(Node* child, int localZOrder, const Vec2& ratio, const Vec2& offset) {
    if (!child) return;
    Node::addChild(child, localZOrder, child->getTag());
    if (child->getParent() != this) return;  // refused by the tree (it has a parent already)
    _entries.push_back(Entry{child, ratio, offset});
    place(_entries.back());
}

void ParallaxNode::place(const Entry& e) {
    // In this node's space, which already moves with the node.
    e.child->setPosition(
        Vec2(e.offset.x + _position.x * (e.ratio.x - 1), e.offset.y + _position.y * (e.ratio.y - 1)));
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [child](const Entry& e) { return e.child == child; }),
                   _entries.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    _entries.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

bool ParallaxNode::getParallax(const Node* child, Vec2* ratio, Vec2* offset) const {
    for (const Entry& e : _entries)
        if (e.child == child) {
            if (ratio) *ratio = e.ratio;
            if (offset) *offset = e.offset;
            return true;
        }
    return false;
}

void ParallaxNode::visit() {
    for (const Entry& e : _entries) place(e);
    Node::visit();
}

}  // namespace veng
