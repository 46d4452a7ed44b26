/*
 * Builds the joint kinds over Chipmunk constraints and manages their life. A kind's construct
 * checks its numbers, stores them in fields and hands the new joint to connected, which ties it to
 * both bodies through init and then calls createConstraints; there each constraint goes through
 * adopt to receive the shared settings. After that the constraint holds the live values: the
 * kinds' getters and setters work on it, and the fields keep what construct was given. Destruction
 * goes through destroy, which waits while a space is locked, and a set of live joints lets that
 * delayed work tell whether its joint still exists.
 */
#include "engine/physics/PhysicsJoint.h"

#include <cmath>
#include <optional>
#include <unordered_set>

#include "engine/base/PlainObjects.h"
#include "engine/physics/ChipmunkSupport.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace veng {

using chipmunk::vec2;
using chipmunk::vect;

namespace {

// Dereferences the body unchecked, so it may be used only after init has refused null bodies;
// createConstraints runs after that.
cpBody* cp(PhysicsBody* body) { return body->getCPBody(); }

// Chipmunk divides by a gear's ratio.
bool usableRatio(float ratio) { return chipmunk::finite(ratio) && ratio != 0; }

// A groove of no length has no direction to slide along.
bool usableGroove(const Vec2& a, const Vec2& b) { return chipmunk::finite(a, b) && a != b; }

// Addresses of the joints now alive. They are only compared, never followed, so a pointer to a
// joint already deleted can be looked up here.
std::unordered_set<const PhysicsJoint*>& liveJoints() {
    // Being local to the function, the set is built on first use and is ready even for a joint
    // made during static initialization.
    static std::unordered_set<const PhysicsJoint*> joints;
    return joints;
}

}  // namespace

// Runs for every kind before its own constructor body, so a joint that connected soon deletes is
// listed too, and the destructor takes it out again.
PhysicsJoint::PhysicsJoint() { liveJoints().insert(this); }

// Null counts as not alive. The joint itself is not read, which is why the delayed work in destroy
// can ask this before touching its captured pointer.
bool PhysicsJoint::exists(const PhysicsJoint* joint) { return joint && liveJoints().count(joint) != 0; }

// Takes over a joint fresh from new: the caller gets it back connected, or gets null and must not
// use the pointer it passed in.
template <class J>
J* PhysicsJoint::connected(J* joint, PhysicsBody* a, PhysicsBody* b) {
    if (!joint->init(a, b)) {
        // A plain delete is enough, since the joint has not left construct and nobody else has
        // seen it. Its bodies are still null and it has no constraints, so the destructor skips
        // those steps.
        delete joint;
        return nullptr;
    }
    // Has to follow init, because the constraints need both bodies and adopt reads the maximum
    // force that init sets.
    joint->createConstraints();
    return joint;
}

// Undoes every tie the joint has: the live set, the world, Chipmunk's space and both bodies.
// Chipmunk does not allow a constraint to be removed from a locked space, so joints are ended
// through destroy, which waits for the unlock, rather than by a direct delete.
PhysicsJoint::~PhysicsJoint() {
    liveJoints().erase(this);
    if (_world) _world->forgetJoint(this);
    for (cpConstraint* constraint : _cpConstraints) {
        // Freeing a constraint does not detach it from its space, so it must be removed first or
        // the space would keep a pointer to freed memory. A constraint that is in no space, as for
        // a joint not placed in a world, is just freed.
        if (cpSpace* space = chipmunk::lib().cpConstraintGetSpace(constraint))
            chipmunk::lib().cpSpaceRemoveConstraint(space, constraint);
        chipmunk::lib().cpConstraintFree(constraint);
    }
    // The bodies are null when init refused them; otherwise both were told of the joint in init,
    // and both must drop their pointer to it here.
    if (_bodyA) _bodyA->forgetJoint(this);
    if (_bodyB) _bodyB->forgetJoint(this);
}

