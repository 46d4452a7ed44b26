// A rigid body of the 2-D physics over a Chipmunk body. It holds its shapes
// (their masses and moments add to its own), knows the joints that connect
// it and the world it has joined, and follows a node that a scene gives it.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/base/WeakPointer.h"
#include "engine/physics/PhysicsShape.h"

struct cpBody;

namespace veng {

class Node;
class PhysicsJoint;
class PhysicsWorld;

class PhysicsBody : public Ref {
public:
    static PhysicsBody* create();
    static PhysicsBody* create(float mass);
    static PhysicsBody* create(float mass, float moment);
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = DEFAULT_BODY_MATERIAL,
                                     const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = DEFAULT_BODY_MATERIAL,
                                  const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = DEFAULT_BODY_MATERIAL,
                                      const Vec2& offset = Vec2::ZERO);
    // Edge bodies are static.
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                          const PhysicsMaterial& material = DEFAULT_BODY_MATERIAL,
                                          float border = 1);
    static PhysicsBody* createEdgeBox(const Size& size,
                                      const PhysicsMaterial& material = DEFAULT_BODY_MATERIAL,
                                      float border = 1, const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createEdgePolygon(const Vec2* points, int count,
                                          const PhysicsMaterial& material = DEFAULT_BODY_MATERIAL,
                                          float border = 1);
    static PhysicsBody* createEdgeChain(const Vec2* points, int count,
                                        const PhysicsMaterial& material = DEFAULT_BODY_MATERIAL,
                                        float border = 1);

    ~PhysicsBody() override;

    // Shapes. A shape of another body moves to this one. Null is ignored.
    PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
    void removeShape(int tag, bool reduceMassAndMoment = true);
    void removeAllShapes(bool reduceMassAndMoment = true);
    const Vector<PhysicsShape*>& getShapes() const { return _shapes; }
    PhysicsShape* getFirstShape() const { return _shapes.front(); }
    PhysicsShape* getShape(int tag) const;

    void applyForce(const Vec2& force, const Vec2& offset);
    void applyForce(const Vec2& force);
    void applyImpulse(const Vec2& impulse, const Vec2& offset);
    void applyImpulse(const Vec2& impulse);
    void applyTorque(float torque);
    void resetForces();

    void setVelocity(const Vec2& velocity);
    Vec2 getVelocity() const;
    void setAngularVelocity(float velocity);
    float getAngularVelocity() const;
    // What the body asks of its own motion, from its next step on (see
    // PhysicsBodyMotion): its speed and turn are kept within the limits
    // (below zero stands for zero), and damping slows them.
    void setVelocityLimit(float limit) { _motion.velocityLimit = limit; }
    float getVelocityLimit() const { return _motion.velocityLimit; }
    void setAngularVelocityLimit(float limit) { _motion.angularVelocityLimit = limit; }
    float getAngularVelocityLimit() const { return _motion.angularVelocityLimit; }
    void setLinearDamping(float damping) { _motion.linearDamping = damping; }
    float getLinearDamping() const { return _motion.linearDamping; }
    void setAngularDamping(float damping) { _motion.angularDamping = damping; }
    float getAngularDamping() const { return _motion.angularDamping; }
    Vec2 getVelocityAtLocalPoint(const Vec2& point) const;
    Vec2 getVelocityAtWorldPoint(const Vec2& point) const;

    // Mass and moment: the first shape's replaces the default, later ones add.
    float getMass() const { return _mass; }
    void setMass(float mass);
    void addMass(float mass);
    float getMoment() const { return _moment; }
    void setMoment(float moment);
    void addMoment(float moment);

    bool isDynamic() const { return _dynamic; }
    void setDynamic(bool dynamic);
    bool isEnabled() const { return _enabled; }
    void setEnable(bool enable);
    bool isRotationEnabled() const { return _rotationEnabled; }
    void setRotationEnable(bool enable);
    // Whether the world's gravity pulls the body. A body resting while it
    // had none wakes as the gravity comes back.
    bool isGravityEnabled() const { return _motion.gravity; }
    void setGravityEnable(bool enable);
    bool isResting() const;
    void setResting(bool rest);

    Vec2 getPosition() const;
    void setPosition(const Vec2& position);
    float getRotation() const;  // degrees, clockwise as nodes turn
    void setRotation(float degrees);
    Vec2 getPositionOffset() const { return _positionOffset; }
    void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }
    float getRotationOffset() const { return _rotationOffset; }
    void setRotationOffset(float offset) { _rotationOffset = offset; }
    Vec2 local2World(const Vec2& point) const;
    Vec2 world2Local(const Vec2& point) const;

    // Given to every shape the body holds (and to those added later).
    int getCategoryBitmask() const { return _categoryBitmask; }
    void setCategoryBitmask(int bitmask);
    int getContactTestBitmask() const { return _contactTestBitmask; }
    void setContactTestBitmask(int bitmask);
    int getCollisionBitmask() const { return _collisionBitmask; }
    void setCollisionBitmask(int bitmask);
    int getGroup() const { return _group; }
    void setGroup(int group);
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    PhysicsWorld* getWorld() const { return _world; }
    Node* getNode() const;
    void removeFromWorld();
    const std::vector<PhysicsJoint*>& getJoints() const { return _joints; }
    cpBody* getCPBody() const { return _cpBody; }

    // The engine's side: the node a scene moves with the body, the world the
    // body joined and the joints that name it.
    void setNode(Node* node);
    void setWorld(PhysicsWorld* world) {
        _world = world;
        _followsNodeNext = false;  // moves seen before are not the new world's to follow
    }
    void addJoint(PhysicsJoint* joint);
    void forgetJoint(PhysicsJoint* joint);
    bool wantsRest() const { return _restingWish; }
    const PhysicsBodyMotion& ownMotion() const { return _motion; }
    // A node and its body are one object (Node::setPhysicsBody). Its node,
    // or one above it, has moved: the body of a world is due to follow it
    // before the world's next step (followNode), and the world leaves the
    // node where it is after the step that is under way, if any.
    void nodeMoved();
    bool followsNodeNext() const { return _followsNodeNext; }
    // Puts the body where its node stands on the stage, turned as the node
    // and the nodes above it turn (offsets added), its velocity kept.
    void followNode();
    // Puts the node where the body is, in the node's parent's space,
    // turned by what the nodes above it do not turn (offsets taken off), in
    // a `pass` of its world over its bodies.
    void moveNodeHere(unsigned int pass);
    bool nodeMovedIn(unsigned int pass) const { return _nodeMovedInPass == pass; }

private:
    PhysicsBody();
    void applyMassToChipmunk();
    void applyMomentToChipmunk();

    cpBody* _cpBody = nullptr;
    Vector<PhysicsShape*> _shapes;
    std::vector<PhysicsJoint*> _joints;  // destroyed with the body
    PhysicsWorld* _world = nullptr;
    WeakPointer<Node> _node;
    float _mass = 1;
    float _moment = 200;
    bool _massDefault = true;
    bool _momentDefault = true;
    PhysicsBodyMotion _motion;
    bool _dynamic = true;
    bool _enabled = true;
    bool _rotationEnabled = true;
    bool _restingWish = false;      // kept while the body is in no world
    bool _followsNodeNext = false;  // its world's next step begins with followNode
    unsigned int _nodeMovedInPass = 0;
    Vec2 _positionOffset;
    float _rotationOffset = 0;
    int _categoryBitmask = -1;
    int _contactTestBitmask = 0;
    int _collisionBitmask = -1;
    int _group = 0;
    int _tag = 0;
};

}  // namespace veng
