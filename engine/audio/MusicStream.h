// One music file played through a few queued OpenAL buffers that are decoded
// a quarter of a second at a time (less at rates where that would pass a
// bound in bytes) and refilled as the source plays them, so starting a long
// file decodes only its first second and no frame ever waits for the whole
// file. Needs the audio device held. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace veng {

namespace audio {
class SoundFile;
}

class MusicStream {
public:
    MusicStream() = default;
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;
    ~MusicStream();

    // Opens the file (audio::SoundFile: a regular file, mono or stereo at a
    // rate OpenAL plays) and makes the source and its buffers; false when the
    // file does not read as sound (or not one frame of it decodes), cannot
    // seek, or the device refuses.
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
    static constexpr long kMaxBufferBytes = 128 * 1024;  // one buffer's samples, whatever the rate

    void start(bool playNow);
    // Decodes the next part into `buffer`; false when the file is used up.
    bool fill(unsigned int buffer);

    std::string _path;
    std::unique_ptr<audio::SoundFile> _file;
    long _bufferFrames = 0;  // frames decoded into one buffer
    unsigned int _source = 0;
    unsigned int _buffers[kBuffers] = {};
    bool _loop = false;
    bool _active = false;
    bool _paused = false;
    bool _exhausted = false;      // the file has no more to queue
    std::vector<short> _samples;  // one buffer's worth, reused
};

}  // namespace veng
