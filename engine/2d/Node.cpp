#include "engine/2d/Node.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/2d/Camera.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "engine/base/RefPtr.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Hold.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ScopedValue.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/Touch.h"
#include "engine/navmesh/NavMesh.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"

namespace veng {

namespace {
unsigned int s_globalOrderOfArrival = 0;
unsigned int s_visitCounter = 0;
const char* const kUpdateKey = "__veng_node_update";

// What the nodes that are going let go of, freed in turn by the outermost
// one (Node::~Node). Never destroyed: a node may go as the process ends.
std::vector<Ref*>* const s_releasedInTurn = new std::vector<Ref*>();
bool s_releasingInTurn = false;

// Takes one entry `item` out of `list`, if there.
void eraseOne(std::vector<Node*>& list, const Node* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) list.erase(found);
}

// The event dispatcher sits below this layer and reads nodes through these.
const bool s_nodeQueriesInstalled = (EventDispatcher::setNodeQueries({
                                         [](const Node* node) { return node->getParent(); },
                                         [](const Node* node) { return node->isRunning(); },
                                         [](const Node* node) { return node->getVisitOrder(); },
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
    // Let go of after it, as its children are: nodes that each keep the
    // next go one at a time, however long the chain.
    if (_userObject) {
        _userObject->retain();
        s_releasedInTurn->push_back(_userObject.get());
        _userObject = nullptr;
    }
    if (_parent) forgetAdopted(_parent, this);
    for (Node* child : _children) {
        if (child->_parent == this) child->_parent = nullptr;
        if (child->_entryList == &_children) child->_entryList = nullptr;
    }
    for (Node* adopted : _adoptedBy) adopted->_parent = nullptr;
    _adoptedBy.clear();
    // What this node still holds goes with it (nothing holds a node that is
    // going: each hold has a reference), after it, as its children do.
    for (Node* held : _holds) {
        eraseOne(held->_heldBy, this);
        s_releasedInTurn->push_back(held);
    }
    _holds.clear();
    releaseInTurn(_children);
    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    // The outermost node that goes frees what it let go of, one node at a
    // time: a tree freed whole nests no node's end inside another's.
    if (s_releasingInTurn) return;
    const ScopedValue<bool> releasing(s_releasingInTurn, true);
    while (!s_releasedInTurn->empty()) {
        Ref* const next = s_releasedInTurn->back();
        s_releasedInTurn->pop_back();
        next->release();
    }
}

void Node::releaseInTurn(ChildList& list) {
    // The list's references become the queue's (holes included).
    for (Node* entry : list) {
        entry->retain();
        s_releasedInTurn->push_back(entry);
    }
    list.clear();
}

std::string Node::getDescription() const { return "<Node | Tag = " + std::to_string(_tag) + ">"; }

// ---- tree ----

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
    _parent = parent;
    // A child lies in one of its parent's lists (see insertChild).
    if (_entryList && _entryList->owner == parent) return;
    if (parent) parent->_adoptedBy.push_back(this);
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
    if (!child) return;
    RefPtr<Node> hold(child);  // its enter handler may let it go
    addChild(child, localZOrder, child->_name);
    if (child->_parent == this) child->setTag(tag);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child == this) return;
    if (child->_parent) {
        log("Node::addChild: the child already has a parent");
        return;
    }
    if (!mayTakeChild(child, "Node::addChild")) return;
    insertChild(child, localZOrder);
    child->setName(name);
    if (_running && !child->_running) {
        // Both held: the child's enter handler may remove it, or this node.
        RefPtr<Node> holdParent(this), holdChild(child);
        child->onEnter();
        child->onEnterTransitionDidFinish();
        if (_cascadeOpacityEnabled && child->_parent == this)
            child->updateDisplayedOpacity(_displayedOpacity);
        return;
    }
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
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

// ---- child lists ----

static_assert(Node::kMaxTreeDepth <= 65535, "a node counts the levels below it in 16 bits");

bool Node::mayTakeChild(Node* child, const char* caller) {
    // The walks up a chain of parents, listed or only named, would never end.
    for (Node* n = this; n; n = n->_parent)
        if (n == child) {
            log("%s: a node cannot be added below itself", caller);
            return false;
        }
    return mayHold(child, caller);
}

bool Node::mayHold(Node* node, const char* caller) {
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

void Node::hold(Node* node) {
    node->retain();
    _holds.push_back(node);
    node->_heldBy.push_back(this);
    raiseLevelsBelow(this, node->_levelsBelow + 1);
}

void Node::letGo(Node* node) {
    const auto held = std::find(_holds.begin(), _holds.end(), node);
    if (held == _holds.end()) return;
    _holds.erase(held);
    eraseOne(node->_heldBy, this);
    node->release();
}

int Node::levelsDownTo(const Node* node, bool* meets) const {
    // Up one list at a time while nothing holds the node reached: one chain
    // (a parent named without listing it walks nothing below it).
    int levels = 0;
    const Node* n = this;
    for (; n && n->_heldBy.empty(); n = n->listOwner()) {
        if (n == node) *meets = true;
        ++levels;
    }
    return n ? levels + levelsDownToHeld(n, node, meets) : levels;
}

int Node::levelsDownToHeld(const Node* from, const Node* node, bool* meets) {
    // Depth first without recursion, each node's chain counted once: a
    // node's is one more than the longest of those it is reached from (its
    // list's owner and its holders), and chains that branch above meet
    // again wherever a node has several.
    struct Place {
        const Node* node;
        size_t next;  // 0: the list's owner; i: the holder i - 1
        int deepest;
    };
    std::unordered_map<const Node*, int> counted;
    std::vector<Place> path{{from, 0, 0}};
    if (from == node) *meets = true;
    for (;;) {
        Place& place = path.back();
        const size_t at = place.next++;
        if (at <= place.node->_heldBy.size()) {
            const Node* above = at == 0 ? place.node->listOwner() : place.node->_heldBy[at - 1];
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
        for (Node* holder : n->_heldBy) rising.emplace_back(holder, count + 1);
    }
}

void Node::measureLevelsBelow() {
    // Depth first without recursion (the tree may be as deep as allowed):
    // each node's count is the deepest of its children's and held nodes'
    // plus one. A node that others hold may be met on several ways down: it
    // is measured once.
    struct Place {
        Node* node;
        const ChildList* list;  // null once the lists are done: the holds
        size_t next;
        unsigned short deepest;
    };
    std::unordered_set<const Node*> measured;  // the held ones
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
        } else if (place.next < place.node->_holds.size()) {
            below = place.node->_holds[place.next++];
        }
        if (below && !below->_heldBy.empty() && measured.count(below)) {
            const unsigned short levels = below->_levelsBelow + 1;
            if (place.deepest < levels) place.deepest = levels;
            continue;
        }
        if (below) {
            path.push_back({below, &below->_children, 0, 0});
            continue;
        }
        place.node->_levelsBelow = place.deepest;
        if (!place.node->_heldBy.empty()) measured.insert(place.node);
        const unsigned short levels = place.deepest + 1;
        path.pop_back();
        if (!path.empty() && path.back().deepest < levels) path.back().deepest = levels;
    }
}

void Node::listChild(ChildList& list, Node* child) {
    list.pushBack(child);
    child->_entryList = &list;
    child->_entryIndex = list.size() - 1;
    raiseLevelsBelow(list.owner, child->_levelsBelow + 1);
}

void Node::unlistChild(Node* child) {
    ChildList* list = child->_entryList;
    if (!list) return;
    const ssize_t index = child->_entryIndex;
    child->_entryList = nullptr;
    child->_entryIndex = -1;
    if (list->at(index) != child) return;
    // A walk of the list under way that met it already does not meet it
    // again should it come back.
    for (ChildWalk* walk = ChildWalk::_innermost; walk; walk = walk->_outer)
        if (&walk->_list == list && static_cast<size_t>(index) < walk->_place)
            walk->_metThenLeft.pushBack(child);
    // The last entry simply goes; any other leaves a hole in its place.
    if (index == list->size() - 1) {
        list->popBack();
    } else {
        ++list->holes;
        list->replace(index, hole());  // may release the child's last reference
    }
    // Swept once they outnumber the children: each sweep follows as many
    // removals as it moves entries, so a removal costs the same at any size.
    if (list->holes > list->size() - list->holes) withoutHoles(*list);
}

Node::ChildList& Node::withoutHoles(const ChildList& constList) {
    // The holes are no part of what the list holds: taking them out
    // changes nothing a reader sees.
    auto& list = const_cast<ChildList&>(constList);
    if (list.holes == 0) return list;
    Node* const placeholder = hole();
    auto& entries = const_cast<std::vector<Node*>&>(list.data());
    // The walks of the list under way keep their place among the entries
    // that stay.
    for (ChildWalk* walk = ChildWalk::_innermost; walk; walk = walk->_outer) {
        if (&walk->_list != &list) continue;
        const auto end = entries.begin() + static_cast<ssize_t>(std::min(walk->_place, entries.size()));
        walk->_place = static_cast<size_t>(
            std::count_if(entries.begin(), end, [&](Node* entry) { return entry != placeholder; }));
    }
    size_t kept = 0;
    for (Node* entry : entries) {
        if (entry == placeholder) continue;
        if (entry->_entryList == &list) entry->_entryIndex = static_cast<ssize_t>(kept);
        entries[kept++] = entry;
    }
    for (size_t i = kept; i < entries.size(); ++i) placeholder->release();
    entries.resize(kept);
    // A list that was once long gives back its room as it empties.
    if (entries.capacity() > 4 * kept + 16) entries.shrink_to_fit();
    list.holes = 0;
    return list;
}

Node::ChildWalk* Node::ChildWalk::_innermost = nullptr;

bool Node::ChildWalk::metBefore(Node* child) const { return _metThenLeft.contains(child); }

bool Node::ChildWalk::isUnderWay(const ChildList& list) {
    for (const ChildWalk* walk = _innermost; walk; walk = walk->_outer)
        if (&walk->_list == &list) return true;
    return false;
}

void Node::sortChildList(ChildList& list) {
    auto& entries = const_cast<std::vector<Node*>&>(withoutHoles(list).data());
    auto before = [](Node* a, Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    };
    if (std::is_sorted(entries.begin(), entries.end(), before)) return;
    std::stable_sort(entries.begin(), entries.end(), before);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->_entryList == &list) entries[i]->_entryIndex = static_cast<ssize_t>(i);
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

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    _hasAdditionalTransform = additionalTransform != nullptr;
    _additionalTransform = additionalTransform ? *additionalTransform : Mat4::IDENTITY;
}

void Node::setAdditionalTransform(const AffineTransform& t) {
    // The affine transform as a matrix acting on (x, y, 0, 1).
    Mat4 m;
    m.m[0] = t.a;
    m.m[1] = t.b;
    m.m[4] = t.c;
    m.m[5] = t.d;
    m.m[12] = t.tx;
    m.m[13] = t.ty;
    setAdditionalTransform(&m);
}

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const {
    if (!callback) return;
    // The vector retains the matches for the walk.
    Vector<Node*> matches;
    for (Node* child : withoutHoles(_children))
        if (child->_name == name) matches.pushBack(child);
    for (Node* child : matches)
        if (callback(child)) return;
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

bool Node::leaveStage(bool cleanup, bool startExitTransition) {
    RefPtr<Node> hold(this);
    const unsigned int placements = _placements;
    // A handler that named a parent (this one again included), or put the
    // node back on the stage, has placed it already.
    auto placedMeanwhile = [&] { return _placements != placements || _running; };
    if (_running) {
        if (startExitTransition) onExitTransitionDidStart();
        if (_placements != placements) return false;
        onExit();
    }
    if (placedMeanwhile()) return false;
    if (cleanup) {
        this->cleanup();
        if (placedMeanwhile()) return false;
    }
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

void Node::setGLProgram(GLProgram* program) { _glProgram = program; }

void Node::setGLProgramState(GLProgramState* state) { _glProgramState = state; }

// ---- transform ----

void Node::setPosition(const Vec2& position) {
    _position = position;
    _transformDirty = true;
}

void Node::getPosition(float* x, float* y) const {
    if (x) *x = _position.x;
    if (y) *y = _position.y;
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    _anchorPoint = anchorPoint;
    _anchorPointInPoints = Vec2(_contentSize.width * anchorPoint.x, _contentSize.height * anchorPoint.y);
    _transformDirty = true;
}

void Node::setContentSize(const Size& contentSize) {
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    _transformDirty = true;
}

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    uint8_t parentOpacity = (_parent && _parent->_cascadeOpacityEnabled) ? _parent->_displayedOpacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    if (_cascadeOpacityEnabled)
        for (Node* child : withoutHoles(_children)) child->updateDisplayedOpacity(_displayedOpacity);
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    const float kDegToRad = 0.017453292519943295f;
    float x = _position.x, y = _position.y;
    // Ignoring the anchor for position: the position names the bottom-left
    // corner; the anchor is still the centre of rotation and scale.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    // Rotation is clockwise in degrees, as the engine's scripts expect.
    float radians = -_rotation * kDegToRad;
    float c = std::cos(radians), s = std::sin(radians);
    AffineTransform t{c * _scaleX, s * _scaleX, -s * _scaleY, c * _scaleY, x, y};
    if (_skewX != 0 || _skewY != 0) {
        AffineTransform skew{1, std::tan(_skewY * kDegToRad), std::tan(_skewX * kDegToRad), 1, 0, 0};
        t = AffineTransformConcat(skew, t);
    }
    // Move the anchor to the origin first.
    AffineTransform toAnchor{1, 0, 0, 1, -_anchorPointInPoints.x, -_anchorPointInPoints.y};
    return AffineTransformConcat(toAnchor, t);
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p; p = p->_parent)
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    return t;
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return PointApplyAffineTransform(worldPoint, getWorldToNodeAffineTransform());
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return PointApplyAffineTransform(nodePoint, getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Rect Node::getBoundingBox() const {
    return RectApplyAffineTransform(Rect(0, 0, _contentSize.width, _contentSize.height),
                                    getNodeToParentAffineTransform());
}

// ---- life ----

bool Node::sendNodeEvent(int action) {
    int code = action;
    ObjectEventData data{this, &code};
    ScriptEventRecord record{SCRIPT_EVENT_NODE, &data};
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    engine->dispatchScriptEvent(&record);
    return !engine->lastEventRefused();
}

// Each walk holds the children it started with (a copy of the list) and
// skips those that have left this node meanwhile. The enter and exit walks
// also stop once a handler has entered or exited this node itself again.

void Node::enterChildren(const ChildList& list, unsigned int step) {
    Vector<Node*> children = withoutHoles(list);
    for (Node* child : children) {
        if (_lifeSteps != step) return;
        if (child->_parent == this) child->onEnter();
    }
}

void Node::exitChildren(const ChildList& list, unsigned int step) {
    Vector<Node*> children = withoutHoles(list);
    for (Node* child : children) {
        if (_lifeSteps != step) return;
        if (child->_parent == this) child->onExit();
    }
}

void Node::forEachChildIn(const ChildList& list, void (Node::*lifeStep)(), unsigned int step) {
    Vector<Node*> children = withoutHoles(list);
    for (Node* child : children) {
        if (_lifeSteps != step) return;
        if (child->_parent == this) (child->*lifeStep)();
    }
}

// What the handler has heard is marked before each event goes out, so that
// a handler that enters or exits the node again finds it; an event the
// script engine refused was not heard, and the mark goes back.

void Node::tellExit() {
    _entered = false;
    _exitOwed = false;  // heard, unless refused: a handler that puts the node back enters it
    if (!sendNodeEvent(NODE_ON_EXIT)) {
        // Still owed: told before the node's next "enter" or "cleanup".
        _entered = true;
        _exitOwed = true;
        oweEvents();
        return;
    }
    // Cleaned up by a handler while it was leaving: told after the exit
    // (unless the exit's handler put it back: it entered, and no cleanup is due).
    if (_cleanupDue && _cleanupOwed) tellCleanup();
    _cleanupDue = false;
}

void Node::tellCleanup() {
    _cleanupOwed = false;
    _cleanupRefused = false;
    if (sendNodeEvent(NODE_ON_CLEANUP)) return;
    _cleanupOwed = true;
    _cleanupRefused = true;
    oweEvents();
}

namespace {
// The nodes that owe events, each holding a reference (Node::_owing).
std::vector<Node*> s_owing;
}  // namespace

void Node::oweEvents() {
    if (_owing) return;
    _owing = true;
    retain();
    s_owing.push_back(this);
}

void Node::tellOwedEvents(bool whateverHolds) {
    // In passes: a node told and let go may let go of others that owe (its
    // children), which the next pass tells. A node the bound refuses again
    // stays, and ends no pass.
    for (bool told = true; told && !s_owing.empty();) {
        told = false;
        std::vector<Node*> owing;
        owing.swap(s_owing);  // those that come to owe meanwhile join anew
        for (Node* node : owing) {
            if (node->owesEvents() && !node->_running &&
                (whateverHolds || node->getReferenceCount() == 1)) {
                if (node->_exitOwed)
                    node->tellExit();
                else
                    node->tellCleanup();
                told = told || !node->owesEvents();
            }
            if (node->owesEvents()) {
                s_owing.push_back(node);  // still held
            } else {
                node->_owing = false;
                node->release();
            }
        }
    }
}

void Node::onEnter() {
    if (_running) return;
    // Put back by a handler while it was still leaving, or with its exit
    // owed: the exit is told first, so its handler hears the pair. One that
    // places the node meanwhile (takes it off again, or enters it) has the
    // last word: it is not entered here.
    if (_entered) {
        const unsigned int placements = _placements;
        tellExit();
        if (_running || _placements != placements) return;
    }
    const unsigned int step = ++_lifeSteps;
    _running = true;
    enterChildren(_children, step);
    // A child's handler took this node off before it entered: it never did.
    if (_lifeSteps != step) return;
    if (_physicsBody) joinScenePhysicsWorld();
    resume();
    startStageWork();
    // The exit is owed still (refused again): its handler, which has not
    // heard the node leave, hears no enter either; the exit comes when the
    // node next leaves, and the pair is whole.
    if (_exitOwed) return;
    const bool cleanupOwed = _cleanupOwed;
    const bool cleanupRefused = _cleanupRefused;
    _entered = true;
    _cleanupOwed = true;
    _cleanupRefused = false;  // a new pair begins
    _cleanupDue = false;      // back on the stage before a cleanup was told
    _enterTransitionFinished = false;
    _exitTransitionStarted = false;
    if (!sendNodeEvent(NODE_ON_ENTER)) {
        _entered = false;
        _cleanupOwed = cleanupOwed;
        _cleanupRefused = cleanupRefused;
    }
}

void Node::onEnterTransitionDidFinish() {
    // A child's handler that took this node off (or put it back, which
    // tells its own) meanwhile ends this one.
    const unsigned int step = _lifeSteps;
    forEachChildIn(_children, &Node::onEnterTransitionDidFinish, step);
    if (_lifeSteps != step || !_entered || !_running || _enterTransitionFinished || _exitOwed) return;
    _enterTransitionFinished = true;
    if (!sendNodeEvent(NODE_ON_ENTER_TRANSITION_DID_FINISH)) _enterTransitionFinished = false;
}

void Node::onExitTransitionDidStart() {
    // A child's handler that took this node off, or put it back, meanwhile
    // ends this one: the leave it began is over.
    const unsigned int step = _lifeSteps;
    forEachChildIn(_children, &Node::onExitTransitionDidStart, step);
    if (_lifeSteps != step || !_entered || _exitTransitionStarted) return;
    _exitTransitionStarted = true;
    if (!sendNodeEvent(NODE_ON_EXIT_TRANSITION_DID_START)) _exitTransitionStarted = false;
}

void Node::onExit() {
    if (!_running) return;
    const unsigned int step = ++_lifeSteps;
    pause();
    stopStageWork();
    _running = false;
    removeFromPhysicsWorld();
    exitChildren(_children, step);
    // A handler put this node back meanwhile (its enter told the exit), or
    // its handler never heard its enter.
    if (_lifeSteps != step || !_entered) return;
    tellExit();
}

void Node::cleanup() {
    // Its handlers run scripts, and its own actions may hold it last (a
    // Follow of it, an action targeted at it): it outlives both.
    const Hold held(this);
    // Off the stage with its exit owed: the exit comes first (and this
    // cleanup with it, unless refused again). A handler that placed the
    // node meanwhile (put it back on the stage, or under a parent) has the
    // last word: it is cleaned up no further, nor are its children.
    const unsigned int placements = _placements, step = _lifeSteps;
    auto placedMeanwhile = [&] { return _placements != placements || _lifeSteps != step; };
    if (_exitOwed && !_running) {
        tellExit();
        if (placedMeanwhile()) return;
    }
    stopAllActions();
    unscheduleAllCallbacks();
    // Listeners stay: a node added back reacts again. They are not called
    // while the node is off the scene, and go when it is destroyed.
    if (_cleanupOwed && !_entered) {
        tellCleanup();
    } else if (_cleanupOwed && !_running) {
        _cleanupDue = true;  // still leaving: told after its exit
    }
    if (_placements != placements) return;
    forEachChildIn(_children, &Node::cleanup, step);
}

// ---- drawing ----

void Node::visit() {
    if (!_visible) return;
    sortAllChildren();
    // Children below zero first, then this node, then the rest; their
    // drawing may change the list as it is walked.
    ChildWalk walk(_children);
    while (Node* child = walk.next(true)) child->visit();
    _visitOrder = ++s_visitCounter;
    // The model-view transform is the node's own (node to world) under the
    // director's model-view stack; the renderer runs what the node queues
    // once the whole scene has been visited.
    Director* director = Director::getInstance();
    draw(director->getRenderer(),
         director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW) * getNodeToWorldTransform(), 0);
    while (Node* child = walk.next()) child->visit();
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) { _actionManager->removeAction(action); }

void Node::stopActionByTag(int tag) {
    if (tag != Action::INVALID_TAG) _actionManager->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) {
    return tag == Action::INVALID_TAG ? nullptr : _actionManager->getActionByTag(tag, this);
}

ssize_t Node::getNumberOfRunningActions() const {
    return _actionManager->getNumberOfRunningActionsInTarget(this);
}

void Node::setActionManager(ActionManager* actionManager) {
    if (!actionManager || actionManager == _actionManager) return;
    // This node's own actions may hold it last (a Follow of it, an action
    // targeted at it): it outlives their going.
    const Hold held(this);
    _actionManager->removeAllActionsFromTarget(this);
    _actionManager = actionManager;
}

// ---- scheduling ----

void Node::scheduleUpdate() {
    _scheduler->schedule([this](float dt) { update(dt); }, this, 0.0f, !_running, kUpdateKey);
}

void Node::scheduleUpdateWithPriorityLua(int handler, int /*priority*/) {
    _scheduler->scheduleScriptUpdate(
        handler > 0 ? static_cast<unsigned int>(handler) : 0u, [this](float dt) { update(dt); }, this,
        !_running, kUpdateKey);
}

void Node::unscheduleUpdate() { _scheduler->unschedule(kUpdateKey, this); }

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    _scheduler->schedule(callback, this, interval, !_running, key);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
}

void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (!scheduler || scheduler == _scheduler) return;
    _scheduler->unscheduleAllForTarget(this);
    _scheduler = scheduler;
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (!dispatcher || dispatcher == _eventDispatcher) return;
    _eventDispatcher->removeEventListenersForTarget(this);
    _eventDispatcher = dispatcher;
}

