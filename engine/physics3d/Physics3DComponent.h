// Ties a physics object to a scene node: the component keeps the object,
// adds it to a world and copies transforms between the two, and the physics
// sprite is a 3-D sprite that carries one.
#pragma once

#include <string>

#include "engine/2d/Component.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vec3.h"
#include "engine/physics3d/Physics3DObject.h"

namespace veng {

class Physics3DWorld;
struct Physics3DRigidBodyDes;

class Physics3DComponent : public Component {
public:
    enum class PhysicsSyncFlag { NONE = 0, NODE_TO_PHYSICS = 1, PHYSICS_TO_NODE = 2, NODE_AND_NODE = 3 };

    Physics3DComponent();
    ~Physics3DComponent() override;

    // An empty component, named after getPhysics3DComponentName.
    static Physics3DComponent* create();
    // The object sits at the node's transform times the offset (a zero
    // rotation is none).
    static Physics3DComponent* create(Physics3DObject* physicsObj, const Vec3& translateInPhysics,
                                      const Quaternion& rotInPhsyics);
    static std::string getPhysics3DComponentName();

    void setPhysics3DObject(Physics3DObject* physicsObj);
    Physics3DObject* getPhysics3DObject() const { return _physics3DObj.get(); }
    void setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhsyics);
    // Adds the object to `world` (null: nothing).
    void addToPhysicsWorld(Physics3DWorld* world);

    void setSyncFlag(PhysicsSyncFlag syncFlag) { _syncFlag = syncFlag; }
    PhysicsSyncFlag getSyncFlag() const { return _syncFlag; }
    // Moves a rigid body to the owner node's place.
    void syncNodeToPhysics();
    // Moves the owner node to the rigid body's place.
    void syncPhysicsToNode();

    // Copies by the sync flag: the node to the body, or the body to the node.
    void update(float delta) override;

private:
    RefPtr<Physics3DObject> _physics3DObj;
    Mat4 _transformInPhysics;
    Mat4 _invTransformInPhysics;
    PhysicsSyncFlag _syncFlag = PhysicsSyncFlag::NODE_AND_NODE;
};

class PhysicsSprite3D : public Sprite3D {
public:
    PhysicsSprite3D() = default;

    // Null unless the model file loads; the body is made from the
    // description and carried by a component of the sprite.
    static PhysicsSprite3D* create(const std::string& modelPath, Physics3DRigidBodyDes* rigidDes,
                                   const Vec3& translateInPhysics = Vec3::ZERO,
                                   const Quaternion& rotInPhsyics = Quaternion(0, 0, 0, 0));

    Physics3DObject* getPhysicsObj() const;
    void setSyncFlag(Physics3DComponent::PhysicsSyncFlag syncFlag);
    void syncNodeToPhysics();
    void syncPhysicsToNode();

private:
    Physics3DComponent* physicsComponent() const;
};

}  // namespace veng
