// The node tree, and the scene at its root.
//
// A node keeps its transform state, its children (retained, ordered by local
// z then by arrival), its tag and name, and reports enter/exit/cleanup to the
// script engine as node events. Drawing is left to subclasses: the stand-in
// draws nothing by default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/2d/Component.h"
#include "engine/base/CallRefusal.h"
#include "engine/base/DrawStep.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/MathTypes.h"

namespace veng {

class Action;
class ActionManager;
class Camera;
class ChildSearch;
class EventCustom;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class PhysicsBody;
class PhysicsWorld;
class Physics3DWorld;
class NavMesh;
class Scheduler;
class Touch;

// Node event action codes (SCRIPT_EVENT_NODE).
enum NodeEventAction : int {
    NODE_ON_ENTER = 0,
    NODE_ON_EXIT = 1,
    NODE_ON_ENTER_TRANSITION_DID_FINISH = 2,
    NODE_ON_EXIT_TRANSITION_DID_START = 3,
    NODE_ON_CLEANUP = 4,
};

class Node : public Ref {
public:
    static const int INVALID_TAG = -1;

    // Public so that scripts' "new" can make a node, as the engine's does.
    Node();
    static Node* create();
    virtual bool init() { return true; }
    virtual std::string getDescription() const;

    // Tree. Null children are ignored; a child that has a parent already is
    // refused (logged) rather than shared. So is a child whose subtree would
    // make a chain of nodes, from the tree's root down, longer than
    // kMaxTreeDepth, counting the nodes that node kinds carry beside their
    // children (mayCarry): the walks over the tree (the life steps, drawing,
    // the cascades of colour and opacity) go down it by recursion, a level
    // per node, and a call into Lua leaves room for the deepest of them
    // (script/LuaStack.cpp); the script whose call asked for it hears an
    // error (CallRefusal.h). Every way onto a child list is checked, either
    // end of a chain, a detached tree added whole, the protected children.
    // A tree's end needs no recursion: a node that goes lets go of its
    // children, the nodes it carries and its user object after its own end,
    // and they go one at a time.
    // A child takes the tag or name it is added with before it joins the
    // list: the handlers it hears on the way in find it by them (through
    // the parent too), and a tag or name they give it stays.
    static constexpr int kMaxTreeDepth = veng::kMaxTreeDepth;
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls `callback` with each node the search pattern `name` finds
    // (ChildSearch.h: "x", "[xz]", "x/y", "//y", "//x/y", "x/.."), in the
    // walk's order, until it answers true. The nodes are found before the
    // first call and each is held (a reference) until the walk is over: a
    // callback that adds, removes or releases nodes changes neither what is
    // found nor what is called. A pattern that does not read finds nothing
    // (one log line).
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    void enumerateChildren(const ChildSearch& search, const std::function<bool(Node*)>& callback) const;
    virtual Vector<Node*>& getChildren() { return withoutHoles(_children); }
    virtual const Vector<Node*>& getChildren() const { return withoutHoles(_children); }
    virtual ssize_t getChildrenCount() const { return _children.size() - _children.holes; }
    // A parent that is this node or one of its descendants is refused (the
    // walk up the chain would never end). The parent is not retained: a
    // node named parent without holding this one as a child forgets it when
    // it is destroyed, so getParent never returns a destroyed node. A child
    // named another parent (or none) has left the node that held it: it is
    // no longer among that node's children, and if it was on the stage it
    // has left it as removeChild takes a child off ("exitTransitionStart",
    // "exit", then cleaned up), so it stops running and nothing of it ticks
    // before it goes. A handler that places it meanwhile (puts it back, or
    // names a parent) overtakes the call: it stays where the handler put it.
    // One that puts the parent below it leaves the parent refused: the node
    // has left the stage and its list, and names no parent.
    virtual void setParent(Node* parent);
    virtual Node* getParent() const { return _parent; }
    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    // Identity.
    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual void* getUserData() { return _userData; }
    virtual void setUserData(void* userData) { _userData = userData; }
    // Retained.
    virtual Ref* getUserObject() { return _userObject; }
    virtual void setUserObject(Ref* userObject);

