// A frame animation: its frames in order, the seconds of one delay unit, how
// many times it runs and whether the sprite gets its original frame back at
// the end. One run lasts the frames' delay units together times the delay
// per unit; an Animate action plays it for that long, once per loop.
#pragma once

#include <string>

#include "engine/2d/AnimationFrame.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/math/Geometry.h"
#include "engine/renderer/Texture2D.h"

namespace veng {

class Animation : public Ref {
public:
    // An empty animation: no frames, a delay of 0, one loop.
    static Animation* create();
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned int loops = 1);
    // Each sprite frame becomes a frame of one delay unit.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned int loops = 1);

    Animation() = default;

    bool init();
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f, unsigned int loops = 1);
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                 unsigned int loops);
    // A new animation with the same frames, timing and flags.
    Animation* clone() const;

    // Appends a frame of one delay unit; a null sprite frame adds nothing.
    void addSpriteFrame(SpriteFrame* frame);
    // The whole texture of the image file (nothing when it cannot be read).
    void addSpriteFrameWithFile(const std::string& filename);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    void setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }
    // The sum of the frames' delay units, so a frame's units changed after it
    // was added still count.
    float getTotalDelayUnits() const;
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    // Seconds of one run.
    float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

private:
    Vector<AnimationFrame*> _frames;
    float _delayPerUnit = 0;
    unsigned int _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace veng
