/*
 * Keeps animations in a single map by name, to which adding, removal and lookup pass straight
 * through. The two bulk loaders leave that map untouched, so a name from a plist is found only if
 * its animation was also added singly.
 */
#include "engine/2d/AnimationCache.h"

#include "engine/base/CallObserver.h"
#include "engine/base/RefSingleton.h"

namespace veng {

AnimationCache* AnimationCache::getInstance() { return RefSingleton<AnimationCache>::get(); }

void AnimationCache::destroyInstance() { RefSingleton<AnimationCache>::destroy(); }

bool AnimationCache::init() {
    _animations.clear();
    return true;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) { _animations.erase(name); }

// The caller gets no reference of its own, so it must retain an animation it wants to keep beyond
// its removal from the cache.
Animation* AnimationCache::getAnimation(const std::string& name) const { return _animations.at(name); }

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist) {
    noteCall("AnimationCache::addAnimationsWithDictionary", dictionary, plist);
}

void AnimationCache::addAnimationsWithFile(const std::string& plist) {
    noteCall("AnimationCache::addAnimationsWithFile", plist);
}

}  // namespace veng