// Deletes at once when no constraint sits in a locked space, otherwise queues itself to run again
// after the unlock. The caller must treat the joint as gone in either case.
void PhysicsJoint::destroy(PhysicsJoint* joint) {
    // A second call while the first one waits does nothing, so a joint is queued once however
    // often it is destroyed during a step.
    if (!joint || joint->_destroyPending) return;
    for (cpConstraint* constraint : joint->_cpConstraints) {
        cpSpace* space = chipmunk::lib().cpConstraintGetSpace(constraint);
        // One locked constraint is enough to put off the whole joint. With a fixed joint's two
        // constraints, the first locked one queues the work and returns, so the second cannot
        // queue it again.
        if (chipmunk::spaceUnlocked(space)) continue;
        joint->_destroyPending = true;
        chipmunk::whenUnlocked(space, nullptr, [joint] {
            // The joint may have been deleted by another path between the request and the unlock;
            // the captured pointer must not be followed before this test.
            if (!exists(joint)) return;
            // Without clearing the flag the call below would return at its first test and the
            // joint would never be deleted. The call checks the locks afresh and can queue again
            // if needed.
            joint->_destroyPending = false;
            destroy(joint);
        });
        return;
    }
    deletePlainObject(joint);
}

// Refuses before anything is changed, so a joint that fails here has no ties to undo. The body
// pointers are plain ones that do not keep the bodies alive; addJoint tells each body of the
// joint.
bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b) {
    if (!a || !b || a == b) return false;
    // The field has no initial value in the class, so it must be set before adopt passes it to
    // Chipmunk. By default the joint may use unlimited force.
    _maxForce = PHYSICS_INFINITY;
    _bodyA = a;
    _bodyB = b;
    a->addJoint(this);
    b->addJoint(this);
    return true;
}

// Called once for each constraint a kind makes, twice for a fixed joint. From here on the joint
// owns the constraint and frees it in its destructor.
void PhysicsJoint::adopt(cpConstraint* constraint) {
    // Lets code that is handed only the Chipmunk constraint find its joint.
    chipmunk::lib().cpConstraintSetUserData(constraint, this);
    chipmunk::lib().cpConstraintSetMaxForce(constraint, _maxForce);
    chipmunk::lib().cpConstraintSetCollideBodies(constraint, _collisionEnabled);
    _cpConstraints.push_back(constraint);
    // A constraint adopted when the joint already belongs to a world has to be placed there as
    // well.
    if (_world) _world->placeJoint(this);
}

// Without a world only the flag changes. With one, the world is asked to place the joint again
// under the new flag; setting the same value twice does no work.
void PhysicsJoint::setEnable(bool enable) {
    if (enable == _enabled) return;
    _enabled = enable;
    if (_world) _world->placeJoint(this);
}

// The value is kept as well as applied, so that adopt can give it to constraints made later. It
// concerns collisions between the two joined bodies only.
void PhysicsJoint::setCollisionEnable(bool enable) {
    _collisionEnabled = enable;
    for (cpConstraint* constraint : _cpConstraints)
        chipmunk::lib().cpConstraintSetCollideBodies(constraint, enable);
}

void PhysicsJoint::setMaxForce(float force) {
    // Written as a negated comparison so that NaN is refused too, since every comparison with NaN
    // is false. Zero and infinity pass.
    if (!(force >= 0)) return;  // Chipmunk refuses a negative force
    _maxForce = force;
    for (cpConstraint* constraint : _cpConstraints)
        chipmunk::lib().cpConstraintSetMaxForce(constraint, force);
}

// Does nothing for a joint that has no world, which then stays alive. Otherwise the joint may
// already be deleted when this returns, so callers must not use it afterwards.
void PhysicsJoint::removeFormWorld() {
    if (_world) _world->removeJoint(this, true);
}

// Distance

