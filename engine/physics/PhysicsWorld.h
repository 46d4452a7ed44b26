// The physics world of a scene: a Chipmunk space that bodies join (the
// world holds them) and joints join. Not reference counted: its scene makes
// and destroys it, reporting it gone to the script engine first.
#pragma once

#include <vector>

#include "engine/base/Vector.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsJoint.h"

struct cpSpace;

namespace veng {

class Scene;

class PhysicsWorld {
public:
    static const int DEBUGDRAW_NONE;
    static const int DEBUGDRAW_SHAPE;
    static const int DEBUGDRAW_JOINT;
    static const int DEBUGDRAW_CONTACT;
    static const int DEBUGDRAW_ALL;

    explicit PhysicsWorld(Scene* scene);
    virtual ~PhysicsWorld();

    // A body joins one world at a time: it leaves its earlier one first.
    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    void removeBody(int tag);
    void removeAllBodies();
    const Vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
    PhysicsBody* getBody(int tag) const;

    // A joint joins the world of its bodies; both must be in this world or
    // in none.
    void addJoint(PhysicsJoint* joint);
    // Removing a joint ends it unless `destroy` is false.
    void removeJoint(PhysicsJoint* joint, bool destroy = true);
    void removeAllJoints(bool destroy = true);
    const std::vector<PhysicsJoint*>& getAllJoints() const { return _joints; }

    Scene* getScene() const { return _scene; }
    cpSpace* getSpace() const { return _space; }

    // The engine's side: a body's shapes and the Chipmunk state of a body
    // or joint follow it into and out of the space.
    void addShapeToSpace(PhysicsShape* shape);
    void removeShapeFromSpace(PhysicsShape* shape);
    void forgetJoint(PhysicsJoint* joint);
    // Puts a body of this world (with its shapes) into the space while it is
    // enabled and takes it out otherwise; the same for a joint's constraints.
    void placeBody(PhysicsBody* body);
    void placeJoint(PhysicsJoint* joint);

private:
    void removeBodyFromSpace(PhysicsBody* body);

    Scene* _scene;
    cpSpace* _space;
    Vector<PhysicsBody*> _bodies;
    std::vector<PhysicsJoint*> _joints;
};

}  // namespace veng
