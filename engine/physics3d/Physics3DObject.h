// Physics objects of the 3-D physics: the base that a world holds and
// reports collisions for, and the rigid body over a Bullet rigid body.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakPointer.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"
#include "engine/physics3d/Physics3DShape.h"

class btRigidBody;
class btCollisionObject;

namespace veng {

class Physics3DComponent;
class Physics3DConstraint;
class Physics3DObject;
class Physics3DWorld;

// One collision the world reports: the two objects and where they touch.
struct Physics3DCollisionInfo {
    struct CollisionPoint {
        Vec3 localPositionOnA;
        Vec3 worldPositionOnA;
        Vec3 localPositionOnB;
        Vec3 worldPositionOnB;
        Vec3 worldNormalOnB;
    };
    Physics3DObject* objA = nullptr;
    Physics3DObject* objB = nullptr;
    std::vector<CollisionPoint> collisionPointList;
};

class Physics3DObject : public Ref {
public:
    enum class PhysicsObjType { UNKNOWN = 0, RIGID_BODY, COLLIDER };
    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

    virtual PhysicsObjType getObjType() const { return _type; }

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // The world the object is in (not retained); null once that world goes.
    void setPhysicsWorld(Physics3DWorld* world);
    Physics3DWorld* getPhysicsWorld() const;

    virtual Mat4 getWorldTransform() const { return Mat4(); }

    // The collision filter: the object collides with objects whose group
    // bits meet the mask.
    virtual void setMask(unsigned int mask) { _mask = mask; }
    unsigned int getMask() const { return _mask; }

    void setCollisionCallback(const CollisionCallbackFunc& callback) { _collisionCallback = callback; }
    const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
    bool needCollisionCallback() const { return static_cast<bool>(_collisionCallback); }

    // The Bullet object the world adds; null for none.
    virtual btCollisionObject* collisionObject() const { return nullptr; }

    // The component that ties the object to a node, the last one given it
    // (not retained; null once it goes or takes another object): each step
    // of the object's world syncs the two as the component's flag says.
    void setComponent(Physics3DComponent* component);
    Physics3DComponent* getComponent() const;

protected:
    Physics3DObject() = default;

    PhysicsObjType _type = PhysicsObjType::UNKNOWN;
    unsigned int _mask = 0xFFFFFFFFu;

private:
    void* _userData = nullptr;
    WeakPointer<Physics3DWorld> _world;
    WeakPointer<Physics3DComponent> _component;
    CollisionCallbackFunc _collisionCallback;
};

// What a rigid body is made from. The shape is not retained by the record.
struct Physics3DRigidBodyDes {
    float mass = 0;
    Vec3 localInertia;
    Physics3DShape* shape = nullptr;
    Mat4 originalTransform;
    bool disableSleep = false;
};

class Physics3DRigidBody : public Physics3DObject {
public:
    // A static body without a shape until init gives it one. Without
    // Bullet's module the body has no Bullet body and is not to be used:
    // create gives null instead.
    Physics3DRigidBody();
    ~Physics3DRigidBody() override;

    // Null for a null description.
    static Physics3DRigidBody* create(Physics3DRigidBodyDes* info);
    // Gives the body the description's mass, inertia (the shape's own when
    // none is given for a body with mass), shape, transform and sleep rule.
    bool init(Physics3DRigidBodyDes* info);

    btRigidBody* getRigidBody() const { return _body; }
    btCollisionObject* collisionObject() const override;
    Mat4 getWorldTransform() const override;
    void setMask(unsigned int mask) override;

    void applyForce(const Vec3& force, const Vec3& relPos);
    void applyCentralForce(const Vec3& force);
    void applyCentralImpulse(const Vec3& impulse);
    void applyTorque(const Vec3& torque);
    void applyTorqueImpulse(const Vec3& torque);
    void applyImpulse(const Vec3& impulse, const Vec3& relPos);
    void applyDamping(float timeStep);

    void setLinearVelocity(const Vec3& velocity);
    Vec3 getLinearVelocity() const;
    void setAngularVelocity(const Vec3& velocity);
    Vec3 getAngularVelocity() const;
    void setLinearFactor(const Vec3& factor);
    Vec3 getLinearFactor() const;
    void setAngularFactor(const Vec3& factor);
    void setAngularFactor(float factor);
    Vec3 getAngularFactor() const;
    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const;
    void setInvInertiaDiagLocal(const Vec3& invInertia);
    Vec3 getInvInertiaDiagLocal() const;
    void setMassProps(float mass, const Vec3& inertia);
    float getInvMass() const;
    Vec3 getTotalForce() const;
    Vec3 getTotalTorque() const;

    void setFriction(float friction);
    float getFriction() const;
    void setRollingFriction(float friction);
    float getRollingFriction() const;
    void setRestitution(float restitution);
    float getRestitution() const;
    void setHitFraction(float fraction);
    float getHitFraction() const;
    void setDamping(float linearDamping, float angularDamping);
    float getLinearDamping() const;
    float getAngularDamping() const;
    void setCcdMotionThreshold(float threshold);
    float getCcdMotionThreshold() const;
    void setCcdSweptSphereRadius(float radius);
    float getCcdSweptSphereRadius() const;

    void setKinematic(bool kinematic);
    bool isKinematic() const;
    void setActive(bool active);
    void setCenterOfMassTransform(const Mat4& transform);
    Mat4 getCenterOfMassTransform() const;

    // The constraints noted on the body. The list does not keep them: a
    // constraint that goes leaves it.
    void addConstraint(Physics3DConstraint* constraint);
    void removeConstraint(Physics3DConstraint* constraint);
    void removeConstraint(unsigned int index);
    Physics3DConstraint* getConstraint(unsigned int index) const;
    unsigned int getConstraintCount() const;

private:
    // Runs a change that Bullet takes only from a body outside its world.
    template <class F>
    void outsideWorld(F&& change);
    void pruneConstraints() const;
    // Wakes a sleeping body after a change it should feel.
    void wake();

    btRigidBody* _body = nullptr;
    RefPtr<Physics3DShape> _shape;
    mutable std::vector<WeakPointer<Physics3DConstraint>> _constraints;
};

}  // namespace veng
