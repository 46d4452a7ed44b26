#include "engine/3d/Sprite3D.h"

#include "engine/3d/Mesh.h"
#include "engine/3d/Skeleton3D.h"
#include "engine/director/Director.h"
#include "engine/base/PlainObjects.h"
#include "engine/base/PlainSingleton.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Texture2D.h"
#include "engine/testing/CallRecorder.h"

namespace veng {

AttachNode* AttachNode::create(Bone3D* attachBone) {
    CallRecorder::record("AttachNode::create", attachBone);
    auto* node = new AttachNode();
    node->_attachBone = attachBone;
    node->autorelease();
    return node;
}

Sprite3D::~Sprite3D() {
    reportPlainObjectGone(&_aabb);
    safeRelease(_skeleton);
}

Sprite3D* Sprite3D::create() {
    CallRecorder::record("Sprite3D::create");
    return autoreleasedIfInitialised(new Sprite3D(), [](Sprite3D* s) { return s->init(); });
}

Sprite3D* Sprite3D::create(const std::string& modelPath) {
    CallRecorder::record("Sprite3D::create", modelPath);
    return autoreleasedIfInitialised(new Sprite3D(), [&](Sprite3D* s) { return s->initWithFile(modelPath); });
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath) {
    CallRecorder::record("Sprite3D::create", modelPath, texturePath);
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
    CallRecorder::record("Sprite3D::createAsync", modelPath, texturePath, callback);
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [modelPath, texturePath, callback, callbackparam]() {
            Sprite3D* sprite = texturePath.empty() ? create(modelPath) : create(modelPath, texturePath);
            if (callback) callback(sprite, callbackparam);
        });
}

bool Sprite3D::initWithFile(const std::string& path) {
    if (path.empty() || !FileUtils::getInstance()->isFileExist(path)) return false;
    _modelPath = path;
    setRetained(_skeleton, new Skeleton3D());
    _skeleton->release();
    return init();
}

void Sprite3D::setTexture(Texture2D* texture) { CallRecorder::record("Sprite3D::setTexture", texture); }

void Sprite3D::setTexture(const std::string& texFile) {
    CallRecorder::record("Sprite3D::setTexture", texFile);
}

void Sprite3D::setMaterial(Material* material) { CallRecorder::record("Sprite3D::setMaterial", material); }

void Sprite3D::setMaterial(Material* material, int meshIndex) {
    CallRecorder::record("Sprite3D::setMaterial", material, meshIndex);
}

Material* Sprite3D::getMaterial(int meshIndex) const {
    CallRecorder::record("Sprite3D::getMaterial", meshIndex);
    return nullptr;
}

Mesh* Sprite3D::getMeshByIndex(int index) const {
    CallRecorder::record("Sprite3D::getMeshByIndex", index);
    return nullptr;
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
    CallRecorder::record("Sprite3D::getMeshByName", name);
    return nullptr;
}

AttachNode* Sprite3D::getAttachNode(const std::string& boneName) {
    CallRecorder::record("Sprite3D::getAttachNode", boneName);
    return nullptr;
}

void Sprite3D::removeAttachNode(const std::string& boneName) {
    CallRecorder::record("Sprite3D::removeAttachNode", boneName);
}

void Sprite3D::removeAllAttachNode() { CallRecorder::record("Sprite3D::removeAllAttachNode"); }

void Sprite3D::setCullFaceEnabled(bool enable) {
    CallRecorder::record("Sprite3D::setCullFaceEnabled", enable);
}

void Sprite3D::setCullFace(unsigned int cullFace) { CallRecorder::record("Sprite3D::setCullFace", cullFace); }

Sprite3DCache* Sprite3DCache::getInstance() { return PlainSingleton<Sprite3DCache>::get(); }

void Sprite3DCache::destroyInstance() { PlainSingleton<Sprite3DCache>::destroy(); }

void Sprite3DCache::removeSprite3DData(const std::string& key) {
    CallRecorder::record("Sprite3DCache::removeSprite3DData", key);
}

void Sprite3DCache::removeAllSprite3DData() { CallRecorder::record("Sprite3DCache::removeAllSprite3DData"); }

}  // namespace veng
