/*
 * Plays one streamed music and a set of effects, each effect on an OpenAL source of its own that
 * takes its samples from a buffer cached by full path. Calls that load or start a sound pass
 * through useDevice, which acquires the device and keeps update scheduled; the others work on
 * sounds that already exist. Every frame update drops the effects whose source has stopped and
 * refills the music. Effects leave the map through forgetEffect alone, so a source is deleted
 * together with its entry.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <AL/alext.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLibraries.h"
#include "engine/audio/MusicStream.h"
#include "engine/base/CallObserver.h"
#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"

namespace veng {

namespace {

// Together with the engine's pointer this identifies the scheduled update, so scheduling, checking
// and unscheduling must use the same pair.
const char* const kUpdateKey = "veng.SimpleAudioEngine.update";

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() { return PlainSingleton<SimpleAudioEngine>::get(); }

void SimpleAudioEngine::end() { PlainSingleton<SimpleAudioEngine>::destroy(); }

SimpleAudioEngine::SimpleAudioEngine() = default;

SimpleAudioEngine::~SimpleAudioEngine() {
    // Without the device no source, buffer or scheduled update was ever made, and the OpenAL table
    // may be unfilled.
    if (!_holdsDevice) return;
    if (Scheduler* scheduler = Director::getInstance()->getScheduler())
        scheduler->unschedule(kUpdateKey, this);
    // Sources go before the buffers they play, as OpenAL will not delete a buffer in use. The
    // music goes before the device is released, because its destructor still calls OpenAL.
    stopAllEffects();
    for (auto& buffer : _effectBuffers) audio::openAl().alDeleteBuffers(1, &buffer.second);
    _effectBuffers.clear();
    _music.reset();
    audio::releaseDevice();
}

bool SimpleAudioEngine::useDevice() {
    if (!_holdsDevice) {
        if (!audio::acquireDevice()) return false;
        // The flag keeps this to one acquire, matched by the one release in the destructor.
        _holdsDevice = true;
    }
    // Asked on every use: a director made anew has a scheduler of its own.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (scheduler && !scheduler->isScheduled(kUpdateKey, this))
        scheduler->schedule([this](float dt) { update(dt); }, this, 0.0f, false, kUpdateKey);
    return true;
}

void SimpleAudioEngine::update(float /*dt*/) {
    std::vector<unsigned int> ended;
    for (const auto& effect : _effects) {
        ALint state = AL_STOPPED;
        audio::openAl().alGetSourcei(effect.second.source, AL_SOURCE_STATE, &state);
        // A paused source reports AL_PAUSED, so paused effects are kept. The ids are collected
        // first because forgetEffect erases from the map this loop walks.
        if (state == AL_STOPPED) ended.push_back(effect.first);
    }
    for (unsigned int id : ended) forgetEffect(_effects.find(id));
    if (_music) _music->update();
}

// ---- music ----

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    if (!filePath || !*filePath || !useDevice()) return;
    if (_music && _music->isActive()) return;
    const std::string file = audio::soundFilePath(filePath);
    if (_music && _music->path() == file) return;
    auto music = std::make_unique<MusicStream>();
    // The current music is replaced only once the new file has opened; a failed preload leaves the
    // idle one in place.
    if (music->open(file)) _music = std::move(music);
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    if (!filePath || !*filePath || !useDevice()) return;
    const std::string file = audio::soundFilePath(filePath);
    if (!_music || _music->path() != file) {
        // The old stream gives back its source and buffers before the new one asks for its own.
        // When the path is the same, the open stream is reused and play starts it over.
        _music.reset();
        auto music = std::make_unique<MusicStream>();
        if (!music->open(file)) return;
        _music = std::move(music);
    }
    _music->play(loop, _musicVolume);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!_music) return;
    _music->stop();
    if (releaseData) _music.reset();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (_music) _music->pause();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    if (_music) _music->resume();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    if (_music) _music->rewind();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() const { return _music != nullptr; }

bool SimpleAudioEngine::isBackgroundMusicPlaying() const {
    // An active music may also be paused, so both are asked.
    return _music && _music->isActive() && !_music->isPaused();
}

