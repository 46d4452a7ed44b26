#include "engine/physics3d/Physics3DConstraint.h"

#include "engine/physics3d/BulletSupport.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DWorld.h"

namespace veng {

namespace {

template <class C>
C* native(btTypedConstraint* constraint) {
    return static_cast<C*>(constraint);
}

}  // namespace

Physics3DWorld* Physics3DConstraint::getPhysicsWorld() const { return _world.get(); }
void Physics3DConstraint::setPhysicsWorld(Physics3DWorld* world) { _world = world; }

Physics3DConstraint::~Physics3DConstraint() {
    // A world retains what it holds, so the constraint is in none.
    delete _constraint;
    if (_bodyA) _bodyA->release();
    if (_bodyB) _bodyB->release();
}

template <class C>
C* Physics3DConstraint::adopt(btTypedConstraint* constraint, Physics3DRigidBody* a, Physics3DRigidBody* b) {
    _constraint = constraint;
    _bodyA = a;
    _bodyB = b;
    if (a) a->retain();
    if (b) b->retain();
    autorelease();
    return static_cast<C*>(this);
}

float Physics3DConstraint::getBreakingImpulse() const {
    return _constraint ? static_cast<float>(_constraint->getBreakingImpulseThreshold()) : 0.f;
}
void Physics3DConstraint::setBreakingImpulse(float impulse) {
    if (_constraint) _constraint->setBreakingImpulseThreshold(impulse);
}
bool Physics3DConstraint::isEnabled() const { return _constraint && _constraint->isEnabled(); }
void Physics3DConstraint::setEnabled(bool enabled) {
    if (_constraint) _constraint->setEnabled(enabled);
}
int Physics3DConstraint::getOverrideNumSolverIterations() const {
    return _constraint ? _constraint->getOverrideNumSolverIterations() : 0;
}
void Physics3DConstraint::setOverrideNumSolverIterations(int overrideNumIterations) {
    if (_constraint) _constraint->setOverrideNumSolverIterations(overrideNumIterations);
}

// ---- point to point

Physics3DPointToPointConstraint::Physics3DPointToPointConstraint()
    : Physics3DConstraint(ConstraintType::POINT_TO_POINT) {}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         const Vec3& pivotPointInA) {
    if (!rbA) return nullptr;
    auto* made = new Physics3DPointToPointConstraint();
    return made->adopt<Physics3DPointToPointConstraint>(
        new btPoint2PointConstraint(*rbA->getRigidBody(), bullet::toBullet(pivotPointInA)), rbA, nullptr);
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         Physics3DRigidBody* rbB,
                                                                         const Vec3& pivotPointInA,
                                                                         const Vec3& pivotPointInB) {
    if (!rbA || !rbB) return nullptr;
    auto* made = new Physics3DPointToPointConstraint();
    return made->adopt<Physics3DPointToPointConstraint>(
        new btPoint2PointConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                    bullet::toBullet(pivotPointInA), bullet::toBullet(pivotPointInB)),
        rbA, rbB);
}

void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& pivotA) {
    if (auto* c = native<btPoint2PointConstraint>(_constraint)) c->setPivotA(bullet::toBullet(pivotA));
}
void Physics3DPointToPointConstraint::setPivotPointInB(const Vec3& pivotB) {
    if (auto* c = native<btPoint2PointConstraint>(_constraint)) c->setPivotB(bullet::toBullet(pivotB));
}
Vec3 Physics3DPointToPointConstraint::getPivotPointInA() const {
    auto* c = native<btPoint2PointConstraint>(_constraint);
    return c ? bullet::fromBullet(c->getPivotInA()) : Vec3();
}
Vec3 Physics3DPointToPointConstraint::getPivotPointInB() const {
    auto* c = native<btPoint2PointConstraint>(_constraint);
    return c ? bullet::fromBullet(c->getPivotInB()) : Vec3();
}