    // Transform state.
    virtual void setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float globalZOrder) { _globalZOrder = globalZOrder; }
    virtual float getGlobalZOrder() const { return _globalZOrder; }
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    virtual const Vec2& getPosition() const { return _position; }
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    virtual float getPositionY() const { return _position.y; }
    virtual void setPositionZ(float z) {
        _positionZ = z;
        transformChanged();
    }
    virtual float getPositionZ() const { return _positionZ; }
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setScale(float scale) {
        _scaleX = _scaleY = scale;
        transformChanged();
    }
    virtual void setScale(float scaleX, float scaleY) {
        _scaleX = scaleX;
        _scaleY = scaleY;
        transformChanged();
    }
    virtual float getScale() const { return _scaleX; }
    virtual void setScaleX(float scaleX) {
        _scaleX = scaleX;
        transformChanged();
    }
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY) {
        _scaleY = scaleY;
        transformChanged();
    }
    virtual float getScaleY() const { return _scaleY; }
    // The turn in the plane, clockwise in degrees: the 3-D rotation's turn
    // about z, both rotation skews at once (getRotation reads the x one).
    virtual void setRotation(float degrees) {
        _rotationSkewX = _rotationSkewY = degrees;
        if (_turn == Turn::SkewedInPlane) _turn = Turn::InPlane;  // a tilted node stays tilted
        _rotationQuatStale = true;
        transformChanged();
    }
    virtual float getRotation() const { return _rotationSkewX; }
    virtual void setSkewX(float skewX) {
        _skewX = skewX;
        transformChanged();
    }
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY) {
        _skewY = skewY;
        transformChanged();
    }
    virtual float getSkewY() const { return _skewY; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore) {
        _ignoreAnchorPointForPosition = ignore;
        transformChanged();
    }
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setVisible(bool visible) { _visible = visible; }
    virtual bool isVisible() const { return _visible; }
    // This node and each of its ancestors is visible: what a node that takes
    // touches asks before it claims one, as a hidden ancestor hides it.
    bool isVisibleWithAncestors() const;
    // No ancestor that clips what it holds leaves the world point out: what
    // a node that takes touches asks of a touch's point before it claims it,
    // as what a clipping ancestor cuts away is not shown there.
    bool isShownByClippingAncestors(const Vec2& worldPoint) const;

    // Colour and opacity (stored as bytes: 300 reads back as 44). A node
    // displays its own blended with its parent's displayed ones where the
    // parent cascades them (own x parent's / 255, channel by channel),
    // through every level that cascades, the second child list included.
    // What it displays is worked out when a colour, an opacity, a cascade
    // switch or the parent changes, never in a frame that changes none.
    virtual void setOpacity(uint8_t opacity);
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    // A switch takes effect as it is turned: the children blend with this
    // node's displayed value, or show their own again.
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }

    // A transform applied after the node's own; kept for the scripts that
    // set it (the stand-in's transforms and space conversions leave it out).
    // A null matrix clears it.
    virtual void setAdditionalTransform(const Mat4* additionalTransform);
    virtual void setAdditionalTransform(const AffineTransform& additionalTransform);
    const Mat4& getAdditionalTransform() const { return _additionalTransform; }
    bool hasAdditionalTransform() const { return _hasAdditionalTransform; }
    // The node's body (held; one node per body). While the node runs in a
    // scene made with physics, the body is in the scene's world, and the
    // two are one object: placing, turning or scaling the node, or a node
    // above it, places and turns the body before the world's next step,
    // where the node then stands on the stage (its velocity kept); after a
    // step the node reads its body's place and rotation in its parent's
    // space.
    virtual void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return _physicsBody; }
    // The body leaves its world; the node keeps it.
    void removeFromPhysicsWorld();
    // The 3-D rotation as a quaternion. One given here is kept as given and
    // turns the node as its normalised form does (a zero one is no turn);
    // the angles read back are its turns about x, then y, then z. One read
    // after the angles were set is made from them: the turns about x and y,
    // and about z unless the rotation skews differ (a skew is no rotation).
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const;

    // Space conversion. A node's transform to its parent's space moves it
    // to its position (z included), turns it by its rotation (about x, then
    // y, then z; the turn in the plane skewed by the rotation skews) and
    // scales it by its scale (z included) and skew, all about its anchor.
    // The conversions of points compose these through the parents (the
    // custom and additional transforms left out), a point of the plane
    // being (x, y, 0); the matrix forms compose the custom transform too. A
    // node that is not turned about x or y, and every node above it, keeps
    // to the 2-D arithmetic: z and scale z only fill the matrices' third
    // row and column.
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(class Touch* touch) const;
    virtual Rect getBoundingBox() const;
    // Where a touch at the world point is on this node, in its space: what
    // the hit tests of the nodes that take touches ask. For a node with no
    // node turned about x or y on its way up, convertToNodeSpace's answer,
    // at its cost; otherwise where the ray from the camera that sees it
    // (its scene's default camera, or the running scene's) through the
    // point meets its plane. False, with convertToNodeSpace's answer, when
    // that ray meets the plane nowhere in front of the camera (it is seen
    // edge on); with no camera, convertToNodeSpace's answer.
    bool seenPointToNodeSpace(const Vec2& worldPoint, Vec2* local) const;
    // Whether a touch at the world point is on this node within `rect`, of
    // its own space (as seenPointToNodeSpace finds it).
    bool isSeenPointInRect(const Vec2& worldPoint, const Rect& rect) const;

    // Life in the running scene. A node runs while its parent runs (a scene
    // while the director runs it): whether it is on the stage is kept here,
    // so entering a node that is on it, or exiting one that is off it, does
    // nothing. Its handler hears "enter" when it starts to run and "exit"
    // when it stops, in pairs: a node that never entered hears no "exit",
    // "enterTransitionFinish" and "exitTransitionStart" come at most once
    // between the two, and "cleanup" once after an "exit". What the handler
    // has heard is what counts: an event the script engine refused to
    // deliver (calls nested past its bound) was not heard, so a refused
    // "enter" is followed by no "exit"; a refused "exit" is owed, and told
    // before the node's next "enter" or "cleanup" (a node put back while its
    // exit is still refused hears no second "enter": the owed exit closes
    // the pair when it next leaves). A child added to a node on the stage
    // hears "enterTransitionFinish" at once only once that node's own
    // transition has finished; before, it hears it with that node.
    // Handlers may change the tree while these steps walk it: the walk holds
    // the children it started with and skips those that have left, and a
    // node that a handler takes off (or puts back) while it enters (exits)
    // is left as the handler left it.
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and scheduled callbacks, here and below. Event listeners
    // stay registered (see EventDispatcher).
    virtual void cleanup();
    // The one way off the stage, which removal, the director and the
    // transitions all take: a node on the stage hears "exitTransitionStart"
    // (unless `startExitTransition` is false: none starts, as at the
    // director's end or for a scene a transition leaves unfinished) and
    // "exit"; then, when `cleanup` asks for it, the node is cleaned up.
    // False when a handler placed the node meanwhile (put it back on the
    // stage, or under a parent, the same one included): it stays as the
    // handler left it, and is not cleaned up.
    bool leaveStage(bool cleanup, bool startExitTransition = true);
    // Makes the node's next cleanup heard by its handler even if the node
    // has not entered by then: a scene taken on the director's stack hears
    // "cleanup" when it leaves the stack, whether or not it ran.
    void oweCleanup() { _cleanupOwed = true; }
    // What the nesting bound refused is told before the node goes, whatever
    // holds it: a node whose "exit", or "cleanup", was refused is held until
    // its handler has heard it. These tell the refused events of the nodes
    // off the stage that nothing else holds (or, with `whateverHolds`, of
    // every one: the director ends), and let go of those that owe nothing
    // any more. The director calls them after each frame and as it ends.
    static void tellOwedEvents(bool whateverHolds = false);

    // Drawing: visit draws this node and its visible children in z order
    // (through draw(Renderer*, const Mat4&, unsigned int)).
    virtual void visit();
    // The engine's form with a renderer, the parent's transform and flags.
    // The stand-in has no renderer: it visits as visit() does.
    virtual void visit(Renderer* /*renderer*/, const Mat4& /*parentTransform*/, uint32_t /*parentFlags*/) {
        Node::visit();
    }
    virtual void draw() {}

    // Actions (through the director's action manager).
    virtual Action* runAction(Action* action);
    virtual void stopAllActions();
    virtual void stopAction(Action* action);
    virtual void stopActionByTag(int tag);
    virtual Action* getActionByTag(int tag);
    virtual ssize_t getNumberOfRunningActions() const;
    virtual ActionManager* getActionManager() const { return _actionManager; }
    virtual void setActionManager(ActionManager* actionManager);

    // Scheduling (through the director's scheduler). The node's update is
    // called in every frame from the next one on, with the frame's time,
    // before the timed callbacks: lower priorities first, equal ones in the
    // order they were scheduled. scheduleUpdate's priority is 0.
    virtual void scheduleUpdate();
    virtual void scheduleUpdateWithPriority(int priority);
    // The update handed to the Lua function `handler` (a function id, which
    // the scheduler owns from here on): each frame delivers a tick with the
    // id and the elapsed time. Replaces the node's earlier update;
    // unscheduleUpdate, or the node's end, releases the id.
    virtual void scheduleUpdateWithPriorityLua(int handler, int priority);
    virtual void unscheduleUpdate();
    virtual void update(float /*delta*/) {}
    virtual void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    virtual void unschedule(const std::string& key);
    virtual void unscheduleAllCallbacks();
    virtual void resume();
    virtual void pause();
    virtual Scheduler* getScheduler() const { return _scheduler; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setEventDispatcher(EventDispatcher* dispatcher);

    // The order this node came to its parent in (among children of equal
    // local z, the later one is drawn later).
    unsigned int getOrderOfArrival() const { return _orderOfArrival; }
    // Whether child `a` is drawn before its sibling `b`: the lower local z
    // first, then the earlier arrival (the order sortAllChildren gives).
    static bool drawsBefore(const Node* a, const Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    }
    // The node's place in the drawing order as the tree stands now, visible
    // or not (see DrawStep): its steps from a drawn root (the running
    // scene, then the notification node) down to it are appended to
    // `steps`, the node's own step first and the root's last. False, with
    // nothing appended, when no drawn root reaches the node.
    bool appendDrawPlace(std::vector<DrawStep>& steps) const;

    // What the scripts reach besides the tree and transform above: kept as
    // set, with the engine's defaults.
    // The node displays its own value blended with the one given, and
    // passes the result on where it cascades (see setColor).
    void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    // The rotational skews, clockwise in degrees: X leans the node's y axis
    // (a horizontal skew), Y turns its x axis; equal, they are a rotation.
    virtual void setRotationSkewX(float degrees) {
        _rotationSkewX = degrees;
        rotationChanged();
    }
    virtual float getRotationSkewX() const { return _rotationSkewX; }
    virtual void setRotationSkewY(float degrees) {
        _rotationSkewY = degrees;
        rotationChanged();
    }
    virtual float getRotationSkewY() const { return _rotationSkewY; }
    virtual void setScaleZ(float scaleZ) {
        _scaleZ = scaleZ;
        transformChanged();
    }
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    // The turns about x and y (counter-clockwise looking down the axis, in
    // degrees) and the turn in the plane (clockwise, as setRotation).
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationSkewX); }
    virtual void setNormalizedPosition(const Vec2& position) { _normalizedPosition = position; }
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    virtual void setOpacityModifyRGB(bool value) { _opacityModifyRGB = value; }
    virtual bool isOpacityModifyRGB() const { return _opacityModifyRGB; }
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    virtual unsigned short getCameraMask() const { return _cameraMask; }
    void ignoreAnchorPointForPosition(bool ignore) { setIgnoreAnchorPointForPosition(ignore); }
    virtual void setOrderOfArrival(int orderOfArrival) {
        _orderOfArrival = static_cast<unsigned int>(orderOfArrival);
    }
    virtual void updateTransform() {}
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual const Mat4& getNodeToParentTransform() const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual const Mat4& getParentToNodeTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;
    // The scene this node is in, or null.
    virtual Scene* getScene() const;
    virtual bool isScheduled(const std::string& key) const;
    virtual void stopAllActionsByTag(int tag);
    virtual void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    virtual void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    virtual void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        _onEnterTransitionDidFinishCallback = callback;
    }
    virtual void setonExitTransitionDidStartCallback(const std::function<void()>& callback) {
        _onExitTransitionDidStartCallback = callback;
    }
    // Components by name, each retained; see ComponentContainer.
    virtual bool addComponent(Component* component) { return _components.add(component); }
    virtual Component* getComponent(const std::string& name) { return _components.get(name); }
    virtual bool removeComponent(const std::string& name) { return _components.remove(name); }
    virtual bool removeComponent(Component* component) { return _components.remove(component); }
    virtual void removeAllComponents() { _components.removeAll(); }
    // Shader state is not drawn with here; both are kept, retained.
    virtual GLProgram* getGLProgram() const { return _glProgram; }
    virtual void setGLProgram(GLProgram* program);
    virtual GLProgramState* getGLProgramState() const { return _glProgramState; }
    virtual void setGLProgramState(GLProgramState* state);
    // The renderer form of drawing, which visit() calls with the director's
    // renderer and the node's model-view transform (flags are 0: the stand-in
    // tracks no dirty state). Nodes that draw queue a command on the
    // renderer; this one draws as draw() does.
    virtual void draw(Renderer* renderer, const Mat4& transform, unsigned int flags);

    ~Node() override;

