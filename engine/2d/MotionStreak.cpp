/*
 * Builds motion streaks from either a texture or the path of one. Both create functions go through
 * one template, which runs the matching initWithFade; that notes the call, settles on a texture
 * and hands over to initStreak, where the fields are set.
 */
#include "engine/2d/MotionStreak.h"

#include <new>

#include "engine/base/CallObserver.h"
#include "engine/director/Director.h"
#include "engine/renderer/TextureCache.h"

namespace veng {

namespace {

// Source is deduced as a texture pointer or a string, and that type selects the initWithFade
// overload at compile time. A null texture pointer therefore still takes the texture form.
template <class Source>
MotionStreak* createStreak(float fade, float minSeg, float stroke, const Color3B& color,
                           const Source& source) {
    auto* streak = new (std::nothrow) MotionStreak();
    // The nothrow form of new gives null when memory runs out, and the caller receives that null.
    if (!streak) return nullptr;
    streak->initWithFade(fade, minSeg, stroke, color, source);
    streak->autorelease();
    return streak;
}

}  // namespace

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   Texture2D* texture) {
    return createStreak(fade, minSeg, stroke, color, texture);
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path) {
    return createStreak(fade, minSeg, stroke, color, path);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                Texture2D* texture) {
    noteCall("MotionStreak::initWithFade", fade, minSeg, stroke, color, texture);
    return initStreak(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::initStreak(float fade, float minSeg, float stroke, const Color3B& color,
                              Texture2D* texture) {
    _fadeTime = fade;
    _minSegment = minSeg;
    _stroke = stroke;
    // Initialising again clears this flag but leaves the blend function and fast mode as they
    // were.
    _startingPositionInitialized = false;
    setColor(color);
    setTexture(texture);
    return true;
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& path) {
    noteCall("MotionStreak::initWithFade", fade, minSeg, stroke, color, path);
    // An empty path never reaches the texture cache. The call goes on to initStreak, not to the
    // other initWithFade, which would note a second call.
    Texture2D* texture = path.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(path);
    return initStreak(fade, minSeg, stroke, color, texture);
}

}  // namespace veng
