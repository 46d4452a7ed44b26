/*
 * Keeps one lazily made manager whose three maps file armature, animation and texture records by
 * id, beside a set of config paths counted as loaded. Nothing here opens a file: loading a path
 * enters it in the set, so the records come only from the add calls. The asynchronous loads also
 * queue two progress reports through the director's scheduler. The path passed along with a record
 * goes to the call observer and isn't stored, so records and files are added and removed
 * independently.
 */
#include "engine/studio/armature/ArmatureDataManager.h"

#include "engine/base/CallObserver.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"

namespace veng {

namespace {

// Owns the reference that new gives the manager, until destroyInstance releases it.
ArmatureDataManager* s_instance = nullptr;

// Reports `progress` to the target on the next frame, and goes on by halves
// until the last report, 1. The target is held until then, or until the
// report is dropped unrun (the scheduler cleared).
void reportProgressLater(RefPtr<Ref> target, ProgressMethod selector, float progress) {
    Director::getInstance()->getScheduler()->performFunctionInEngineThread(
        [target = std::move(target), selector, progress] {
            (target.get()->*selector)(progress);
            // The next report is queued only after this one has run, so the two never share a
            // call. Started at 0.5, the first run reports 0.5 and queues 1; the second reports 1
            // and, as 1 < 1 is false, queues nothing, which lets the target go.
            if (progress < 1) reportProgressLater(target, selector, 1);
        });
}

}  // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!s_instance) {
        s_instance = new ArmatureDataManager();
        s_instance->init();
    }
    return s_instance;
}

void ArmatureDataManager::destroyInstance() {
    ArmatureDataManager* instance = s_instance;
    // Cleared before the release, so a manager that others still hold lives on detached and the
    // next getInstance makes a fresh one with empty maps.
    s_instance = nullptr;
    safeRelease(instance);
}

ArmatureDataManager::~ArmatureDataManager() {
    // The comparison matters when a detached manager dies late: by then the pointer may name its
    // successor, which must stay in place.
    if (s_instance == this) s_instance = nullptr;
}

bool ArmatureDataManager::init() { return true; }

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* armatureData,
                                          const std::string& configFilePath) {
    noteCall("ArmatureDataManager::addArmatureData", id, armatureData, configFilePath);
    _armatureDatas.insert(id, armatureData);
}

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* animationData,
                                           const std::string& configFilePath) {
    noteCall("ArmatureDataManager::addAnimationData", id, animationData, configFilePath);
    _animationDatas.insert(id, animationData);
}

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* textureData,
                                         const std::string& configFilePath) {
    noteCall("ArmatureDataManager::addTextureData", id, textureData, configFilePath);
    _textureDatas.insert(id, textureData);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    noteCall("ArmatureDataManager::addArmatureFileInfo", configFilePath);
    // A set holds a path once, so adding it twice still takes a single removal to unload it.
    _files.insert(configFilePath);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath) {
    noteCall("ArmatureDataManager::addArmatureFileInfo", imagePath, plistPath, configFilePath);
    // The config path alone identifies the load; the image and plist paths are only noted.
    _files.insert(configFilePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath, Ref* target,
                                                   ProgressMethod selector) {
    noteCall("ArmatureDataManager::addArmatureFileInfoAsync", configFilePath, target);
    // The path counts as loaded at once, before the first progress report and even when no report
    // is wanted.
    _files.insert(configFilePath);
    if (!target || !selector) return;
    reportProgressLater(RefPtr<Ref>(target), selector, 0.5f);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                                   const std::string& configFilePath, Ref* target,
                                                   ProgressMethod selector) {
    noteCall("ArmatureDataManager::addArmatureFileInfoAsync", imagePath, plistPath, configFilePath, target);
    _files.insert(configFilePath);
    if (!target || !selector) return;
    reportProgressLater(RefPtr<Ref>(target), selector, 0.5f);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    noteCall("ArmatureDataManager::removeArmatureFileInfo", configFilePath);
    // Takes away the path alone: records stay in their maps until removed by id. An unknown path
    // changes nothing.
    _files.erase(configFilePath);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath) {
    noteCall("ArmatureDataManager::addSpriteFrameFromFile", plistPath, imagePath, configFilePath);
}

}  // namespace veng
