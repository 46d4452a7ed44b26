/*
 * Keeps a cylinder's size and a position that is copied from or to the owning node only when one
 * of the sync calls is made.
 */
#include "engine/navmesh/NavMeshObstacle.h"

#include <new>

#include "engine/2d/Node.h"

namespace veng {

NavMeshObstacle* NavMeshObstacle::create(float radius, float height) {
    auto* obstacle = new (std::nothrow) NavMeshObstacle();
    if (!obstacle) return nullptr;
    obstacle->initWith(radius, height);
    // A caller that keeps the obstacle must retain it or hand it to an owner.
    obstacle->autorelease();
    return obstacle;
}

const std::string& NavMeshObstacle::getNavMeshObstacleComponentName() {
    static const std::string name = "___NavMeshObstacleComponent___";
    return name;
}

NavMeshObstacle::NavMeshObstacle() { setName(getNavMeshObstacleComponentName()); }

bool NavMeshObstacle::initWith(float radius, float height) {
    _radius = radius;
    _height = height;
    return true;
}

void NavMeshObstacle::syncToObstacle() {
    // Without an owner the last position stays.
    if (_owner) _position = _owner->getPosition3D();
}

void NavMeshObstacle::syncToNode() {
    if (_owner) _owner->setPosition3D(_position);
}

}  // namespace veng