PhysicsJointDistance* PhysicsJointDistance::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                      const Vec2& anchr2) {
    // Like the other kinds, checks the numbers before allocating, so a refusal gives null with
    // nothing to clean up, just as bad bodies do in connected.
    if (!chipmunk::finite(anchr1, anchr2)) return nullptr;
    auto* joint = new PhysicsJointDistance();
    joint->_anchr1 = anchr1;
    joint->_anchr2 = anchr2;
    return connected(joint, a, b);
}

bool PhysicsJointDistance::createConstraints() {
    // Chipmunk measures the distance to hold from the anchors' positions at this moment, which is
    // why construct takes none: anchors at world points (0, 0) and (3, 4) are held 5 apart. The
    // guard keeps a repeated call from adding a second constraint.
    if (!hasConstraints())
        adopt(chipmunk::lib().cpPinJointNew(cp(getBodyA()), cp(getBodyB()), vect(_anchr1), vect(_anchr2)));
    return true;
}

float PhysicsJointDistance::getDistance() const {
    // Reads the first and only constraint, present in any joint that construct returned.
    // Chipmunk's number is narrowed to float.
    return static_cast<float>(chipmunk::lib().cpPinJointGetDist(constraint()));
}
void PhysicsJointDistance::setDistance(float distance) {
    if (!chipmunk::finite(distance)) return;
    chipmunk::lib().cpPinJointSetDist(constraint(), distance);
}

// Fixed

PhysicsJointFixed* PhysicsJointFixed::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr) {
    if (!chipmunk::finite(anchr)) return nullptr;
    auto* joint = new PhysicsJointFixed();
    joint->_anchr = anchr;
    return connected(joint, a, b);
}

bool PhysicsJointFixed::createConstraints() {
    if (!hasConstraints()) {
        // The pivot is a world point, which Chipmunk turns into an anchor on each body. It alone
        // would still let the bodies turn about that point.
        adopt(chipmunk::lib().cpPivotJointNew(cp(getBodyA()), cp(getBodyB()), vect(_anchr)));
        // Phase 0 with ratio 1 asks for an angle difference of 0, so this constraint drives the
        // two bodies to equal angles.
        adopt(chipmunk::lib().cpGearJointNew(cp(getBodyA()), cp(getBodyB()), 0, 1));
    }
    return true;
}

// Gear

PhysicsJointGear* PhysicsJointGear::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio) {
    if (!chipmunk::finite(phase) || !usableRatio(ratio)) return nullptr;
    auto* joint = new PhysicsJointGear();
    joint->_phase = phase;
    joint->_ratio = ratio;
    return connected(joint, a, b);
}

bool PhysicsJointGear::createConstraints() {
    if (!hasConstraints())
        adopt(chipmunk::lib().cpGearJointNew(cp(getBodyA()), cp(getBodyB()), _phase, _ratio));
    return true;
}

float PhysicsJointGear::getPhase() const {
    return static_cast<float>(chipmunk::lib().cpGearJointGetPhase(constraint()));
}
void PhysicsJointGear::setPhase(float phase) {
    if (!chipmunk::finite(phase)) return;
    chipmunk::lib().cpGearJointSetPhase(constraint(), phase);
}
float PhysicsJointGear::getRatio() const {
    return static_cast<float>(chipmunk::lib().cpGearJointGetRatio(constraint()));
}
void PhysicsJointGear::setRatio(float ratio) {
    // A ratio of 0 or one that is not finite leaves the old ratio in force.
    if (usableRatio(ratio)) chipmunk::lib().cpGearJointSetRatio(constraint(), ratio);
}

// Groove

PhysicsJointGroove* PhysicsJointGroove::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                                  const Vec2& grooveB, const Vec2& anchr2) {
    if (!usableGroove(grooveA, grooveB) || !chipmunk::finite(anchr2)) return nullptr;
    auto* joint = new PhysicsJointGroove();
    joint->_grooveA = grooveA;
    joint->_grooveB = grooveB;
    joint->_anchr2 = anchr2;
    return connected(joint, a, b);
}

