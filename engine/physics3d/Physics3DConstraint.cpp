/*
 * Wraps Bullet's constraints and reaches them through the Bullet module's function table, which a
 * factory loads before it makes anything. The factory converts its arguments, has the table build
 * the Bullet constraint and gives it to adopt, which stores it with its bodies and autoreleases
 * the wrapper. The wrapper owns the Bullet constraint and deletes it in its destructor. Most
 * getters and setters are a single call to valueOf or change with a pointer to a table member, so
 * those two helpers hold the rule for a wrapper that has no Bullet constraint.
 */
#include "engine/physics3d/Physics3DConstraint.h"

#include <type_traits>

#include "engine/physics3d/BulletModule.h"
#include "engine/physics3d/BulletSupport.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DWorld.h"

namespace veng {

namespace {

using Table = bullet::Functions;

// A constraint made with its default constructor has no Bullet constraint:
// its getters give the type's zero (or identity) and its setters do nothing.
// Otherwise a getter gives the value the module's table reads, in the
// engine's type, and a setter hands its values to the table.
template <class T, class Getter>
T valueOf(btTypedConstraint* constraint, Getter Table::*getter) {
    // Returns before lib() is touched, since the module may not be loaded when there is no
    // constraint. T() is 0 for a number and false for a bool.
    if (!constraint) return T();
    // The member pointer picks one entry of the table: &Table::hingeAngle makes this the call
    // lib().hingeAngle(constraint). A new getter therefore needs a table entry that takes the
    // constraint alone.
    const auto value = (bullet::lib().*getter)(constraint);
    // The choice has to be made at compile time: a Bullet transform cannot be cast to a float, nor
    // a number passed to fromBullet, and if constexpr drops the branch that does not fit T.
    if constexpr (std::is_same<T, Mat4>::value || std::is_same<T, Vec3>::value)
        return bullet::fromBullet(value);
    else
        return static_cast<T>(value);
}

// The values go to the table entry in the order given, after the constraint, so their number and
// types must suit that entry or the call does not compile. Callers convert vectors and matrices to
// Bullet's types first, even when there turns out to be no constraint to change.
template <class Setter, class... Values>
void change(btTypedConstraint* constraint, Setter Table::*setter, const Values&... values) {
    if (constraint) (bullet::lib().*setter)(constraint, values...);
}

}  // namespace

Physics3DWorld* Physics3DConstraint::getPhysicsWorld() const { return _world.get(); }
// Only records the world; the constraint is not added to or removed from a Bullet world here.
void Physics3DConstraint::setPhysicsWorld(Physics3DWorld* world) { _world = world; }

Physics3DConstraint::~Physics3DConstraint() {
    // A world retains what it holds, so the constraint is in none. Only a
    // constraint made once the module had loaded has a Bullet one.
    if (_constraint) bullet::lib().deleteConstraint(_constraint);  // before the bodies it points at
}

// Finishes a wrapper that a factory has just made. C must be the wrapper's real class, because the
// cast back is unchecked; the factories name the class they have just constructed. A null body
// marks the side that Bullet ties to its own fixed body, which stands for the world.
template <class C>
C* Physics3DConstraint::adopt(btTypedConstraint* constraint, Physics3DRigidBody* a, Physics3DRigidBody* b) {
    _constraint = constraint;
    _bodyA = a;
    _bodyB = b;
    // The factories return what the pool holds, so a caller must retain the constraint or add it
    // to a world that does.
    autorelease();
    return static_cast<C*>(this);
}

float Physics3DConstraint::getBreakingImpulse() const {
    return valueOf<float>(_constraint, &Table::breakingImpulse);
}
// Bullet switches a constraint off once the impulse it applies in a step reaches this value. It
// then reads as disabled until setEnabled(true) turns it on again.
void Physics3DConstraint::setBreakingImpulse(float impulse) {
    change(_constraint, &Table::setBreakingImpulse, impulse);
}
// A wrapper without a Bullet constraint reads as disabled.
bool Physics3DConstraint::isEnabled() const { return valueOf<bool>(_constraint, &Table::isEnabled); }
void Physics3DConstraint::setEnabled(bool enabled) { change(_constraint, &Table::setEnabled, enabled); }
int Physics3DConstraint::getOverrideNumSolverIterations() const {
    return valueOf<int>(_constraint, &Table::overrideNumSolverIterations);
}
// Bullet uses a count above 0 for this constraint in place of the solver's own; 0 or a negative
// count leaves the solver's setting in force.
void Physics3DConstraint::setOverrideNumSolverIterations(int overrideNumIterations) {
    change(_constraint, &Table::setOverrideNumSolverIterations, overrideNumIterations);
}

// ---- point to point

Physics3DPointToPointConstraint::Physics3DPointToPointConstraint()
    : Physics3DConstraint(ConstraintType::POINT_TO_POINT) {}

// Pins a point of A to the world. The pivot is in A's space, and Bullet fixes the world end at the
// point where the pivot lies now, so A has to be in place first: an unturned body at (0, 5, 0)
// with the pivot (0, 1, 0) is held at (0, 6, 0).
Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         const Vec3& pivotPointInA) {
    // The tests come before the wrapper is made, so a failure leaves nothing to free. The body is
    // tested first, so a null one does not load the module; load() has to succeed before lib() is
    // used below. The other factories keep the same order.
    if (!rbA || !bullet::load()) return nullptr;
    auto* made = new Physics3DPointToPointConstraint();
    return made->adopt<Physics3DPointToPointConstraint>(
        bullet::lib().newPointToPoint(*rbA->getRigidBody(), bullet::toBullet(pivotPointInA)), rbA, nullptr);
}

