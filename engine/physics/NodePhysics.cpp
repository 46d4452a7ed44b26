// The scene graph's side of the 2-D physics: a node's body and a scene's
// world.
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/base/PlainObjects.h"
#include "engine/physics/ChipmunkLibrary.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace veng {

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == _physicsBody) return;
    if (body) body->retain();
    if (PhysicsBody* earlier = _physicsBody) {
        _physicsBody = nullptr;
        if (earlier->getNode() == this) earlier->setNode(nullptr);
        earlier->removeFromWorld();
        earlier->release();
    }
    if (!body) return;
    // A body follows one node: its earlier node lets it go.
    if (Node* earlier = body->getNode(); earlier && earlier != this) earlier->setPhysicsBody(nullptr);
    _physicsBody = body;
    body->setNode(this);
    if (_running) joinScenePhysicsWorld();
}

void Node::removeFromPhysicsWorld() {
    if (_physicsBody) _physicsBody->removeFromWorld();
}

void Node::joinScenePhysicsWorld() {
    Scene* scene = getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (!world || !_physicsBody || _physicsBody->getWorld() == world) return;
    const Vec2 position = _parent ? _parent->convertToWorldSpace(getPosition()) : getPosition();
    _physicsBody->setPosition(position + _physicsBody->getPositionOffset());
    _physicsBody->setRotation(getRotation() + _physicsBody->getRotationOffset());
    world->addBody(_physicsBody);
}

Scene* Scene::createWithPhysics() {
    auto* scene = new Scene();
    scene->initWithPhysics();
    scene->autorelease();
    return scene;
}

bool Scene::initWithPhysics() {
    setContentSize(Director::getInstance()->getWinSize());
    if (!_physicsWorld) {
        if (!chipmunk::loadChipmunk()) return false;  // a scene without a physics world
        _physicsWorld = new PhysicsWorld(this);
    }
    return true;
}

void Scene::stepPhysics(float delta) {
    if (_physicsWorld) _physicsWorld->update(delta);
}

void Scene::destroyPhysicsWorld() {
    PhysicsWorld* world = _physicsWorld;
    _physicsWorld = nullptr;
    deletePlainObject(world);
}

}  // namespace veng
