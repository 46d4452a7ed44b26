// The simple audio engine: one background music and any number of sound
// effects, played through the shared OpenAL device (opened on the first sound
// or preload). Effects are decoded once into a buffer kept per file until
// unloadEffect; the music is streamed (MusicStream), refilled by the engine's
// update, which the director's scheduler runs every frame on the main thread.
// File names are found through the file utilities. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/base/PlainSingleton.h"

namespace veng {

class MusicStream;

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Frees the instance (its sounds stop, its buffers go); the next
    // getInstance makes a fresh one. A userdata a script still holds for it
    // is cut loose.
    static void end();
    ~SimpleAudioEngine();

    // Opens the music ahead of playBackgroundMusic, unless another music
    // plays or is paused (that one is kept).
    void preloadBackgroundMusic(const char* filePath);
    // Replaces the music and plays it from the start; a file that does not
    // open leaves no music.
    void playBackgroundMusic(const char* filePath, bool loop = false);
    // Silence; the music's file stays open for the next play unless
    // `releaseData`.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Back to the start of the music that plays or is paused.
    void rewindBackgroundMusic();
    // A music is open: preloaded, playing, paused, or stopped with its data
    // kept.
    bool willPlayBackgroundMusic() const;
    bool isBackgroundMusicPlaying() const;
    bool isBackgroundMusicPaused() const;

    // Volumes are kept between 0 and 1. The effects volume scales the gain of
    // every effect, those playing too.
    float getBackgroundMusicVolume() const { return _musicVolume; }
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume() const { return _effectsVolume; }
    void setEffectsVolume(float volume);

    // Plays the effect and answers its id (never 0), or 0 when the file does
    // not decode or no device opens. `pitch` scales the speed (a value that
    // is not above 0 plays at 1), `pan` runs from -1 (left) to 1 (right),
    // `gain` from 0.
    unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void pauseEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int soundId);
    void resumeAllEffects();
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    void preloadEffect(const char* filePath);
    // Drops the file's buffer; its effects that play stop.
    void unloadEffect(const char* filePath);

    // Refills the music and lets ended effects go. Runs every frame.
    void update(float dt);

private:
    friend class PlainSingleton<SimpleAudioEngine>;
    SimpleAudioEngine();

    struct Effect {
        unsigned int source = 0;
        std::string file;  // full path, the key of its buffer
        float gain = 1.0f;
    };

    // Holds the device and has the update scheduled; false without a device.
    bool useDevice();
    // The buffer of the file, decoded on first use; 0 when it does not decode.
    unsigned int effectBuffer(const std::string& file);
    void forgetEffect(std::map<unsigned int, Effect>::iterator effect);

    bool _holdsDevice = false;
    std::unique_ptr<MusicStream> _music;
    std::map<std::string, unsigned int> _effectBuffers;  // by full path
    std::map<unsigned int, Effect> _effects;             // by id
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;
    unsigned int _lastEffectId = 0;
};

}  // namespace veng