// Holds a point of A and a point of B together, each pivot in its own body's space. With unturned
// bodies at x = 0 and x = 2, the pivots (1, 0, 0) and (-1, 0, 0) both lie at x = 1, so the joint
// starts at rest; pivots that lie apart are pulled together by the solver.
Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         Physics3DRigidBody* rbB,
                                                                         const Vec3& pivotPointInA,
                                                                         const Vec3& pivotPointInB) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DPointToPointConstraint();
    return made->adopt<Physics3DPointToPointConstraint>(
        bullet::lib().newPointToPointBetween(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                             bullet::toBullet(pivotPointInA),
                                             bullet::toBullet(pivotPointInB)),
        rbA, rbB);
}

// B's pivot stays as it was, so the solver moves the bodies until the two points meet again.
void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& pivotA) {
    change(_constraint, &Table::setPivotA, bullet::toBullet(pivotA));
}
// For a constraint made with one body, B is Bullet's fixed body at the origin, so this pivot is a
// point in the world.
void Physics3DPointToPointConstraint::setPivotPointInB(const Vec3& pivotB) {
    change(_constraint, &Table::setPivotB, bullet::toBullet(pivotB));
}
Vec3 Physics3DPointToPointConstraint::getPivotPointInA() const {
    return valueOf<Vec3>(_constraint, &Table::pivotInA);
}
Vec3 Physics3DPointToPointConstraint::getPivotPointInB() const {
    return valueOf<Vec3>(_constraint, &Table::pivotInB);
}

// ---- hinge

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                                           const Vec3& axisInA, bool useReferenceFrameA) {
    if (!rbA || !bullet::load()) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    // The pivot and axis are in A's space, and Bullet takes the world side of the hinge from where
    // A stands now, so A must be placed before this call. In Bullet, useReferenceFrameA reverses
    // the sign of the hinge angle, and so the sense in which the limits are read.
    return made->adopt<Physics3DHingeConstraint>(
        bullet::lib().newHingeOnAxis(*rbA->getRigidBody(), bullet::toBullet(pivotInA),
                                     bullet::toBullet(axisInA), useReferenceFrameA),
        rbA, nullptr);
}

// The frame's origin is the pivot and its z axis is the axis the body turns about. The frame
// should hold rotation and translation only, because toBullet leaves a scale in the basis.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                                           bool useReferenceFrameA) {
    if (!rbA || !bullet::load()) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        bullet::lib().newHingeOnFrame(*rbA->getRigidBody(), bullet::toBullet(rbAFrame), useReferenceFrameA),
        rbA, nullptr);
}

