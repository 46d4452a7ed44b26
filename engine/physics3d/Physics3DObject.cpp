#include "engine/physics3d/Physics3DObject.h"

#include <algorithm>

#include "engine/physics3d/BulletSupport.h"
#include "engine/physics3d/Physics3DConstraint.h"
#include "engine/physics3d/Physics3DShape.h"
#include "engine/physics3d/Physics3DWorld.h"

namespace veng {

namespace {

// Bodies without a shape of their own collide with nothing.
btEmptyShape* emptyShape() {
    static btEmptyShape shape;
    return &shape;
}

}  // namespace

void Physics3DObject::setPhysicsWorld(Physics3DWorld* world) { _world = world; }
Physics3DWorld* Physics3DObject::getPhysicsWorld() const { return _world.get(); }

Physics3DRigidBody::Physics3DRigidBody() {
    _type = PhysicsObjType::RIGID_BODY;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, emptyShape());
    _body = new btRigidBody(info);
    _body->setUserPointer(this);
}

Physics3DRigidBody::~Physics3DRigidBody() {
    // A world and every constraint on the body retain it, so none is left.
    delete _body;
    if (_shape) _shape->release();
}

Physics3DRigidBody* Physics3DRigidBody::create(Physics3DRigidBodyDes* info) {
    if (!info) return nullptr;
    auto* body = new Physics3DRigidBody();
    body->init(info);
    body->autorelease();
    return body;
}

template <class F>
void Physics3DRigidBody::outsideWorld(F&& change) {
    Physics3DWorld* world = getPhysicsWorld();
    if (world) world->detachNative(this);
    change();
    if (world) world->attachNative(this);
}

bool Physics3DRigidBody::init(Physics3DRigidBodyDes* info) {
    if (!info) return false;
    outsideWorld([&] {
        if (info->shape) info->shape->retain();
        if (_shape) _shape->release();
        _shape = info->shape;
        btCollisionShape* shape = _shape && _shape->getbtShape() ? _shape->getbtShape() : emptyShape();
        _body->setCollisionShape(shape);
        btVector3 inertia = bullet::toBullet(info->localInertia);
        if (info->mass != 0 && inertia.isZero() && shape != emptyShape())
            shape->calculateLocalInertia(info->mass, inertia);
        _body->setMassProps(info->mass, inertia);
        _body->updateInertiaTensor();
        _body->setCenterOfMassTransform(bullet::toBullet(info->originalTransform));
        if (info->disableSleep) _body->setActivationState(DISABLE_DEACTIVATION);
    });
    return true;
}

btCollisionObject* Physics3DRigidBody::collisionObject() const { return _body; }

Mat4 Physics3DRigidBody::getWorldTransform() const { return bullet::fromBullet(_body->getWorldTransform()); }

void Physics3DRigidBody::setMask(unsigned int mask) {
    outsideWorld([&] { Physics3DObject::setMask(mask); });
}

void Physics3DRigidBody::applyForce(const Vec3& force, const Vec3& relPos) {
    _body->applyForce(bullet::toBullet(force), bullet::toBullet(relPos));
    _body->activate();
}
void Physics3DRigidBody::applyCentralForce(const Vec3& force) {
    _body->applyCentralForce(bullet::toBullet(force));
    _body->activate();
}
void Physics3DRigidBody::applyCentralImpulse(const Vec3& impulse) {
    _body->applyCentralImpulse(bullet::toBullet(impulse));
    _body->activate();
}
void Physics3DRigidBody::applyTorque(const Vec3& torque) {
    _body->applyTorque(bullet::toBullet(torque));
    _body->activate();
}
void Physics3DRigidBody::applyTorqueImpulse(const Vec3& torque) {
    _body->applyTorqueImpulse(bullet::toBullet(torque));
    _body->activate();
}
void Physics3DRigidBody::applyImpulse(const Vec3& impulse, const Vec3& relPos) {
    _body->applyImpulse(bullet::toBullet(impulse), bullet::toBullet(relPos));
    _body->activate();
}
void Physics3DRigidBody::applyDamping(float timeStep) { _body->applyDamping(timeStep); }

