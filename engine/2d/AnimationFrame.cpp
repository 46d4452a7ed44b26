/*
 * Makes animation frames from a sprite frame, a length in delay units and a user information map,
 * with create and clone sharing one initialiser.
 */
#include "engine/2d/AnimationFrame.h"

#include <new>

namespace veng {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    return autoreleasedIfInitialised(new (std::nothrow) AnimationFrame(), [&](AnimationFrame* f) {
        return f->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    });
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits,
                                         const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

// The sprite frame is shared, but the map is assigned into the new frame, so entries added there
// later stay out of this one.
AnimationFrame* AnimationFrame::clone() const { return create(_spriteFrame, _delayUnits, _userInfo); }

}  // namespace veng
