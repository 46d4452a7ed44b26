// An agent of the navigation mesh: a component that moves its node over the
// mesh as one of the mesh's crowd agents. Its parameters are the crowd's
// agent parameters; the mesh it was added to steers it on each update.
#pragma once

#include <functional>
#include <string>

#include "engine/2d/Component.h"
#include "engine/math/Vec3.h"
#include "engine/navmesh/NavMeshRecords.h"

class dtCrowd;

namespace veng {

class NavMesh;

// Which way positions flow between the node and the agent on each update.
enum class NavMeshAgentSyncFlag : int { NONE = 0, NODE_TO_AGENT = 1, AGENT_TO_NODE = 2, NODE_AND_AGENT = 3 };

class NavMeshAgent : public Component {
public:
    // Called on each update of a move with the agent and the distance left;
    // the last call is the one that arrives.
    using MoveCallback = std::function<void(NavMeshAgent*, float)>;

    static NavMeshAgent* create(const NavMeshAgentParam& param);
    static const std::string& getNavMeshAgentComponentName();

    NavMeshAgent();
    ~NavMeshAgent() override;
    bool initWith(const NavMeshAgentParam& param);

    void setRadius(float radius);
    float getRadius() const { return _param.radius; }
    void setHeight(float height);
    float getHeight() const { return _param.height; }
    void setMaxAcceleration(float maxAcceleration);
    float getMaxAcceleration() const { return _param.maxAcceleration; }
    void setMaxSpeed(float maxSpeed);
    float getMaxSpeed() const { return _param.maxSpeed; }
    void setSeparationWeight(float weight);
    float getSeparationWeight() const { return _param.separationWeight; }
    void setObstacleAvoidanceType(unsigned char type);
    unsigned char getObstacleAvoidanceType() const { return _param.obstacleAvoidanceType; }
    const NavMeshAgentParam& getParam() const { return _param; }

    // The velocity the crowd gave the agent, and the one it steers for.
    Vec3 getCurrentVelocity() const;
    Vec3 getVelocity() const;

    // Sends the agent to `destination` (the callback replaces an earlier
    // move's); the move begins on the next update of its mesh.
    void move(const Vec3& destination, const MoveCallback& callback = nullptr);
    void pause();
    void resume();
    void stop();
    bool isMoving() const { return _moving; }

    void setAutoTraverseOffMeshLink(bool isAuto) { _autoTraverseOffMeshLink = isAuto; }
    bool isOnOffMeshLink() const;
    // The crowd traverses links itself: nothing is left to complete.
    void completeOffMeshLink() {}
    OffMeshLinkData getCurrentOffMeshLinkData() const;

    void setAutoOrientation(bool isAuto) { _autoOrientation = isAuto; }
    void setOrientationRefAxes(const Vec3& rotRefAxes) { _orientationRefAxes = rotRefAxes; }

    void setSyncFlag(const NavMeshAgentSyncFlag& flag) { _syncFlag = flag; }
    NavMeshAgentSyncFlag getSyncFlag() const { return _syncFlag; }
    // The node's position to the agent, and the agent's to the node.
    void syncToAgent();
    void syncToNode();

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    // The mesh's side: joining and leaving its crowd, and one update.
    void addTo(NavMesh* mesh, dtCrowd* crowd);
    void removeFromCrowd();
    void preUpdate();
    void postUpdate();

private:
    void applyParameters();
    Vec3 ownerPosition() const;

    NavMeshAgentParam _param;
    NavMesh* _mesh = nullptr;  // not retained: the mesh holds the agent and clears this when it lets go
    dtCrowd* _crowd = nullptr;
    int _agentId = -1;
    Vec3 _destination;
    Vec3 _target;  // the destination's nearest point on the mesh, once requested
    MoveCallback _callback;
    bool _moving = false;
    bool _moveRequested = false;
    bool _paused = false;
    bool _autoTraverseOffMeshLink = true;
    bool _autoOrientation = true;
    Vec3 _orientationRefAxes{0, 0, 1};
    NavMeshAgentSyncFlag _syncFlag = NavMeshAgentSyncFlag::NODE_AND_AGENT;
    void* _userData = nullptr;
};

}  // namespace veng