void Physics3DRigidBody::setLinearVelocity(const Vec3& velocity) {
    _body->setLinearVelocity(bullet::toBullet(velocity));
    _body->activate();
}
Vec3 Physics3DRigidBody::getLinearVelocity() const { return bullet::fromBullet(_body->getLinearVelocity()); }
void Physics3DRigidBody::setAngularVelocity(const Vec3& velocity) {
    _body->setAngularVelocity(bullet::toBullet(velocity));
    _body->activate();
}
Vec3 Physics3DRigidBody::getAngularVelocity() const {
    return bullet::fromBullet(_body->getAngularVelocity());
}
void Physics3DRigidBody::setLinearFactor(const Vec3& factor) {
    _body->setLinearFactor(bullet::toBullet(factor));
}
Vec3 Physics3DRigidBody::getLinearFactor() const { return bullet::fromBullet(_body->getLinearFactor()); }
void Physics3DRigidBody::setAngularFactor(const Vec3& factor) {
    _body->setAngularFactor(bullet::toBullet(factor));
}
void Physics3DRigidBody::setAngularFactor(float factor) { _body->setAngularFactor(factor); }
Vec3 Physics3DRigidBody::getAngularFactor() const { return bullet::fromBullet(_body->getAngularFactor()); }
void Physics3DRigidBody::setGravity(const Vec3& gravity) { _body->setGravity(bullet::toBullet(gravity)); }
Vec3 Physics3DRigidBody::getGravity() const { return bullet::fromBullet(_body->getGravity()); }
void Physics3DRigidBody::setInvInertiaDiagLocal(const Vec3& invInertia) {
    _body->setInvInertiaDiagLocal(bullet::toBullet(invInertia));
    _body->updateInertiaTensor();
}
Vec3 Physics3DRigidBody::getInvInertiaDiagLocal() const {
    return bullet::fromBullet(_body->getInvInertiaDiagLocal());
}
void Physics3DRigidBody::setMassProps(float mass, const Vec3& inertia) {
    // A body turning static or dynamic changes its place in the world.
    outsideWorld([&] {
        _body->setMassProps(mass, bullet::toBullet(inertia));
        _body->updateInertiaTensor();
    });
}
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
void Physics3DRigidBody::setDamping(float linearDamping, float angularDamping) {
    _body->setDamping(linearDamping, angularDamping);
}
float Physics3DRigidBody::getLinearDamping() const { return static_cast<float>(_body->getLinearDamping()); }
float Physics3DRigidBody::getAngularDamping() const { return static_cast<float>(_body->getAngularDamping()); }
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
            _body->setActivationState(DISABLE_DEACTIVATION);
        } else {
            _body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            _body->forceActivationState(ACTIVE_TAG);
        }
    });
}
bool Physics3DRigidBody::isKinematic() const { return _body->isKinematicObject(); }

void Physics3DRigidBody::setActive(bool active) {
    if (active)
        _body->activate(true);
    else
        _body->setActivationState(WANTS_DEACTIVATION);
}

void Physics3DRigidBody::setCenterOfMassTransform(const Mat4& transform) {
    _body->setCenterOfMassTransform(bullet::toBullet(transform));
    _body->activate();
}
Mat4 Physics3DRigidBody::getCenterOfMassTransform() const {
    return bullet::fromBullet(_body->getCenterOfMassTransform());
}

void Physics3DRigidBody::pruneConstraints() const {
    _constraints.erase(std::remove_if(_constraints.begin(), _constraints.end(),
                                      [](const WeakPointer<Physics3DConstraint>& c) { return !c.get(); }),
                       _constraints.end());
}

void Physics3DRigidBody::addConstraint(Physics3DConstraint* constraint) {
    pruneConstraints();
    if (!constraint) return;
    for (const auto& c : _constraints)
        if (c.get() == constraint) return;
    _constraints.emplace_back();
    _constraints.back() = constraint;
}

void Physics3DRigidBody::removeConstraint(Physics3DConstraint* constraint) {
    pruneConstraints();
    _constraints.erase(std::remove_if(_constraints.begin(), _constraints.end(),
                                      [constraint](const WeakPointer<Physics3DConstraint>& c) {
                                          return c.get() == constraint;
                                      }),
                       _constraints.end());
}

void Physics3DRigidBody::removeConstraint(unsigned int index) {
    pruneConstraints();
    if (index < _constraints.size()) _constraints.erase(_constraints.begin() + index);
}

Physics3DConstraint* Physics3DRigidBody::getConstraint(unsigned int index) const {
    pruneConstraints();
    return index < _constraints.size() ? _constraints[index].get() : nullptr;
}

unsigned int Physics3DRigidBody::getConstraintCount() const {
    pruneConstraints();
    return static_cast<unsigned int>(_constraints.size());
}

}  // namespace veng
