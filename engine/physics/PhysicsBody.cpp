/*
 * Couples an engine object to one Chipmunk body, reached through the function table of
 * chipmunk::lib(). Mass, moment, the dynamic flag and the resting wish are kept here as well as in
 * Chipmunk, since Chipmunk cannot hold them in some states, and are pushed down when it can.
 * Changes Chipmunk refuses during a step go through whenUnlocked, and the queued code reads the
 * state again when it runs. Placement flows both ways: followNode copies the node's place to the
 * body, and moveNodeHere copies the body's place back to the node.
 */
#include "engine/physics/PhysicsBody.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Node.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/ChipmunkSupport.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"

namespace veng {

using chipmunk::vec2;
using chipmunk::vect;

namespace {

// These match the initial _mass and _moment of the class. addMass and addMoment return to them
// when the sum is no longer above zero, so that a dynamic body is not left without mass.
constexpr float kMassDefault = 1;
constexpr float kMomentDefault = 200;
// Used with a sign flip throughout: nodes turn clockwise in degrees, Chipmunk counterclockwise in
// radians.
constexpr double kDegreesPerRadian = 180.0 / M_PI;

// Chipmunk's velocity function of every body: the body's own motion
// applied to what its space gives it.
void integrateVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
    // Relies on the constructor having stored `this` as user data before this function is
    // installed.
    const auto* owner = static_cast<const PhysicsBody*>(chipmunk::bodyUserData(body));
    chipmunk::updateVelocity(body, gravity, damping, dt, owner->ownMotion());
}

// The shape goes in while the body is still dynamic, and setDynamic(false) follows. A null body,
// which create() gives when Chipmunk cannot be loaded, passes through as null; a null shape leaves
// a body without shapes.
PhysicsBody* withShape(PhysicsBody* body, PhysicsShape* shape, bool dynamic) {
    if (!body) return nullptr;
    body->addShape(shape);
    if (!dynamic) body->setDynamic(false);
    return body;
}

}  // namespace

// The Chipmunk body starts with zero mass and moment, so the defaults, 1 and 200, are applied
// before anyone can use it. User data comes before the velocity function, which reads it.
PhysicsBody::PhysicsBody() : _cpBody(chipmunk::lib().cpBodyNew(0, 0)) {
    chipmunk::lib().cpBodySetUserData(_cpBody, this);
    chipmunk::keepMotionFinite(_cpBody, integrateVelocity);
    applyMassToChipmunk();
    applyMomentToChipmunk();
}

// Takes apart what points at the Chipmunk body before freeing it: joints, then shapes, then the
// body. The joint loop ends only if destroying a joint also takes it out of _joints, which is what
// forgetJoint is for.
PhysicsBody::~PhysicsBody() {
    // Joints first: their constraints name this body's Chipmunk body.
    while (!_joints.empty()) PhysicsJoint::destroy(_joints.back());
    // Scripts may keep a shape after its body.
    for (PhysicsShape* shape : _shapes) shape->attachToBody(nullptr);
    _shapes.clear();
    chipmunk::lib().cpBodyFree(_cpBody);
}

PhysicsBody* PhysicsBody::create() {
    // The constructor calls into the library at once, so it must be loaded first. The other
    // factories pass the null on.
    if (!chipmunk::loadChipmunk()) return nullptr;
    auto* body = new PhysicsBody();
    body->autorelease();
    return body;
}

PhysicsBody* PhysicsBody::create(float mass) {
    PhysicsBody* body = create();
    // setMass ends the default state, so shapes added later add to this mass: create(5) and a
    // shape of mass 2 give 7. A mass that is not above zero is ignored and the default of 1 stays.
    if (body) body->setMass(mass);
    return body;
}

PhysicsBody* PhysicsBody::create(float mass, float moment) {
    PhysicsBody* body = create(mass);
    if (body) body->setMoment(moment);
    return body;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    return withShape(create(), PhysicsShapeCircle::create(radius, material, offset), true);
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    return withShape(create(), PhysicsShapeBox::create(size, material, offset), true);
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
    return withShape(create(), PhysicsShapePolygon::create(points, count, material, offset), true);
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                            float border) {
    return withShape(create(), PhysicsShapeEdgeSegment::create(a, b, material, border), false);
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
    return withShape(create(), PhysicsShapeEdgeBox::create(size, material, border, offset), false);
}