// Each pivot and axis is in its own body's space. The two axes should point the same way in the
// world at the start, or the solver turns the bodies to line them up.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Vec3& pivotInA, const Vec3& pivotInB,
                                                           const Vec3& axisInA, const Vec3& axisInB,
                                                           bool useReferenceFrameA) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        bullet::lib().newHingeBetweenAxes(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                          bullet::toBullet(pivotInA), bullet::toBullet(pivotInB),
                                          bullet::toBullet(axisInA), bullet::toBullet(axisInB),
                                          useReferenceFrameA),
        rbA, rbB);
}

// Each frame is in its own body's space, and the hinge keeps the two origins together and the two
// z axes in line.
Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Mat4& rbAFrame, const Mat4& rbBFrame,
                                                           bool useReferenceFrameA) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        bullet::lib().newHingeBetweenFrames(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                            bullet::toBullet(rbAFrame), bullet::toBullet(rbBFrame),
                                            useReferenceFrameA),
        rbA, rbB);
}

Mat4 Physics3DHingeConstraint::getFrameOffsetA() const {
    return valueOf<Mat4>(_constraint, &Table::hingeFrameOffsetA);
}
Mat4 Physics3DHingeConstraint::getFrameOffsetB() const {
    return valueOf<Mat4>(_constraint, &Table::hingeFrameOffsetB);
}
Mat4 Physics3DHingeConstraint::getAFrame() const { return valueOf<Mat4>(_constraint, &Table::hingeAFrame); }
Mat4 Physics3DHingeConstraint::getBFrame() const { return valueOf<Mat4>(_constraint, &Table::hingeBFrame); }
// Bullet takes both frames at once, so to change one, read the other with getAFrame or getBFrame
// and pass it back unchanged.
void Physics3DHingeConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
    change(_constraint, &Table::setHingeFrames, bullet::toBullet(frameA), bullet::toBullet(frameB));
}
// When set, Bullet stops holding the pivots together and keeps only the rotation about the hinge
// axis in check, so the bodies may drift apart.
void Physics3DHingeConstraint::setAngularOnly(bool angularOnly) {
    change(_constraint, &Table::setHingeAngularOnly, angularOnly);
}
bool Physics3DHingeConstraint::getAngularOnly() const {
    return valueOf<bool>(_constraint, &Table::hingeAngularOnly);
}
// Sets the switch, the speed in radians per second and the largest impulse per step together. With
// a largest impulse of 0 the motor is on but turns nothing.
void Physics3DHingeConstraint::enableAngularMotor(bool enableMotor, float targetVelocity,
                                                  float maxMotorImpulse) {
    change(_constraint, &Table::enableHingeAngularMotor, enableMotor, targetVelocity, maxMotorImpulse);
}
// Changes the switch alone; the speed and impulse set earlier stay for when the motor is turned on
// again.
void Physics3DHingeConstraint::enableMotor(bool enableMotor) {
    change(_constraint, &Table::enableHingeMotor, enableMotor);
}
bool Physics3DHingeConstraint::getEnableAngularMotor() const {
    return valueOf<bool>(_constraint, &Table::hingeAngularMotorEnabled);
}
void Physics3DHingeConstraint::setMaxMotorImpulse(float maxMotorImpulse) {
    change(_constraint, &Table::setHingeMaxMotorImpulse, maxMotorImpulse);
}
float Physics3DHingeConstraint::getMaxMotorImpulse() const {
    return valueOf<float>(_constraint, &Table::hingeMaxMotorImpulse);
}
float Physics3DHingeConstraint::getMotorTargetVelosity() const {
    return valueOf<float>(_constraint, &Table::hingeMotorTargetVelocity);
}
// Angles are in radians. A low of -1 and a high of 1 allow a swing of 2 radians, equal values lock
// the hinge, and a low above the high leaves it free.
void Physics3DHingeConstraint::setLimit(float low, float high, float softness, float biasFactor,
                                        float relaxationFactor) {
    change(_constraint, &Table::setHingeLimit, low, high, softness, biasFactor, relaxationFactor);
}
float Physics3DHingeConstraint::getLowerLimit() const {
    return valueOf<float>(_constraint, &Table::hingeLowerLimit);
}
float Physics3DHingeConstraint::getUpperLimit() const {
    return valueOf<float>(_constraint, &Table::hingeUpperLimit);
}
// The axis is in A's space. Bullet works out B's side again from where the bodies stand at the
// call, so the bodies should be in place first.
void Physics3DHingeConstraint::setAxis(const Vec3& axisInA) {
    const btVector3 axis = bullet::toBullet(axisInA);
    // Bullet normalises the axis: a zero one has no direction to take.
    if (axis.fuzzyZero()) return;
    change(_constraint, &Table::setHingeAxis, axis);
}
// Gives the angle the hinge would have if the bodies stood at transA and transB, without moving
// them. The table entry takes two more arguments than valueOf can pass, so the null test is made
// here.
float Physics3DHingeConstraint::getHingeAngle(const Mat4& transA, const Mat4& transB) {
    if (!_constraint) return 0.f;
    return static_cast<float>(
        bullet::lib().hingeAngleBetween(_constraint, bullet::toBullet(transA), bullet::toBullet(transB)));
}
float Physics3DHingeConstraint::getHingeAngle() { return valueOf<float>(_constraint, &Table::hingeAngle); }
// With the offset on, Bullet weighs the two bodies' frames by their masses when it places the
// joint between them.
void Physics3DHingeConstraint::setUseFrameOffset(bool frameOffsetOnOff) {
    change(_constraint, &Table::setHingeUseFrameOffset, frameOffsetOnOff);
}
bool Physics3DHingeConstraint::getUseFrameOffset() const {
    return valueOf<bool>(_constraint, &Table::hingeUseFrameOffset);
}