// ---- hinge

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                                           const Vec3& axisInA, bool useReferenceFrameA) {
    if (!rbA) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        new btHingeConstraint(*rbA->getRigidBody(), bullet::toBullet(pivotInA), bullet::toBullet(axisInA),
                              useReferenceFrameA),
        rbA, nullptr);
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                                           bool useReferenceFrameA) {
    if (!rbA) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        new btHingeConstraint(*rbA->getRigidBody(), bullet::toBullet(rbAFrame), useReferenceFrameA), rbA,
        nullptr);
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Vec3& pivotInA, const Vec3& pivotInB,
                                                           const Vec3& axisInA, const Vec3& axisInB,
                                                           bool useReferenceFrameA) {
    if (!rbA || !rbB) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), bullet::toBullet(pivotInA),
                              bullet::toBullet(pivotInB), bullet::toBullet(axisInA),
                              bullet::toBullet(axisInB), useReferenceFrameA),
        rbA, rbB);
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Mat4& rbAFrame, const Mat4& rbBFrame,
                                                           bool useReferenceFrameA) {
    if (!rbA || !rbB) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        new btHingeConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), bullet::toBullet(rbAFrame),
                              bullet::toBullet(rbBFrame), useReferenceFrameA),
        rbA, rbB);
}

#define VENG_HINGE(body, fallback)                    \
    auto* c = native<btHingeConstraint>(_constraint); \
    if (!c) return fallback;                          \
    body

Mat4 Physics3DHingeConstraint::getFrameOffsetA() const {
    VENG_HINGE(return bullet::fromBullet(c->getFrameOffsetA());, Mat4())
}
Mat4 Physics3DHingeConstraint::getFrameOffsetB() const {
    VENG_HINGE(return bullet::fromBullet(c->getFrameOffsetB());, Mat4())
}
Mat4 Physics3DHingeConstraint::getAFrame() const {
    VENG_HINGE(return bullet::fromBullet(c->getAFrame());, Mat4())
}
Mat4 Physics3DHingeConstraint::getBFrame() const {
    VENG_HINGE(return bullet::fromBullet(c->getBFrame());, Mat4())
}
void Physics3DHingeConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
    VENG_HINGE(c->setFrames(bullet::toBullet(frameA), bullet::toBullet(frameB));, )
}
void Physics3DHingeConstraint::setAngularOnly(bool angularOnly) {
    VENG_HINGE(c->setAngularOnly(angularOnly);, )
}
bool Physics3DHingeConstraint::getAngularOnly() const { VENG_HINGE(return c->getAngularOnly();, false) }
void Physics3DHingeConstraint::enableAngularMotor(bool enableMotor, float targetVelocity,
                                                  float maxMotorImpulse) {
    VENG_HINGE(c->enableAngularMotor(enableMotor, targetVelocity, maxMotorImpulse);, )
}
void Physics3DHingeConstraint::enableMotor(bool enableMotor) { VENG_HINGE(c->enableMotor(enableMotor);, ) }
bool Physics3DHingeConstraint::getEnableAngularMotor() const {
    VENG_HINGE(return c->getEnableAngularMotor();, false)
}
void Physics3DHingeConstraint::setMaxMotorImpulse(float maxMotorImpulse) {
    VENG_HINGE(c->setMaxMotorImpulse(maxMotorImpulse);, )
}
float Physics3DHingeConstraint::getMaxMotorImpulse() const {
    VENG_HINGE(return static_cast<float>(c->getMaxMotorImpulse());, 0.f)
}
float Physics3DHingeConstraint::getMotorTargetVelosity() const {
    VENG_HINGE(return static_cast<float>(c->getMotorTargetVelocity());, 0.f)
}
void Physics3DHingeConstraint::setLimit(float low, float high, float softness, float biasFactor,
                                        float relaxationFactor) {
    VENG_HINGE(c->setLimit(low, high, softness, biasFactor, relaxationFactor);, )
}
float Physics3DHingeConstraint::getLowerLimit() const {
    VENG_HINGE(return static_cast<float>(c->getLowerLimit());, 0.f)
}
float Physics3DHingeConstraint::getUpperLimit() const {
    VENG_HINGE(return static_cast<float>(c->getUpperLimit());, 0.f)
}
void Physics3DHingeConstraint::setAxis(const Vec3& axisInA) {
    btVector3 axis = bullet::toBullet(axisInA);
    // Bullet normalises the axis: a zero one has no direction to take.
    if (axis.fuzzyZero()) return;
    VENG_HINGE(c->setAxis(axis);, )
}
float Physics3DHingeConstraint::getHingeAngle(const Mat4& transA, const Mat4& transB) {
    VENG_HINGE(
        return static_cast<float>(c->getHingeAngle(bullet::toBullet(transA), bullet::toBullet(transB)));, 0.f)
}
float Physics3DHingeConstraint::getHingeAngle() {
    VENG_HINGE(return static_cast<float>(c->getHingeAngle());, 0.f)
}
void Physics3DHingeConstraint::setUseFrameOffset(bool frameOffsetOnOff) {
    VENG_HINGE(c->setUseFrameOffset(frameOffsetOnOff);, )
}
bool Physics3DHingeConstraint::getUseFrameOffset() const { VENG_HINGE(return c->getUseFrameOffset();, false) }
#undef VENG_HINGE

