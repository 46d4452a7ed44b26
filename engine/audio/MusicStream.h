// One music file played through a few queued OpenAL buffers that are decoded
// a quarter of a second at a time and refilled as the source plays them, so
// starting a long file decodes only its first second and no frame ever waits
// for the whole file. Needs the audio device held. Main thread only.
#pragma once

#include <string>
#include <vector>

#include <sndfile.h>

namespace veng {

class MusicStream {
public:
    MusicStream() = default;
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;
    ~MusicStream();

    // Opens the file (mono or stereo) and makes the source and its buffers;
    // false when the file does not read as sound or the device refuses.
    bool open(const std::string& fullPath);
    const std::string& path() const { return _path; }

    // Plays from the start.
    void play(bool loop, float gain);
    // Silence; the next play starts from the beginning.
    void stop();
    void pause();
    void resume();
    // Back to the start of a music that plays or is paused; a paused music
    // stays paused.
    void rewind();
    void setGain(float gain);

    // Requeues the buffers the source has played with the next part of the
    // file (from the start again when looping) and restarts a source that ran
    // dry; notes the end once the last buffer has played. Called every frame.
    void update();

    // Playing or paused (not stopped, not ended).
    bool isActive() const { return _active; }
    bool isPaused() const { return _paused; }

private:
    static constexpr int kBuffers = 4;

    void start(bool playNow);
    // Decodes the next part into `buffer`; false when the file is used up.
    bool fill(unsigned int buffer);

    std::string _path;
    SNDFILE* _file = nullptr;
    SF_INFO _info{};
    unsigned int _source = 0;
    unsigned int _buffers[kBuffers] = {};
    bool _loop = false;
    bool _active = false;
    bool _paused = false;
    bool _exhausted = false;      // the file has no more to queue
    std::vector<short> _samples;  // one buffer's worth, reused
};

}  // namespace veng
