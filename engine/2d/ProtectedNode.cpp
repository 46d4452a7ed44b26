#include "engine/2d/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

namespace veng {

ProtectedNode::~ProtectedNode() {
    // The children forget this node before they are let go (~Node walks
    // the adopted list).
    for (Node* child : _protectedChildren) {
        if (child->_entryList == &_protectedChildren) child->_entryList = nullptr;
        if (child->_parent == this) child->setParent(nullptr);
    }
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
    if (!mayTakeChild(child, "ProtectedNode::addProtectedChild")) return;
    // Arrival order is the list order: a stable sort by z keeps it.
    listChild(_protectedChildren, child);
    _reorderProtectedChildDirty = true;
    child->_localZOrder = localZOrder;
    child->setTag(tag);
    takeListedChild(child);
    // Both held: the child's enter handler may remove it, or this node.
    RefPtr<Node> holdParent(this), holdChild(child);
    if (_running && !child->isRunning()) {
        child->onEnter();
        if (_transitionFinished) child->onEnterTransitionDidFinish();  // as Node::addChild
    }
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : withoutHoles(_protectedChildren))
        if (child->getTag() == tag) return child;
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (child && child->_entryList == &_protectedChildren) letChildGo(child, cleanup);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    letAllChildrenGo(_protectedChildren, cleanup);
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    if (!child || child->_entryList != &_protectedChildren) return;
    // A reordered child arrives anew: it goes last among its z.
    const RefPtr<Node> hold(child);
    unlistChild(child);
    listChild(_protectedChildren, child);
    child->_localZOrder = localZOrder;
    _reorderProtectedChildDirty = true;
}

void ProtectedNode::sortAllProtectedChildren() {
    // Not under a walk of the list: sorted once the walk is over.
    if (!_reorderProtectedChildDirty || ChildWalk::isUnderWay(_protectedChildren)) return;
    // By z, then by list order, which is the order of arrival.
    auto& entries = const_cast<std::vector<Node*>&>(withoutHoles(_protectedChildren).data());
    auto before = [](Node* a, Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); };
    if (!std::is_sorted(entries.begin(), entries.end(), before)) {
        std::stable_sort(entries.begin(), entries.end(), before);
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i]->_entryList == &_protectedChildren)
                entries[i]->_entryIndex = static_cast<ssize_t>(i);
    }
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::disableCascadeColor() { passDown(Color4B::WHITE, kShadeColor); }

void ProtectedNode::disableCascadeOpacity() { passDown(Color4B::WHITE, kShadeOpacity); }

// The protected children follow the node's own life steps as its other
// children do (see Node::onEnter), after its own event.

void ProtectedNode::onEnter() {
    if (isRunning()) return;
    const unsigned int step = _lifeSteps + 1;  // the enter Node::onEnter counts
    Node::onEnter();
    enterChildren(_protectedChildren, step);
}

void ProtectedNode::onEnterTransitionDidFinish() {
    const unsigned int step = _lifeSteps;
    Node::onEnterTransitionDidFinish();
    forEachChildIn(_protectedChildren, &Node::onEnterTransitionDidFinish, step);
}

void ProtectedNode::onExitTransitionDidStart() {
    const unsigned int step = _lifeSteps;
    Node::onExitTransitionDidStart();
    forEachChildIn(_protectedChildren, &Node::onExitTransitionDidStart, step);
}

void ProtectedNode::onExit() {
    if (!isRunning()) return;
    const unsigned int step = _lifeSteps + 1;  // the exit Node::onExit counts
    Node::onExit();
    exitChildren(_protectedChildren, step);
}

void ProtectedNode::cleanup() {
    // Placed by a handler meanwhile: cleaned up no further (see Node::cleanup).
    const unsigned int placements = _placements, step = _lifeSteps;
    Node::cleanup();
    if (_placements != placements) return;
    forEachChildIn(_protectedChildren, &Node::cleanup, step);
}

void ProtectedNode::visit() {
    if (!_visible) return;
    sortAllProtectedChildren();
    // Protected children below zero first, then the node with its own
    // children, then the other protected children (see Node::visit).
    ChildWalk walk(_protectedChildren);
    while (Node* child = walk.next(true)) child->visit();
    Node::visit();
    while (Node* child = walk.next()) child->visit();
}

}  // namespace veng
