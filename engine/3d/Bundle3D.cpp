#include "engine/3d/Bundle3D.h"

#include "engine/base/PlainObjects.h"
#include "engine/platform/FileUtils.h"
#include "engine/testing/CallRecorder.h"

namespace veng {

// Noted, so tests can tell a bundle is destroyed exactly once.
Bundle3D::~Bundle3D() { CallRecorder::record("Bundle3D::~Bundle3D"); }

Bundle3D* Bundle3D::createBundle() {
    auto* bundle = new Bundle3D();
    bundle->_fromCreateBundle = true;
    return bundle;
}

void Bundle3D::destroyBundle(Bundle3D* bundle) {
    CallRecorder::record("Bundle3D::destroyBundle", bundle);
    if (bundle && bundle->_fromCreateBundle) deletePlainObject(bundle);
}

std::vector<Vec3> Bundle3D::getTrianglesList(const std::string& path) {
    CallRecorder::record("Bundle3D::getTrianglesList", path);
    return {};
}

bool Bundle3D::load(const std::string& path) {
    CallRecorder::record("Bundle3D::load", path);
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
