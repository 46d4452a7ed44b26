// Building the navigation mesh inside the Recast module: the geometry
// rasterized and simplified into polygons with Recast, made a Detour mesh,
// with a query and a crowd over it.
#pragma once

#include "engine/navmesh/NavMeshModule.h"

namespace veng::navmesh {

bool buildMesh(const MeshGeometry& geometry, const MeshLinks& links, MeshObjects& objects);
void freeMesh(MeshObjects& objects);

}  // namespace veng::navmesh
