#include "engine/audio/SimpleAudioEngine.h"

#include "engine/testing/CallRecorder.h"

namespace veng {

namespace {
float clampVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;  // NaN too
    return volume > 1.0f ? 1.0f : volume;
}
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() { return PlainSingleton<SimpleAudioEngine>::get(); }

void SimpleAudioEngine::end() { PlainSingleton<SimpleAudioEngine>::destroy(); }

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool /*loop*/) {
    _music = filePath ? filePath : "";
    _musicPlaying = !_music.empty();
    _musicPaused = false;
}

void SimpleAudioEngine::stopBackgroundMusic(bool /*releaseData*/) {
    _musicPlaying = false;
    _musicPaused = false;
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (_musicPlaying) _musicPaused = true;
}

void SimpleAudioEngine::resumeBackgroundMusic() { _musicPaused = false; }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { _musicVolume = clampVolume(volume); }

void SimpleAudioEngine::setEffectsVolume(float volume) { _effectsVolume = clampVolume(volume); }

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float, float, float) {
    CallRecorder::record("SimpleAudioEngine::playEffect", filePath, loop);
    if (++_lastEffectId == 0) ++_lastEffectId;
    return _lastEffectId;
}

}  // namespace veng
