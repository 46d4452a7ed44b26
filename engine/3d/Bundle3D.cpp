#include "engine/3d/Bundle3D.h"

#include <unordered_set>

#include "engine/base/CallObserver.h"
#include "engine/base/PlainObjects.h"
#include "engine/platform/FileUtils.h"

namespace veng {

namespace {

// The bundles createBundle made and destroyBundle has not: the engine's, so
// it keeps them reachable until they are destroyed (never freed itself).
std::unordered_set<Bundle3D*>& engineBundles() {
    static auto* bundles = new std::unordered_set<Bundle3D*>();
    return *bundles;
}

}  // namespace

// Noted, so tests can tell a bundle is destroyed exactly once.
Bundle3D::~Bundle3D() { noteCall("Bundle3D::~Bundle3D"); }

Bundle3D* Bundle3D::createBundle() {
    auto* bundle = new Bundle3D();
    engineBundles().insert(bundle);
    return bundle;
}

void Bundle3D::destroyBundle(Bundle3D* bundle) {
    noteCall("Bundle3D::destroyBundle", bundle);
    if (bundle && engineBundles().erase(bundle) == 1) deletePlainObject(bundle);
}

std::vector<Vec3> Bundle3D::getTrianglesList(const std::string& path) {
    noteCall("Bundle3D::getTrianglesList", path);
    return {};
}

bool Bundle3D::load(const std::string& path) {
    noteCall("Bundle3D::load", path);
    if (path.empty() || !FileUtils::getInstance()->isFileExist(path)) return false;
    _path = path;
    return true;
}

void Bundle3D::clear() { _path.clear(); }

bool Bundle3D::loadSkinData(const std::string&, SkinData*) { return false; }
bool Bundle3D::loadMaterials(MaterialDatas&) { return false; }
bool Bundle3D::loadNodes(NodeDatas&) { return false; }
bool Bundle3D::loadAnimationData(const std::string&, Animation3DData*) { return false; }

}  // namespace veng