// ---- slider

Physics3DSliderConstraint* Physics3DSliderConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                             const Mat4& frameInA, const Mat4& frameInB,
                                                             bool useLinearReferenceFrameA) {
    if (!rbA || !rbB) return nullptr;
    auto* made = new Physics3DSliderConstraint();
    return made->adopt<Physics3DSliderConstraint>(
        new btSliderConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), bullet::toBullet(frameInA),
                               bullet::toBullet(frameInB), useLinearReferenceFrameA),
        rbA, rbB);
}

Mat4 Physics3DSliderConstraint::getFrameOffsetA() const {
    auto* c = native<btSliderConstraint>(_constraint);
    return c ? bullet::fromBullet(c->getFrameOffsetA()) : Mat4();
}
Mat4 Physics3DSliderConstraint::getFrameOffsetB() const {
    auto* c = native<btSliderConstraint>(_constraint);
    return c ? bullet::fromBullet(c->getFrameOffsetB()) : Mat4();
}
void Physics3DSliderConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
    if (auto* c = native<btSliderConstraint>(_constraint))
        c->setFrames(bullet::toBullet(frameA), bullet::toBullet(frameB));
}
float Physics3DSliderConstraint::getLinearPos() const {
    auto* c = native<btSliderConstraint>(_constraint);
    return c ? static_cast<float>(c->getLinearPos()) : 0.f;
}
float Physics3DSliderConstraint::getAngularPos() const {
    auto* c = native<btSliderConstraint>(_constraint);
    return c ? static_cast<float>(c->getAngularPos()) : 0.f;
}
bool Physics3DSliderConstraint::getUseLinearReferenceFrameA() const {
    auto* c = native<btSliderConstraint>(_constraint);
    return c && c->getUseLinearReferenceFrameA();
}

#define VENG_SLIDER_PROPERTY(Type, Name)                                            \
    Type Physics3DSliderConstraint::get##Name() const {                             \
        auto* c = native<btSliderConstraint>(_constraint);                          \
        return c ? static_cast<Type>(c->get##Name()) : Type();                      \
    }                                                                               \
    void Physics3DSliderConstraint::set##Name(Type value) {                         \
        if (auto* c = native<btSliderConstraint>(_constraint)) c->set##Name(value); \
    }
