// A node that leaves a fading streak behind it as it moves. The stand-in
// draws nothing and keeps no trail: it keeps the fade time, the minimum
// segment, the stroke, the colour, the texture and the flags.
#pragma once

#include <string>

#include "engine/2d/Node.h"
#include "engine/renderer/Texture2D.h"
#include "engine/base/RefPtr.h"

namespace veng {

class MotionStreak : public Node {
public:
    // A null texture gives a streak without one.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                Texture2D* texture);
    // The texture file is loaded through the director's texture cache; a
    // file that cannot be read leaves the streak without a texture.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& path);

    MotionStreak() = default;

    virtual bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                              Texture2D* texture);
    virtual bool initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                              const std::string& path);

    // Tints the streak (the node colour).
    void tintWithColor(const Color3B& colors) { setColor(colors); }
    // Forgets the trail; the stand-in keeps none.
    void reset() {}

    float getFadeTime() const { return _fadeTime; }
    float getMinSegment() const { return _minSegment; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture) { _texture = texture; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    float getStroke() const { return _stroke; }
    void setStroke(float stroke) { _stroke = stroke; }
    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool fastMode) { _fastMode = fastMode; }
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool initialized) { _startingPositionInitialized = initialized; }

private:
    // Both forms end here; each notes its own call in the call recorder
    // first, so tests can tell which one a script reached.
    bool initStreak(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture);

    RefPtr<Texture2D> _texture;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    float _fadeTime = 0.0f;
    float _minSegment = 0.0f;
    float _stroke = 0.0f;
    bool _fastMode = true;
    bool _startingPositionInitialized = false;
};

}  // namespace veng
