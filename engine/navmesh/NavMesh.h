// The navigation mesh: walkable geometry built with Recast into a Detour
// mesh, and a Detour crowd that steers the agents added to it.
//
// The stand-in reads its own small geometry file, named by the first path of
// create(): "v x y z" lines give vertices and "f a b c ..." lines faces
// (1-based vertex numbers, fanned into triangles). The second path, which may
// be empty, names a file of off-mesh links: "l sx sy sz ex ey ez [radius]
// [bidirectional 0 or 1]" lines. Other lines are ignored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

namespace veng {

class NavMeshAgent;
class NavMeshObstacle;
class Renderer;

class NavMesh : public Ref {
public:
    // Null when the geometry cannot be read or builds no walkable area.
    static NavMesh* create(const std::string& navFilePath, const std::string& geomFilePath);

    NavMesh();
    ~NavMesh() override;

    void addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);
    void addNavMeshObstacle(NavMeshObstacle* obstacle);
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);
    const Vector<NavMeshAgent*>& getAgents() const { return _agents; }
    const Vector<NavMeshObstacle*>& getObstacles() const { return _obstacles; }

    // Steps the crowd by `dt` seconds and moves the agents' nodes.
    void update(float dt);

    void setDebugDrawEnable(bool enable) { _debugDraw = enable; }
    bool isDebugDrawEnabled() const { return _debugDraw; }
    // The stand-in draws nothing.
    void debugDraw(Renderer* renderer);

    dtNavMesh* navMesh() const { return _navMesh; }
    dtNavMeshQuery* query() const { return _query; }

private:
    bool build(const std::string& geometryPath, const std::string& linksPath);

    dtNavMesh* _navMesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    dtCrowd* _crowd = nullptr;
    Vector<NavMeshAgent*> _agents;
    Vector<NavMeshObstacle*> _obstacles;
    bool _debugDraw = false;
};

}  // namespace veng
