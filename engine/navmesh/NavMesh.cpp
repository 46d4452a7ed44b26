#include "engine/navmesh/NavMesh.h"

#include <cmath>
#include <fstream>
#include <new>
#include <sstream>

#include "engine/base/RefPtr.h"
#include "engine/navmesh/NavMeshAgent.h"
#include "engine/navmesh/NavMeshModule.h"
#include "engine/navmesh/NavMeshObstacle.h"
#include "engine/platform/FileUtils.h"

namespace veng {

namespace {

// The most vertices one face may have: a geometry file with a larger face is
// refused, as one that does not build.
constexpr size_t kMaxFaceVertices = 256;

std::string fileText(const std::string& path) {
    if (path.empty()) return {};
    return FileUtils::getInstance()->getStringFromFile(path);
}

// "v x y z" and "f a b c ..." lines; faces with a vertex number out of
// range are skipped. False, unread, for a face beyond the bound.
bool readGeometry(const std::string& text, navmesh::MeshGeometry& g) {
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
            if (face.size() > kMaxFaceVertices) return false;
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
    return true;
}

// "l sx sy sz ex ey ez [radius] [bidirectional]" lines.
navmesh::MeshLinks readLinks(const std::string& text) {
    navmesh::MeshLinks links;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        float p[6];
        if (kind != "l" || !(words >> p[0] >> p[1] >> p[2] >> p[3] >> p[4] >> p[5])) continue;
        float radius = navmesh::kMeshAgentRadius;
        int bidirectional = 1;
        words >> radius >> bidirectional;
        links.ends.insert(links.ends.end(), p, p + 6);
        links.radii.push_back(std::isfinite(radius) && radius > 0 ? radius : navmesh::kMeshAgentRadius);
        links.directions.push_back(bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
    }
    return links;
}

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
    // Only a mesh that was built holds anything, and only once the module loaded.
    if (!_navMesh) return;
    navmesh::MeshObjects objects{_navMesh, _query, _crowd};
    navmesh::recast().freeMesh(objects);
}

bool NavMesh::build(const std::string& geometryPath, const std::string& linksPath) {
    navmesh::MeshGeometry geometry;
    const bool read = readGeometry(fileText(geometryPath), geometry);
    const navmesh::MeshLinks links = readLinks(fileText(linksPath));
    if (!read || geometry.triangles.empty()) return false;
    navmesh::MeshObjects objects;
    if (!navmesh::loadRecastModule() || !navmesh::recast().buildMesh(geometry, links, objects)) return false;
    _navMesh = objects.mesh;
    _query = objects.query;
    _crowd = objects.crowd;
    return true;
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
    // A callback may let go of the mesh, or remove agents or obstacles:
    // the mesh is held and the lists copied.
    const RefPtr<NavMesh> hold(this);
    const Vector<NavMeshObstacle*> obstacles = _obstacles;
    for (NavMeshObstacle* obstacle : obstacles.data()) {
        if (static_cast<int>(obstacle->getSyncFlag()) & static_cast<int>(NavMeshAgentSyncFlag::NODE_TO_AGENT))
            obstacle->syncToObstacle();
    }
    const Vector<NavMeshAgent*> agents = _agents;
    for (NavMeshAgent* agent : agents.data()) agent->preUpdate();
    navmesh::recast().updateCrowd(_crowd, dt);
    for (NavMeshAgent* agent : agents.data()) agent->postUpdate();
}

void NavMesh::debugDraw(Renderer* /*renderer*/) {}

}  // namespace veng
