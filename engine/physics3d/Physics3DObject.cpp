/*
 * Drives a Bullet rigid body for the engine, converting vectors and matrices on the way in and
 * out. Some calls go straight to the body, others through the function table of the loaded Bullet
 * module, so a body can be made only once that module loads. Changes to shape, mass, mask or
 * kinematic state run through outsideWorld, which takes the body out of its world and puts it
 * back. Forces, impulses, velocities and new transforms end with wake, since a sleeping body would
 * not act on them. The constraint list is weak and is pruned before each use.
 */
#include "engine/physics3d/Physics3DObject.h"

#include <algorithm>

#include "engine/physics3d/BulletModule.h"
#include "engine/physics3d/BulletSupport.h"
#include "engine/physics3d/Physics3DComponent.h"
#include "engine/physics3d/Physics3DConstraint.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"

namespace veng {

// Only notes the world and adds nothing to it; outsideWorld reads this to know where to detach and
// attach the body.
void Physics3DObject::setPhysicsWorld(Physics3DWorld* world) { _world = world; }
Physics3DWorld* Physics3DObject::getPhysicsWorld() const { return _world.get(); }

void Physics3DObject::setComponent(Physics3DComponent* component) { _component = component; }
Physics3DComponent* Physics3DObject::getComponent() const { return _component.get(); }

Physics3DRigidBody::Physics3DRigidBody() {
    _type = PhysicsObjType::RIGID_BODY;
    // Leaves _body null, which create tests for and the destructor allows.
    if (!bullet::load()) return;
    // Bodies without a shape of their own collide with nothing.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, bullet::lib().emptyShape());
    // Mass 0 makes the body static until init or setMassProps gives it mass.
    _body = bullet::lib().newRigidBody(info);
    // Lets code that holds only the Bullet object find its way back to this one.
    _body->setUserPointer(this);
}

Physics3DRigidBody::~Physics3DRigidBody() {
    // A world and every constraint on the body retain it, so none is left.
    if (_body) bullet::lib().deleteRigidBody(_body);  // before the shape it points at
}

// The result is autoreleased, so a caller that wants to keep it must retain it.
Physics3DRigidBody* Physics3DRigidBody::create(Physics3DRigidBodyDes* info) {
    if (!info) return nullptr;
    auto* body = new Physics3DRigidBody();
    if (!body->_body) {
        // Deleted directly, as the object has not been handed to the autorelease yet.
        delete body;
        return nullptr;
    }
    body->init(info);
    body->autorelease();
    return body;
}

// Bullet sorts a body by its mask and by its static or kinematic state when the body is added, so
// a change made inside the world would leave the old sorting in force. Without a world the change
// simply runs.
template <class F>
void Physics3DRigidBody::outsideWorld(F&& change) {
    // Read once, so the body goes back to the world it came from.
    Physics3DWorld* world = getPhysicsWorld();
    if (world) world->detachNative(this);
    change();
    if (world) world->attachNative(this);
}

// Can be called again on a body in use; a null description leaves the body as it was.
bool Physics3DRigidBody::init(Physics3DRigidBodyDes* info) {
    if (!info) return false;
    outsideWorld([&] {
        _shape = info->shape;
        btCollisionShape* const empty = bullet::lib().emptyShape();
        // A missing shape, or one with no Bullet shape behind it, falls back to the shared empty
        // shape, so the body always has a shape to point at.
        btCollisionShape* shape = _shape && _shape->getbtShape() ? _shape->getbtShape() : empty;
        _body->setCollisionShape(shape);
        btVector3 inertia = bullet::toBullet(info->localInertia);
        // The shape works out the inertia only for a body with mass, no inertia given and a real
        // shape. Mass 2 with inertia (0, 0, 0) on a box takes the box's own; inertia (1, 1, 1) is
        // kept. The empty shape cannot compute one.
        if (info->mass != 0 && inertia.isZero() && shape != empty)
            shape->calculateLocalInertia(info->mass, inertia);
        bullet::lib().setMassProps(_body, info->mass, inertia);
        // The world-space tensor is derived from the local inertia and the rotation, so it has to
        // be refreshed after the mass properties change.
        bullet::lib().updateInertiaTensor(_body);
        bullet::lib().setCenterOfMassTransform(_body, bullet::toBullet(info->originalTransform));
        // A false flag changes nothing, so it does not bring sleep back to a body that had it
        // turned off.
        if (info->disableSleep) bullet::lib().setActivationState(_body, DISABLE_DEACTIVATION);
    });
    return true;
}

// Not forced, so Bullet ignores it for static and kinematic bodies.
void Physics3DRigidBody::wake() { bullet::lib().activate(_body, false); }

btCollisionObject* Physics3DRigidBody::collisionObject() const { return _body; }

Mat4 Physics3DRigidBody::getWorldTransform() const { return bullet::fromBullet(_body->getWorldTransform()); }

void Physics3DRigidBody::setMask(unsigned int mask) {
    // The base class stores the mask while the body is out of the world, so that adding it back
    // can use the new value. The call is qualified because a plain setMask would call this
    // override again.
    outsideWorld([&] { Physics3DObject::setMask(mask); });
}

// relPos is the offset from the centre of mass along world axes. Force (0, 10, 0) at (1, 0, 0)
// also gives torque (0, 0, 10). Forces add up until the world has stepped.
void Physics3DRigidBody::applyForce(const Vec3& force, const Vec3& relPos) {
    _body->applyForce(bullet::toBullet(force), bullet::toBullet(relPos));
    wake();
}
void Physics3DRigidBody::applyCentralForce(const Vec3& force) {
    _body->applyCentralForce(bullet::toBullet(force));
    wake();
}
// Changes the velocity at once, by impulse times inverse mass: an impulse of 6 on mass 2 adds a
// speed of 3.
void Physics3DRigidBody::applyCentralImpulse(const Vec3& impulse) {
    _body->applyCentralImpulse(bullet::toBullet(impulse));
    wake();
}
void Physics3DRigidBody::applyTorque(const Vec3& torque) {
    _body->applyTorque(bullet::toBullet(torque));
    wake();
}
void Physics3DRigidBody::applyTorqueImpulse(const Vec3& torque) {
    _body->applyTorqueImpulse(bullet::toBullet(torque));
    wake();
}
void Physics3DRigidBody::applyImpulse(const Vec3& impulse, const Vec3& relPos) {
    _body->applyImpulse(bullet::toBullet(impulse), bullet::toBullet(relPos));
    wake();
}
// Scales each velocity by (1 - damping) to the power of timeStep: damping 0.5 over a step of 1
// halves it.
void Physics3DRigidBody::applyDamping(float timeStep) { bullet::lib().applyDamping(_body, timeStep); }

void Physics3DRigidBody::setLinearVelocity(const Vec3& velocity) {
    _body->setLinearVelocity(bullet::toBullet(velocity));
    wake();
}
Vec3 Physics3DRigidBody::getLinearVelocity() const { return bullet::fromBullet(_body->getLinearVelocity()); }
void Physics3DRigidBody::setAngularVelocity(const Vec3& velocity) {
    _body->setAngularVelocity(bullet::toBullet(velocity));
    wake();
}
Vec3 Physics3DRigidBody::getAngularVelocity() const {
    return bullet::fromBullet(_body->getAngularVelocity());
}
// Multiplies motion axis by axis, so (1, 0, 1) keeps forces from moving the body along y. It does
// not wake the body.
void Physics3DRigidBody::setLinearFactor(const Vec3& factor) {
    _body->setLinearFactor(bullet::toBullet(factor));
}
Vec3 Physics3DRigidBody::getLinearFactor() const { return bullet::fromBullet(_body->getLinearFactor()); }
void Physics3DRigidBody::setAngularFactor(const Vec3& factor) {
    _body->setAngularFactor(bullet::toBullet(factor));
}
void Physics3DRigidBody::setAngularFactor(float factor) { _body->setAngularFactor(factor); }
Vec3 Physics3DRigidBody::getAngularFactor() const { return bullet::fromBullet(_body->getAngularFactor()); }
void Physics3DRigidBody::setGravity(const Vec3& gravity) {
    bullet::lib().setBodyGravity(_body, bullet::toBullet(gravity));
}
Vec3 Physics3DRigidBody::getGravity() const { return bullet::fromBullet(_body->getGravity()); }
// Takes inverses: an inertia of 4 is given as 0.25, and 0 stops torque from turning the body about
// that axis. The tensor refresh makes the change take effect.
void Physics3DRigidBody::setInvInertiaDiagLocal(const Vec3& invInertia) {
    _body->setInvInertiaDiagLocal(bullet::toBullet(invInertia));
    bullet::lib().updateInertiaTensor(_body);
}
Vec3 Physics3DRigidBody::getInvInertiaDiagLocal() const {
    return bullet::fromBullet(_body->getInvInertiaDiagLocal());
}
// Uses the inertia as given; unlike init, it does not ask the shape for one when it is zero. Mass
// 0 makes the body static.
void Physics3DRigidBody::setMassProps(float mass, const Vec3& inertia) {
    // A body turning static or dynamic changes its place in the world.
    outsideWorld([&] {
        bullet::lib().setMassProps(_body, mass, bullet::toBullet(inertia));
        bullet::lib().updateInertiaTensor(_body);
    });
}
// Gives 0 for a static body and 0.5 for mass 2. The cast is there because Bullet's scalar may be
// built as a double.
float Physics3DRigidBody::getInvMass() const { return static_cast<float>(_body->getInvMass()); }
Vec3 Physics3DRigidBody::getTotalForce() const { return bullet::fromBullet(_body->getTotalForce()); }
Vec3 Physics3DRigidBody::getTotalTorque() const { return bullet::fromBullet(_body->getTotalTorque()); }

void Physics3DRigidBody::setFriction(float friction) { _body->setFriction(friction); }
float Physics3DRigidBody::getFriction() const { return static_cast<float>(_body->getFriction()); }
void Physics3DRigidBody::setRollingFriction(float friction) { _body->setRollingFriction(friction); }
float Physics3DRigidBody::getRollingFriction() const {
    return static_cast<float>(_body->getRollingFriction());
}
void Physics3DRigidBody::setRestitution(float restitution) { _body->setRestitution(restitution); }
float Physics3DRigidBody::getRestitution() const { return static_cast<float>(_body->getRestitution()); }
void Physics3DRigidBody::setHitFraction(float fraction) { _body->setHitFraction(fraction); }
float Physics3DRigidBody::getHitFraction() const { return static_cast<float>(_body->getHitFraction()); }
// Bullet clamps both values to the range 0 to 1.
void Physics3DRigidBody::setDamping(float linearDamping, float angularDamping) {
    bullet::lib().setDamping(_body, linearDamping, angularDamping);
}
float Physics3DRigidBody::getLinearDamping() const { return static_cast<float>(_body->getLinearDamping()); }
float Physics3DRigidBody::getAngularDamping() const { return static_cast<float>(_body->getAngularDamping()); }
// Bullet sweeps a body for collisions only when it moves further than this in a step, and 0 turns
// the sweep off. At 0.5, a move of 0.6 is swept and one of 0.4 is not. The swept sphere radius
// sets the size used.
void Physics3DRigidBody::setCcdMotionThreshold(float threshold) { _body->setCcdMotionThreshold(threshold); }
float Physics3DRigidBody::getCcdMotionThreshold() const {
    return static_cast<float>(_body->getCcdMotionThreshold());
}
void Physics3DRigidBody::setCcdSweptSphereRadius(float radius) { _body->setCcdSweptSphereRadius(radius); }
float Physics3DRigidBody::getCcdSweptSphereRadius() const {
    return static_cast<float>(_body->getCcdSweptSphereRadius());
}

void Physics3DRigidBody::setKinematic(bool kinematic) {
    outsideWorld([&] {
        int flags = _body->getCollisionFlags();
        if (kinematic) {
            _body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body is moved by code, not by forces, so it must stay awake for its
            // moves to be followed.
            bullet::lib().setActivationState(_body, DISABLE_DEACTIVATION);
        } else {
            _body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            // Forced, because the plain setter does not leave DISABLE_DEACTIVATION. It also ends a
            // disableSleep given to init.
            bullet::lib().forceActivationState(_body, ACTIVE_TAG);
        }
    });
}
bool Physics3DRigidBody::isKinematic() const { return _body->isKinematicObject(); }

// Waking is forced, so it reaches static and kinematic bodies too. Putting to sleep is a request,
// which Bullet ignores while the body has deactivation disabled.
void Physics3DRigidBody::setActive(bool active) {
    if (active)
        bullet::lib().activate(_body, true);
    else
        bullet::lib().setActivationState(_body, WANTS_DEACTIVATION);
}

// Moves the body at once, without sweeping the path between; its velocities stay as they were.
void Physics3DRigidBody::setCenterOfMassTransform(const Mat4& transform) {
    bullet::lib().setCenterOfMassTransform(_body, bullet::toBullet(transform));
    wake();
}
Mat4 Physics3DRigidBody::getCenterOfMassTransform() const {
    return bullet::fromBullet(_body->getCenterOfMassTransform());
}

// Const so that the getters can call it, hence the mutable list. The order of the remaining
// constraints is kept.
void Physics3DRigidBody::pruneConstraints() const {
    _constraints.erase(std::remove_if(_constraints.begin(), _constraints.end(),
                                      [](const WeakPointer<Physics3DConstraint>& c) { return !c.get(); }),
                       _constraints.end());
}

// A null constraint only prunes the list, and one already listed is not added twice.
void Physics3DRigidBody::addConstraint(Physics3DConstraint* constraint) {
    pruneConstraints();
    if (!constraint) return;
    for (const auto& c : _constraints)
        if (c.get() == constraint) return;
    _constraints.emplace_back();
    _constraints.back() = constraint;
}

// Null removes nothing, as pruning has just dropped the entries that read null.
void Physics3DRigidBody::removeConstraint(Physics3DConstraint* constraint) {
    pruneConstraints();
    _constraints.erase(std::remove_if(_constraints.begin(), _constraints.end(),
                                      [constraint](const WeakPointer<Physics3DConstraint>& c) {
                                          return c.get() == constraint;
                                      }),
                       _constraints.end());
}

// The index counts live constraints only: if the second of three has gone, index 1 removes the
// former third. An index past the end does nothing.
void Physics3DRigidBody::removeConstraint(unsigned int index) {
    pruneConstraints();
    if (index < _constraints.size()) _constraints.erase(_constraints.begin() + index);
}

// The pointer is not retained for the caller, and an index past the end gives null.
Physics3DConstraint* Physics3DRigidBody::getConstraint(unsigned int index) const {
    pruneConstraints();
    return index < _constraints.size() ? _constraints[index].get() : nullptr;
}

// The count can shrink as soon as a constraint goes, so do not keep it across calls that may
// release one.
unsigned int Physics3DRigidBody::getConstraintCount() const {
    pruneConstraints();
    return static_cast<unsigned int>(_constraints.size());
}

}  // namespace veng
