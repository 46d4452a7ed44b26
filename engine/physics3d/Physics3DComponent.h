// Ties a physics object to a scene node: the component keeps the object,
// adds it to a world and copies transforms between the two, and the physics
// sprite is a 3-D sprite that carries one.
//
// A node stands where its anchor point is (the point its position places),
// turned as its world transform turns it; a body lies where Bullet has it,
// and the component's offset (translation and rotation in physics) lies
// between the two. Neither copy takes a scale: the body keeps its shape.
#pragma once

#include <string>

#include "engine/2d/Component.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakPointer.h"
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

    // The object names the component as the one that ties it to a node
    // (Physics3DObject::getComponent). While the owner is on the stage of a
    // scene made with physics, the object is in the scene's 3-D world: a
    // new object takes the old one's place there.
    void setPhysics3DObject(Physics3DObject* physicsObj);
    Physics3DObject* getPhysics3DObject() const { return _physics3DObj.get(); }
    void setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhsyics);
    // Adds the object to `world` (null: nothing).
    void addToPhysicsWorld(Physics3DWorld* world);

    // Each step of the world the object is in syncs it with the owner node
    // (Physics3DWorld::stepSimulate): before the step, a flag that holds
    // NODE_TO_PHYSICS puts the body where the node stands; after it, one
    // that holds PHYSICS_TO_NODE puts the node where the body is.
    void setSyncFlag(PhysicsSyncFlag syncFlag) { _syncFlag = syncFlag; }
    PhysicsSyncFlag getSyncFlag() const { return _syncFlag; }
    // Puts a rigid body where the owner node stands on the stage, with its
    // rotation and z, at once (its velocity kept).
    void syncNodeToPhysics();
    // Puts the owner node where the rigid body is, in the node's parent's
    // space: its position (z included) and rotation, at once.
    void syncPhysicsToNode();
    // The world's step: before it, by the flag, the body goes where the node
    // stands, unless neither has moved since the two last agreed (a body at
    // rest is then left to sleep); after it, the node goes where the body
    // is.
    void syncBeforeStep();
    void syncAfterStep();

    // Copies by the sync flag: the node to the body, or the body to the node.
    void update(float delta) override;
    // The object joins the world of the owner's scene, if it is made with
    // physics, and leaves it again.
    void onEnter() override;
    void onExit() override;

private:
    bool syncs(PhysicsSyncFlag direction) const {
        return (static_cast<int>(_syncFlag) & static_cast<int>(direction)) != 0;
    }
    // Where the owner stands on the stage: its world transform moved to its
    // anchor point.
    Mat4 nodePlace() const;
    // Notes that the node and the body stand as they agree now.
    void noteAgreement();

    RefPtr<Physics3DObject> _physics3DObj;
    Mat4 _transformInPhysics;
    Mat4 _invTransformInPhysics;
    PhysicsSyncFlag _syncFlag = PhysicsSyncFlag::NODE_AND_NODE;
    // Where the node stood and the body lay when a sync last made them
    // agree; `_agreed` is false until one does, and again once the object
    // or the offset changes.
    bool _agreed = false;
    Mat4 _nodePlaceAgreed;
    Mat4 _bodyPlaceAgreed;
    // The world of the owner's scene that the object joined as the owner
    // went on the stage.
    WeakPointer<Physics3DWorld> _sceneWorld;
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
