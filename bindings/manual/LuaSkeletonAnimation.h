// The skeleton animation that scripts make with sp.SkeletonAnimation:create.
// Its listeners call Lua functions filed under it with the skeleton handler
// kinds; when it goes, it releases every function filed under it before the
// skeleton is torn down.
#pragma once

#include "engine/spine/SkeletonAnimation.h"

class LuaSkeletonAnimation : public spine::SkeletonAnimation {
public:
    LuaSkeletonAnimation(const char* dataFile, const char* atlasFile, float scale);
    ~LuaSkeletonAnimation() override;

    // Autoreleased; null only when there is no memory. A file that does not
    // load gives a skeleton without data (logged), as the constructor does.
    static LuaSkeletonAnimation* createWithFile(const char* dataFile, const char* atlasFile, float scale);
};
