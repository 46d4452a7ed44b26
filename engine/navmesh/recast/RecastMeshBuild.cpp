#include "engine/navmesh/recast/RecastMeshBuild.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>

namespace veng::navmesh {

namespace {

// The agents a mesh's crowd steers at most, and the largest radius it plans for.
constexpr int kMaxAgents = 128;
constexpr float kMaxAgentRadius = 2.0f;

// Recast's build settings, in world units: fine enough for a few agents of
// the default size on a small scene.
constexpr float kCellSize = 0.3f;
constexpr float kCellHeight = 0.2f;
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentClimb = 0.9f;
constexpr float kSlopeDegrees = 45.0f;
constexpr unsigned short kWalkable = 1;

// What one geometry file may ask of the builder. Recast's memory grows with
// the cells of the grid over the geometry's bounds and its time with the
// cells each triangle covers; beyond these no scene's floor is meant, and
// the mesh is refused as one that does not build.
constexpr int kMaxGridSide = 4096;
constexpr double kMaxGridCells = 1 << 20;  // about 300 x 300 world units at this cell size
constexpr double kMaxRasterizedCells = 1 << 24;

// Whether the geometry stays within what the builder is given to do, over
// the bounds Recast computed.
bool withinBuildBounds(const MeshGeometry& g, const float* bmin, const float* bmax) {
    for (float v : g.vertices)
        if (!std::isfinite(v)) return false;
    const double width = std::ceil((double(bmax[0]) - bmin[0]) / kCellSize);
    const double depth = std::ceil((double(bmax[2]) - bmin[2]) / kCellSize);
    const double height = (double(bmax[1]) - bmin[1]) / kCellHeight;
    if (width > kMaxGridSide || depth > kMaxGridSide || width * depth > kMaxGridCells ||
        height > RC_SPAN_MAX_HEIGHT)
        return false;
    // The cells each triangle's footprint covers, all together.
    double rasterized = 0;
    const float* v = g.vertices.data();
    for (size_t t = 0; t < g.triangles.size(); t += 3) {
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (size_t k = 0; k < 3; ++k) {
            const float* p = v + 3 * g.triangles[t + k];
            for (int axis = 0; axis < 2; ++axis) {
                lo[axis] = std::fmin(lo[axis], p[axis * 2]);
                hi[axis] = std::fmax(hi[axis], p[axis * 2]);
            }
        }
        rasterized +=
            (std::floor((hi[0] - lo[0]) / kCellSize) + 1) * (std::floor((hi[1] - lo[1]) / kCellSize) + 1);
        if (rasterized > kMaxRasterizedCells) return false;
    }
    return true;
}

// Owns what Recast allocates while the mesh is built.
struct RecastBuild {
    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    rcContourSet* contours = rcAllocContourSet();
    rcPolyMesh* polys = rcAllocPolyMesh();
    rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
    ~RecastBuild() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
    bool allocated() const { return solid && compact && contours && polys && detail; }
};

// The Detour mesh's data from the geometry and links; false when Recast
// finds no walkable area in them.
bool buildMeshData(const MeshGeometry& geometry, const MeshLinks& links, unsigned char** data,
                   int* dataSize) {
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
    rcContext context(false);
    RecastBuild b;
    if (!b.allocated()) return false;
    rcConfig config{};
    config.cs = kCellSize;
    config.ch = kCellHeight;
    config.walkableSlopeAngle = kSlopeDegrees;
    config.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(kAgentClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(kMeshAgentRadius / config.cs));
    config.maxEdgeLen = static_cast<int>(12 / config.cs);
    config.maxSimplificationError = 1.3f;
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.detailSampleDist = config.cs * 6;
    config.detailSampleMaxError = config.ch;
    rcCalcBounds(geometry.vertices.data(), vertexCount, config.bmin, config.bmax);
    if (!withinBuildBounds(geometry, config.bmin, config.bmax)) return false;
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    if (config.width <= 0 || config.height <= 0) return false;

    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), 0);
    if (!rcCreateHeightfield(&context, *b.solid, config.width, config.height, config.bmin, config.bmax,
                             config.cs, config.ch))
        return false;
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, geometry.vertices.data(), vertexCount,
                            geometry.triangles.data(), triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, geometry.vertices.data(), vertexCount, geometry.triangles.data(),
                              areas.data(), triangleCount, *b.solid, config.walkableClimb))
        return false;
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *b.solid);
    if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *b.solid,
                                   *b.compact) ||
        !rcErodeWalkableArea(&context, config.walkableRadius, *b.compact) ||
        !rcBuildDistanceField(&context, *b.compact) ||
        !rcBuildRegions(&context, *b.compact, 0, config.minRegionArea, config.mergeRegionArea) ||
        !rcBuildContours(&context, *b.compact, config.maxSimplificationError, config.maxEdgeLen,
                         *b.contours) ||
        !rcBuildPolyMesh(&context, *b.contours, config.maxVertsPerPoly, *b.polys) ||
        !rcBuildPolyMeshDetail(&context, *b.polys, *b.compact, config.detailSampleDist,
                               config.detailSampleMaxError, *b.detail))
        return false;
    if (b.polys->npolys == 0) return false;
    for (int i = 0; i < b.polys->npolys; ++i) {
        if (b.polys->areas[i] == RC_WALKABLE_AREA) b.polys->flags[i] = kWalkable;
    }

    const int linkCount = static_cast<int>(links.radii.size());
    const std::vector<unsigned short> linkFlags(static_cast<size_t>(linkCount), kWalkable);
    const std::vector<unsigned char> linkAreas(static_cast<size_t>(linkCount), RC_WALKABLE_AREA);
    std::vector<unsigned int> linkIds(static_cast<size_t>(linkCount));
    for (int i = 0; i < linkCount; ++i) linkIds[static_cast<size_t>(i)] = static_cast<unsigned int>(i + 1);

    dtNavMeshCreateParams params{};
    params.verts = b.polys->verts;
    params.vertCount = b.polys->nverts;
    params.polys = b.polys->polys;
    params.polyAreas = b.polys->areas;
    params.polyFlags = b.polys->flags;
    params.polyCount = b.polys->npolys;
    params.nvp = b.polys->nvp;
    params.detailMeshes = b.detail->meshes;
    params.detailVerts = b.detail->verts;
    params.detailVertsCount = b.detail->nverts;
    params.detailTris = b.detail->tris;
    params.detailTriCount = b.detail->ntris;
    params.offMeshConVerts = links.ends.data();
    params.offMeshConRad = links.radii.data();
    params.offMeshConDir = links.directions.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConUserID = linkIds.data();
    params.offMeshConCount = linkCount;
    params.walkableHeight = kAgentHeight;
    params.walkableRadius = kMeshAgentRadius;
    params.walkableClimb = kAgentClimb;
    rcVcopy(params.bmin, b.polys->bmin);
    rcVcopy(params.bmax, b.polys->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    return dtCreateNavMeshData(&params, data, dataSize);
}

// The mesh over the data, which it owns from then on, and the query and
// crowd over the mesh.
bool makeObjects(unsigned char* data, int dataSize, MeshObjects& objects) {
    objects.mesh = dtAllocNavMesh();
    if (!objects.mesh || dtStatusFailed(objects.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!objects.mesh) dtFree(data);  // once init has run, the mesh owns the data either way
        return false;
    }
    objects.query = dtAllocNavMeshQuery();
    objects.crowd = dtAllocCrowd();
    return objects.query && objects.crowd && dtStatusSucceed(objects.query->init(objects.mesh, 2048)) &&
           objects.crowd->init(kMaxAgents, kMaxAgentRadius, objects.mesh);
}

}  // namespace

bool buildMesh(const MeshGeometry& geometry, const MeshLinks& links, MeshObjects& objects) {
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!buildMeshData(geometry, links, &data, &dataSize)) return false;
    if (makeObjects(data, dataSize, objects)) return true;
    freeMesh(objects);
    return false;
}

void freeMesh(MeshObjects& objects) {
    dtFreeCrowd(objects.crowd);
    dtFreeNavMeshQuery(objects.query);
    dtFreeNavMesh(objects.mesh);
    objects = MeshObjects();
}

}  // namespace veng::navmesh
