// One frame of a frame animation: the sprite frame shown, how long it is
// shown in delay units of its animation, and free user information.
#pragma once

#include "engine/2d/SpriteFrame.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/RefPtr.h"

namespace veng {

class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    AnimationFrame() = default;

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);
    // A new frame showing the same sprite frame.
    AnimationFrame* clone() const;

    // The frame holds a reference to its sprite frame.
    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame) { _spriteFrame = frame; }
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

private:
    RefPtr<SpriteFrame> _spriteFrame;
    float _delayUnits = 0;
    ValueMap _userInfo;
};

}  // namespace veng
