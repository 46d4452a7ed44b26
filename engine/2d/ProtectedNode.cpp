#include "engine/2d/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "engine/base/Log.h"

namespace veng {

namespace {
// Child handlers may change the list: each walk works on a copy and skips
// children that have left meanwhile.
template <class F>
void forEachChild(const Vector<Node*>& list, Node* parent, F&& f) {
    Vector<Node*> children = list;
    for (Node* child : children)
        if (child->getParent() == parent) f(child);
}
}  // namespace

ProtectedNode::~ProtectedNode() {
    // Through setParent, so this node's adopted list forgets each child
    // before the release below may destroy it (~Node walks that list).
    for (Node* child : _protectedChildren)
        if (child->_parent == this) child->setParent(nullptr);
    _protectedChildren.clear();
}

ProtectedNode* ProtectedNode::create() {
    auto* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

std::string ProtectedNode::getDescription() const {
    return "<ProtectedNode | Tag = " + std::to_string(_tag) + ">";
}

void ProtectedNode::addProtectedChild(Node* child) {
    if (child) addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    if (child) addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    if (child->getParent()) {
        log("ProtectedNode::addProtectedChild: the child already has a parent");
        return;
    }
    for (Node* n = this; n; n = n->getParent())
        if (n == child) {
            log("ProtectedNode::addProtectedChild: a node cannot be added below itself");
            return;
        }
    // Arrival order is the list order: a stable sort by z keeps it.
    _protectedChildren.pushBack(child);
    _reorderProtectedChildDirty = true;
    child->_localZOrder = localZOrder;
    child->setTag(tag);
    child->setParent(this);
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : _protectedChildren)
        if (child->getTag() == tag) return child;
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (!child || _protectedChildren.getIndex(child) < 0) return;
    child->retain();  // alive through its exit handlers
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    const ssize_t index = _protectedChildren.getIndex(child);  // handlers may have moved it
    if (index >= 0) _protectedChildren.erase(index);
    child->release();
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    forEachChild(_protectedChildren, this, [&](Node* child) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    });
    _protectedChildren.clear();
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    const ssize_t index = child ? _protectedChildren.getIndex(child) : -1;
    if (index < 0) return;
    // A reordered child arrives anew: it goes last among its z.
    child->retain();
    _protectedChildren.erase(index);
    _protectedChildren.pushBack(child);
    child->release();
    child->_localZOrder = localZOrder;
    _reorderProtectedChildDirty = true;
}

void ProtectedNode::sortAllProtectedChildren() {
    if (!_reorderProtectedChildDirty) return;
    auto& data = const_cast<std::vector<Node*>&>(_protectedChildren.data());
    std::stable_sort(data.begin(), data.end(),
                     [](Node* a, Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::disableCascadeColor() {
    auto white = [](Node* child) { child->updateDisplayedColor(Color3B::WHITE); };
    forEachChild(_children, this, white);
    forEachChild(_protectedChildren, this, white);
}

void ProtectedNode::disableCascadeOpacity() {
    auto opaque = [](Node* child) { child->updateDisplayedOpacity(255); };
    forEachChild(_children, this, opaque);
    forEachChild(_protectedChildren, this, opaque);
}

void ProtectedNode::forEachProtectedChild(void (Node::*step)()) {
    forEachChild(_protectedChildren, this, [step](Node* child) { (child->*step)(); });
}

void ProtectedNode::onEnter() {
    Node::onEnter();
    forEachProtectedChild(&Node::onEnter);
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    forEachProtectedChild(&Node::onEnterTransitionDidFinish);
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    forEachProtectedChild(&Node::onExitTransitionDidStart);
}

void ProtectedNode::onExit() {
    Node::onExit();
    forEachProtectedChild(&Node::onExit);
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    forEachProtectedChild(&Node::cleanup);
}

void ProtectedNode::visit() {
    if (!_visible) return;
    sortAllProtectedChildren();
    // Protected children below zero first, then the node with its own
    // children, then the other protected children.
    const auto& children = _protectedChildren.data();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit();
    Node::visit();
    for (; i < children.size(); ++i) children[i]->visit();
}

}  // namespace veng