// The groove's ends are in body a's coordinates and the anchor in body b's, so swapping the bodies
// changes what the joint does.
bool PhysicsJointGroove::createConstraints() {
    if (!hasConstraints())
        adopt(chipmunk::lib().cpGrooveJointNew(cp(getBodyA()), cp(getBodyB()), vect(_grooveA), vect(_grooveB),
                                               vect(_anchr2)));
    return true;
}

Vec2 PhysicsJointGroove::getGrooveA() const {
    return vec2(chipmunk::lib().cpGrooveJointGetGrooveA(constraint()));
}
void PhysicsJointGroove::setGrooveA(const Vec2& grooveA) {
    // Tested against the other end as it is now, so the order matters when moving both. To shift a
    // groove from (0, 0)-(10, 0) to (10, 0)-(20, 0), set end B first: setting A to (10, 0) first
    // would match the old B and be ignored.
    if (!usableGroove(grooveA, getGrooveB())) return;
    chipmunk::lib().cpGrooveJointSetGrooveA(constraint(), vect(grooveA));
}
Vec2 PhysicsJointGroove::getGrooveB() const {
    return vec2(chipmunk::lib().cpGrooveJointGetGrooveB(constraint()));
}
void PhysicsJointGroove::setGrooveB(const Vec2& grooveB) {
    if (!usableGroove(getGrooveA(), grooveB)) return;
    chipmunk::lib().cpGrooveJointSetGrooveB(constraint(), vect(grooveB));
}
Vec2 PhysicsJointGroove::getAnchr2() const {
    return vec2(chipmunk::lib().cpGrooveJointGetAnchorB(constraint()));
}
void PhysicsJointGroove::setAnchr2(const Vec2& anchr2) {
    if (!chipmunk::finite(anchr2)) return;
    chipmunk::lib().cpGrooveJointSetAnchorB(constraint(), vect(anchr2));
}

// Limit

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2, float min, float max) {
    if (!chipmunk::finite(anchr1, anchr2, min, max)) return nullptr;
    auto* joint = new PhysicsJointLimit();
    joint->_anchr1 = anchr1;
    joint->_anchr2 = anchr2;
    joint->_min = min;
    joint->_max = max;
    return connected(joint, a, b);
}

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2) {
    // With anchors at world points (0, 0) and (3, 4) the most distance is 5, so the bodies may
    // come closer but not move further apart than now. The 0 for a missing body only avoids
    // following null; init then refuses the pair and the result is null.
    const float max = a && b ? a->local2World(anchr1).distance(b->local2World(anchr2)) : 0;
    return construct(a, b, anchr1, anchr2, 0, max);
}

bool PhysicsJointLimit::createConstraints() {
    if (!hasConstraints())
        adopt(chipmunk::lib().cpSlideJointNew(cp(getBodyA()), cp(getBodyB()), vect(_anchr1), vect(_anchr2),
                                              _min, _max));
    return true;
}

Vec2 PhysicsJointLimit::getAnchr1() const {
    return vec2(chipmunk::lib().cpSlideJointGetAnchorA(constraint()));
}
void PhysicsJointLimit::setAnchr1(const Vec2& anchr1) {
    if (!chipmunk::finite(anchr1)) return;
    chipmunk::lib().cpSlideJointSetAnchorA(constraint(), vect(anchr1));
}
Vec2 PhysicsJointLimit::getAnchr2() const {
    return vec2(chipmunk::lib().cpSlideJointGetAnchorB(constraint()));
}
void PhysicsJointLimit::setAnchr2(const Vec2& anchr2) {
    if (!chipmunk::finite(anchr2)) return;
    chipmunk::lib().cpSlideJointSetAnchorB(constraint(), vect(anchr2));
}
float PhysicsJointLimit::getMin() const {
    return static_cast<float>(chipmunk::lib().cpSlideJointGetMin(constraint()));
}
void PhysicsJointLimit::setMin(float min) {
    if (!chipmunk::finite(min)) return;
    chipmunk::lib().cpSlideJointSetMin(constraint(), min);
}
float PhysicsJointLimit::getMax() const {
    return static_cast<float>(chipmunk::lib().cpSlideJointGetMax(constraint()));
}
void PhysicsJointLimit::setMax(float max) {
    if (!chipmunk::finite(max)) return;
    chipmunk::lib().cpSlideJointSetMax(constraint(), max);
}

