/*
 * Keeps a scene node and a Bullet body at matching places, a fixed offset apart, and moves the
 * object in and out of the scene's 3-D world as the node enters and leaves the stage. The body's
 * place is the node's anchor place times the offset; the way back multiplies by the offset's
 * inverse, then by the inverse of the parent's world transform. A completed copy records both
 * places, and the check before a world step compares against that record to skip a copy nobody
 * needs. The sprite looks its component up by name on a call and forwards to it.
 */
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
    // A matrix that cannot be decomposed falls back to a default rotation, which toBullet turns
    // into the identity if it is all zeros.
    if (!m.decompose(&scale, &rotation, &translation)) rotation = Quaternion();
    return btTransform(bullet::toBullet(rotation), bullet::toBullet(translation));
}

}  // namespace

Physics3DComponent::Physics3DComponent() { setName(getPhysics3DComponentName()); }

Physics3DComponent::~Physics3DComponent() = default;

Physics3DComponent* Physics3DComponent::create() {
    auto* component = new Physics3DComponent();
    // The pool holds the one reference, so a caller that keeps the component must retain it or add
    // it to a node.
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

void Physics3DComponent::setPhysics3DObject(Physics3DObject* physicsObj) {
    // Setting the same object again keeps its place in the world and the agreement record.
    if (physicsObj == _physics3DObj) return;
    // On the stage, the earlier object leaves the scene's world and the new
    // one joins it.
    const bool onStage = _owner && _owner->isRunning();
    // Must run while the field still names the earlier object, because onExit removes whatever the
    // field holds.
    if (onStage) onExit();
    // Keeps the earlier object alive past the assignment, which may drop the last other reference
    // to it.
    const RefPtr<Physics3DObject> earlier = _physics3DObj;
    _physics3DObj = physicsObj;
    _agreed = false;
    // The back link is cleared only if it still names this component; another component may have
    // taken the object since.
    if (earlier && earlier->getComponent() == this) earlier->setComponent(nullptr);
    if (physicsObj) physicsObj->setComponent(this);
    if (onStage) onEnter();
}

void Physics3DComponent::setTransformInPhysics(const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhsyics) {
    const btTransform offset(bullet::toBullet(rotInPhsyics), bullet::toBullet(translateInPhysics));
    _transformInPhysics = bullet::fromBullet(offset);
    // Worked out once here for syncPhysicsToNode. An unturned offset of (0, 1, 0) has the inverse
    // (0, -1, 0): a node at height 4 puts the body at 5, and a body at 5 puts the node back at 4.
    _invTransformInPhysics = bullet::fromBullet(offset.inverse());
    // Neither side has moved, so without this syncBeforeStep would skip the copy that applies the
    // new offset.
    _agreed = false;
}

void Physics3DComponent::addToPhysicsWorld(Physics3DWorld* world) {
    // The world is not kept in _sceneWorld, so onExit leaves the object in it unless it is also
    // the scene's world.
    if (world && _physics3DObj) world->addPhysics3DObject(_physics3DObj);
}

Mat4 Physics3DComponent::nodePlace() const {
    Mat4 place = _owner->getNodeToWorldTransform();
    const Vec2& anchor = _owner->getAnchorPointInPoints();
    // The anchor is in the node's own space. An unscaled, unturned node with its corner at (100,
    // 50) and its anchor at (10, 20) stands at (110, 70).
    if (anchor.x != 0 || anchor.y != 0) place.translate(anchor.x, anchor.y, 0);
    return place;
}

void Physics3DComponent::noteAgreement() {
    // Both places are read back, not taken from the copy's own arithmetic, so that the exact
    // comparison in syncBeforeStep meets values read the same way. Callers have checked the owner
    // and the object.
    _nodePlaceAgreed = nodePlace();
    _bodyPlaceAgreed = _physics3DObj->getWorldTransform();
    _agreed = true;
}

void Physics3DComponent::syncNodeToPhysics() {
    if (!_owner || !_physics3DObj) return;
    btRigidBody* body = btRigidBody::upcast(_physics3DObj->collisionObject());
    // A collision object that is no rigid body is left where it is.
    if (!body) return;
    const btTransform place = rigidPart(nodePlace()) * bullet::toBullet(_transformInPhysics);
    bullet::lib().setCenterOfMassTransform(body, place);
    // Wakes a sleeping body so that it is simulated from its new place; unforced, Bullet leaves
    // static and kinematic bodies as they are.
    bullet::lib().activate(body, false);
    noteAgreement();
}

void Physics3DComponent::syncPhysicsToNode() {
    if (!_owner || !_physics3DObj) return;
    // The body lies at node times offset, so multiplying by the inverse on the right gives the
    // node's place.
    Mat4 local = _physics3DObj->getWorldTransform() * _invTransformInPhysics;
    if (Node* parent = _owner->getParent()) {
        Mat4 toParent;
        // A parent scaled to nothing has no space to place the node in.
        if (!parent->getNodeToWorldTransform().invert(&toParent)) return;
        local = toParent * local;
    }
    Vec3 scale, translation;
    Quaternion rotation;
    if (!local.decompose(&scale, &rotation, &translation)) return;
    // The body is where the anchor point goes; a node that ignores its
    // anchor for position is placed by its corner.
    if (_owner->isIgnoreAnchorPointForPosition()) {
        // With the body's point at (110, 70) and an anchor of (10, 20), the corner goes to (100,
        // 50).
        translation.x -= _owner->getAnchorPointInPoints().x;
        translation.y -= _owner->getAnchorPointInPoints().y;
    }
    // Held: the node's own setters run as a script's would.
    const RefPtr<Node> node(_owner.get());
    node->setPosition3D(translation);
    node->setRotationQuat(rotation);
    // The setters may have detached the component or dropped its object, so both are tested again
    // before they are read.
    if (_owner == node.get() && _physics3DObj) noteAgreement();
}

void Physics3DComponent::syncBeforeStep() {
    if (!syncs(PhysicsSyncFlag::NODE_TO_PHYSICS) || !_owner || !_physics3DObj) return;
    // After a copy to the node the record matches both sides, so the next step copies back only if
    // something moved one of them in between. A body that the simulation alone moved also fails
    // the test and is put back at the node.
    if (_agreed && nodePlace() == _nodePlaceAgreed && _physics3DObj->getWorldTransform() == _bodyPlaceAgreed)
        return;
    syncNodeToPhysics();
}

void Physics3DComponent::syncAfterStep() {
    // NODE_AND_NODE is 3 and holds both bits, so it passes this test as well as the one before the
    // step.
    if (syncs(PhysicsSyncFlag::PHYSICS_TO_NODE)) syncPhysicsToNode();
}

void Physics3DComponent::onEnter() {
    if (!_owner || !_physics3DObj) return;
    Scene* scene = _owner->getScene();
    Physics3DWorld* world = scene ? scene->getPhysics3DWorld() : nullptr;
    if (!world) return;
    // Remembered so that onExit leaves the world joined here, whatever the scene returns by then.
    _sceneWorld = world;
    world->addPhysics3DObject(_physics3DObj);
}

void Physics3DComponent::onExit() {
    Physics3DWorld* world = _sceneWorld;
    // Cleared first, so a second onExit does nothing.
    _sceneWorld = nullptr;
    // An object that has since moved to another world stays there.
    if (world && _physics3DObj && _physics3DObj->getPhysicsWorld() == world)
        world->removePhysics3DObject(_physics3DObj);
}

void Physics3DComponent::update(float) {
    // The flag is compared whole, so NODE_AND_NODE copies only from body to node here. This copy
    // skips the agreement test and wakes the body at each update.
    if (_syncFlag == PhysicsSyncFlag::NODE_TO_PHYSICS) syncNodeToPhysics();
    if (_syncFlag == PhysicsSyncFlag::PHYSICS_TO_NODE || _syncFlag == PhysicsSyncFlag::NODE_AND_NODE)
        syncPhysicsToNode();
}

PhysicsSprite3D* PhysicsSprite3D::create(const std::string& modelPath, Physics3DRigidBodyDes* rigidDes,
                                         const Vec3& translateInPhysics, const Quaternion& rotInPhsyics) {
    auto* sprite = new PhysicsSprite3D();
    Physics3DRigidBody* body = nullptr;
    if (!sprite->initWithFile(modelPath) || !(body = Physics3DRigidBody::create(rigidDes))) {
        // The sprite is not in the autorelease pool yet, so it is deleted directly.
        delete sprite;
        return nullptr;
    }
    sprite->addComponent(Physics3DComponent::create(body, translateInPhysics, rotInPhsyics));
    sprite->autorelease();
    return sprite;
}

Physics3DComponent* PhysicsSprite3D::physicsComponent() const {
    // Null if no component has the name, or if the one that has it is of another type.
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