// ---- scene ----

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _defaultCamera = RefPtr<Camera>::adopt(new Camera());  // its count of one is the scene's
    _defaultCamera->initDefault();
    _defaultCamera->setScene(this);
}

Scene::~Scene() {
    destroyPhysicsWorld();
    for (Camera* camera : _cameras) camera->_scene = nullptr;
    _cameras.clear();
}

void Scene::setPhysics3DDebugCamera(Camera* camera) { _physics3DDebugCamera = camera; }

void Scene::setNavMeshDebugCamera(Camera* camera) { _navMeshDebugCamera = camera; }

void Scene::setNavMesh(NavMesh* navMesh) { _navMesh = navMesh; }

void Scene::stepNavMesh(float dt) {
    if (!_navMesh) return;
    // A move callback may take the mesh from the scene while it steps.
    const RefPtr<NavMesh> mesh = _navMesh;
    mesh->update(dt);
}

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->setContentSize(Director::getInstance()->getWinSize());
    scene->autorelease();
    return scene;
}

Scene* Scene::createWithSize(const Size& size) {
    auto* scene = new Scene();
    scene->initWithSize(size);
    scene->autorelease();
    return scene;
}

bool Scene::initWithSize(const Size& size) {
    setContentSize(size);
    return true;
}

std::string Scene::getDescription() const { return "<Scene | tag = " + std::to_string(_tag) + ">"; }

}  // namespace veng