VENG_SLIDER_PROPERTY(float, LowerLinLimit)
VENG_SLIDER_PROPERTY(float, UpperLinLimit)
VENG_SLIDER_PROPERTY(float, LowerAngLimit)
VENG_SLIDER_PROPERTY(float, UpperAngLimit)
VENG_SLIDER_PROPERTY(float, SoftnessDirLin)
VENG_SLIDER_PROPERTY(float, RestitutionDirLin)
VENG_SLIDER_PROPERTY(float, DampingDirLin)
VENG_SLIDER_PROPERTY(float, SoftnessDirAng)
VENG_SLIDER_PROPERTY(float, RestitutionDirAng)
VENG_SLIDER_PROPERTY(float, DampingDirAng)
VENG_SLIDER_PROPERTY(float, SoftnessLimLin)
VENG_SLIDER_PROPERTY(float, RestitutionLimLin)
VENG_SLIDER_PROPERTY(float, DampingLimLin)
VENG_SLIDER_PROPERTY(float, SoftnessLimAng)
VENG_SLIDER_PROPERTY(float, RestitutionLimAng)
VENG_SLIDER_PROPERTY(float, DampingLimAng)
VENG_SLIDER_PROPERTY(float, SoftnessOrthoLin)
VENG_SLIDER_PROPERTY(float, RestitutionOrthoLin)
VENG_SLIDER_PROPERTY(float, DampingOrthoLin)
VENG_SLIDER_PROPERTY(float, SoftnessOrthoAng)
VENG_SLIDER_PROPERTY(float, RestitutionOrthoAng)
VENG_SLIDER_PROPERTY(float, DampingOrthoAng)
VENG_SLIDER_PROPERTY(bool, PoweredLinMotor)
VENG_SLIDER_PROPERTY(float, TargetLinMotorVelocity)
VENG_SLIDER_PROPERTY(float, MaxLinMotorForce)
VENG_SLIDER_PROPERTY(bool, PoweredAngMotor)
VENG_SLIDER_PROPERTY(float, TargetAngMotorVelocity)
VENG_SLIDER_PROPERTY(float, MaxAngMotorForce)
VENG_SLIDER_PROPERTY(bool, UseFrameOffset)
#undef VENG_SLIDER_PROPERTY

// ---- cone twist

Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA,
                                                                   const Mat4& frameA) {
    if (!rbA) return nullptr;
    auto* made = new Physics3DConeTwistConstraint();
    return made->adopt<Physics3DConeTwistConstraint>(
        new btConeTwistConstraint(*rbA->getRigidBody(), bullet::toBullet(frameA)), rbA, nullptr);
}

Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA,
                                                                   Physics3DRigidBody* rbB,
                                                                   const Mat4& frameA, const Mat4& frameB) {
    if (!rbA || !rbB) return nullptr;
    auto* made = new Physics3DConeTwistConstraint();
    return made->adopt<Physics3DConeTwistConstraint>(
        new btConeTwistConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), bullet::toBullet(frameA),
                                  bullet::toBullet(frameB)),
        rbA, rbB);
}

#define VENG_CONE(body, fallback)                         \
    auto* c = native<btConeTwistConstraint>(_constraint); \
    if (!c) return fallback;                              \
    body

void Physics3DConeTwistConstraint::setLimit(float swingSpan1, float swingSpan2, float twistSpan,
                                            float softness, float biasFactor, float relaxationFactor) {
    VENG_CONE(c->setLimit(swingSpan1, swingSpan2, twistSpan, softness, biasFactor, relaxationFactor);, )
}
Mat4 Physics3DConeTwistConstraint::getAFrame() const {
    VENG_CONE(return bullet::fromBullet(c->getAFrame());, Mat4())
}
Mat4 Physics3DConeTwistConstraint::getBFrame() const {
    VENG_CONE(return bullet::fromBullet(c->getBFrame());, Mat4())
}
Mat4 Physics3DConeTwistConstraint::getFrameOffsetA() const {
    VENG_CONE(return bullet::fromBullet(c->getFrameOffsetA());, Mat4())
}
Mat4 Physics3DConeTwistConstraint::getFrameOffsetB() const {
    VENG_CONE(return bullet::fromBullet(c->getFrameOffsetB());, Mat4())
}
void Physics3DConeTwistConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
    VENG_CONE(c->setFrames(bullet::toBullet(frameA), bullet::toBullet(frameB));, )
}
float Physics3DConeTwistConstraint::getSwingSpan1() const {
    VENG_CONE(return static_cast<float>(c->getSwingSpan1());, 0.f)
}
float Physics3DConeTwistConstraint::getSwingSpan2() const {
    VENG_CONE(return static_cast<float>(c->getSwingSpan2());, 0.f)
}
float Physics3DConeTwistConstraint::getTwistSpan() const {
    VENG_CONE(return static_cast<float>(c->getTwistSpan());, 0.f)
}
float Physics3DConeTwistConstraint::getTwistAngle() const {
    VENG_CONE(return static_cast<float>(c->getTwistAngle());, 0.f)
}
void Physics3DConeTwistConstraint::setDamping(float damping) { VENG_CONE(c->setDamping(damping);, ) }
void Physics3DConeTwistConstraint::enableMotor(bool b) { VENG_CONE(c->enableMotor(b);, ) }
void Physics3DConeTwistConstraint::setMaxMotorImpulse(float maxMotorImpulse) {
    VENG_CONE(c->setMaxMotorImpulse(maxMotorImpulse);, )
}
void Physics3DConeTwistConstraint::setMaxMotorImpulseNormalized(float maxMotorImpulse) {
    VENG_CONE(c->setMaxMotorImpulseNormalized(maxMotorImpulse);, )
}
float Physics3DConeTwistConstraint::getFixThresh() const {
    VENG_CONE(return static_cast<float>(c->getFixThresh());, 0.f)
}
void Physics3DConeTwistConstraint::setFixThresh(float fixThresh) { VENG_CONE(c->setFixThresh(fixThresh);, ) }
Vec3 Physics3DConeTwistConstraint::GetPointForAngle(float fAngleInRadians, float fLength) const {
    VENG_CONE(return bullet::fromBullet(c->GetPointForAngle(fAngleInRadians, fLength));, Vec3())
}
#undef VENG_CONE

