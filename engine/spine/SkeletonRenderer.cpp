/*
 * Holds a skeleton's data and skin and replaces both on each load. `initWithFile` announces the
 * change, empties the skeleton, then checks the atlas and reads the data, so a failure at either
 * step leaves no data. The factory relies on that: it takes null data as a failed load and deletes
 * the object.
 */
#include "engine/spine/SkeletonRenderer.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace spine {

SkeletonRenderer::SkeletonRenderer() = default;

SkeletonRenderer::SkeletonRenderer(const std::string& dataFile, const std::string& atlasFile, float scale) {
    initWithFile(dataFile, atlasFile, scale);
}

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& dataFile, const std::string& atlasFile,
                                                   float scale) {
    auto* renderer = new (std::nothrow) SkeletonRenderer(dataFile, atlasFile, scale);
    if (!renderer) return nullptr;
    if (!renderer->getData()) {
        delete renderer;
        return nullptr;
    }
    renderer->autorelease();
    return renderer;
}

void SkeletonRenderer::initWithFile(const std::string& dataFile, const std::string& atlasFile, float scale) {
    dataWillChange();
    // Resetting the whole skeleton also takes off the skin, whose name might not exist in the new
    // data.
    _skeleton = Skeleton();
    _scale = scale;
    if (atlasFile.empty() || !veng::FileUtils::getInstance()->isFileExist(atlasFile)) {
        veng::log("Spine: no atlas file %s", atlasFile.c_str());
        return;
    }
    std::string error;
    _skeleton.data = SkeletonData::readJsonFile(dataFile, &error);
    if (!_skeleton.data) veng::log("Spine: %s", error.c_str());
}

bool SkeletonRenderer::setSkin(const std::string& skinName) {
    if (skinName.empty()) {
        _skeleton.skin.clear();
        return true;
    }
    if (!_skeleton.data || !_skeleton.data->hasSkin(skinName)) return false;
    _skeleton.skin = skinName;
    return true;
}

bool SkeletonRenderer::setSkin(const char* skinName) {
    // Building a `std::string` from a null pointer is undefined, so null becomes the empty name
    // here.
    return setSkin(std::string(skinName ? skinName : ""));
}

}  // namespace spine
