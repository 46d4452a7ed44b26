#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/ChipmunkSupport.h"

namespace veng {

const int PhysicsWorld::DEBUGDRAW_NONE = 0x00;
const int PhysicsWorld::DEBUGDRAW_SHAPE = 0x01;
const int PhysicsWorld::DEBUGDRAW_JOINT = 0x02;
const int PhysicsWorld::DEBUGDRAW_CONTACT = 0x04;
const int PhysicsWorld::DEBUGDRAW_ALL = DEBUGDRAW_SHAPE | DEBUGDRAW_JOINT | DEBUGDRAW_CONTACT;

namespace {

// How long a body rests still before Chipmunk lets it sleep; sleeping must
// be on for a body to be put to rest.
constexpr cpFloat kSleepTimeThreshold = 0.5;

}  // namespace

PhysicsWorld::PhysicsWorld(Scene* scene) : _scene(scene), _space(cpSpaceNew()) {
    cpSpaceSetUserData(_space, this);
    cpSpaceSetSleepTimeThreshold(_space, kSleepTimeThreshold);
}

PhysicsWorld::~PhysicsWorld() {
    removeAllJoints(true);
    removeAllBodies();
    cpSpaceFree(_space);
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || body->getWorld() == this) return;
    body->retain();
    if (PhysicsWorld* earlier = body->getWorld()) earlier->removeBody(body);
    _bodies.pushBack(body);
    body->release();
    body->setWorld(this);
    placeBody(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->getWorld() != this) return;
    // A joint ends with either of its bodies leaving.
    while (!body->getJoints().empty()) PhysicsJoint::destroy(body->getJoints().back());
    removeBodyFromSpace(body);
    body->setWorld(nullptr);
    _bodies.eraseObject(body);
}

void PhysicsWorld::removeBody(int tag) { removeBody(getBody(tag)); }

void PhysicsWorld::removeAllBodies() {
    while (!_bodies.empty()) removeBody(_bodies.back());
}

PhysicsBody* PhysicsWorld::getBody(int tag) const {
    for (PhysicsBody* body : _bodies)
        if (body->getTag() == tag) return body;
    return nullptr;
}

void PhysicsWorld::placeBody(PhysicsBody* body) {
    if (!body || body->getWorld() != this) return;
    if (!body->isEnabled()) {
        removeBodyFromSpace(body);
        return;
    }
    cpBody* cp = body->getCPBody();
    if (!cpBodyGetSpace(cp)) cpSpaceAddBody(_space, cp);
    for (PhysicsShape* shape : body->getShapes()) addShapeToSpace(shape);
    // A body asked to rest before it joined goes to sleep now.
    if (body->wantsRest()) body->setResting(true);
}

void PhysicsWorld::removeBodyFromSpace(PhysicsBody* body) {
    for (PhysicsShape* shape : body->getShapes()) removeShapeFromSpace(shape);
    cpBody* cp = body->getCPBody();
    if (cpBodyGetSpace(cp) == _space) cpSpaceRemoveBody(_space, cp);
}

void PhysicsWorld::addShapeToSpace(PhysicsShape* shape) {
    PhysicsBody* body = shape ? shape->getBody() : nullptr;
    if (!body || cpBodyGetSpace(body->getCPBody()) != _space) return;
    for (cpShape* cp : shape->chipmunkShapes())
        if (!cpShapeGetSpace(cp)) cpSpaceAddShape(_space, cp);
}

void PhysicsWorld::removeShapeFromSpace(PhysicsShape* shape) {
    if (!shape) return;
    for (cpShape* cp : shape->chipmunkShapes())
        if (cpShapeGetSpace(cp) == _space) cpSpaceRemoveShape(_space, cp);
}

void PhysicsWorld::addJoint(PhysicsJoint* joint) {
    if (!joint || joint->getWorld() == this) return;
    if (PhysicsWorld* earlier = joint->getWorld()) earlier->removeJoint(joint, false);
    _joints.push_back(joint);
    joint->setWorld(this);
    placeJoint(joint);
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint, bool destroy) {
    if (!joint || joint->getWorld() != this) return;
    forgetJoint(joint);
    if (destroy) PhysicsJoint::destroy(joint);
}

void PhysicsWorld::removeAllJoints(bool destroy) {
    while (!_joints.empty()) removeJoint(_joints.back(), destroy);
}

void PhysicsWorld::forgetJoint(PhysicsJoint* joint) {
    for (cpConstraint* cp : joint->chipmunkConstraints())
        if (cpConstraintGetSpace(cp) == _space) cpSpaceRemoveConstraint(_space, cp);
    _joints.erase(std::remove(_joints.begin(), _joints.end(), joint), _joints.end());
    joint->setWorld(nullptr);
}

void PhysicsWorld::placeJoint(PhysicsJoint* joint) {
    if (!joint || joint->getWorld() != this) return;
    for (cpConstraint* cp : joint->chipmunkConstraints()) {
        const bool inSpace = cpConstraintGetSpace(cp) == _space;
        if (joint->isEnabled() && !inSpace)
            cpSpaceAddConstraint(_space, cp);
        else if (!joint->isEnabled() && inSpace)
            cpSpaceRemoveConstraint(_space, cp);
    }
}

}  // namespace veng