PhysicsBody* PhysicsBody::createEdgePolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                            float border) {
    return withShape(create(), PhysicsShapeEdgePolygon::create(points, count, material, border), false);
}

PhysicsBody* PhysicsBody::createEdgeChain(const Vec2* points, int count, const PhysicsMaterial& material,
                                          float border) {
    return withShape(create(), PhysicsShapeEdgeChain::create(points, count, material, border), false);
}

// Shapes

namespace {

// The space of a world that is inside its step, of the two bodies' worlds.
cpSpace* lockedSpaceOf(const PhysicsBody* a, const PhysicsBody* b) {
    // Both bodies matter because moving a shape changes the space it leaves and the one it enters.
    // A null body, or one without a world, is passed over.
    for (const PhysicsBody* body : {a, b}) {
        PhysicsWorld* world = body ? body->getWorld() : nullptr;
        if (world && !chipmunk::spaceUnlocked(world->getSpace())) return world->getSpace();
    }
    return nullptr;
}

}  // namespace

// Returns the shape even when the move is put off, so a caller inside a step may get back a shape
// the body does not hold yet.
PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
    // A shape already held is left alone, or its mass and moment would be counted twice.
    if (!shape || _shapes.contains(shape)) return shape;
    // Chipmunk moves no shape of a space inside its step: the move waits
    // for the step's end, with the shape held.
    if (cpSpace* space = lockedSpaceOf(this, shape->getBody())) {
        // The queued call runs the whole method again, so a shape that has been added in the
        // meantime is caught by the test above.
        chipmunk::whenUnlocked(space, this, [this, held = RefPtr<PhysicsShape>(shape), addMassAndMoment] {
            addShape(held, addMassAndMoment);
        });
        return shape;
    }
    const RefPtr<PhysicsShape> held(shape);  // its earlier body may hold the last reference
    // This must come before attachToBody(this), because removeShape ends by setting the shape's
    // body to null. It also takes the shape's mass and moment off the earlier body.
    if (PhysicsBody* earlier = shape->getBody()) earlier->removeShape(shape);
    shape->attachToBody(this);
    _shapes.pushBack(shape);
    if (addMassAndMoment) {
        // The first shape replaces the default mass and later ones add: from the default 1, a
        // shape of 3 gives 3, and another of 2 gives 5.
        addMass(shape->getMass());
        addMoment(shape->getMoment());
    }
    if (_world) _world->addShapeToSpace(shape);
    return shape;
}

void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment) {
    if (!shape) return;
    if (cpSpace* space = lockedSpaceOf(this, nullptr)) {
        chipmunk::whenUnlocked(space, this, [this, held = RefPtr<PhysicsShape>(shape), reduceMassAndMoment] {
            removeShape(held, reduceMassAndMoment);
        });
        return;
    }
    // Tested only after the lock check. During a step an addition may still be queued, and testing
    // earlier would drop a removal that belongs to it.
    if (!_shapes.contains(shape)) return;
    if (_world) _world->removeShapeFromSpace(shape);
    if (reduceMassAndMoment) {
        // Taking the last mass away brings the body back to its default instead of zero; see
        // addMass.
        addMass(-shape->getMass());
        addMoment(-shape->getMoment());
    }
    // Detached before it is erased, since the list may hold the last reference to the shape.
    shape->attachToBody(nullptr);
    _shapes.eraseObject(shape);
}

// The tag is looked up now, even if the removal itself waits for the step's end. An unknown tag
// gives null, which is ignored.
void PhysicsBody::removeShape(int tag, bool reduceMassAndMoment) {
    removeShape(getShape(tag), reduceMassAndMoment);
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment) {
    // The whole call has to wait. Inside a step removeShape would only queue its work, _shapes
    // would not shrink, and the loop below would not end.
    if (cpSpace* space = lockedSpaceOf(this, nullptr)) {
        chipmunk::whenUnlocked(space, this,
                               [this, reduceMassAndMoment] { removeAllShapes(reduceMassAndMoment); });
        return;
    }
    while (!_shapes.empty()) removeShape(_shapes.back(), reduceMassAndMoment);
}