private:
    // The placeholder of a hole in a child list, made once and never
    // destroyed (lists may hold it until the process ends). It belongs to
    // no director: the tag is the placeholder's constructor's.
    struct HoleTag {};
    explicit Node(HoleTag);
    static Node* hole();

    // addChild's one way, whatever the child is added with: once the child
    // may join, `label` gives it its tag or name, before it joins the list
    // and enters, so the records made as it joins and its handlers find it
    // labelled, and what a handler labels it with stays.
    template <class Label>
    void placeChild(Node* child, int localZOrder, Label&& label);

    // An addRecorded under way: the record waits for its child to join its
    // parent. They nest (a handler of a child that joined may add others),
    // the innermost first.
    class JoinWatch {
    public:
        JoinWatch(Node* parent, Node* child, void (*run)(void*), void* record)
            : _parent(parent), _child(child), _run(run), _record(record), _outer(_innermost) {
            _innermost = this;
        }
        ~JoinWatch() { _innermost = _outer; }
        JoinWatch(const JoinWatch&) = delete;
        JoinWatch& operator=(const JoinWatch&) = delete;

        bool joined = false;

    private:
        friend class Node;
        static JoinWatch* _innermost;
        Node* const _parent;
        Node* const _child;
        void (*const _run)(void*);
        void* const _record;
        JoinWatch* const _outer;
    };