bool SimpleAudioEngine::isBackgroundMusicPaused() const { return _music && _music->isPaused(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // Kept even when no music is open; playBackgroundMusic hands it to the next one.
    _musicVolume = audio::clampVolume(volume);
    if (_music) _music->setGain(_musicVolume);
}

// ---- effects ----

void SimpleAudioEngine::setEffectsVolume(float volume) {
    _effectsVolume = audio::clampVolume(volume);
    // Each effect keeps its own gain apart from the volume: gain 0.5 at volume 0.4 sounds at 0.2,
    // and returns to 0.5 when the volume goes back to 1.
    for (const auto& effect : _effects)
        audio::openAl().alSourcef(effect.second.source, AL_GAIN, effect.second.gain * _effectsVolume);
}

unsigned int SimpleAudioEngine::effectBuffer(const std::string& file) {
    const auto cached = _effectBuffers.find(file);
    if (cached != _effectBuffers.end()) return cached->second;
    const audio::DecodedBuffer decoded = audio::decodeToBuffer(file);
    // A failed decode is not cached, so the next call tries the file again.
    if (decoded.buffer) _effectBuffers.emplace(file, decoded.buffer);
    return decoded.buffer;
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan,
                                           float gain) {
    noteCall("SimpleAudioEngine::playEffect", filePath, loop);
    if (!filePath || !*filePath || !useDevice()) return 0;
    const std::string file = audio::soundFilePath(filePath);
    const ALuint buffer = effectBuffer(file);
    if (!buffer) return 0;
    ALuint source = 0;
    audio::openAl().alGetError();
    audio::openAl().alGenSources(1, &source);
    if (audio::openAl().alGetError() != AL_NO_ERROR) return 0;

    // The negated test also catches NaN, which fails every comparison.
    if (!(pitch > 0.0f) || !std::isfinite(pitch)) pitch = 1.0f;
    // The pan has to be within -1 to 1 before the square root below, which would be NaN beyond it.
    if (!(pan >= -1.0f)) pan = pan < -1.0f ? -1.0f : 0.0f;  // NaN: centre
    if (pan > 1.0f) pan = 1.0f;
    // Negative values and NaN become 0 and positive infinity becomes 1; a finite gain above 1,
    // such as 2.5, is kept.
    if (!(gain > 0.0f) || !std::isfinite(gain)) gain = gain > 0.0f ? 1.0f : 0.0f;
    audio::openAl().alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    audio::openAl().alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    audio::openAl().alSourcef(source, AL_PITCH, pitch);
    audio::openAl().alSourcef(source, AL_GAIN, gain * _effectsVolume);
    // Panned on a unit circle around the listener: -1 left, 0 ahead, 1 right.
    audio::openAl().alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    audio::openAl().alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    // A pan of 0.6 gives the position (0.6, 0, -0.8), still at distance 1 from the listener.
    audio::openAl().alSource3f(source, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
    // A stereo file is mixed down so that its pan counts too.
    if (pan != 0.0f && audio::openAl().alIsExtensionPresent("AL_SOFT_source_spatialize"))
        audio::openAl().alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
    audio::openAl().alSourcePlay(source);

    do {
        // Zero is skipped when the counter wraps, since it is the answer for failure.
        if (++_lastEffectId == 0) ++_lastEffectId;
    } while (_effects.count(_lastEffectId));  // after a wrap, ids still playing are skipped
    Effect& effect = _effects[_lastEffectId];
    effect.source = source;
    effect.file = file;
    effect.gain = gain;
    return _lastEffectId;
}

void SimpleAudioEngine::forgetEffect(std::map<unsigned int, Effect>::iterator effect) {
    // Accepts the end iterator, so callers can pass the result of find unchecked for an id that is
    // unknown or has already ended.
    if (effect == _effects.end()) return;
    audio::openAl().alSourceStop(effect->second.source);
    audio::openAl().alDeleteSources(1, &effect->second.source);
    _effects.erase(effect);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    const auto effect = _effects.find(soundId);
    if (effect != _effects.end()) audio::openAl().alSourcePause(effect->second.source);
}

void SimpleAudioEngine::pauseAllEffects() {
    for (const auto& effect : _effects) audio::openAl().alSourcePause(effect.second.source);
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    const auto effect = _effects.find(soundId);
    if (effect == _effects.end()) return;
    ALint state = AL_STOPPED;
    audio::openAl().alGetSourcei(effect->second.source, AL_SOURCE_STATE, &state);
    // Only a paused source is started: alSourcePlay would send a playing one back to its beginning
    // and replay one that has finished.
    if (state == AL_PAUSED) audio::openAl().alSourcePlay(effect->second.source);
}

void SimpleAudioEngine::resumeAllEffects() {
    for (const auto& effect : _effects) resumeEffect(effect.first);
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) { forgetEffect(_effects.find(soundId)); }

void SimpleAudioEngine::stopAllEffects() {
    while (!_effects.empty()) forgetEffect(_effects.begin());
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    // Only the caching matters here; a later playEffect finds the buffer by the same full path.
    if (filePath && *filePath && useDevice()) effectBuffer(audio::soundFilePath(filePath));
}

void SimpleAudioEngine::unloadEffect(const char* filePath) {
    // With no device held nothing has been cached, and the OpenAL calls below could not be made.
    if (!filePath || !_holdsDevice) return;
    const auto cached = _effectBuffers.find(audio::soundFilePath(filePath));
    if (cached == _effectBuffers.end()) return;
    for (auto effect = _effects.begin(); effect != _effects.end();) {
        // Taken before forgetEffect can erase the current entry; erasing from a map leaves
        // iterators to other entries valid.
        auto next = std::next(effect);
        if (effect->second.file == cached->first) forgetEffect(effect);
        effect = next;
    }
    // Possible only now that the loop has deleted every source playing this buffer.
    audio::openAl().alDeleteBuffers(1, &cached->second);
    _effectBuffers.erase(cached);
}

}  // namespace veng