PhysicsShape* PhysicsBody::getShape(int tag) const {
    // If several shapes share the tag, the one earliest in the list wins.
    for (PhysicsShape* shape : _shapes)
        if (shape->getTag() == tag) return shape;
    return nullptr;
}

// Forces and motion

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset) {
    // One bad component drops the call, so that no NaN or infinity enters the simulation and
    // spreads from there.
    if (!chipmunk::finite(force) || !chipmunk::finite(offset)) return;
    // Force and offset are both in the body's own axes, so the force turns with the body.
    chipmunk::lib().cpBodyApplyForceAtLocalPoint(_cpBody, vect(force), vect(offset));
}

void PhysicsBody::applyForce(const Vec2& force) { applyForce(force, Vec2::ZERO); }

// Works in the body's axes like applyForce, but changes the velocity at once instead of adding to
// the force for the next step.
void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
    if (!chipmunk::finite(impulse) || !chipmunk::finite(offset)) return;
    chipmunk::lib().cpBodyApplyImpulseAtLocalPoint(_cpBody, vect(impulse), vect(offset));
}

void PhysicsBody::applyImpulse(const Vec2& impulse) { applyImpulse(impulse, Vec2::ZERO); }

void PhysicsBody::applyTorque(float torque) {
    // Chipmunk only sets a torque, so the present one is read and added to: calls with 5 and 3
    // leave 8.
    if (chipmunk::finite(torque))
        chipmunk::lib().cpBodySetTorque(_cpBody, chipmunk::lib().cpBodyGetTorque(_cpBody) + torque);
}

// Clears what applyForce and applyTorque have gathered. Velocity, and so the effect of impulses,
// stays.
void PhysicsBody::resetForces() {
    chipmunk::lib().cpBodySetForce(_cpBody, cpvzero);
    chipmunk::lib().cpBodySetTorque(_cpBody, 0);
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
    if (chipmunk::finite(velocity)) chipmunk::lib().cpBodySetVelocity(_cpBody, vect(velocity));
}
Vec2 PhysicsBody::getVelocity() const { return vec2(chipmunk::lib().cpBodyGetVelocity(_cpBody)); }
void PhysicsBody::setAngularVelocity(float velocity) {
    // Passed on in Chipmunk's own radians per second, counterclockwise, without the degrees and
    // the sign flip of setRotation.
    if (chipmunk::finite(velocity)) chipmunk::lib().cpBodySetAngularVelocity(_cpBody, velocity);
}
float PhysicsBody::getAngularVelocity() const {
    return static_cast<float>(chipmunk::lib().cpBodyGetAngularVelocity(_cpBody));
}

// Includes the part that comes from the body's turning, so it differs from getVelocity away from
// the centre of mass.
Vec2 PhysicsBody::getVelocityAtLocalPoint(const Vec2& point) const {
    return vec2(chipmunk::lib().cpBodyGetVelocityAtLocalPoint(_cpBody, vect(point)));
}

Vec2 PhysicsBody::getVelocityAtWorldPoint(const Vec2& point) const {
    return vec2(chipmunk::lib().cpBodyGetVelocityAtWorldPoint(_cpBody, vect(point)));
}

// Mass and moment

void PhysicsBody::applyMassToChipmunk() {
    // Chipmunk refuses a mass on a body that is not dynamic.
    if (chipmunk::lib().cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC) return;
    // When bodyMass gives no value, Chipmunk keeps the mass it has, while _mass still holds what
    // was asked.
    if (const std::optional<cpFloat> mass = chipmunk::bodyMass(_mass))
        chipmunk::lib().cpBodySetMass(_cpBody, *mass);
}

