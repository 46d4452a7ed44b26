// The navigation mesh's calls into Recast and Detour, made through a module of
// our own (libveng_recast, built from engine/navmesh/recast/) that is opened
// when a script first makes a mesh rather than at launch. Recast and Detour
// are C++ libraries, so the module wraps what the mesh needs of them, members
// included, in plain functions and hands their table over through one C
// entry point. Their headers stay included here for their types and inline
// functions; only the module links the libraries.
//
// The module is found by its file name alone, in the run path of the
// executable (CMake puts it in the build tree's modules/ directory).
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

#include "engine/base/SharedLibrary.h"

namespace veng::navmesh {

// Walkable geometry: vertices (x, y, z) and triangles (three vertex indices).
struct MeshGeometry {
    std::vector<float> vertices;
    std::vector<int> triangles;
};

// Off-mesh links: start and end (6 floats per link), radius and direction.
struct MeshLinks {
    std::vector<float> ends;
    std::vector<float> radii;
    std::vector<unsigned char> directions;
};

// The agent size the mesh is built for, in world units.
constexpr float kMeshAgentRadius = 0.6f;

// A built mesh: its polygons, the query that finds points on them and the
// crowd that steers agents over them. Either all are set or none.
struct MeshObjects {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
};

// The version of the table below, raised whenever its entries change: a
// module built against another layout is refused rather than called.
constexpr std::uint32_t kRecastFunctionsVersion = 1;

// What the module does for the mesh and its agents.
struct RecastFunctions {
    // Builds the mesh; false (and `objects` left empty) when the geometry is
    // beyond what the builder is given to do or builds no walkable area.
    bool (*buildMesh)(const MeshGeometry& geometry, const MeshLinks& links, MeshObjects& objects);
    // Frees what buildMesh made and empties `objects`.
    void (*freeMesh)(MeshObjects& objects);
    void (*updateCrowd)(dtCrowd* crowd, float dt);
    // The new agent's index, or -1 when the crowd is full.
    int (*addAgent)(dtCrowd* crowd, const float* position, const dtCrowdAgentParams& params);
    void (*removeAgent)(dtCrowd* crowd, int agent);
    void (*updateAgentParameters)(dtCrowd* crowd, int agent, const dtCrowdAgentParams& params);
    dtCrowdAgent* (*agent)(dtCrowd* crowd, int agent);
    void (*resetMoveTarget)(dtCrowd* crowd, int agent);
    // The point of the mesh nearest `center` within the box, and its polygon
    // (0 when none is near).
    dtStatus (*findNearestPolygon)(const dtNavMeshQuery* query, const float* center, const float* halfExtents,
                                   const dtQueryFilter* filter, dtPolyRef* polygon, float* nearest);
    // Sends the agent to `position` on `polygon`; false when the crowd refuses.
    bool (*requestMoveTarget)(dtCrowd* crowd, int agent, dtPolyRef polygon, const float* position);
    // The off-mesh link of a polygon reference; null for other polygons.
    const dtOffMeshConnection* (*offMeshConnection)(const dtNavMesh* mesh, dtPolyRef polygon);
};

// Opens the module on the first call; false (with a log line) when it or its
// entry is missing, is of another version, or leaves an entry of the table
// empty, on this call and every later one. The mesh then builds nothing, as
// for a geometry file that does not load.
bool loadRecastModule();

// The table loadRecastModule filled.
const RecastFunctions& recast();

}  // namespace veng::navmesh

// The module's one export: its table's version and size, and what fills it.
extern "C" const veng::ModuleEntry<veng::navmesh::RecastFunctions> veng_recast_module;
