// The process's animations by name.
//
// The files and dictionaries that describe animations have no reader in this
// engine: loading from either is only noted in the call recorder and adds
// nothing. Animations added one by one are kept as usual.
#pragma once

#include <string>

#include "engine/2d/Animation.h"
#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace veng {

class AnimationCache : public Ref {
public:
    // The one process-wide cache; destroyInstance releases it, and the next
    // getInstance makes a fresh one.
    static AnimationCache* getInstance();
    static void destroyInstance();

    AnimationCache() = default;

    // Empties the cache.
    bool init();

    // The cache holds a reference to each animation; a name already present
    // gets the new animation, a null animation removes the name.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    // Null for an unknown name.
    Animation* getAnimation(const std::string& name) const;

    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);
    void addAnimationsWithFile(const std::string& plist);

private:
    Map<std::string, Animation*> _animations;
};

}  // namespace veng