// Does nothing on a static body. _moment keeps the value, and setDynamic calls this again once the
// type has changed.
void PhysicsBody::applyMomentToChipmunk() {
    if (chipmunk::lib().cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC) return;
    // Rotation is locked through the moment alone. _moment is not overwritten, so enabling
    // rotation again brings the real value back.
    const float moment = _rotationEnabled ? _moment : PHYSICS_INFINITY;
    if (!(moment > 0)) return;
    chipmunk::lib().cpBodySetMoment(_cpBody, moment);
}

void PhysicsBody::setMass(float mass) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(mass > 0)) return;
    _mass = mass;
    _massDefault = false;
    applyMassToChipmunk();
}

// Adds a shape's mass, or takes it off when negative. _massDefault tells a placeholder mass from a
// real one: the placeholder is dropped before the sum, not added to.
void PhysicsBody::addMass(float mass) {
    // The negative of PHYSICS_INFINITY is ignored, so taking off such a mass leaves the sum as it
    // was.
    if (std::isnan(mass) || mass == -PHYSICS_INFINITY) return;
    // PHYSICS_INFINITY replaces the sum instead of being added to it.
    if (mass == PHYSICS_INFINITY) {
        _mass = PHYSICS_INFINITY;
        _massDefault = false;
    } else {
        if (_massDefault) {
            _mass = 0;
            _massDefault = false;
        }
        if (_mass + mass > 0) {
            _mass += mass;
        } else {
            // With a single shape of mass 3, removing it gives 3 - 3 = 0, so the mass returns to 1
            // and is marked as default; the next shape then replaces it. A shape of zero mass on a
            // default body ends here too.
            _mass = kMassDefault;
            _massDefault = true;
        }
    }
    applyMassToChipmunk();
}

void PhysicsBody::setMoment(float moment) {
    if (!(moment > 0)) return;
    _moment = moment;
    _momentDefault = false;
    applyMomentToChipmunk();
}

// Follows the rules of addMass with its own flag: the first shape's moment of 50 replaces the
// default 200 and gives 50, not 250. The sum is kept up to date even while rotation is disabled.
void PhysicsBody::addMoment(float moment) {
    if (std::isnan(moment) || moment == -PHYSICS_INFINITY) return;
    if (moment == PHYSICS_INFINITY) {
        _moment = PHYSICS_INFINITY;
        _momentDefault = false;
    } else {
        if (_momentDefault) {
            _moment = 0;
            _momentDefault = false;
        }
        if (_moment + moment > 0) {
            _moment += moment;
        } else {
            _moment = kMomentDefault;
            _momentDefault = true;
        }
    }
    applyMomentToChipmunk();
}

// States

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic == _dynamic) return;
    // The flag changes at once, so isDynamic answers with the new wish while Chipmunk's type may
    // still wait for the step's end.
    _dynamic = dynamic;
    chipmunk::whenUnlocked(_world ? _world->getSpace() : nullptr, this, [this] {
        // Reads _dynamic when it runs, so after several changes within one step the last one
        // holds.
        const cpBodyType type = _dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_STATIC;
        if (chipmunk::lib().cpBodyGetType(_cpBody) == type) return;
        // The type comes first: both apply methods return early unless the body is dynamic, and
        // Chipmunk discards mass and moment when the type changes.
        chipmunk::lib().cpBodySetType(_cpBody, type);
        applyMassToChipmunk();
        applyMomentToChipmunk();
    });
}

void PhysicsBody::setEnable(bool enable) {
    if (enable == _enabled) return;
    _enabled = enable;
    // Without a world only the flag is kept.
    if (_world) _world->placeBody(this);
}

void PhysicsBody::setRotationEnable(bool enable) {
    _rotationEnabled = enable;
    applyMomentToChipmunk();
}

void PhysicsBody::setGravityEnable(bool enable) {
    if (enable == _motion.gravity) return;
    _motion.gravity = enable;
    // Chipmunk lets a body rest once it stays still; pulled again, it falls.
    if (cpSpace* space = chipmunk::lib().cpBodyGetSpace(_cpBody))
        chipmunk::whenUnlocked(space, this, [this] {
            // The space is asked for again, because the body may have left it before the queued
            // call runs.
            if (chipmunk::lib().cpBodyGetSpace(_cpBody)) chipmunk::lib().cpBodyActivate(_cpBody);
        });
}

