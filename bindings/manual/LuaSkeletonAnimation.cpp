/*
 * Turns two file names that may be null into a skeleton owned by the autorelease pool, and
 * releases its Lua handlers at destruction.
 */
#include "bindings/manual/LuaSkeletonAnimation.h"

#include <new>
#include <string>

#include "runtime/LuaRuntime.h"
#include "script/ScriptHandlerMgr.h"

LuaSkeletonAnimation::LuaSkeletonAnimation(const char* dataFile, const char* atlasFile, float scale)
    : spine::SkeletonAnimation(std::string(dataFile ? dataFile : ""), std::string(atlasFile ? atlasFile : ""),
                               scale) {}

LuaSkeletonAnimation::~LuaSkeletonAnimation() {
    // Runs before the base destructor, so the skeleton is still whole while its handlers are
    // dropped.
    LuaRuntime::dropObjectHandlers(static_cast<spine::SkeletonAnimation*>(this));
}

LuaSkeletonAnimation* LuaSkeletonAnimation::createWithFile(const char* dataFile, const char* atlasFile,
                                                           float scale) {
    auto* skeleton = new (std::nothrow) LuaSkeletonAnimation(dataFile, atlasFile, scale);
    if (skeleton) skeleton->autorelease();
    return skeleton;
}
