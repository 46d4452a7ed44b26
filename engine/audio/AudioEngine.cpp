/*
 * Plays each sound on an OpenAL source of its own, known by a number, from decoded buffers kept by
 * file path. play2d opens the device when needed, checks the limits, decodes a path not yet kept
 * and starts the source; the scheduled update later finds the sources that have stopped, forgets
 * them and calls their callbacks. Sources use the buffers and sounds point into the profiles, so
 * sounds must go before either of those. After end, the next play2d sets everything up again.
 */
#include "engine/audio/AudioEngine.h"

#include <chrono>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLibraries.h"
#include "engine/director/Director.h"
#include "engine/base/PlainObjects.h"
#include "engine/base/Scheduler.h"

namespace veng::experimental {

// Compared with the number of sounds when a new one is asked for; lowering it stops none that
// exist.
int AudioEngine::_maxInstances = 24;

namespace {

using FinishCallback = std::function<void(int, const std::string&)>;

struct Sound {
    ALuint source = 0;
    std::string path;
    float duration = 0.0f;
    float volume = 1.0f;
    // Kept here because update and getState go by this flag rather than asking OpenAL.
    bool paused = false;
    AudioProfile* profile = nullptr;  // the engine's copy
    FinishCallback finish;
};

struct CachedBuffer {
    ALuint buffer = 0;
    float duration = 0.0f;
};

struct ProfileState {
    AudioProfile profile;
    std::chrono::steady_clock::time_point lastPlay{};
    // Tells whether lastPlay holds a real time, so a profile's first sound is not held back by
    // minDelay.
    bool played = false;
};

const char* const kUpdateKey = "veng.experimental.AudioEngine.update";

std::map<int, Sound> s_sounds;
std::map<std::string, CachedBuffer> s_buffers;
// An entry keeps its address while others are added, which Sound::profile and the pointers given
// to callers rely on.
std::map<std::string, std::unique_ptr<ProfileState>> s_profiles;  // by name; "" is the default profile
// Not reset by end, so a number kept from before does not come to mean a sound started afterwards.
int s_nextId = 0;
bool s_initialised = false;

Sound* soundOf(int audioID) {
    const auto found = s_sounds.find(audioID);
    return found == s_sounds.end() ? nullptr : &found->second;
}

ProfileState& profileNamed(const std::string& name) {
    std::unique_ptr<ProfileState>& state = s_profiles[name];
    if (!state) {
        state = std::make_unique<ProfileState>();
        state->profile.name = name;
    }
    return *state;
}

// Deletes the sound's source and forgets it; its callback is dropped.
void forget(int audioID) {
    const auto found = s_sounds.find(audioID);
    if (found == s_sounds.end()) return;
    audio::openAl().alSourceStop(found->second.source);
    audio::openAl().alDeleteSources(1, &found->second.source);
    s_sounds.erase(found);
}

// More than a question: a true answer also records the time of play, so ask once for each sound to
// be started.
bool profileAllows(ProfileState& state) {
    const AudioProfile& profile = state.profile;
    if (profile.maxInstances > 0) {
        // Sounds are matched by the address of their profile, and paused ones count: with
        // maxInstances 2, one playing and one paused refuse a third.
        unsigned int playing = 0;
        for (const auto& sound : s_sounds)
            if (sound.second.profile == &state.profile) ++playing;
        if (playing >= profile.maxInstances) return false;
    }
    const auto now = std::chrono::steady_clock::now();
    // A refusal leaves lastPlay alone. With minDelay 0.5 and a sound at 10.0 s, a try at 10.3 is
    // refused and one at 10.6 passes, as it is measured from 10.0.
    if (state.played && profile.minDelay > 0.0 &&
        std::chrono::duration<double>(now - state.lastPlay).count() < profile.minDelay)
        return false;
    state.played = true;
    state.lastPlay = now;
    return true;
}

}  // namespace

bool AudioEngine::lazyInit() {
    if (s_initialised) return true;
    if (!audio::acquireDevice()) return false;
    // The address of s_sounds serves as the target; end must give the same address and key to take
    // the update off again.
    if (Scheduler* scheduler = Director::getInstance()->getScheduler())
        scheduler->schedule([](float dt) { AudioEngine::update(dt); }, &s_sounds, 0.0f, false, kUpdateKey);
    s_initialised = true;
    return true;
}

void AudioEngine::end() {
    if (s_initialised) {
        if (Scheduler* scheduler = Director::getInstance()->getScheduler())
            scheduler->unschedule(kUpdateKey, &s_sounds);
    }
    // Sounds and buffers are deleted while the context still exists, so the device is released
    // after them.
    stopAll();
    uncacheAll();
    // Scripts may hold these profiles: their handles are cut loose first.
    for (const auto& named : s_profiles) reportPlainObjectGone(&named.second->profile);
    s_profiles.clear();
    if (s_initialised) audio::releaseDevice();
    s_initialised = false;
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile) {
    if (filePath.empty() || !lazyInit()) return INVALID_AUDIO_ID;
    if (static_cast<int>(s_sounds.size()) >= _maxInstances) return INVALID_AUDIO_ID;
    ProfileState& state = profileNamed(profile ? profile->name : std::string());
    // The limits are copied into the engine's own profile of that name and hold for its later
    // sounds as well; the caller's object is not kept.
    if (profile) {
        state.profile.maxInstances = profile->maxInstances;
        state.profile.minDelay = profile->minDelay;
    }
    // Asked before decoding, so a refused sound costs no file reading.
    if (!profileAllows(state)) return INVALID_AUDIO_ID;

    auto cached = s_buffers.find(filePath);
    if (cached == s_buffers.end()) {
        const audio::DecodedBuffer decoded = audio::decodeToBuffer(audio::soundFilePath(filePath));
        // A failure is not remembered: the next play of this path tries to decode it again.
        if (!decoded.buffer) return INVALID_AUDIO_ID;
        cached = s_buffers.emplace(filePath, CachedBuffer{decoded.buffer, decoded.duration}).first;
    }
    ALuint source = 0;
    audio::openAl().alGetError();
    audio::openAl().alGenSources(1, &source);
    if (audio::openAl().alGetError() != AL_NO_ERROR) return INVALID_AUDIO_ID;
    audio::openAl().alSourcei(source, AL_BUFFER, static_cast<ALint>(cached->second.buffer));
    audio::openAl().alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // The gain set and the volume getVolume reports are the same clamped value: 1.5 becomes 1, and
    // NaN becomes 0.
    const float kept = audio::clampVolume(volume);
    audio::openAl().alSourcef(source, AL_GAIN, kept);
    audio::openAl().alSourcePlay(source);

    const int id = s_nextId++;
    Sound& sound = s_sounds[id];
    sound.source = source;
    sound.path = filePath;
    sound.duration = cached->second.duration;
    sound.volume = kept;
    sound.profile = &state.profile;
    return id;
}

void AudioEngine::setLoop(int audioID, bool loop) {
    if (Sound* sound = soundOf(audioID))
        audio::openAl().alSourcei(sound->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

// Sound keeps no copy of the looping flag, so the source itself is asked.
bool AudioEngine::isLoop(int audioID) {
    Sound* sound = soundOf(audioID);
    if (!sound) return false;
    ALint looping = AL_FALSE;
    audio::openAl().alGetSourcei(sound->source, AL_LOOPING, &looping);
    return looping == AL_TRUE;
}

void AudioEngine::setVolume(int audioID, float volume) {
    if (Sound* sound = soundOf(audioID)) {
        sound->volume = audio::clampVolume(volume);
        audio::openAl().alSourcef(sound->source, AL_GAIN, sound->volume);
    }
}

float AudioEngine::getVolume(int audioID) {
    const Sound* sound = soundOf(audioID);
    return sound ? sound->volume : 0.0f;
}

void AudioEngine::pause(int audioID) {
    if (Sound* sound = soundOf(audioID)) {
        audio::openAl().alSourcePause(sound->source);
        sound->paused = true;
    }
}

// pause neither adds nor removes an entry, so the map can be walked meanwhile; the same goes for
// resumeAll.
void AudioEngine::pauseAll() {
    for (auto& sound : s_sounds) pause(sound.first);
}

void AudioEngine::resume(int audioID) {
    // The paused test matters: alSourcePlay on a source that is already playing starts it again
    // from the beginning.
    if (Sound* sound = soundOf(audioID); sound && sound->paused) {
        audio::openAl().alSourcePlay(sound->source);
        sound->paused = false;
    }
}

void AudioEngine::resumeAll() {
    for (auto& sound : s_sounds) resume(sound.first);
}

// The finish callback is not called for a sound stopped this way.
void AudioEngine::stop(int audioID) { forget(audioID); }

// forget erases the entry, so the first one is taken anew each time instead of walking the map.
void AudioEngine::stopAll() {
    while (!s_sounds.empty()) forget(s_sounds.begin()->first);
}

bool AudioEngine::setCurrentTime(int audioID, float time) {
    Sound* sound = soundOf(audioID);
    // Written as a negation so that NaN is refused too. The end is excluded: a sound of 2 seconds
    // takes 0 up to just below 2.
    if (!sound || !(time >= 0.0f) || time >= sound->duration) return false;
    audio::openAl().alGetError();
    audio::openAl().alSourcef(sound->source, AL_SEC_OFFSET, time);
    return audio::openAl().alGetError() == AL_NO_ERROR;
}

float AudioEngine::getCurrentTime(int audioID) {
    Sound* sound = soundOf(audioID);
    if (!sound) return 0.0f;
    ALfloat offset = 0.0f;
    audio::openAl().alGetSourcef(sound->source, AL_SEC_OFFSET, &offset);
    return offset;
}

float AudioEngine::getDuration(int audioID) {
    const Sound* sound = soundOf(audioID);
    return sound ? sound->duration : TIME_UNKNOWN;
}

// A sound that has run out still reports PLAYING until the next update forgets it, and ERROR from
// then on.
AudioEngine::AudioState AudioEngine::getState(int audioID) {
    const Sound* sound = soundOf(audioID);
    if (!sound) return AudioState::ERROR;
    return sound->paused ? AudioState::PAUSED : AudioState::PLAYING;
}

void AudioEngine::setFinishCallback(int audioID, const FinishCallback& callback) {
    if (Sound* sound = soundOf(audioID)) sound->finish = callback;  // an earlier callback is dropped uncalled
}

bool AudioEngine::setMaxAudioInstance(int maxInstances) {
    // Zero or less is refused and the limit stays as it was.
    if (maxInstances <= 0) return false;
    _maxInstances = maxInstances;
    return true;
}

void AudioEngine::uncache(const std::string& filePath) {
    const auto cached = s_buffers.find(filePath);
    if (cached == s_buffers.end()) return;
    // The numbers are gathered first because forget erases from the map this loop walks.
    std::vector<int> playing;
    for (const auto& sound : s_sounds)
        if (sound.second.path == filePath) playing.push_back(sound.first);
    // OpenAL does not delete a buffer that a source still holds, so the sources go first.
    for (int id : playing) forget(id);
    audio::openAl().alDeleteBuffers(1, &cached->second.buffer);
    s_buffers.erase(cached);
}

void AudioEngine::uncacheAll() {
    stopAll();
    for (auto& cached : s_buffers) audio::openAl().alDeleteBuffers(1, &cached.second.buffer);
    s_buffers.clear();
}

// Creates the profile when there is none yet, while the lookup by name below gives null for a name
// not yet used.
AudioProfile* AudioEngine::getDefaultProfile() { return &profileNamed(std::string()).profile; }

AudioProfile* AudioEngine::getProfile(int audioID) {
    const Sound* sound = soundOf(audioID);
    return sound ? sound->profile : nullptr;
}

AudioProfile* AudioEngine::getProfile(const std::string& profileName) {
    const auto found = s_profiles.find(profileName);
    return found == s_profiles.end() ? nullptr : &found->second->profile;
}

void AudioEngine::update(float /*dt*/) {
    // Ended sounds are collected before any callback runs, since a callback may start or stop
    // sounds and so change the map.
    std::vector<int> ended;
    for (const auto& sound : s_sounds) {
        // A paused sound is not over, whatever its source says.
        if (sound.second.paused) continue;
        ALint state = AL_STOPPED;
        audio::openAl().alGetSourcei(sound.second.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) ended.push_back(sound.first);
    }
    for (int id : ended) {
        Sound* sound = soundOf(id);
        if (!sound) continue;  // an earlier callback stopped it
        // Callback and path are taken out before forget destroys the sound. By the time the
        // callback runs the number is unknown and its place is free, so the callback can start
        // another sound even when the limit had been reached.
        FinishCallback finish = std::move(sound->finish);
        const std::string path = sound->path;
        forget(id);
        if (finish) finish(id, path);
    }
}

}  // namespace veng::experimental
