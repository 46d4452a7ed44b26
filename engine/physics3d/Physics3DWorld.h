// The 3-D physics world over a Bullet discrete dynamics world. It retains
// the objects and constraints it holds; stepping it syncs the objects tied to
// nodes with their nodes and reports the contacts of objects that have a
// collision callback.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Vec3.h"
#include "engine/physics3d/Physics3DConstraint.h"
#include "engine/physics3d/Physics3DObject.h"

class btDiscreteDynamicsWorld;

namespace veng {

class Physics3DComponent;
class Renderer;

class Physics3DWorld : public Ref {
public:
    struct HitResult {
        Vec3 hitPosition;
        Vec3 hitNormal;
        Physics3DObject* hitObj = nullptr;
    };

    // An empty world with the earth's gravity along -y. Without Bullet's
    // module the world has no Bullet world and is not to be used: the
    // bindings give scripts nil instead.
    Physics3DWorld();
    ~Physics3DWorld() override;

    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const;

    // Adding an object that is in another world moves it here.
    void addPhysics3DObject(Physics3DObject* object);
    void removePhysics3DObject(Physics3DObject* object);
    void removeAllPhysics3DObjects();
    // A constraint without its Bullet constraint (made empty) is not added.
    void addPhysics3DConstraint(Physics3DConstraint* constraint,
                                bool disableCollisionsBetweenLinkedObjs = true);
    void removePhysics3DConstraint(Physics3DConstraint* constraint);
    void removeAllPhysics3DConstraints();

    // Advances the world by `dt` seconds (in fixed steps of 1/60 s, at most
    // one per call); a negative or non-finite time does nothing. The objects
    // tied to nodes by components (Physics3DObject::getComponent) are synced
    // with their nodes by their components' flags: bodies put where their
    // nodes stand before the step, nodes put where their bodies are after
    // it, each node after the nodes above it. Then reports collisions when
    // an object asks for them.
    void stepSimulate(float dt);
    // Whether an object of the world has a collision callback.
    bool needCollisionChecking() const;
    // Calls the collision callbacks for every touching pair that has one.
    void collisionChecking();

    // The closest object on the segment; `result` (may be null) is set on a
    // hit and left as it was on a miss.
    bool rayCast(const Vec3& startPos, const Vec3& endPos, HitResult* result);

    void setDebugDrawEnable(bool enabled) { _debugDrawEnabled = enabled; }
    bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
    // Nothing is drawn here: the stand-in has no renderer of its own.
    void debugDraw(Renderer* renderer);

    // The engine's side: takes an object's Bullet object out of the Bullet
    // world and puts it back, around changes Bullet takes only then.
    void detachNative(Physics3DObject* object);
    void attachNative(Physics3DObject* object);
    btDiscreteDynamicsWorld* getDynamicsWorld() const { return _world; }

private:
    // The components that tie the world's objects to nodes, each held for
    // the step.
    std::vector<RefPtr<Physics3DComponent>> componentsOnNodes() const;

    btDiscreteDynamicsWorld* _world = nullptr;  // with its dispatcher, broadphase and solver
    std::vector<RefPtr<Physics3DObject>> _objects;
    std::vector<RefPtr<Physics3DConstraint>> _constraints;
    bool _debugDrawEnabled = false;
};

}  // namespace veng
