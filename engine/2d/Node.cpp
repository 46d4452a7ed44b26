// A node's making and end, and the tree: parents, adding and removing
// children, finding them, and their order.
#include "engine/2d/Node.h"

#include "engine/2d/ChildSearch.h"
#include "engine/2d/NodeInternals.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"

namespace veng {

namespace {
unsigned int s_globalOrderOfArrival = 0;

// The event dispatcher sits below this layer and reads nodes through these.
const bool s_nodeQueriesInstalled = (EventDispatcher::setNodeQueries({
                                         [](const Node* node) { return node->getParent(); },
                                         [](const Node* node) { return node->isRunning(); },
                                         [](const Node* node, std::vector<DrawStep>& steps) {
                                             return node->appendDrawPlace(steps);
                                         },
                                         [](const Node* node) { return node->getGlobalZOrder(); },
                                         [](Node* node) -> Ref* { return node; },
                                     }),
                                     true);
}  // namespace

Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

Node::Node() {
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _actionManager = director->getActionManager();
    _eventDispatcher = director->getEventDispatcher();
}

Node::Node(HoleTag) { _visible = false; }

Node* Node::hole() {
    static Node* const placeholder = new Node(HoleTag{});
    return placeholder;
}

Node::~Node() {
    Node::setPhysicsBody(nullptr);
    // What it lets go of here goes after it, one object at a time (Ref), so
    // nodes that each keep the next end one after another, however long
    // the chain.
    _userObject = nullptr;
    countBodies(_parent, -static_cast<int>(_bodiesBelow));  // its children leave it below no parent
    if (_parent) forgetAdopted(_parent, this);
    for (Node* child : _children) {
        if (child->_parent == this) {
            child->_parent = nullptr;
            child->showOverParent();
        }
        if (child->_entryList == &_children) child->_entryList = nullptr;
    }
    for (Node* adopted : _adoptedBy) {
        adopted->_parent = nullptr;
        adopted->showOverParent();
    }
    _adoptedBy.clear();
    // What this node still carries goes with it (nothing carries a node
    // that is going: each carry has a reference).
    for (Node* carried : _carried) {
        detail::eraseOne(carried->_carriedBy, this);
        carried->release();
    }
    _carried.clear();
    _children.clear();
    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);
}

std::string Node::getDescription() const { return "<Node | Tag = " + std::to_string(_tag) + ">"; }

void Node::forgetAdopted(Node* parent, Node* node) {
    auto& list = parent->_adoptedBy;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == node) {
            list.erase(it);
            return;
        }
}

void Node::setParent(Node* parent) {
    auto belowThis = [&] {
        for (Node* n = parent; n; n = n->_parent)
            if (n == this) return true;
        return false;
    };
    if (belowThis()) {
        log("Node::setParent: a node cannot be its own ancestor");
        return;
    }
    // Leaving the list that holds it on the stage: off the stage first, as
    // removal takes it (a parent's own removal has done so already).
    if (_running && _entryList && _entryList->owner != parent) {
        const RefPtr<Node> hold(this), holdFormer(_entryList->owner);
        if (!leaveStage(true)) return;  // placed by a handler meanwhile
        // Its handlers may have put the parent below it meanwhile: it has
        // left the stage, and leaves the list with it, but names none.
        if (belowThis()) {
            log("Node::setParent: a node cannot be its own ancestor");
            parent = nullptr;
        }
    }
    ++_placements;
    if (_parent) forgetAdopted(_parent, this);
    carryBodies(_parent, parent);
    _parent = parent;
    // A child lies in one of its parent's lists (see insertChild).
    if (_entryList && _entryList->owner == parent) return;
    if (parent) parent->_adoptedBy.push_back(this);
    showOverParent();
    // Named another parent (or none): it has left the list that held it.
    if (_entryList) {
        Node* const former = _entryList->owner;
        // The list, or a record the former parent drops with it, may hold
        // the last reference: the node then lasts until the pool drains, as
        // a new one does, so that the caller (an override of this, a
        // script) still reaches it.
        retain();
        unlistChild(this);
        former->childLeft(this);
        if (getReferenceCount() == 1)
            autorelease();
        else
            release();
    }
}