// ---- six degrees of freedom

Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                         const Mat4& frameInA, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameA) {
    if (!rbA || !rbB) return nullptr;
    auto* made = new Physics3D6DofConstraint();
    return made->adopt<Physics3D6DofConstraint>(
        new btGeneric6DofConstraint(*rbA->getRigidBody(), *rbB->getRigidBody(), bullet::toBullet(frameInA),
                                    bullet::toBullet(frameInB), useLinearReferenceFrameA),
        rbA, rbB);
}

Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameB) {
    if (!rbB) return nullptr;
    auto* made = new Physics3D6DofConstraint();
    return made->adopt<Physics3D6DofConstraint>(
        new btGeneric6DofConstraint(*rbB->getRigidBody(), bullet::toBullet(frameInB),
                                    useLinearReferenceFrameB),
        nullptr, rbB);
}

#define VENG_6DOF_LIMIT(Name)                                                                              \
    void Physics3D6DofConstraint::set##Name(const Vec3& value) {                                           \
        if (auto* c = native<btGeneric6DofConstraint>(_constraint)) c->set##Name(bullet::toBullet(value)); \
    }                                                                                                      \
    Vec3 Physics3D6DofConstraint::get##Name() const {                                                      \
        auto* c = native<btGeneric6DofConstraint>(_constraint);                                            \
        if (!c) return Vec3();                                                                             \
        btVector3 value;                                                                                   \
        c->get##Name(value);                                                                               \
        return bullet::fromBullet(value);                                                                  \
    }
VENG_6DOF_LIMIT(LinearLowerLimit)
VENG_6DOF_LIMIT(LinearUpperLimit)
VENG_6DOF_LIMIT(AngularLowerLimit)
VENG_6DOF_LIMIT(AngularUpperLimit)
#undef VENG_6DOF_LIMIT

bool Physics3D6DofConstraint::isLimited(int limitIndex) const {
    auto* c = native<btGeneric6DofConstraint>(_constraint);
    // Bullet indexes its limits unchecked.
    return c && limitIndex >= 0 && limitIndex < 6 && c->isLimited(limitIndex);
}
bool Physics3D6DofConstraint::getUseFrameOffset() const {
    auto* c = native<btGeneric6DofConstraint>(_constraint);
    return c && c->getUseFrameOffset();
}
void Physics3D6DofConstraint::setUseFrameOffset(bool frameOffsetOnOff) {
    if (auto* c = native<btGeneric6DofConstraint>(_constraint)) c->setUseFrameOffset(frameOffsetOnOff);
}

}  // namespace veng
