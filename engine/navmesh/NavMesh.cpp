#include "engine/navmesh/NavMesh.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <fstream>
#include <new>
#include <sstream>

#include "engine/navmesh/NavMeshAgent.h"
#include "engine/navmesh/NavMeshObstacle.h"
#include "engine/platform/FileUtils.h"

namespace veng {

namespace {

// The agents a mesh's crowd steers at most, and the largest radius it plans for.
constexpr int kMaxAgents = 128;
constexpr float kMaxAgentRadius = 2.0f;

// Recast's build settings, in world units: fine enough for a few agents of
// the default size on a small scene.
constexpr float kCellSize = 0.3f;
constexpr float kCellHeight = 0.2f;
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentRadius = 0.6f;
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
constexpr size_t kMaxFaceVertices = 256;

struct Geometry {
    std::vector<float> vertices;
    std::vector<int> triangles;
    bool oversized = false;  // a face beyond the bound: refused unread
};

struct Links {
    std::vector<float> ends;  // start and end, 6 floats per link
    std::vector<float> radii;
    std::vector<unsigned char> directions;
};

std::string fileText(const std::string& path) {
    if (path.empty()) return {};
    return FileUtils::getInstance()->getStringFromFile(path);
}

// "v x y z" and "f a b c ..." lines; faces with a vertex number out of
// range are skipped.
Geometry readGeometry(const std::string& text) {
    Geometry g;
    std::istringstream lines(text);
    std::string line;
    std::vector<std::vector<int>> faces;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            float x = 0, y = 0, z = 0;
            if (words >> x >> y >> z) g.vertices.insert(g.vertices.end(), {x, y, z});
        } else if (kind == "f") {
            std::vector<int> face;
            int index = 0;
            while (words >> index && face.size() <= kMaxFaceVertices) face.push_back(index - 1);
            if (face.size() > kMaxFaceVertices) {
                g.oversized = true;
                return g;
            }
            faces.push_back(face);
        }
    }
    const int count = static_cast<int>(g.vertices.size() / 3);
    for (const auto& face : faces) {
        bool valid = face.size() >= 3;
        for (int index : face) valid = valid && index >= 0 && index < count;
        if (!valid) continue;
        for (size_t i = 1; i + 1 < face.size(); ++i)
            g.triangles.insert(g.triangles.end(), {face[0], face[i], face[i + 1]});
    }
    return g;
}

// Whether the geometry stays within what the builder is given to do, over
// the bounds Recast computed.
bool withinBuildBounds(const Geometry& g, const float* bmin, const float* bmax) {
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

// "l sx sy sz ex ey ez [radius] [bidirectional]" lines.
Links readLinks(const std::string& text) {
    Links links;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        float p[6];
        if (kind != "l" || !(words >> p[0] >> p[1] >> p[2] >> p[3] >> p[4] >> p[5])) continue;
        float radius = kAgentRadius;
        int bidirectional = 1;
        words >> radius >> bidirectional;
        links.ends.insert(links.ends.end(), p, p + 6);
        links.radii.push_back(std::isfinite(radius) && radius > 0 ? radius : kAgentRadius);
        links.directions.push_back(bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
    }
    return links;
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

}  // namespace

NavMesh* NavMesh::create(const std::string& navFilePath, const std::string& geomFilePath) {
    auto* mesh = new (std::nothrow) NavMesh();
    if (!mesh) return nullptr;
    if (!mesh->build(navFilePath, geomFilePath)) {
        delete mesh;
        return nullptr;
    }
    mesh->autorelease();
    return mesh;
}

NavMesh::NavMesh() = default;

NavMesh::~NavMesh() {
    for (NavMeshAgent* agent : _agents.data()) agent->removeFromCrowd();
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_navMesh);
}

bool NavMesh::build(const std::string& geometryPath, const std::string& linksPath) {
    const Geometry geometry = readGeometry(fileText(geometryPath));
    const Links links = readLinks(fileText(linksPath));
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
    if (triangleCount == 0 || geometry.oversized) return false;

    rcContext context(false);
    RecastBuild b;
    if (!b.allocated()) return false;
    rcConfig config{};
    config.cs = kCellSize;
    config.ch = kCellHeight;
    config.walkableSlopeAngle = kSlopeDegrees;
    config.walkableHeight = static_cast<int>(std::ceil(kAgentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(kAgentClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(kAgentRadius / config.cs));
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
    params.walkableRadius = kAgentRadius;
    params.walkableClimb = kAgentClimb;
    rcVcopy(params.bmin, b.polys->bmin);
    rcVcopy(params.bmax, b.polys->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return false;
    _navMesh = dtAllocNavMesh();
    if (!_navMesh || dtStatusFailed(_navMesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!_navMesh) dtFree(data);  // once init has run, the mesh owns the data either way
        return false;
    }
    _query = dtAllocNavMeshQuery();
    _crowd = dtAllocCrowd();
    return _query && _crowd && dtStatusSucceed(_query->init(_navMesh, 2048)) &&
           _crowd->init(kMaxAgents, kMaxAgentRadius, _navMesh);
}

void NavMesh::addNavMeshAgent(NavMeshAgent* agent) {
    if (!agent || _agents.contains(agent)) return;
    _agents.pushBack(agent);
    agent->addTo(this, _crowd);
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent) {
    if (!agent || !_agents.contains(agent)) return;
    agent->removeFromCrowd();
    _agents.eraseObject(agent);
}

void NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle) {
    if (obstacle && !_obstacles.contains(obstacle)) _obstacles.pushBack(obstacle);
}

void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle) { _obstacles.eraseObject(obstacle); }

void NavMesh::update(float dt) {
    if (!_crowd || !(dt > 0) || !std::isfinite(dt)) return;
    // A callback may remove agents or obstacles: work on copies.
    const Vector<NavMeshObstacle*> obstacles = _obstacles;
    for (NavMeshObstacle* obstacle : obstacles.data()) {
        if (static_cast<int>(obstacle->getSyncFlag()) & static_cast<int>(NavMeshAgentSyncFlag::NODE_TO_AGENT))
            obstacle->syncToObstacle();
    }
    const Vector<NavMeshAgent*> agents = _agents;
    for (NavMeshAgent* agent : agents.data()) agent->preUpdate();
    _crowd->update(dt, nullptr);
    for (NavMeshAgent* agent : agents.data()) agent->postUpdate();
}

void NavMesh::debugDraw(Renderer* /*renderer*/) {}

}  // namespace veng
