/*
 * Makes sprites whose only loading test is that the model file exists. createAsync queues a call
 * to the same create functions on the Director's scheduler, so both ways share one loading path
 * through initWithFile. The texture, material and cull-face setters hand their arguments to
 * noteCall and change nothing in the sprite, and the mesh, material and attachment getters give
 * null. Sprite3DCache holds no data, so its removals have nothing to drop.
 */
#include "engine/3d/Sprite3D.h"

#include "engine/3d/Mesh.h"
#include "engine/3d/Skeleton3D.h"
#include "engine/base/CallObserver.h"
#include "engine/director/Director.h"
#include "engine/base/PlainObjects.h"
#include "engine/base/PlainSingleton.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Texture2D.h"

namespace veng {

AttachNode* AttachNode::create(Bone3D* attachBone) {
    noteCall("AttachNode::create", attachBone);
    auto* node = new AttachNode();
    node->_attachBone = attachBone;
    node->autorelease();
    return node;
}

// A destructor's body runs before the members are destroyed, so _aabb still exists while it is
// reported.
Sprite3D::~Sprite3D() { reportPlainObjectGone(&_aabb); }

Sprite3D* Sprite3D::create() {
    noteCall("Sprite3D::create");
    return autoreleasedIfInitialised(new Sprite3D(), [](Sprite3D* s) { return s->init(); });
}

Sprite3D* Sprite3D::create(const std::string& modelPath) {
    noteCall("Sprite3D::create", modelPath);
    return autoreleasedIfInitialised(new Sprite3D(), [&](Sprite3D* s) { return s->initWithFile(modelPath); });
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath) {
    noteCall("Sprite3D::create", modelPath, texturePath);
    // A model that does not load skips the texture and is passed on as null.
    Sprite3D* sprite = create(modelPath);
    if (sprite) sprite->setTexture(texturePath);
    return sprite;
}

void Sprite3D::createAsync(const std::string& modelPath,
                           const std::function<void(Sprite3D*, void*)>& callback, void* callbackparam) {
    createAsync(modelPath, "", callback, callbackparam);
}

void Sprite3D::createAsync(const std::string& modelPath, const std::string& texturePath,
                           const std::function<void(Sprite3D*, void*)>& callback, void* callbackparam) {
    noteCall("Sprite3D::createAsync", modelPath, texturePath, callback);
    // The function runs after createAsync has returned, so the strings and the callback are
    // captured by copy. callbackparam is copied as a bare pointer: what it points to must live
    // until the callback runs.
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [modelPath, texturePath, callback, callbackparam]() {
            Sprite3D* sprite = texturePath.empty() ? create(modelPath) : create(modelPath, texturePath);
            // The sprite is autoreleased, so a callback that wants to keep it must retain it or
            // give it a parent.
            if (callback) callback(sprite, callbackparam);
        });
}

bool Sprite3D::initWithFile(const std::string& path) {
    // Tested before any member changes, so a failed call leaves the earlier path and skeleton as
    // they were.
    if (path.empty() || !FileUtils::getInstance()->isFileExist(path)) return false;
    _modelPath = path;
    // adopt takes over the reference that new gives; assigning the raw pointer would retain once
    // more and leave a count nobody releases.
    _skeleton = RefPtr<Skeleton3D>::adopt(new Skeleton3D());
    return init();
}

void Sprite3D::setTexture(Texture2D* texture) { noteCall("Sprite3D::setTexture", texture); }

void Sprite3D::setTexture(const std::string& texFile) { noteCall("Sprite3D::setTexture", texFile); }

void Sprite3D::setMaterial(Material* material) { noteCall("Sprite3D::setMaterial", material); }

// The mesh count is 0, so no meshIndex is valid, and none is rejected either.
void Sprite3D::setMaterial(Material* material, int meshIndex) {
    noteCall("Sprite3D::setMaterial", material, meshIndex);
}

Material* Sprite3D::getMaterial(int meshIndex) const {
    noteCall("Sprite3D::getMaterial", meshIndex);
    return nullptr;
}

Mesh* Sprite3D::getMeshByIndex(int index) const {
    noteCall("Sprite3D::getMeshByIndex", index);
    return nullptr;
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
    noteCall("Sprite3D::getMeshByName", name);
    return nullptr;
}

AttachNode* Sprite3D::getAttachNode(const std::string& boneName) {
    noteCall("Sprite3D::getAttachNode", boneName);
    return nullptr;
}

void Sprite3D::removeAttachNode(const std::string& boneName) {
    noteCall("Sprite3D::removeAttachNode", boneName);
}

void Sprite3D::removeAllAttachNode() { noteCall("Sprite3D::removeAllAttachNode"); }

void Sprite3D::setCullFaceEnabled(bool enable) { noteCall("Sprite3D::setCullFaceEnabled", enable); }

void Sprite3D::setCullFace(unsigned int cullFace) { noteCall("Sprite3D::setCullFace", cullFace); }

Sprite3DCache* Sprite3DCache::getInstance() { return PlainSingleton<Sprite3DCache>::get(); }

void Sprite3DCache::destroyInstance() { PlainSingleton<Sprite3DCache>::destroy(); }

void Sprite3DCache::removeSprite3DData(const std::string& key) {
    noteCall("Sprite3DCache::removeSprite3DData", key);
}

void Sprite3DCache::removeAllSprite3DData() { noteCall("Sprite3DCache::removeAllSprite3DData"); }

}  // namespace veng
