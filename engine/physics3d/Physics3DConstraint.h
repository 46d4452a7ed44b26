// Constraints of the 3-D physics between one or two rigid bodies, each over
// one Bullet constraint. A constraint retains its bodies. One made with its
// default constructor has its type but no Bullet constraint: its getters
// give zero, false or identity and its setters do nothing.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakPointer.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"
#include "engine/physics3d/Physics3DObject.h"

class btTypedConstraint;

// The slider's properties, each read and changed as Bullet's slider does: X(type, Name).
// clang-format off
#define VENG_PHYSICS3D_SLIDER_PROPERTIES(X)                                                               \
    X(float, LowerLinLimit) X(float, UpperLinLimit) X(float, LowerAngLimit) X(float, UpperAngLimit)       \
    X(float, SoftnessDirLin) X(float, RestitutionDirLin) X(float, DampingDirLin)                          \
    X(float, SoftnessDirAng) X(float, RestitutionDirAng) X(float, DampingDirAng)                          \
    X(float, SoftnessLimLin) X(float, RestitutionLimLin) X(float, DampingLimLin)                          \
    X(float, SoftnessLimAng) X(float, RestitutionLimAng) X(float, DampingLimAng)                          \
    X(float, SoftnessOrthoLin) X(float, RestitutionOrthoLin) X(float, DampingOrthoLin)                    \
    X(float, SoftnessOrthoAng) X(float, RestitutionOrthoAng) X(float, DampingOrthoAng)                    \
    X(bool, PoweredLinMotor) X(float, TargetLinMotorVelocity) X(float, MaxLinMotorForce)                  \
    X(bool, PoweredAngMotor) X(float, TargetAngMotorVelocity) X(float, MaxAngMotorForce)                  \
    X(bool, UseFrameOffset)
// clang-format on

namespace veng {

class Physics3DWorld;

class Physics3DConstraint : public Ref {
public:
    // A constraint gets its type once, at construction, and nothing here changes it, so it can be
    // trusted to pick the class to cast to.
    enum class ConstraintType { UNKNOWN = 0, POINT_TO_POINT, HINGE, SLIDER, CONE_TWIST, SIX_DOF };

    ~Physics3DConstraint() override;

    float getBreakingImpulse() const;
    // Bullet switches a constraint off when the impulse it had to apply in a step reaches this
    // threshold, so isEnabled can turn false without a call to setEnabled.
    void setBreakingImpulse(float impulse);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    Physics3DRigidBody* getBodyA() const { return _bodyA.get(); }
    Physics3DRigidBody* getBodyB() const { return _bodyB.get(); }
    ConstraintType getConstraintType() const { return _type; }
    // Kept as a plain pointer: nothing here retains or copies what it points at, so the caller
    // keeps that alive.
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }
    int getOverrideNumSolverIterations() const;
    // Bullet reads -1 as no override, leaving the constraint to the solver's own number of
    // iterations.
    void setOverrideNumSolverIterations(int overrideNumIterations);
    // Null for a constraint made with a default constructor, so check it before use.
    btTypedConstraint* getbtContraint() const { return _constraint; }

    // The world holding the constraint (not retained), null once it goes.
    Physics3DWorld* getPhysicsWorld() const;
    void setPhysicsWorld(Physics3DWorld* world);

protected:
    // Protected, so a constraint is made only through a derived type, which passes its own type
    // value.
    explicit Physics3DConstraint(ConstraintType type) : _type(type) {}
    // Takes the Bullet constraint made over the bodies (B may be null),
    // autoreleases and returns this.
    template <class C>
    C* adopt(btTypedConstraint* constraint, Physics3DRigidBody* a, Physics3DRigidBody* b);

    // Null until adopt fills it; protected so that the derived types can reach their Bullet
    // constraint through it.
    btTypedConstraint* _constraint = nullptr;

private:
    ConstraintType _type;
    // Retained because a Bullet constraint refers to its bodies without owning them, so they must
    // outlive it. The body's own list holds constraints weakly, which keeps the two from retaining
    // each other for ever.
    RefPtr<Physics3DRigidBody> _bodyA;
    RefPtr<Physics3DRigidBody> _bodyB;
    void* _userData = nullptr;
    // Weak, so a constraint does not prolong the life of its world.
    WeakPointer<Physics3DWorld> _world;
};

