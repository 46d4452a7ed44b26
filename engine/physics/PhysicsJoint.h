// Joints of the 2-D physics, each over one or two Chipmunk constraints.
// Joints are not reference counted: "construct" makes one that connects two
// different bodies and both bodies know it; it lives until it is removed
// from its world, either body is removed from its world or destroyed, or
// its world goes. Every destruction is reported to the script engine first
// (deletePlainObject), so scripts holding the joint see it gone.
#pragma once

#include <vector>

#include "engine/math/Vec2.h"

struct cpConstraint;

namespace veng {

class PhysicsBody;
class PhysicsWorld;

class PhysicsJoint {
public:
    virtual ~PhysicsJoint();

    PhysicsBody* getBodyA() const { return _bodyA; }
    PhysicsBody* getBodyB() const { return _bodyB; }
    PhysicsWorld* getWorld() const { return _world; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    bool isEnabled() const { return _enabled; }
    void setEnable(bool enable);
    bool isCollisionEnabled() const { return _collisionEnabled; }
    void setCollisionEnable(bool enable);
    float getMaxForce() const { return _maxForce; }
    void setMaxForce(float force);
    // Leaves the world, and so ends the joint.
    void removeFormWorld();

    // Makes the Chipmunk constraints of the kind (once); false when the
    // joint cannot have them.
    virtual bool createConstraints() = 0;

    // The engine's side.
    const std::vector<cpConstraint*>& chipmunkConstraints() const { return _cpConstraints; }
    void setWorld(PhysicsWorld* world) { _world = world; }
    // Destroys the joint (reporting it gone first), wherever it is kept;
    // inside its world's step, once the step has ended.
    static void destroy(PhysicsJoint* joint);
    // Whether the joint is still alive (for work that waited for a step).
    static bool exists(const PhysicsJoint* joint);

protected:
    PhysicsJoint();
    // Connects two different bodies and makes the constraints; a joint
    // whose bodies are missing or the same is deleted, giving null.
    template <class J>
    static J* connected(J* joint, PhysicsBody* a, PhysicsBody* b);
    bool init(PhysicsBody* a, PhysicsBody* b);
    // Takes a constraint made by a kind and applies what the joint keeps.
    void adopt(cpConstraint* constraint);
    bool hasConstraints() const { return !_cpConstraints.empty(); }
    cpConstraint* constraint(size_t i = 0) const {
        return i < _cpConstraints.size() ? _cpConstraints[i] : nullptr;
    }

    std::vector<cpConstraint*> _cpConstraints;

private:
    PhysicsBody* _bodyA = nullptr;
    PhysicsBody* _bodyB = nullptr;
    PhysicsWorld* _world = nullptr;
    int _tag = 0;
    bool _enabled = true;
    bool _collisionEnabled = true;
    float _maxForce;
    bool _destroyPending = false;
};

// Keeps the two anchors at their distance (a pin joint).
class PhysicsJointDistance : public PhysicsJoint {
public:
    static PhysicsJointDistance* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                           const Vec2& anchr2);
    bool createConstraints() override;
    float getDistance() const;
    void setDistance(float distance);

private:
    Vec2 _anchr1, _anchr2;
};

// Holds the bodies together at a point without turning (a pivot and a gear).
class PhysicsJointFixed : public PhysicsJoint {
public:
    static PhysicsJointFixed* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr);
    bool createConstraints() override;

private:
    Vec2 _anchr;
};

class PhysicsJointGear : public PhysicsJoint {
public:
    static PhysicsJointGear* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio);
    bool createConstraints() override;
    float getPhase() const;
    void setPhase(float phase);
    float getRatio() const;
    void setRatio(float ratio);

private:
    float _phase = 0, _ratio = 1;
};

class PhysicsJointGroove : public PhysicsJoint {
public:
    static PhysicsJointGroove* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                         const Vec2& grooveB, const Vec2& anchr2);
    bool createConstraints() override;
    Vec2 getGrooveA() const;
    void setGrooveA(const Vec2& grooveA);
    Vec2 getGrooveB() const;
    void setGrooveB(const Vec2& grooveB);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);

private:
    Vec2 _grooveA, _grooveB, _anchr2;
};

// Keeps the anchors between a least and a most distance (a slide joint).
class PhysicsJointLimit : public PhysicsJoint {
public:
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                        const Vec2& anchr2, float min, float max);
    // The least distance 0, the most the anchors' distance now.
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                        const Vec2& anchr2);
    bool createConstraints() override;
    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr1);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);
    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

private:
    Vec2 _anchr1, _anchr2;
    float _min = 0, _max = 0;
};

// Turns body b against body a at a constant rate (a simple motor).
class PhysicsJointMotor : public PhysicsJoint {
public:
    static PhysicsJointMotor* construct(PhysicsBody* a, PhysicsBody* b, float rate);
    bool createConstraints() override;
    float getRate() const;
    void setRate(float rate);

private:
    float _rate = 0;
};

// Lets the bodies turn about a shared point (a pivot joint).
class PhysicsJointPin : public PhysicsJoint {
public:
    // The pivot in world coordinates.
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& pivot);
    // An anchor on each body, in the body's coordinates.
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
    bool createConstraints() override;

private:
    bool _usePivot = false;
    Vec2 _pivot, _anchr1, _anchr2;
};

class PhysicsJointRatchet : public PhysicsJoint {
public:
    static PhysicsJointRatchet* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet);
    bool createConstraints() override;
    float getAngle() const;
    void setAngle(float angle);
    float getPhase() const;
    void setPhase(float phase);
    float getRatchet() const;
    void setRatchet(float ratchet);

private:
    float _phase = 0, _ratchet = 0;
};

class PhysicsJointRotaryLimit : public PhysicsJoint {
public:
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b, float min, float max);
    // Both limits 0: the bodies keep their relative angle.
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b);
    bool createConstraints() override;
    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

private:
    float _min = 0, _max = 0;
};

// Springs toward the bodies' relative angle at construction.
class PhysicsJointRotarySpring : public PhysicsJoint {
public:
    static PhysicsJointRotarySpring* construct(PhysicsBody* a, PhysicsBody* b, float stiffness,
                                               float damping);
    bool createConstraints() override;
    float getRestAngle() const;
    void setRestAngle(float restAngle);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

private:
    float _stiffness = 0, _damping = 0;
};

// Springs toward the anchors' distance at construction.
class PhysicsJointSpring : public PhysicsJoint {
public:
    static PhysicsJointSpring* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                         const Vec2& anchr2, float stiffness, float damping);
    bool createConstraints() override;
    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr1);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);
    float getRestLength() const;
    void setRestLength(float restLength);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

private:
    Vec2 _anchr1, _anchr2;
    float _stiffness = 0, _damping = 0;
};

}  // namespace veng