protected:
    // A list of children: it holds exactly the nodes that name its owner as
    // parent, at every moment (a child leaves it as it leaves the owner).
    // Each child knows where its entry lies, so it leaves the list in
    // constant time wherever it is: its entry becomes a hole (a placeholder
    // node, holding no child). The holes go in one pass once they outnumber
    // the children, so a list costs room in proportion to its children
    // whether or not it is ever read, and before the list is read. Only the
    // owner reads the list directly; everything it hands out is read through
    // withoutHoles().
    struct ChildList : Vector<Node*> {
        explicit ChildList(Node* listOwner) : owner(listOwner) {}
        Node* const owner;
        ssize_t holes = 0;
    };

    // A walk over a child list by index, with no copy, for drawing: the
    // drawing of a child may remove or add siblings meanwhile, and the walk
    // still meets each child present at most once and passes over none that
    // stayed. For as long as it lasts, a sweep of the list's holes carries
    // its place along, the list is not sorted, and a child that comes back
    // after its turn (listed anew at the end) is not met again. Walks nest
    // (drawing is depth first), the innermost first.
    class ChildWalk {
    public:
        explicit ChildWalk(const ChildList& list) : _list(const_cast<ChildList&>(list)), _outer(_innermost) {
            _innermost = this;
        }
        ~ChildWalk() { _innermost = _outer; }
        ChildWalk(const ChildWalk&) = delete;
        ChildWalk& operator=(const ChildWalk&) = delete;
        // The next child to meet, or null at the end of the list; with
        // `belowZero`, null also once the next child's local z is zero or
        // more (that child is met by a later call).
        Node* next(bool belowZero = false) {
            const std::vector<Node*>& entries = _list.data();
            for (; _place < entries.size(); ++_place) {
                Node* const entry = entries[_place];
                // A hole, or a child this walk met before it came back.
                if (entry->_entryList != &_list || (!_metThenLeft.empty() && metBefore(entry))) continue;
                if (belowZero && entry->_localZOrder >= 0) return nullptr;
                ++_place;
                return entry;
            }
            return nullptr;
        }
        // Whether a walk of `list` is under way.
        static bool isUnderWay(const ChildList& list);

    private:
        friend class Node;
        bool metBefore(Node* child) const;

        static ChildWalk* _innermost;  // the walk under way, of whatever list
        ChildList& _list;
        ChildWalk* const _outer;     // the one under way when this one began
        size_t _place = 0;           // the next entry to look at
        Vector<Node*> _metThenLeft;  // children met that left the list since
    };

    // Told once a child has left this node, by whatever path (removal, a
    // handler's, a new parent named): node kinds that keep records per
    // child drop theirs here, so none outlives the child's place.
    virtual void childLeft(Node* /*child*/) {}
    // Whether this node clips what it holds and leaves the world point out
    // (isShownByClippingAncestors): node kinds that clip answer for their
    // area.
    virtual bool clipsAway(const Vec2& /*worldPoint*/) const { return false; }
    // The other half of a record per child: `add` is a call that puts
    // `child` on one of `parent`'s child lists (addChild, addProtectedChild,
    // or a container's own way that reaches one), and `record` runs the
    // moment the child joins that list, its parent named, before it enters
    // the stage. So a container records only what is its child: an addition
    // refused (the child has a parent, the depth bound) records nothing, and
    // the child's handlers already find it recorded. `record` runs no
    // script (it comes between the joining and the entering). True when it
    // joined (its handlers may have taken it off again since).
    template <class Add, class Record>
    static bool addRecorded(Node* parent, Node* child, Add&& add, Record&& record) {
        using RecordType = std::remove_reference_t<Record>;
        JoinWatch watch(parent, child, [](void* r) { (*static_cast<RecordType*>(r))(); }, &record);
        add();
        return watch.joined;
    }
    // The first half of replacing the child a node kind shows in a place of
    // its own (a layer, a sub-item, a label, an image, a container): takes
    // `shown` off `parent` (removeChild, with `cleanup`) if it is a child
    // there, and answers whether the replacing may go on. Its handlers may
    // have undone what the caller checked: not when they put it back on
    // `parent`, or showed another in its place (`shownNow` answers another
    // than `shown`). What they did stands, and the caller stops there.
    template <class ShownNow>
    static bool tookOffShown(Node* parent, Node* shown, bool cleanup, ShownNow&& shownNow) {
        if (!isListedUnder(shown, parent)) return true;
        const RefPtr<Node> held(shown);  // a handler may let go of its last holder
        parent->removeChild(shown, cleanup);
        return !isListedUnder(shown, parent) && shownNow() == shown;
    }
    // Whether `child` lies on one of `parent`'s child lists (a node named
    // as parent without taking the child on one is not its parent here).
    static bool isListedUnder(const Node* child, const Node* parent) {
        return child && child->_entryList && child->_entryList->owner == parent;
    }
    // The stage work of a node kind: started as the node goes on the stage,
    // before its handler hears "enter", and stopped as it goes off, before
    // its handler hears "exit", so that a handler that takes the node off
    // (or puts it back) finds it stopped (or started) already.
    virtual void startStageWork() {}
    virtual void stopStageWork() {}
    // This node's parent was resized: a node kind that takes its size or
    // place from its parent's size follows it here, as do the components
    // that place a node in its parent (Component::onOwnerParentResized).
    // The children of each node resized, and theirs in turn, are told a
    // level at a time, without recursion however deep the tree is.
    virtual void parentResized() {}
    static void childrenFollowSize(Node* resized);

    // Puts the node's body into the world of the node's scene, if it has one.
    void joinScenePhysicsWorld();
    // Every change to the node's transform comes here: the bodies of this
    // node and of the nodes below it follow before their worlds' next
    // steps. A node with none below costs nothing more.
    void transformChanged() {
        _transformDirty = true;
        if (_bodiesBelow) bodiesMoved();
    }
    // Every change to the node's angles comes here: how it turns is noted,
    // and the quaternion is made from the angles when it is next read.
    void rotationChanged() {
        noteTurn();
        _rotationQuatStale = true;
        transformChanged();
    }
    void noteTurn() {
        _turn = _rotationX != 0 || _rotationY != 0 ? Turn::Tilted
                : _rotationSkewX != _rotationSkewY ? Turn::SkewedInPlane
                                                   : Turn::InPlane;
    }
    // Tells each body of this node and of the nodes below it that its node
    // moved (PhysicsBody::nodeMoved), going down only where bodies are.
    void bodiesMoved();

    // Turned about x or y: the node's transform leaves the plane, and the
    // transforms through it take the 3-D arithmetic.
    bool isTilted() const { return _turn == Turn::Tilted; }
    // The 2-D transform of a node turned in the plane, its x axis to
    // (xCos, xSin) and its y axis to (-ySin, yCos) before its scale and
    // skew; and that of a node skewed rotationally or tilted.
    AffineTransform planeTransform(float xCos, float xSin, float yCos, float ySin) const;
    AffineTransform turnedAffineTransform() const;
    // The transform to the parent's space made from the node's own state
    // (neither the custom nor the additional transform), and its product
    // through the parents: what the conversions of points compose.
    Mat4 ownTransform() const;
    Mat4 ownTransformToWorld() const;
    // That product's 2-D form in `flat`, as the 2-D transforms compose it,
    // while no node on the way up is tilted; false when one is.
    bool flatTransformToWorld(AffineTransform* flat) const;
    // seenPointToNodeSpace for a node with a tilted node on its way up.
    bool tiltedSeenPointToNodeSpace(const Vec2& worldPoint, Vec2* local) const;
    // The turn a tilted node's transform takes (see getRotationQuat).
    Mat4 tiltedTurn() const;
    // The counts of bodies below (_bodiesBelow) of `from` and the nodes
    // above it lose this node's, and those of `to` and above gain them:
    // this node changes parent.
    void carryBodies(Node* from, Node* to);
    // Adds `count` to the counts of `node` and of every node above it.
    static void countBodies(Node* node, int count);
    // Keeps a second child list beside _children, with the same bookkeeping.
    friend class ProtectedNode;

    // Colour and opacity as they pass down (see setColor): a shade is a
    // colour with the opacity as its alpha.
    enum ShadeParts : unsigned { kShadeColor = 1, kShadeOpacity = 2 };
    // This node's displayed `parts` become its own blended with `shade`;
    // its children follow in the parts it cascades.
    void showOver(const Color4B& shade, unsigned parts);
    // The children of both lists show their `parts` over `shade`.
    void passDown(const Color4B& shade, unsigned parts);
    // What this node hands its children: its displayed colour and opacity
    // where it cascades them, white and opaque where not.
    Color4B handedShade() const;
    // As the node joins or leaves a parent: it shows its values over the
    // parent's shade, or as its own without one; nothing is walked when
    // they come out as they were.
    void showOverParent();

    // Tree.
    void insertChild(Node* child, int z);
    // Names this node the parent of `child`, which lies on one of its lists
    // now, and makes the record that waits for it (addRecorded).
    void takeListedChild(Node* child);
    // Takes a child of this node off the stage (leaveStage) and unnames its
    // parent, which takes it out of its list; false when a handler placed
    // it elsewhere, or back, meanwhile.
    bool letChildGo(Node* child, bool cleanup);
    // Lets go of each child in `list` (letChildGo); children that the
    // handlers add meanwhile stay.
    void letAllChildrenGo(const ChildList& list, bool cleanup);
    static void forgetAdopted(Node* parent, Node* node);

    // Child lists.
    // The list a node kind keeps beside _children (ProtectedNode's); null
    // for none.
    virtual const ChildList* secondChildList() const { return nullptr; }
    // The node whose list holds this one; null for none.
    Node* listOwner() const { return _entryList ? _entryList->owner : nullptr; }
    // Puts `child` last in `list`; takes its entry out of the list that
    // holds it (a hole is left, and the holes go once they outnumber the
    // children).
    static void listChild(ChildList& list, Node* child);
    static void unlistChild(Node* child);
    // The list without holes.
    static ChildList& withoutHoles(const ChildList& list);
    // Sorts `list` by local z, then arrival.
    static void sortChildList(ChildList& list);

    // Loops and depth: the graph the walks go down.
    // Whether `child` may join one of this node's lists: it is not this node
    // or one of its ancestors (the walk up would never end), and the walks'
    // graph stays a tree of bounded depth (mayHoldBelow). A refusal is
    // logged as `caller`'s.
    bool mayTakeChild(Node* child, const char* caller);
    // Whether `node` may come below this node, on a list or carried: it is
    // not this node or one the walks reach this node from, and the chain of
    // nodes through it, from the graph's root down, stays within
    // kMaxTreeDepth. A refusal is logged as `caller`'s; one for depth is
    // noted for the script too.
    bool mayHoldBelow(Node* node, const char* caller);
    // The nodes a node kind walks beside its children, as it walks them (a
    // transition its two scenes, a bone its child bones), are carried
    // through these: they count as its children for loops and depth, so the
    // graph the walks go down (child lists and carried nodes) stays a tree
    // of bounded depth by construction, however it is made. A carried node
    // may have several carriers. Whether this node may carry `node`: it is
    // of this node's carrying kind, and may come below it (mayHoldBelow). A
    // refusal is logged as `caller`'s.
    bool mayCarry(Node* node, const char* caller);
    // Records that this node carries `node`, as mayCarry allowed, with a
    // reference of its own (so the record never outlives the node);
    // stopCarrying ends one carry, which may free the node. The nodes a node
    // still carries when it goes are let go after it, as its children are.
    // A node of another carrying kind is never carried: false, and nothing
    // recorded.
    bool carry(Node* node);
    void stopCarrying(Node* node);
    // A kind of node whose nodes carry one another and read what they carry,
    // and what carries them, as their own kind (a bone its child bones and
    // its parent bone). A carry joins two nodes of one carrying kind only, so
    // such a kind holds by construction that every node at either end of its
    // carries is one of its own, whoever made the carry. Null: the general
    // kind (a transition carries scenes, which no such kind is).
    struct CarryingKind {};
    virtual const CarryingKind* carryingKind() const { return nullptr; }
    // Whether this node's visit draws `carried`, a node it carries, and
    // where in it (`step`).
    virtual bool drawsCarried(const Node* /*carried*/, DrawStep& /*step*/) const { return false; }
    // The steps above `node` in its place in the drawing order, appended as
    // appendDrawPlace does.
    static bool appendStepsAbove(const Node* node, std::vector<DrawStep>& steps);
    // Makes _levelsBelow exact here and below, where children that left
    // since kept it high.
    void measureLevelsBelow();
    // The nodes of the longest chain the walks go down to reach this one
    // (through lists and carried nodes), this one counted; `meets` is set
    // when `node` is among the nodes they reach it from, or is this one.
    int levelsDownTo(const Node* node, bool* meets) const;
    // The same from a node that others carry, where the chains above branch.
    static int levelsDownToCarried(const Node* from, const Node* node, bool* meets);
    // Raises the count of `node`, and of the nodes the walks reach it from,
    // to what a chain of `levels` nodes below it makes them.
    static void raiseLevelsBelow(Node* node, int levels);

    // Life on the stage.
    // The life steps' walks over a child list (see onEnter): `step` is the
    // node's enter or exit that the walk belongs to.
    void enterChildren(const ChildList& list, unsigned int step);
    void exitChildren(const ChildList& list, unsigned int step);
    // The other steps' walk: it stops too once a handler has entered or
    // exited this node itself since its `step`.
    void forEachChildIn(const ChildList& list, void (Node::*lifeStep)(), unsigned int step);
    // Tells the handler "exit" (and a "cleanup" that came while leaving).
    void tellExit();
    // Tells the handler "cleanup".
    void tellCleanup();
    // An event was refused: the node is held until it is told (see
    // tellOwedEvents).
    void oweEvents();
    bool owesEvents() const { return _exitOwed || _cleanupRefused; }
    // Reports a node event (enter, exit, ...) to the script engine; false
    // when the engine refused to deliver it, so the handler did not hear it.
    bool sendNodeEvent(int action);

    Node* _parent = nullptr;
    // Nodes that name this one as parent without being among its children.
    std::vector<Node*> _adoptedBy;
    ChildList _children{this};
    // Where this node's entry lies in a parent's list: the list (null for
    // none) and the index.
    ChildList* _entryList = nullptr;
    ssize_t _entryIndex = -1;
    // The nodes of the longest chain below this one, through lists and
    // carried nodes (0: none), or more: it grows as children join, and stays as
    // they leave until a check finds it too high and measures it.
    unsigned short _levelsBelow = 0;
    // The nodes this one carries (mayCarry), and those that carry it: one
    // entry per carry, each with a reference to the carried node.
    std::vector<Node*> _carried;
    std::vector<Node*> _carriedBy;
    bool _reorderChildDirty = false;
    int _localZOrder = 0;
    float _globalZOrder = 0;
    unsigned int _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    void* _userData = nullptr;
    RefPtr<Ref> _userObject;

    Vec2 _position;
    float _positionZ = 0;
    Mat4 _additionalTransform;
    bool _hasAdditionalTransform = false;
    // The rotation in the plane: the rotational skews, whose common value is
    // the turn about z. How the node turns is noted as its angles are set:
    // the transform of a node that turns in the plane alone costs one test
    // more than the 2-D arithmetic. (The turns about x and y lie with the
    // fields a frame seldom reads, below.)
    enum class Turn : unsigned char { InPlane, SkewedInPlane, Tilted };
    float _rotationSkewX = 0, _rotationSkewY = 0;
    Turn _turn = Turn::InPlane;
    RefPtr<PhysicsBody> _physicsBody;
    // The nodes holding a body at this node and below (by their parents,
    // whatever list holds them): where it is 0, a transform change has no
    // body to move.
    unsigned int _bodiesBelow = 0;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    float _scaleX = 1, _scaleY = 1;
    float _skewX = 0, _skewY = 0;
    bool _ignoreAnchorPointForPosition = false;
    bool _transformDirty = true;
    bool _visible = true;

    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor = Color3B::WHITE;
    Color3B _displayedColor = Color3B::WHITE;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;

    bool _running = false;
    // What the node's handler has heard since it last entered (see onEnter).
    bool _entered = false;
    bool _enterTransitionFinished = false;
    bool _exitTransitionStarted = false;
    // Its own transition has finished since it last entered (its walk of
    // onEnterTransitionDidFinish has begun): a child added now hears the
    // end at once, one added before hears it with this node.
    bool _transitionFinished = false;
    bool _cleanupOwed = false;  // entered since its last "cleanup"
    bool _cleanupDue = false;   // cleaned up while leaving, before its "exit"
    // Its "exit" was refused (nesting bound): told before its next "enter"
    // or "cleanup".
    bool _exitOwed = false;
    // Its "cleanup" was refused: told at its next cleanup, unless it enters
    // again first.
    bool _cleanupRefused = false;
    // Held by the list of nodes that owe events (tellOwedEvents).
    bool _owing = false;
    // Counts the parents named: a leave that a handler's placing of the node
    // overtook leaves it where the handler put it.
    unsigned int _placements = 0;
    // Counts the node's enters and exits: a step that a handler's own enter
    // or exit of the node overtook stops where it is.
    unsigned int _lifeSteps = 0;
    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;

    // The turns about x and y, and the quaternion: the one given, or made
    // from the angles when read while stale.
    float _rotationX = 0, _rotationY = 0;
    mutable bool _rotationQuatStale = false;
    mutable Quaternion _rotationQuat;
    float _scaleZ = 1;
    Vec2 _normalizedPosition;
    bool _opacityModifyRGB = false;
    unsigned short _cameraMask = 1;
    bool _customTransform = false;
    mutable Mat4 _transform;
    mutable Mat4 _inverse;
    std::function<void()> _onEnterCallback, _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback, _onExitTransitionDidStartCallback;
    RefPtr<GLProgram> _glProgram;
    RefPtr<GLProgramState> _glProgramState;
    ComponentContainer _components{this};
};