// Pins a point of body A to a point of body B, or to a fixed point of the world, and leaves all
// rotation free.
class Physics3DPointToPointConstraint : public Physics3DConstraint {
public:
    Physics3DPointToPointConstraint();
    // Null without body A (or B in the two-body form).
    static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotPointInA);
    // Each pivot is in its own body's local space. With unrotated bodies at x = 0 and x = 4,
    // pivots (2, 0, 0) and (-2, 0, 0) meet at x = 2; pivots that do not meet make the solver pull
    // the bodies together.
    static Physics3DPointToPointConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                   const Vec3& pivotPointInA, const Vec3& pivotPointInB);
    void setPivotPointInA(const Vec3& pivotA);
    void setPivotPointInB(const Vec3& pivotB);
    Vec3 getPivotPointInA() const;
    Vec3 getPivotPointInB() const;
};

// Leaves one freedom, the turn about the hinge axis. In the forms that take frames, that axis is
// the z axis of each frame.
class Physics3DHingeConstraint : public Physics3DConstraint {
public:
    Physics3DHingeConstraint() : Physics3DConstraint(ConstraintType::HINGE) {}
    // The one-body form hinges A to the world where the body stands at the time, so place the body
    // before making the hinge.
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                            const Vec3& axisInA, bool useReferenceFrameA = false);
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                            bool useReferenceFrameA = false);
    // The pivot and axis of each body are in that body's local space; both pairs should describe
    // the same line in the world.
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                            const Vec3& pivotInA, const Vec3& pivotInB, const Vec3& axisInA,
                                            const Vec3& axisInB, bool useReferenceFrameA = false);
    static Physics3DHingeConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                            const Mat4& rbAFrame, const Mat4& rbBFrame,
                                            bool useReferenceFrameA = false);

    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    Mat4 getAFrame() const;
    Mat4 getBFrame() const;
    void setFrames(const Mat4& frameA, const Mat4& frameB);
    void setAngularOnly(bool angularOnly);
    bool getAngularOnly() const;
    // Sets the switch, the speed in radians per second and the impulse cap together. A motor whose
    // cap is 0 cannot turn anything.
    void enableAngularMotor(bool enableMotor, float targetVelocity, float maxMotorImpulse);
    void enableMotor(bool enableMotor);
    bool getEnableAngularMotor() const;
    void setMaxMotorImpulse(float maxMotorImpulse);
    float getMaxMotorImpulse() const;
    float getMotorTargetVelosity() const;
    // Angles are in radians. Bullet takes a low above the high as no limit: setLimit(1, -1) frees
    // the hinge, while setLimit(0, 1.57) allows about a quarter turn.
    void setLimit(float low, float high, float softness = 0.9f, float biasFactor = 0.3f,
                  float relaxationFactor = 1.0f);
    float getLowerLimit() const;
    float getUpperLimit() const;
    void setAxis(const Vec3& axisInA);
    // Measures the angle for the transforms given, not for where the bodies are now; the form
    // without arguments uses the bodies' current ones.
    float getHingeAngle(const Mat4& transA, const Mat4& transB);
    float getHingeAngle();
    void setUseFrameOffset(bool frameOffsetOnOff);
    bool getUseFrameOffset() const;
};

// Lets the bodies slide along, and turn about, the x axis of their frames. For both motions a
// lower limit above the upper one means free, and equal limits mean locked.
class Physics3DSliderConstraint : public Physics3DConstraint {
public:
    Physics3DSliderConstraint() : Physics3DConstraint(ConstraintType::SLIDER) {}
    // Always between two bodies; there is no form that ties one body to the world.
    static Physics3DSliderConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                             const Mat4& frameInA, const Mat4& frameInB,
                                             bool useLinearReferenceFrameA);

    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    void setFrames(const Mat4& frameA, const Mat4& frameB);
    float getLinearPos() const;
    float getAngularPos() const;
    bool getUseLinearReferenceFrameA() const;