// ---- slider

Physics3DSliderConstraint* Physics3DSliderConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                             const Mat4& frameInA, const Mat4& frameInB,
                                                             bool useLinearReferenceFrameA) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DSliderConstraint();
    // Each frame is in its own body's space, and the bodies slide along, and turn about, the
    // frames' x axis. useLinearReferenceFrameA chooses A's frame, not B's, as the one the sliding
    // distance is measured in.
    return made->adopt<Physics3DSliderConstraint>(
        bullet::lib().newSlider(*rbA->getRigidBody(), *rbB->getRigidBody(), bullet::toBullet(frameInA),
                                bullet::toBullet(frameInB), useLinearReferenceFrameA),
        rbA, rbB);
}

Mat4 Physics3DSliderConstraint::getFrameOffsetA() const {
    return valueOf<Mat4>(_constraint, &Table::sliderFrameOffsetA);
}
Mat4 Physics3DSliderConstraint::getFrameOffsetB() const {
    return valueOf<Mat4>(_constraint, &Table::sliderFrameOffsetB);
}
// As with the hinge, both frames are replaced together, and a scale in either would stay in the
// basis.
void Physics3DSliderConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
    change(_constraint, &Table::setSliderFrames, bullet::toBullet(frameA), bullet::toBullet(frameB));
}
float Physics3DSliderConstraint::getLinearPos() const {
    return valueOf<float>(_constraint, &Table::sliderLinearPos);
}
float Physics3DSliderConstraint::getAngularPos() const {
    return valueOf<float>(_constraint, &Table::sliderAngularPos);
}
bool Physics3DSliderConstraint::getUseLinearReferenceFrameA() const {
    return valueOf<bool>(_constraint, &Table::sliderUseLinearReferenceFrameA);
}

// Writes the getter and setter of one property. For a property called Name, getName reads the
// table's sliderName and setName calls setSliderName, so a new property needs both entries under
// exactly those names or the file does not compile. Type serves as both the getter's result and
// the setter's argument.
#define VENG_SLIDER_PROPERTY(Type, Name)                         \
    Type Physics3DSliderConstraint::get##Name() const {          \
        return valueOf<Type>(_constraint, &Table::slider##Name); \
    }                                                            \
    void Physics3DSliderConstraint::set##Name(Type value) {      \
        change(_constraint, &Table::setSlider##Name, value);     \
    }
