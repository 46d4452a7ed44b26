// An obstacle of the navigation mesh: a cylinder component on a node. The
// stand-in keeps the obstacle's state; agents do not steer around it.
#pragma once

#include <string>

#include "engine/2d/Component.h"
#include "engine/navmesh/NavMeshAgent.h"

namespace veng {

class NavMeshObstacle : public Component {
public:
    static NavMeshObstacle* create(float radius, float height);
    static const std::string& getNavMeshObstacleComponentName();

    NavMeshObstacle();
    bool initWith(float radius, float height);

    float getRadius() const { return _radius; }
    float getHeight() const { return _height; }
    void setSyncFlag(const NavMeshAgentSyncFlag& flag) { _syncFlag = flag; }
    NavMeshAgentSyncFlag getSyncFlag() const { return _syncFlag; }
    // The node's position becomes the obstacle's, and the other way round.
    void syncToObstacle();
    void syncToNode();
    const Vec3& getPosition() const { return _position; }

private:
    float _radius = 0;
    float _height = 0;
    Vec3 _position;
    NavMeshAgentSyncFlag _syncFlag = NavMeshAgentSyncFlag::NODE_AND_AGENT;
};

}  // namespace veng