// Turns a property into a getter and a setter: X(float, LowerLinLimit) gives float
// getLowerLinLimit() const and void setLowerLinLimit(float value).
#define VENG_SLIDER_PROPERTY(Type, Name) \
    Type get##Name() const;              \
    void set##Name(Type value);
    // A property added to the list is declared here at once, and needs both its methods defined as
    // well.
    VENG_PHYSICS3D_SLIDER_PROPERTIES(VENG_SLIDER_PROPERTY)
#undef VENG_SLIDER_PROPERTY
};

// Lets a body swing inside a cone and twist about the cone's axis, the x axis of the frames, as a
// shoulder does.
class Physics3DConeTwistConstraint : public Physics3DConstraint {
public:
    Physics3DConeTwistConstraint() : Physics3DConstraint(ConstraintType::CONE_TWIST) {}
    static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, const Mat4& frameA);
    static Physics3DConeTwistConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                const Mat4& frameA, const Mat4& frameB);

    // Spans are radians to each side of rest, so a twistSpan of 0.25 allows twist from -0.25 to
    // 0.25.
    void setLimit(float swingSpan1, float swingSpan2, float twistSpan, float softness = 1.f,
                  float biasFactor = 0.3f, float relaxationFactor = 1.0f);
    Mat4 getAFrame() const;
    Mat4 getBFrame() const;
    Mat4 getFrameOffsetA() const;
    Mat4 getFrameOffsetB() const;
    virtual void setFrames(const Mat4& frameA, const Mat4& frameB);
    float getSwingSpan1() const;
    float getSwingSpan2() const;
    float getTwistSpan() const;
    float getTwistAngle() const;
    void setDamping(float damping);
    void enableMotor(bool b);
    void setMaxMotorImpulse(float maxMotorImpulse);
    // Bullet keeps one motor cap for this and setMaxMotorImpulse; the last call decides its value
    // and how it is read.
    void setMaxMotorImpulseNormalized(float maxMotorImpulse);
    float getFixThresh() const;
    // A swing or twist span smaller than this is treated by Bullet as locked: at 0.05, a span of
    // 0.02 allows no movement.
    void setFixThresh(float fixThresh);
    // Gives a point on the edge of the swing cone: the angle runs from 0 to two pi around the
    // cone, and the length is the distance from its tip.
    Vec3 GetPointForAngle(float fAngleInRadians, float fLength) const;
};

// Limits each of six axes on its own: equal limits lock an axis and a lower limit above the upper
// frees it. Linear limits (0, 0, 0) and (0, 0, 5) allow only a slide of up to 5 along z.
class Physics3D6DofConstraint : public Physics3DConstraint {
public:
    Physics3D6DofConstraint() : Physics3DConstraint(ConstraintType::SIX_DOF) {}
    static Physics3D6DofConstraint* create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                           const Mat4& frameInA, const Mat4& frameInB,
                                           bool useLinearReferenceFrameA);
    // Takes its single body as B, with the frame in B's space, where the one-body forms of the
    // other types take A.
    static Physics3D6DofConstraint* create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                           bool useLinearReferenceFrameB);

    void setLinearLowerLimit(const Vec3& linearLower);
    Vec3 getLinearLowerLimit() const;
    void setLinearUpperLimit(const Vec3& linearUpper);
    Vec3 getLinearUpperLimit() const;
    // Angular limits are in radians, one component for each axis.
    void setAngularLowerLimit(const Vec3& angularLower);
    Vec3 getAngularLowerLimit() const;
    void setAngularUpperLimit(const Vec3& angularUpper);
    Vec3 getAngularUpperLimit() const;
    // Axes 0 to 2 are linear, 3 to 5 angular; any other is not limited.
    bool isLimited(int limitIndex) const;
    bool getUseFrameOffset() const;
    void setUseFrameOffset(bool frameOffsetOnOff);
};

}  // namespace veng