// The list calls the macro once for each property it names, so these definitions follow the list
// and are not written by hand.
VENG_PHYSICS3D_SLIDER_PROPERTIES(VENG_SLIDER_PROPERTY)
#undef VENG_SLIDER_PROPERTY

// ---- cone twist

Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA,
                                                                   const Mat4& frameA) {
    if (!rbA || !bullet::load()) return nullptr;
    auto* made = new Physics3DConeTwistConstraint();
    // The frame is in A's space: its origin is the joint and its x axis is the one the body twists
    // about.
    return made->adopt<Physics3DConeTwistConstraint>(
        bullet::lib().newConeTwist(*rbA->getRigidBody(), bullet::toBullet(frameA)), rbA, nullptr);
}

// Each frame is in its own body's space. The joint holds the two origins together and measures
// swing and twist between the two x axes.
Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA,
                                                                   Physics3DRigidBody* rbB,
                                                                   const Mat4& frameA, const Mat4& frameB) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DConeTwistConstraint();
    return made->adopt<Physics3DConeTwistConstraint>(
        bullet::lib().newConeTwistBetween(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                          bullet::toBullet(frameA), bullet::toBullet(frameB)),
        rbA, rbB);
}

// The spans are in radians to either side of the middle, so a twistSpan of 0.5 allows twists from
// -0.5 to 0.5, one radian in all. In Bullet swingSpan1 limits the turn about the frame's z axis,
// swingSpan2 about y and twistSpan about x.
void Physics3DConeTwistConstraint::setLimit(float swingSpan1, float swingSpan2, float twistSpan,
                                            float softness, float biasFactor, float relaxationFactor) {
    change(_constraint, &Table::setConeLimit, swingSpan1, swingSpan2, twistSpan, softness, biasFactor,
           relaxationFactor);
}
Mat4 Physics3DConeTwistConstraint::getAFrame() const {
    return valueOf<Mat4>(_constraint, &Table::coneAFrame);
}
Mat4 Physics3DConeTwistConstraint::getBFrame() const {
    return valueOf<Mat4>(_constraint, &Table::coneBFrame);
}
Mat4 Physics3DConeTwistConstraint::getFrameOffsetA() const {
    return valueOf<Mat4>(_constraint, &Table::coneFrameOffsetA);
}
Mat4 Physics3DConeTwistConstraint::getFrameOffsetB() const {
    return valueOf<Mat4>(_constraint, &Table::coneFrameOffsetB);
}
void Physics3DConeTwistConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
    change(_constraint, &Table::setConeFrames, bullet::toBullet(frameA), bullet::toBullet(frameB));
}
float Physics3DConeTwistConstraint::getSwingSpan1() const {
    return valueOf<float>(_constraint, &Table::coneSwingSpan1);
}
float Physics3DConeTwistConstraint::getSwingSpan2() const {
    return valueOf<float>(_constraint, &Table::coneSwingSpan2);
}
float Physics3DConeTwistConstraint::getTwistSpan() const {
    return valueOf<float>(_constraint, &Table::coneTwistSpan);
}
float Physics3DConeTwistConstraint::getTwistAngle() const {
    return valueOf<float>(_constraint, &Table::coneTwistAngle);
}
void Physics3DConeTwistConstraint::setDamping(float damping) {
    change(_constraint, &Table::setConeDamping, damping);
}
void Physics3DConeTwistConstraint::enableMotor(bool b) { change(_constraint, &Table::enableConeMotor, b); }
// Shares one stored limit with setMaxMotorImpulseNormalized, so the later call of the two decides
// the value.
void Physics3DConeTwistConstraint::setMaxMotorImpulse(float maxMotorImpulse) {
    change(_constraint, &Table::setConeMaxMotorImpulse, maxMotorImpulse);
}
// Also has Bullet scale the limit by how hard the bodies are to turn, so one number suits light
// and heavy bodies alike.
void Physics3DConeTwistConstraint::setMaxMotorImpulseNormalized(float maxMotorImpulse) {
    change(_constraint, &Table::setConeMaxMotorImpulseNormalized, maxMotorImpulse);
}
float Physics3DConeTwistConstraint::getFixThresh() const {
    return valueOf<float>(_constraint, &Table::coneFixThresh);
}
// Bullet treats a swing span below this threshold as locked: with a threshold of 0.05, a span of
// 0.03 does not swing.
void Physics3DConeTwistConstraint::setFixThresh(float fixThresh) {
    change(_constraint, &Table::setConeFixThresh, fixThresh);
}
// Gives a point on the edge of the swing cone, in the joint's own frame: the angle, in radians,
// goes around the cone and fLength is the distance from its tip, so a length of 2 gives a point 2
// away from the origin. The two extra arguments keep it from using valueOf, hence its own null
// test.
Vec3 Physics3DConeTwistConstraint::GetPointForAngle(float fAngleInRadians, float fLength) const {
    if (!_constraint) return Vec3();
    return bullet::fromBullet(bullet::lib().conePointForAngle(_constraint, fAngleInRadians, fLength));
}