class Scene : public Node {
public:
    // Public so that scripts' "new" can make a scene, as for Node.
    Scene();
    static Scene* create();
    static Scene* createWithSize(const Size& size);
    virtual bool initWithSize(const Size& size);
    std::string getDescription() const override;

    ~Scene() override;
    // Made with the scene and held by it, outside its children.
    Camera* getDefaultCamera() const { return _defaultCamera; }
    void setCameraOrderDirty() { _cameraOrderDirty = true; }
    bool isCameraOrderDirty() const { return _cameraOrderDirty; }
    void onProjectionChanged(EventCustom* /*event*/) {}
    // The stand-in has no renderer: rendering visits the scene.
    virtual void render(Renderer* /*renderer*/) { visit(); }

    // A scene made with physics owns a 2-D physics world and a 3-D one,
    // which step with the director's frames, the 3-D one after the 2-D one,
    // and go with the scene. The 3-D world is made when first asked for,
    // so a scene whose scripts use only the 2-D physics, or none, never
    // opens Bullet's module; a 3-D physics component on a node of the scene
    // asks for it as the node goes on the stage, and its object joins the
    // world then and leaves it as the node leaves. Without the 3-D physics
    // module there is no 3-D world. The debug cameras are only kept.
    static Scene* createWithPhysics();
    bool initWithPhysics();
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld; }
    // The director's frame for the physics worlds there are.
    void stepPhysics(float delta);
    // Null for a scene made without physics, or without the module.
    Physics3DWorld* getPhysics3DWorld();
    void setPhysics3DDebugCamera(Camera* camera);
    void setNavMeshDebugCamera(Camera* camera);
    // The scene holds its navigation mesh (null for none) and, while it is
    // the running scene, steps it on each of the director's frames.
    void setNavMesh(NavMesh* navMesh);
    NavMesh* getNavMesh() const { return _navMesh; }
    void stepNavMesh(float dt);

private:
    friend class Camera;
    void destroyPhysicsWorld();
    void stepPhysics3D(float delta);

    bool _cameraOrderDirty = true;
    RefPtr<Camera> _defaultCamera;
    RefPtr<Camera> _physics3DDebugCamera;  // kept as given
    RefPtr<Camera> _navMeshDebugCamera;    // kept as given
    RefPtr<NavMesh> _navMesh;
    PhysicsWorld* _physicsWorld = nullptr;  // owning: a plain object the scene deletes as it goes
    bool _madeWithPhysics = false;
    RefPtr<Physics3DWorld> _physics3DWorld;  // made on first use
    // The cameras naming this scene (not retained); told when it goes.
    std::vector<Camera*> _cameras;
};

}  // namespace veng
