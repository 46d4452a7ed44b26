/*
 * Builds frame animations and keeps their frame list, unit delay and loop count. The create
 * functions pass a new object and an initialiser to one helper. Sprite frames are wrapped one by
 * one in addSpriteFrame, while ready animation frames are taken over as a list. Image files and
 * textures end in addSpriteFrame too, so its null check covers them as well.
 */
#include "engine/2d/Animation.h"

#include <new>

#include "engine/director/Director.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

Animation* Animation::create() {
    return autoreleasedIfInitialised(new (std::nothrow) Animation(), [](Animation* a) { return a->init(); });
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    return autoreleasedIfInitialised(new (std::nothrow) Animation(), [&](Animation* a) {
        return a->initWithAnimationFrames(frames, delayPerUnit, loops);
    });
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
    return autoreleasedIfInitialised(new (std::nothrow) Animation(), [&](Animation* a) {
        return a->initWithSpriteFrames(frames, delay, loops);
    });
}

bool Animation::init() { return initWithSpriteFrames(Vector<SpriteFrame*>()); }

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    _frames.clear();
    // Null entries are skipped by addSpriteFrame, so the animation can end up with fewer frames
    // than the list given.
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
    _delayPerUnit = delay;
    _loops = loops;
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                        unsigned int loops) {
    _frames = frames;
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    return true;
}

// The new animation lists the same AnimationFrame objects, so changing a frame's delay units
// through one animation also changes the duration of the other.
Animation* Animation::clone() const {
    Animation* copy = create(_frames, _delayPerUnit, _loops);
    // The restore flag is no parameter of create, so it is carried over separately, and only if a
    // copy was made.
    if (copy) copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    return copy;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    _frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return;
    const Size size = texture->getContentSize();
    addSpriteFrameWithTexture(texture, Rect(0, 0, size.width, size.height));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    // Frames of 1 and 2.5 units give 3.5; at 0.2 seconds per unit getDuration then answers 0.7
    // seconds.
    for (const AnimationFrame* frame : _frames) total += frame->getDelayUnits();
    return total;
}

}  // namespace veng
