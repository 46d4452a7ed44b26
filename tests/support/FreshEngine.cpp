#include "tests/support/FreshEngine.h"

#include <cstdlib>

#include "engine/2d/AnimationCache.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/3d/Sprite3D.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/base/ScriptSupport.h"
#include "engine/builder/NodeLoaderLibrary.h"
#include "engine/deprecated/NotificationCenter.h"
#include "engine/director/Director.h"
#include "engine/platform/CPackgeMgr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/studio/CSLoader.h"
#include "engine/studio/ObjectFactory.h"
#include "engine/studio/action/ActionManagerEx.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/reader/EditorReaders.h"
#include "engine/studio/timeline/ActionTimelineCache.h"
#include "script/LuaEngine.h"

namespace test_support {

void drainPool() { veng::PoolManager::getInstance()->getCurrentPool()->clear(); }

void endScriptHost() { LuaEngine::destroyInstance(); }

void endEngine() {
    // A script engine of the case's own (a fixture's member) has ended with
    // the case: nothing below may report to it.
    auto* manager = veng::ScriptEngineManager::getInstance();
    if (manager->hasScriptEngine() && manager->getScriptEngine() != LuaEngine::existingInstance())
        manager->removeScriptEngine();
    // The sound engines unschedule themselves from the director's scheduler,
    // and the shader programs go while the view's context is there.
    veng::experimental::AudioEngine::end();
    veng::SimpleAudioEngine::end();
    veng::GLProgramCache::destroyInstance();
    veng::Director::destroyInstance();
    drainPool();
    endScriptHost();
    drainPool();
    veng::SpriteFrameCache::destroyInstance();
    veng::AnimationCache::destroyInstance();
    veng::Sprite3DCache::destroyInstance();
    veng::__NotificationCenter::destroyInstance();
    veng::NodeLoaderLibrary::destroyInstance();
    veng::ArmatureDataManager::destroyInstance();
    veng::GUIReader::destroyInstance();
    veng::SceneReader::destroyInstance();
    veng::ActionTimelineCache::destroyInstance();
    veng::ActionManagerEx::destroyInstance();
    veng::CSLoader::destroyInstance();
    veng::ObjectFactory::destroyInstance();
    veng::CPackgeMgr::DestroyInstance();
    veng::UserDefault::destroyInstance();
    drainPool();
    // Whatever the services above asked of the director on their way out.
    veng::Director::destroyInstance();
    veng::FileUtils::destroyInstance();
}

void useWorkDirectory(const std::string& dir) {
    ::setenv("VELTRINE_WORKDIR", dir.c_str(), 1);
    veng::FileUtils::destroyInstance();
}

}  // namespace test_support