// In a space Chipmunk decides, as it may put a body to sleep or wake it by itself. Outside one
// there is no sleep, so the wish is reported.
bool PhysicsBody::isResting() const {
    return chipmunk::lib().cpBodyGetSpace(_cpBody) ? chipmunk::lib().cpBodyIsSleeping(_cpBody) != 0
                                                   : _restingWish;
}

void PhysicsBody::setResting(bool rest) {
    // Stored before anything is queued. The queued code reads _restingWish, so the last call
    // within a step wins.
    _restingWish = rest;
    if (cpSpace* space = chipmunk::lib().cpBodyGetSpace(_cpBody)) {
        chipmunk::whenUnlocked(space, this, [this] {
            // Both conditions are tested when the code runs, since the body may have left its
            // space or become static while it waited.
            if (!chipmunk::lib().cpBodyGetSpace(_cpBody) ||
                chipmunk::lib().cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC)
                return;
            if (!_restingWish)
                chipmunk::lib().cpBodyActivate(_cpBody);
            else if (!chipmunk::lib().cpBodyIsSleeping(_cpBody))  // Chipmunk aborts on a second sleep
                chipmunk::lib().cpBodySleep(_cpBody);
        });
    }
}

Vec2 PhysicsBody::getPosition() const { return vec2(chipmunk::lib().cpBodyGetPosition(_cpBody)); }

// During a step the move waits, and getPosition gives the old place until then.
void PhysicsBody::setPosition(const Vec2& position) {
    if (!chipmunk::finite(position)) return;
    chipmunk::whenUnlocked(chipmunk::lib().cpBodyGetSpace(_cpBody), this, [this, position] {
        chipmunk::lib().cpBodySetPosition(_cpBody, vect(position));
        // Chipmunk finds shapes through a spatial index. Without this, queries before the next
        // step would look for them at the old place.
        if (cpSpace* space = chipmunk::lib().cpBodyGetSpace(_cpBody))
            chipmunk::lib().cpSpaceReindexShapesForBody(space, _cpBody);
    });
}

float PhysicsBody::getRotation() const {
    return static_cast<float>(-chipmunk::lib().cpBodyGetAngle(_cpBody) * kDegreesPerRadian);
}

void PhysicsBody::setRotation(float degrees) {
    if (!chipmunk::finite(degrees)) return;
    chipmunk::whenUnlocked(chipmunk::lib().cpBodyGetSpace(_cpBody), this, [this, degrees] {
        // 90 degrees clockwise is stored as -pi/2, and getRotation turns that back into 90.
        chipmunk::lib().cpBodySetAngle(_cpBody, -degrees / kDegreesPerRadian);
        if (cpSpace* space = chipmunk::lib().cpBodyGetSpace(_cpBody))
            chipmunk::lib().cpSpaceReindexShapesForBody(space, _cpBody);
    });
}

Vec2 PhysicsBody::local2World(const Vec2& point) const {
    return vec2(chipmunk::lib().cpBodyLocalToWorld(_cpBody, vect(point)));
}
Vec2 PhysicsBody::world2Local(const Vec2& point) const {
    return vec2(chipmunk::lib().cpBodyWorldToLocal(_cpBody, vect(point)));
}

// Filtering

void PhysicsBody::setCategoryBitmask(int bitmask) {
    // Overwrites the mask of the shapes held, including one set on a single shape. The contact
    // test and collision masks and the group work the same way.
    _categoryBitmask = bitmask;
    for (PhysicsShape* shape : _shapes) shape->setCategoryBitmask(bitmask);
}

void PhysicsBody::setContactTestBitmask(int bitmask) {
    _contactTestBitmask = bitmask;
    for (PhysicsShape* shape : _shapes) shape->setContactTestBitmask(bitmask);
}