// ---- six degrees of freedom

Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                         const Mat4& frameInA, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameA) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3D6DofConstraint();
    // Each frame is in its own body's space. The limits set further down are measured between
    // these two frames, along and about their axes.
    return made->adopt<Physics3D6DofConstraint>(
        bullet::lib().newSixDof(*rbA->getRigidBody(), *rbB->getRigidBody(), bullet::toBullet(frameInA),
                                bullet::toBullet(frameInB), useLinearReferenceFrameA),
        rbA, rbB);
}

// Ties one body to the world. Unlike the other factories for one body, this one takes it as B,
// because Bullet puts its fixed body on the A side here, and so adopt gets a null A. Bullet
// derives A's frame from where B stands now, so B has to be placed first.
Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameB) {
    if (!rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3D6DofConstraint();
    return made->adopt<Physics3D6DofConstraint>(
        bullet::lib().newSixDofOnB(*rbB->getRigidBody(), bullet::toBullet(frameInB),
                                   useLinearReferenceFrameB),
        nullptr, rbB);
}

// Writes the setter and getter of one limit, with the table's setSixDofName and sixDofName behind
// them. A limit is a vector with one value for each axis. In Bullet, an axis whose lower limit is
// below its upper moves between them, equal limits lock it, and a lower above the upper frees it:
// lower (0, -1, 1) with upper (0, 1, -1) locks x, lets y range over 2 and frees z.
#define VENG_6DOF_LIMIT(Name)                                                  \
    void Physics3D6DofConstraint::set##Name(const Vec3& value) {               \
        change(_constraint, &Table::setSixDof##Name, bullet::toBullet(value)); \
    }                                                                          \
    Vec3 Physics3D6DofConstraint::get##Name() const {                          \
        return valueOf<Vec3>(_constraint, &Table::sixDof##Name);               \
    }
// The list names the limits, so a limit added there also needs its declarations in the class and
// its two entries in the table.
VENG_BULLET_SIX_DOF_LIMITS(VENG_6DOF_LIMIT)
#undef VENG_6DOF_LIMIT

bool Physics3D6DofConstraint::isLimited(int limitIndex) const {
    // Bullet indexes its limits unchecked.
    return _constraint && limitIndex >= 0 && limitIndex < 6 &&
           bullet::lib().sixDofIsLimited(_constraint, limitIndex);
}
bool Physics3D6DofConstraint::getUseFrameOffset() const {
    return valueOf<bool>(_constraint, &Table::sixDofUseFrameOffset);
}
// The same choice as the hinge has: whether Bullet weighs the bodies' frames by mass when it
// places the joint.
void Physics3D6DofConstraint::setUseFrameOffset(bool frameOffsetOnOff) {
    change(_constraint, &Table::setSixDofUseFrameOffset, frameOffsetOnOff);
}

}  // namespace veng
