// The second audio engine (every member static): sounds decoded once into a
// buffer cached per path, each play an OpenAL source under an id of its own.
// Profiles limit how many sounds of theirs play at once and how soon one may
// follow another. Sound ends are found by update, which the director's
// scheduler runs every frame on the main thread, so finish callbacks run
// there. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace veng::experimental {

class AudioProfile {
public:
    virtual ~AudioProfile() = default;

    std::string name;
    unsigned int maxInstances = 0;  // 0: no limit
    double minDelay = 0.0;          // seconds between two plays; 0: none
};

class AudioEngine {
public:
    enum class AudioState : int { ERROR = -1, INITIALZING = 0, PLAYING = 1, PAUSED = 2 };
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;

    // Opens the device; false when none opens.
    static bool lazyInit();
    // Stops everything, drops the buffers and the profiles, and ends its use
    // of the device. A profile's userdata that a script still holds becomes
    // an invalid self.
    static void end();

    // The id of the new sound (0 or more), or INVALID_AUDIO_ID when the file
    // does not decode, no device opens or the profile refuses.
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);

    static void setLoop(int audioID, bool loop);
    static bool isLoop(int audioID);
    // Volumes, given here and to play2d, are kept within 0 to 1.
    static void setVolume(int audioID, float volume);
    static float getVolume(int audioID);
    static void pause(int audioID);
    static void pauseAll();
    static void resume(int audioID);
    static void resumeAll();
    // Stops and forgets the sound; its finish callback is not called.
    static void stop(int audioID);
    static void stopAll();
    static bool setCurrentTime(int audioID, float time);
    static float getCurrentTime(int audioID);
    static float getDuration(int audioID);
    static AudioState getState(int audioID);
    // Called once with (id, path) when the sound ends by itself. A sound
    // that is stopped, or a callback replaced, drops the callback uncalled.
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

    static int getMaxAudioInstance() { return _maxInstances; }
    static bool setMaxAudioInstance(int maxInstances);

    // Drops the file's buffer, stopping the sounds that play it.
    static void uncache(const std::string& filePath);
    static void uncacheAll();

    static AudioProfile* getDefaultProfile();
    static AudioProfile* getProfile(int audioID);
    static AudioProfile* getProfile(const std::string& profileName);

    // Finds the sounds that ended and calls their callbacks.
    static void update(float dt);

    static int _maxInstances;
};

}  // namespace veng::experimental
