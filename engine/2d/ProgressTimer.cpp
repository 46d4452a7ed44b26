/*
 * Builds a progress timer around a sprite, resetting its state before the sprite gives the node
 * its size.
 */
#include "engine/2d/ProgressTimer.h"

#include <algorithm>

namespace veng {

ProgressTimer* ProgressTimer::create(Sprite* sp) {
    auto* timer = new ProgressTimer();
    timer->initWithSprite(sp);
    timer->autorelease();
    return timer;
}

bool ProgressTimer::initWithSprite(Sprite* sp) {
    _percentage = 0.0f;
    _type = Type::RADIAL;
    _midpoint = Vec2(0.5f, 0.5f);
    _barChangeRate = Vec2(1.0f, 1.0f);
    _reverseDirection = false;
    setSprite(sp);
    return true;
}

void ProgressTimer::setPercentage(float percentage) { _percentage = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setSprite(Sprite* sprite) {
    _sprite = sprite;
    // A null sprite drops the old one but leaves the node's content size as it was.
    if (sprite) setContentSize(sprite->getContentSize());
}

}  // namespace veng
