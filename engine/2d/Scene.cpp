// The scene at the root of a tree, with its default camera and its
// navigation mesh (its physics worlds: engine/physics/NodePhysics.cpp and
// engine/physics3d/ScenePhysics3D.cpp).
#include "engine/2d/Node.h"

#include "engine/2d/Camera.h"
#include "engine/director/Director.h"
#include "engine/navmesh/NavMesh.h"
#include "engine/physics3d/Physics3DWorld.h"

namespace veng {

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _defaultCamera = RefPtr<Camera>::adopt(new Camera());  // its count of one is the scene's
    _defaultCamera->initDefault();
    _defaultCamera->setScene(this);
}

Scene::~Scene() {
    destroyPhysicsWorld();
    for (Camera* camera : _cameras) camera->_scene = nullptr;
    _cameras.clear();
}

void Scene::setPhysics3DDebugCamera(Camera* camera) { _physics3DDebugCamera = camera; }

void Scene::setNavMeshDebugCamera(Camera* camera) { _navMeshDebugCamera = camera; }

void Scene::setNavMesh(NavMesh* navMesh) { _navMesh = navMesh; }

void Scene::stepNavMesh(float dt) {
    if (!_navMesh) return;
    // A move callback may take the mesh from the scene while it steps.
    const RefPtr<NavMesh> mesh = _navMesh;
    mesh->update(dt);
}

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->setContentSize(Director::getInstance()->getWinSize());
    scene->autorelease();
    return scene;
}

Scene* Scene::createWithSize(const Size& size) {
    auto* scene = new Scene();
    scene->initWithSize(size);
    scene->autorelease();
    return scene;
}

bool Scene::initWithSize(const Size& size) {
    setContentSize(size);
    return true;
}

std::string Scene::getDescription() const { return "<Scene | tag = " + std::to_string(_tag) + ">"; }

}  // namespace veng
