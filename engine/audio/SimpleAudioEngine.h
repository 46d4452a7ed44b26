// The simple audio engine: background music and sound effects. This stand-in
// plays nothing; it keeps the state a caller can read back (what is playing,
// paused, the volumes) and hands out effect ids.
#pragma once

#include <string>

#include "engine/base/PlainSingleton.h"

namespace veng {

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Frees the instance; the next getInstance makes a fresh one. A userdata
    // a script still holds for it is cut loose.
    static void end();

    void preloadBackgroundMusic(const char* filePath) { (void)filePath; }
    void playBackgroundMusic(const char* filePath, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic() {}
    bool willPlayBackgroundMusic() const { return false; }
    bool isBackgroundMusicPlaying() const { return _musicPlaying && !_musicPaused; }
    bool isBackgroundMusicPaused() const { return _musicPaused; }
    const std::string& getBackgroundMusic() const { return _music; }

    // Volumes are kept between 0 and 1.
    float getBackgroundMusicVolume() const { return _musicVolume; }
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume() const { return _effectsVolume; }
    void setEffectsVolume(float volume);

    // A new id per call (never 0).
    unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void pauseEffect(unsigned int soundId) { (void)soundId; }
    void pauseAllEffects() {}
    void resumeEffect(unsigned int soundId) { (void)soundId; }
    void resumeAllEffects() {}
    void stopEffect(unsigned int soundId) { (void)soundId; }
    void stopAllEffects() {}
    void preloadEffect(const char* filePath) { (void)filePath; }
    void unloadEffect(const char* filePath) { (void)filePath; }

private:
    friend class PlainSingleton<SimpleAudioEngine>;
    SimpleAudioEngine() = default;

    std::string _music;
    bool _musicPlaying = false;
    bool _musicPaused = false;
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;
    unsigned int _lastEffectId = 0;
};

}  // namespace veng
