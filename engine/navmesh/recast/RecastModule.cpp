// The Recast module's table: the mesh's build and the crowd's, query's and
// mesh's members that the navigation mesh calls, as plain functions.
#include "engine/navmesh/recast/RecastMeshBuild.h"

namespace veng::navmesh {

namespace {

void updateCrowd(dtCrowd* crowd, float dt) { crowd->update(dt, nullptr); }

// Returns the new agent's index, or -1 when every slot in the crowd is taken; the crowd copies the
// parameters, so a temporary will do.
int addAgent(dtCrowd* crowd, const float* position, const dtCrowdAgentParams& params) {
    return crowd->addAgent(position, &params);
}

void removeAgent(dtCrowd* crowd, int agent) { crowd->removeAgent(agent); }

void updateAgentParameters(dtCrowd* crowd, int agent, const dtCrowdAgentParams& params) {
    crowd->updateAgentParameters(agent, &params);
}

// Points into the crowd's own agent array, so the caller must not free it; an index outside that
// array gives null.
dtCrowdAgent* agent(dtCrowd* crowd, int agent) { return crowd->getEditableAgent(agent); }

void resetMoveTarget(dtCrowd* crowd, int agent) { crowd->resetMoveTarget(agent); }

// Success does not mean a hit: with nothing inside the box, the status still succeeds and the
// polygon is 0, so test both.
dtStatus findNearestPolygon(const dtNavMeshQuery* query, const float* center, const float* halfExtents,
                            const dtQueryFilter* filter, dtPolyRef* polygon, float* nearest) {
    return query->findNearestPoly(center, halfExtents, filter, polygon, nearest);
}

// False for an index out of range or a zero polygon, such as a missed findNearestPolygon leaves.
bool requestMoveTarget(dtCrowd* crowd, int agent, dtPolyRef polygon, const float* position) {
    return crowd->requestMoveTarget(agent, polygon, position);
}

// Null unless the polygon is an off-mesh connection.
const dtOffMeshConnection* offMeshConnection(const dtNavMesh* mesh, dtPolyRef polygon) {
    return mesh->getOffMeshConnectionByRef(polygon);
}

// A function added to the table needs its line here too, or its entry is left as the caller had
// it.
void fillAll(RecastFunctions* table) {
    table->buildMesh = buildMesh;
    table->freeMesh = freeMesh;
    table->updateCrowd = updateCrowd;
    table->addAgent = addAgent;
    table->removeAgent = removeAgent;
    table->updateAgentParameters = updateAgentParameters;
    table->agent = agent;
    table->resetMoveTarget = resetMoveTarget;
    table->findNearestPolygon = findNearestPolygon;
    table->requestMoveTarget = requestMoveTarget;
    table->offMeshConnection = offMeshConnection;
}

}  // namespace

}  // namespace veng::navmesh

// C linkage keeps the symbol's name unmangled, and default visibility exports it, so it can be
// found by name.
extern "C" __attribute__((visibility("default"))) const veng::ModuleEntry<veng::navmesh::RecastFunctions>
    veng_recast_module = {veng::navmesh::kRecastFunctionsVersion, sizeof(veng::navmesh::RecastFunctions),
                          veng::navmesh::fillAll};