void PhysicsBody::setCollisionBitmask(int bitmask) {
    _collisionBitmask = bitmask;
    for (PhysicsShape* shape : _shapes) shape->setCollisionBitmask(bitmask);
}

void PhysicsBody::setGroup(int group) {
    _group = group;
    for (PhysicsShape* shape : _shapes) shape->setGroup(group);
}

// World and joints

void PhysicsBody::removeFromWorld() {
    if (_world) _world->removeBody(this);
}

// The body holds its node weakly and does not keep it alive, so callers must be ready for null.
Node* PhysicsBody::getNode() const { return _node.get(); }
void PhysicsBody::setNode(Node* node) { _node = node; }

// A node and its body

namespace {

// What the nodes above `node` turn it by on the stage.
float rotationAbove(const Node* node) {
    // Starts at the parent, leaving out the node's own rotation. A parent at 10 under a
    // grandparent at 30 gives 40.
    float degrees = 0;
    for (const Node* parent = node->getParent(); parent; parent = parent->getParent())
        degrees += parent->getRotation();
    return degrees;
}

}  // namespace

void PhysicsBody::nodeMoved() {
    // Only leaves a mark, so many moves between two steps cost one followNode. Without a world
    // there is no step to wait for.
    if (_world) _followsNodeNext = true;
}

void PhysicsBody::followNode() {
    // Cleared before the early returns, so a missing node or a bad position does not leave the
    // body marked.
    _followsNodeNext = false;
    Node* node = getNode();
    if (!node) return;
    const Node* parent = node->getParent();
    // The node's position is in its parent's space, so the parent converts it. The offset is added
    // afterwards, in world space.
    const Vec2 position =
        (parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition()) + _positionOffset;
    // A node at 20 under a parent at 10, with an offset of 5, gives 35 degrees, stored as -35 in
    // radians.
    const float degrees = node->getRotation() + rotationAbove(node) + _rotationOffset;
    if (!chipmunk::finite(position) || !chipmunk::finite(degrees)) return;
    // The angle first: the position is the body's origin, which the angle
    // turns about its centre of mass.
    chipmunk::lib().cpBodySetAngle(_cpBody, -degrees / kDegreesPerRadian);
    chipmunk::lib().cpBodySetPosition(_cpBody, vect(position));
    // A body that moves has its shapes indexed anew by its next step; a
    // static one's are indexed now.
    cpSpace* space = chipmunk::lib().cpBodyGetSpace(_cpBody);
    if (space && chipmunk::lib().cpBodyGetType(_cpBody) != CP_BODY_TYPE_DYNAMIC)
        chipmunk::whenUnlocked(space, this, [this] {
            if (cpSpace* now = chipmunk::lib().cpBodyGetSpace(_cpBody))
                chipmunk::lib().cpSpaceReindexShapesForBody(now, _cpBody);
        });
}

void PhysicsBody::moveNodeHere(unsigned int pass) {
    // Recorded before the node is looked up, so nodeMovedIn holds for this pass even if the body
    // has no node.
    _nodeMovedInPass = pass;
    Node* node = getNode();
    if (!node) return;
    // Undoes followNode in reverse order: the offset comes off in world space, then the parent
    // converts the point.
    Vec2 position = getPosition() - _positionOffset;
    if (const Node* parent = node->getParent()) position = parent->convertToNodeSpace(position);
    node->setPosition(position);
    // With the body at 35, an offset of 5 and 10 from the nodes above, the node gets 20, the value
    // followNode started from.
    node->setRotation(getRotation() - _rotationOffset - rotationAbove(node));
}

void PhysicsBody::addJoint(PhysicsJoint* joint) {
    // Null and repeated joints are left out, so the destructor does not meet a joint twice.
    if (joint && std::find(_joints.begin(), _joints.end(), joint) == _joints.end()) _joints.push_back(joint);
}

void PhysicsBody::forgetJoint(PhysicsJoint* joint) {
    // Harmless for a joint that is not in the list.
    _joints.erase(std::remove(_joints.begin(), _joints.end(), joint), _joints.end());
}

}  // namespace veng
