#include "engine/2d/Animation.h"

namespace veng {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

}  // namespace veng