// Motor

PhysicsJointMotor* PhysicsJointMotor::construct(PhysicsBody* a, PhysicsBody* b, float rate) {
    if (!chipmunk::finite(rate)) return nullptr;
    auto* joint = new PhysicsJointMotor();
    joint->_rate = rate;
    return connected(joint, a, b);
}

bool PhysicsJointMotor::createConstraints() {
    if (!hasConstraints()) adopt(chipmunk::lib().cpSimpleMotorNew(cp(getBodyA()), cp(getBodyB()), _rate));
    return true;
}

float PhysicsJointMotor::getRate() const {
    return static_cast<float>(chipmunk::lib().cpSimpleMotorGetRate(constraint()));
}
void PhysicsJointMotor::setRate(float rate) {
    if (!chipmunk::finite(rate)) return;
    chipmunk::lib().cpSimpleMotorSetRate(constraint(), rate);
}

// Pin

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot) {
    if (!chipmunk::finite(pivot)) return nullptr;
    auto* joint = new PhysicsJointPin();
    // Tells createConstraints which of the two forms was asked for; the other construct leaves it
    // false and fills the anchors instead.
    joint->_usePivot = true;
    joint->_pivot = pivot;
    return connected(joint, a, b);
}

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                            const Vec2& anchr2) {
    if (!chipmunk::finite(anchr1, anchr2)) return nullptr;
    auto* joint = new PhysicsJointPin();
    joint->_anchr1 = anchr1;
    joint->_anchr2 = anchr2;
    return connected(joint, a, b);
}

bool PhysicsJointPin::createConstraints() {
    if (hasConstraints()) return true;
    // The pivot form derives the anchors from where the bodies are: for unturned bodies at (0, 0)
    // and (10, 0), pivot (5, 0) gives anchors (5, 0) and (-5, 0), which already meet. Anchors
    // given directly may start apart, and the joint then pulls them together.
    if (_usePivot)
        adopt(chipmunk::lib().cpPivotJointNew(cp(getBodyA()), cp(getBodyB()), vect(_pivot)));
    else
        adopt(chipmunk::lib().cpPivotJointNew2(cp(getBodyA()), cp(getBodyB()), vect(_anchr1), vect(_anchr2)));
    return true;
}

// Ratchet

PhysicsJointRatchet* PhysicsJointRatchet::construct(PhysicsBody* a, PhysicsBody* b, float phase,
                                                    float ratchet) {
    if (!chipmunk::finite(phase, ratchet)) return nullptr;
    auto* joint = new PhysicsJointRatchet();
    joint->_phase = phase;
    joint->_ratchet = ratchet;
    return connected(joint, a, b);
}

bool PhysicsJointRatchet::createConstraints() {
    if (!hasConstraints())
        adopt(chipmunk::lib().cpRatchetJointNew(cp(getBodyA()), cp(getBodyB()), _phase, _ratchet));
    return true;
}