void Node::addChild(Node* child) {
    if (child) addChild(child, child->getLocalZOrder(), child->_name);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    placeChild(child, localZOrder, [&] { child->setTag(tag); });
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    placeChild(child, localZOrder, [&] { child->setName(name); });
}

template <class Label>
void Node::placeChild(Node* child, int localZOrder, Label&& label) {
    if (!child || child == this) return;
    if (child->_parent) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    if (!mayTakeChild(child, "Node::addChild")) return;
    label();
    insertChild(child, localZOrder);
    if (_running && !child->_running) {
        // Both held: the child's enter handler may remove it, or this node.
        RefPtr<Node> holdParent(this), holdChild(child);
        child->onEnter();
        // Until this node's own transition finishes, the child hears its
        // end with it.
        if (_transitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    _reorderChildDirty = true;
    listChild(_children, child);
    child->_localZOrder = z;
    child->_orderOfArrival = ++s_globalOrderOfArrival;
    takeListedChild(child);
}

Node::JoinWatch* Node::JoinWatch::_innermost = nullptr;

void Node::takeListedChild(Node* child) {
    child->setParent(this);
    child->showOverParent();
    // The record of the innermost addition of this child here that waits
    // for it: an addition nested in another's handlers is the one that
    // joined.
    for (JoinWatch* watch = JoinWatch::_innermost; watch; watch = watch->_outer)
        if (!watch->joined && watch->_parent == this && watch->_child == child) {
            watch->joined = true;
            watch->_run(watch->_record);
            return;
        }
}

bool Node::isVisibleWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

bool Node::isShownByClippingAncestors(const Vec2& worldPoint) const {
    for (const Node* node = getParent(); node; node = node->getParent())
        if (node->clipsAway(worldPoint)) return false;
    return true;
}

Node* Node::getChildByTag(int tag) const {
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : withoutHoles(_children))
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* child : withoutHoles(_children))
        if (child->_name == name) return child;
    return nullptr;
}

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const {
    const ChildSearch search(name);
    if (!search.fault().empty())
        log("Node::enumerateChildren: the search pattern '%s' does not read: %s", name.c_str(),
            search.fault().c_str());
    else
        enumerateChildren(search, callback);
}

void Node::enumerateChildren(const ChildSearch& search, const std::function<bool(Node*)>& callback) const {
    if (!callback) return;
    // The vector retains the matches for the walk.
    const Vector<Node*> matches = search.find(*this);
    for (Node* match : matches)
        if (callback(match)) return;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child && child->_entryList == &_children) letChildGo(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) { letAllChildrenGo(_children, cleanup); }

void Node::letAllChildrenGo(const ChildList& list, bool cleanup) {
    // This node and the children are held for the handlers, which may
    // change the tree; each child leaves the list as it goes, so what the
    // handlers read is the children still there.
    RefPtr<Node> hold(this);
    Vector<Node*> children = withoutHoles(list);
    for (Node* child : children)
        if (child->_entryList == &list) letChildGo(child, cleanup);
}

bool Node::letChildGo(Node* child, bool cleanup) {
    if (child->_parent != this) return false;
    const RefPtr<Node> holdParent(this), holdChild(child);  // through the handlers
    // The child's own running state says whether it leaves the stage: it
    // may not have entered yet, or still be leaving, within this node's pass.
    if (!child->leaveStage(cleanup)) return false;
    child->setParent(nullptr);  // out of the list too
    return true;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    _reorderChildDirty = true;
    child->_orderOfArrival = ++s_globalOrderOfArrival;
    child->_localZOrder = localZOrder;
}

void Node::sortAllChildren() {
    // Not under a walk of the list: sorted once the walk is over.
    if (!_reorderChildDirty || ChildWalk::isUnderWay(_children)) return;
    sortChildList(_children);
    _reorderChildDirty = false;
}

void Node::setLocalZOrder(int localZOrder) {
    if (_localZOrder == localZOrder) return;
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    else
        _localZOrder = localZOrder;
}

void Node::setUserObject(Ref* userObject) { _userObject = userObject; }

}  // namespace veng
