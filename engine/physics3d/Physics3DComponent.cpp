#include "engine/physics3d/Physics3DComponent.h"

#include "engine/physics3d/BulletModule.h"
#include "engine/physics3d/BulletSupport.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DWorld.h"

namespace veng {

namespace {

// The rotation and translation of a transform, without its scale.
btTransform rigidPart(const Mat4& m) {
    Vec3 scale, translation;
    Quaternion rotation;
    if (!m.decompose(&scale, &rotation, &translation)) rotation = Quaternion();
    return btTransform(bullet::toBullet(rotation), bullet::toBullet(translation));
}

}  // namespace

Physics3DComponent::Physics3DComponent() { setName(getPhysics3DComponentName()); }

Physics3DComponent::~Physics3DComponent() = default;

Physics3DComponent* Physics3DComponent::create() {
    auto* component = new Physics3DComponent();
    component->autorelease();
    return component;
}

Physics3DComponent* Physics3DComponent::create(Physics3DObject* physicsObj, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhsyics) {
    Physics3DComponent* component = create();
    component->setPhysics3DObject(physicsObj);
    component->setTransformInPhysics(translateInPhysics, rotInPhsyics);
    return component;
}

std::string Physics3DComponent::getPhysics3DComponentName() { return "___Physics3DComponent___"; }

void Physics3DComponent::setPhysics3DObject(Physics3DObject* physicsObj) { _physics3DObj = physicsObj; }

void Physics3DComponent::setTransformInPhysics(const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhsyics) {
    const btTransform offset(bullet::toBullet(rotInPhsyics), bullet::toBullet(translateInPhysics));
    _transformInPhysics = bullet::fromBullet(offset);
    _invTransformInPhysics = bullet::fromBullet(offset.inverse());
}

void Physics3DComponent::addToPhysicsWorld(Physics3DWorld* world) {
    if (world && _physics3DObj) world->addPhysics3DObject(_physics3DObj);
}

void Physics3DComponent::syncNodeToPhysics() {
    if (!_owner || !_physics3DObj) return;
    btRigidBody* body = btRigidBody::upcast(_physics3DObj->collisionObject());
    if (!body) return;
    const btTransform place =
        rigidPart(_owner->getNodeToWorldTransform()) * bullet::toBullet(_transformInPhysics);
    bullet::lib().setCenterOfMassTransform(body, place);
    bullet::lib().activate(body, false);
}

void Physics3DComponent::syncPhysicsToNode() {
    if (!_owner || !_physics3DObj) return;
    Mat4 world = _physics3DObj->getWorldTransform() * _invTransformInPhysics;
    if (Node* parent = _owner->getParent()) world = parent->getNodeToWorldTransform().getInversed() * world;
    Vec3 scale, translation;
    Quaternion rotation;
    if (!world.decompose(&scale, &rotation, &translation)) return;
    _owner->setPosition3D(translation);
    _owner->setRotationQuat(rotation);
}

void Physics3DComponent::update(float) {
    if (_syncFlag == PhysicsSyncFlag::NODE_TO_PHYSICS) syncNodeToPhysics();
    if (_syncFlag == PhysicsSyncFlag::PHYSICS_TO_NODE || _syncFlag == PhysicsSyncFlag::NODE_AND_NODE)
        syncPhysicsToNode();
}

PhysicsSprite3D* PhysicsSprite3D::create(const std::string& modelPath, Physics3DRigidBodyDes* rigidDes,
                                         const Vec3& translateInPhysics, const Quaternion& rotInPhsyics) {
    auto* sprite = new PhysicsSprite3D();
    Physics3DRigidBody* body = nullptr;
    if (!sprite->initWithFile(modelPath) || !(body = Physics3DRigidBody::create(rigidDes))) {
        delete sprite;
        return nullptr;
    }
    sprite->addComponent(Physics3DComponent::create(body, translateInPhysics, rotInPhsyics));
    sprite->autorelease();
    return sprite;
}

Physics3DComponent* PhysicsSprite3D::physicsComponent() const {
    return dynamic_cast<Physics3DComponent*>(
        const_cast<PhysicsSprite3D*>(this)->getComponent(Physics3DComponent::getPhysics3DComponentName()));
}

Physics3DObject* PhysicsSprite3D::getPhysicsObj() const {
    Physics3DComponent* component = physicsComponent();
    return component ? component->getPhysics3DObject() : nullptr;
}

void PhysicsSprite3D::setSyncFlag(Physics3DComponent::PhysicsSyncFlag syncFlag) {
    if (Physics3DComponent* component = physicsComponent()) component->setSyncFlag(syncFlag);
}

void PhysicsSprite3D::syncNodeToPhysics() {
    if (Physics3DComponent* component = physicsComponent()) component->syncNodeToPhysics();
}

void PhysicsSprite3D::syncPhysicsToNode() {
    if (Physics3DComponent* component = physicsComponent()) component->syncPhysicsToNode();
}

}  // namespace veng