// This is running state that Chipmunk starts from the bodies' angles and moves on as the ratchet
// clicks, so no field of the joint keeps it and construct does not take it.
float PhysicsJointRatchet::getAngle() const {
    return static_cast<float>(chipmunk::lib().cpRatchetJointGetAngle(constraint()));
}
void PhysicsJointRatchet::setAngle(float angle) {
    if (!chipmunk::finite(angle)) return;
    chipmunk::lib().cpRatchetJointSetAngle(constraint(), angle);
}
float PhysicsJointRatchet::getPhase() const {
    return static_cast<float>(chipmunk::lib().cpRatchetJointGetPhase(constraint()));
}
void PhysicsJointRatchet::setPhase(float phase) {
    if (!chipmunk::finite(phase)) return;
    chipmunk::lib().cpRatchetJointSetPhase(constraint(), phase);
}
float PhysicsJointRatchet::getRatchet() const {
    return static_cast<float>(chipmunk::lib().cpRatchetJointGetRatchet(constraint()));
}
void PhysicsJointRatchet::setRatchet(float ratchet) {
    if (!chipmunk::finite(ratchet)) return;
    chipmunk::lib().cpRatchetJointSetRatchet(constraint(), ratchet);
}

// Rotary limit

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b, float min,
                                                            float max) {
    if (!chipmunk::finite(min, max)) return nullptr;
    auto* joint = new PhysicsJointRotaryLimit();
    joint->_min = min;
    joint->_max = max;
    return connected(joint, a, b);
}

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b) {
    // A range from 0 to 0 allows a single angle difference, 0, so bodies that start at different
    // angles are turned until they match.
    return construct(a, b, 0, 0);
}

bool PhysicsJointRotaryLimit::createConstraints() {
    if (!hasConstraints())
        adopt(chipmunk::lib().cpRotaryLimitJointNew(cp(getBodyA()), cp(getBodyB()), _min, _max));
    return true;
}

float PhysicsJointRotaryLimit::getMin() const {
    return static_cast<float>(chipmunk::lib().cpRotaryLimitJointGetMin(constraint()));
}
void PhysicsJointRotaryLimit::setMin(float min) {
    if (!chipmunk::finite(min)) return;
    chipmunk::lib().cpRotaryLimitJointSetMin(constraint(), min);
}
float PhysicsJointRotaryLimit::getMax() const {
    return static_cast<float>(chipmunk::lib().cpRotaryLimitJointGetMax(constraint()));
}
void PhysicsJointRotaryLimit::setMax(float max) {
    if (!chipmunk::finite(max)) return;
    chipmunk::lib().cpRotaryLimitJointSetMax(constraint(), max);
}

// Rotary spring

PhysicsJointRotarySpring* PhysicsJointRotarySpring::construct(PhysicsBody* a, PhysicsBody* b, float stiffness,
                                                              float damping) {
    // The check yields no value for a number it refuses, and one refusal gives null. What is
    // stored is the value it hands back, not the argument.
    const std::optional<float> k = chipmunk::atLeastZero(stiffness), d = chipmunk::atLeastZero(damping);
    if (!k || !d) return nullptr;
    auto* joint = new PhysicsJointRotarySpring();
    joint->_stiffness = *k;
    joint->_damping = *d;
    return connected(joint, a, b);
}

bool PhysicsJointRotarySpring::createConstraints() {
    if (!hasConstraints()) {
        const cpFloat restAngle =
            chipmunk::lib().cpBodyGetAngle(cp(getBodyB())) - chipmunk::lib().cpBodyGetAngle(cp(getBodyA()));
        adopt(chipmunk::lib().cpDampedRotarySpringNew(cp(getBodyA()), cp(getBodyB()), restAngle, _stiffness,
                                                      _damping));
    }
    return true;
}

float PhysicsJointRotarySpring::getRestAngle() const {
    return static_cast<float>(chipmunk::lib().cpDampedRotarySpringGetRestAngle(constraint()));
}
void PhysicsJointRotarySpring::setRestAngle(float restAngle) {
    if (!chipmunk::finite(restAngle)) return;
    chipmunk::lib().cpDampedRotarySpringSetRestAngle(constraint(), restAngle);
}
float PhysicsJointRotarySpring::getStiffness() const {
    return static_cast<float>(chipmunk::lib().cpDampedRotarySpringGetStiffness(constraint()));
}
void PhysicsJointRotarySpring::setStiffness(float stiffness) {
    // A refused value leaves the stiffness as it was, without telling the caller.
    if (const std::optional<float> accepted = chipmunk::atLeastZero(stiffness))
        chipmunk::lib().cpDampedRotarySpringSetStiffness(constraint(), *accepted);
}
float PhysicsJointRotarySpring::getDamping() const {
    return static_cast<float>(chipmunk::lib().cpDampedRotarySpringGetDamping(constraint()));
}
void PhysicsJointRotarySpring::setDamping(float damping) {
    if (const std::optional<float> accepted = chipmunk::atLeastZero(damping))
        chipmunk::lib().cpDampedRotarySpringSetDamping(constraint(), *accepted);
}

