// The physics world of a scene: a Chipmunk space that bodies join (the
// world holds them) and joints join. Not reference counted: its scene makes
// and destroys it, reporting it gone to the script engine first.
//
// Contacts between shapes are raised as PhysicsContact events through the
// director's event dispatcher while the world steps. Changes to the world's
// bodies, shapes and joints asked for during a step (by a contact handler)
// wait until the step has ended: Chipmunk refuses them while it steps.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsJoint.h"

struct cpArbiter;
struct cpSpace;

namespace veng {

class PhysicsContact;
class PhysicsContactPostSolve;
class PhysicsContactPreSolve;
class PhysicsWorld;
class Scene;

// Called once per shape a query finds (the data given to the query last);
// returning false ends the query.
using PhysicsQueryPointCallbackFunc = std::function<bool(PhysicsWorld&, PhysicsShape&, void*)>;
using PhysicsQueryRectCallbackFunc = PhysicsQueryPointCallbackFunc;
using PhysicsRayCastCallbackFunc = std::function<bool(PhysicsWorld&, const PhysicsRayCastInfo&, void*)>;

// The world's debug drawing, which the stand-in does not draw.
class PhysicsDebugDraw {
public:
    virtual ~PhysicsDebugDraw() = default;
};

class PhysicsWorld {
public:
    static const int DEBUGDRAW_NONE;
    static const int DEBUGDRAW_SHAPE;
    static const int DEBUGDRAW_JOINT;
    static const int DEBUGDRAW_CONTACT;
    static const int DEBUGDRAW_ALL;

    explicit PhysicsWorld(Scene* scene);
    virtual ~PhysicsWorld();

    // A body joins one world at a time: it leaves its earlier one first.
    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    void removeBody(int tag);
    void removeAllBodies();
    const Vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
    PhysicsBody* getBody(int tag) const;

    // A joint joins the world of its bodies; both must be in this world or
    // in none.
    void addJoint(PhysicsJoint* joint);
    // Removing a joint ends it unless `destroy` is false.
    void removeJoint(PhysicsJoint* joint, bool destroy = true);
    void removeAllJoints(bool destroy = true);
    const std::vector<PhysicsJoint*>& getAllJoints() const { return _joints; }

    Scene* getScene() const { return _scene; }

    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const { return _gravity; }
    void setSpeed(float speed) { _speed = speed >= 0 ? speed : 0; }
    float getSpeed() const { return _speed; }
    // Steps per update, each of the update's time divided among them.
    void setSubsteps(int steps) { _substeps = steps > 0 ? steps : 1; }
    int getSubsteps() const { return _substeps; }
    // Frames per update when the world steps with its scene.
    void setUpdateRate(int rate) { _updateRate = rate > 0 ? rate : 1; }
    int getUpdateRate() const { return _updateRate; }
    void setAutoStep(bool autoStep) { _autoStep = autoStep; }
    bool isAutoStep() const { return _autoStep; }
    void setDebugDrawMask(int mask) { _debugDrawMask = mask; }
    int getDebugDrawMask() const { return _debugDrawMask; }
    // Advances the simulation by `delta` seconds, then moves the nodes of
    // the bodies to them. While the world steps by itself, at its speed and
    // in its substeps; stepped by hand (auto step off), the script chooses
    // the time: by `delta` exactly, in one step. Refused inside a step.
    void step(float delta);
    // The scene's frame: every `update rate` frames, a step over the time
    // of those frames (when the world steps by itself).
    void update(float delta);

    // The shapes under a point, and the first of them.
    Vector<PhysicsShape*> getShapes(const Vec2& point) const;
    PhysicsShape* getShape(const Vec2& point) const;
    // Queries: the callback runs after Chipmunk has found the shapes, so it
    // may change the world.
    void queryPoint(PhysicsQueryPointCallbackFunc func, const Vec2& point, void* data);
    void queryRect(PhysicsQueryRectCallbackFunc func, const Rect& rect, void* data);
    void rayCast(PhysicsRayCastCallbackFunc func, const Vec2& start, const Vec2& end, void* data);
    cpSpace* getSpace() const { return _space; }

    // The engine's side: a body's shapes and the Chipmunk state of a body
    // or joint follow it into and out of the space.
    void addShapeToSpace(PhysicsShape* shape);
    void removeShapeFromSpace(PhysicsShape* shape);
    void forgetJoint(PhysicsJoint* joint);
    // Puts a body of this world (with its shapes) into the space while it is
    // enabled and takes it out otherwise; the same for a joint's constraints.
    void placeBody(PhysicsBody* body);
    void placeJoint(PhysicsJoint* joint);

    // True while a world moves the nodes of its bodies to them after a
    // step: those moves move no body.
    static bool movingNodesToBodies() { return s_movingNodes > 0; }

    // Contact callbacks of the space; they answer whether the pair collides.
    bool contactBegan(cpArbiter* arbiter);
    bool contactPreSolved(cpArbiter* arbiter);
    void contactPostSolved(cpArbiter* arbiter);
    void contactSeparated(cpArbiter* arbiter);

private:
    void removeBodyFromSpace(PhysicsBody* body);
    // True when the space is inside a step; `work` then runs once the step
    // has ended, with `keepAlive` retained until then.
    bool deferredWhileLocked(Ref* keepAlive, std::function<void()> work);
    // Raises the contact through the dispatcher; false when a listener
    // answered false.
    bool raise(PhysicsContact* contact, PhysicsContactPreSolve* preSolve,
               const PhysicsContactPostSolve* postSolve);
    void moveNodesToBodies();
    // Moves the node of `body` to it, in this `pass` of moveNodesToBodies,
    // after the nodes above it that follow bodies of this world (the
    // topmost first): it is placed in its parent's space as the parent then
    // stands.
    void moveNodeToBody(PhysicsBody* body, unsigned int pass);
    // Whether the node of `body` is one this pass moves and has not yet.
    bool nodeToMove(const PhysicsBody* body, unsigned int pass) const;

    void callForShapes(const Vector<PhysicsShape*>& shapes, const PhysicsQueryPointCallbackFunc& func,
                       void* data);

    Scene* _scene;
    cpSpace* _space;
    Vec2 _gravity{0, -98};
    float _speed = 1;
    int _substeps = 1;
    int _updateRate = 1;
    bool _autoStep = true;
    int _debugDrawMask = DEBUGDRAW_NONE;
    Vector<PhysicsBody*> _bodies;
    std::vector<PhysicsJoint*> _joints;
    // The contacts of touching pairs, each held until its pair separates.
    std::vector<RefPtr<PhysicsContact>> _contacts;
    bool _destroying = false;  // no events while the world goes
    float _updateTime = 0;
    int _updateFrames = 0;
    unsigned int _movePasses = 0;  // of moveNodesToBodies
    static inline int s_movingNodes = 0;
};

}  // namespace veng
