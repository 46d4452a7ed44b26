#include "engine/2d/ParallaxNode.h"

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
    addRecorded(this, child, [&] { Node::addChild(child, localZOrder, child->getTag()); },
                [&] { place(child, _entries[child] = Entry{ratio, offset}, placeSummed()); });
}

Vec2 ParallaxNode::placeSummed() const {
    // A parallax inside a layer that scrolls scrolls with it.
    Vec2 place = _position;
    for (const Node* parent = _parent; parent; parent = parent->getParent()) place += parent->getPosition();
    return place;
}

void ParallaxNode::place(Node* child, const Entry& e, const Vec2& place) {
    // The child is in this node's space, which already moves with `place`.
    child->setPosition(Vec2(e.offset.x + place.x * (e.ratio.x - 1), e.offset.y + place.y * (e.ratio.y - 1)));
}

bool ParallaxNode::getParallax(const Node* child, Vec2* ratio, Vec2* offset) const {
    const auto found = _entries.find(child);
    if (found == _entries.end()) return false;
    if (ratio) *ratio = found->second.ratio;
    if (offset) *offset = found->second.offset;
    return true;
}

void ParallaxNode::visit() {
    // Summed once for the visit: placing a child moves no node above this one.
    const Vec2 summed = placeSummed();
    for (const auto& entry : _entries) place(const_cast<Node*>(entry.first), entry.second, summed);
    Node::visit();
}

}  // namespace veng
