// The scene graph's side of the 2-D physics: a node's body and a scene's
// world.
#include <vector>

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
        countBodies(this, -1);
        if (earlier->getNode() == this) earlier->setNode(nullptr);
        earlier->removeFromWorld();
        earlier->release();
    }
    if (!body) return;
    // A body follows one node: its earlier node lets it go.
    if (Node* earlier = body->getNode(); earlier && earlier != this) earlier->setPhysicsBody(nullptr);
    _physicsBody = body;
    countBodies(this, 1);
    body->setNode(this);
    if (_running) joinScenePhysicsWorld();
}

void Node::countBodies(Node* node, int count) {
    for (; node; node = node->_parent) node->_bodiesBelow += count;
}

void Node::carryBodies(Node* from, Node* to) {
    if (!_bodiesBelow || from == to) return;
    countBodies(from, -static_cast<int>(_bodiesBelow));
    countBodies(to, static_cast<int>(_bodiesBelow));
    bodiesMoved();
}

void Node::bodiesMoved() {
    // The world moving its nodes to their bodies moves none of the bodies.
    if (PhysicsWorld::movingNodesToBodies()) return;
    // A walk of its own, with no recursion: a chain of nodes named parents
    // is as deep as scripts make it. It starts at this node, whose count
    // takes in its own body: a node with a body and none below it (the
    // usual one) is done without the walk's list ever growing.
    std::vector<Node*> below;
    auto take = [&below](Node* node) {
        if (node->_bodiesBelow) below.push_back(node);
    };
    for (Node* node = this;;) {
        if (node->_physicsBody) node->_physicsBody->nodeMoved();
        if (node->_bodiesBelow > (node->_physicsBody ? 1u : 0u)) {
            for (Node* child : node->_children) take(child);
            if (const ChildList* second = node->secondChildList())
                for (Node* child : *second) take(child);
            for (Node* adopted : node->_adoptedBy) take(adopted);
        }
        if (below.empty()) return;
        node = below.back();
        below.pop_back();
    }
}

void Node::removeFromPhysicsWorld() {
    if (_physicsBody) _physicsBody->removeFromWorld();
}

void Node::joinScenePhysicsWorld() {
    Scene* scene = getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (!world || !_physicsBody || _physicsBody->getWorld() == world) return;
    _physicsBody->followNode();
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
    _madeWithPhysics = true;  // the 3-D world comes when asked for, Chipmunk or not
    if (!_physicsWorld) {
        if (!chipmunk::loadChipmunk()) return false;  // a scene without a physics world
        _physicsWorld = new PhysicsWorld(this);
    }
    return true;
}

void Scene::stepPhysics(float delta) {
    if (_physicsWorld) _physicsWorld->update(delta);
    if (_physics3DWorld) stepPhysics3D(delta);
}

void Scene::destroyPhysicsWorld() {
    PhysicsWorld* world = _physicsWorld;
    _physicsWorld = nullptr;
    deletePlainObject(world);
}

}  // namespace veng