// Spring

PhysicsJointSpring* PhysicsJointSpring::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                  const Vec2& anchr2, float stiffness, float damping) {
    const std::optional<float> k = chipmunk::atLeastZero(stiffness), d = chipmunk::atLeastZero(damping);
    if (!chipmunk::finite(anchr1, anchr2) || !k || !d) return nullptr;
    auto* joint = new PhysicsJointSpring();
    joint->_anchr1 = anchr1;
    joint->_anchr2 = anchr2;
    joint->_stiffness = *k;
    joint->_damping = *d;
    return connected(joint, a, b);
}

bool PhysicsJointSpring::createConstraints() {
    if (!hasConstraints()) {
        // Unlike the pin joint, Chipmunk's spring must be told its length. It is measured between
        // the anchors in world coordinates, so the spring starts with no pull: anchors 30 apart
        // give a rest length of 30. Bodies moved before the joint is made therefore change the
        // result.
        const float restLength = getBodyA()->local2World(_anchr1).distance(getBodyB()->local2World(_anchr2));
        adopt(chipmunk::lib().cpDampedSpringNew(cp(getBodyA()), cp(getBodyB()), vect(_anchr1), vect(_anchr2),
                                                restLength, _stiffness, _damping));
    }
    return true;
}

Vec2 PhysicsJointSpring::getAnchr1() const {
    return vec2(chipmunk::lib().cpDampedSpringGetAnchorA(constraint()));
}
void PhysicsJointSpring::setAnchr1(const Vec2& anchr1) {
    if (!chipmunk::finite(anchr1)) return;
    chipmunk::lib().cpDampedSpringSetAnchorA(constraint(), vect(anchr1));
}
Vec2 PhysicsJointSpring::getAnchr2() const {
    return vec2(chipmunk::lib().cpDampedSpringGetAnchorB(constraint()));
}
void PhysicsJointSpring::setAnchr2(const Vec2& anchr2) {
    if (!chipmunk::finite(anchr2)) return;
    chipmunk::lib().cpDampedSpringSetAnchorB(constraint(), vect(anchr2));
}
float PhysicsJointSpring::getRestLength() const {
    return static_cast<float>(chipmunk::lib().cpDampedSpringGetRestLength(constraint()));
}
// Replaces the length measured at construction; the spring then pulls or pushes toward the new
// one.
void PhysicsJointSpring::setRestLength(float restLength) {
    if (!chipmunk::finite(restLength)) return;
    chipmunk::lib().cpDampedSpringSetRestLength(constraint(), restLength);
}
float PhysicsJointSpring::getStiffness() const {
    return static_cast<float>(chipmunk::lib().cpDampedSpringGetStiffness(constraint()));
}
void PhysicsJointSpring::setStiffness(float stiffness) {
    if (const std::optional<float> accepted = chipmunk::atLeastZero(stiffness))
        chipmunk::lib().cpDampedSpringSetStiffness(constraint(), *accepted);
}
float PhysicsJointSpring::getDamping() const {
    return static_cast<float>(chipmunk::lib().cpDampedSpringGetDamping(constraint()));
}
void PhysicsJointSpring::setDamping(float damping) {
    if (const std::optional<float> accepted = chipmunk::atLeastZero(damping))
        chipmunk::lib().cpDampedSpringSetDamping(constraint(), *accepted);
}

}  // namespace veng
