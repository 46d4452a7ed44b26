// A sound file open for decoding with libsndfile (WAV, AU, CAF, FLAC, Ogg
// Vorbis and Opus, MP3, ...) to 16-bit samples in a form OpenAL plays. The
// file is opened as the file utilities open every file they read (a regular
// file only, never waiting on an open), and this object is the one owner of
// its descriptor and of the decoder on it: both close when it goes, on every
// path. What a header claims sizes nothing: the decoder's frame count may be
// a lie, or the largest count for a file of unknown length.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <sndfile.h>

namespace veng::audio {

class SoundFile {
public:
    // Rates outside these are refused: OpenAL resamples a buffer to the
    // device's rate, and past a few hundred kHz it can only clamp the step.
    static constexpr int kMinSampleRate = 1;
    static constexpr int kMaxSampleRate = 384000;

    // Opens the file and its decoder; not open when the audio libraries are
    // missing, the path is no regular file, the file does not read as sound,
    // or it is not mono or stereo at a rate above.
    explicit SoundFile(const std::string& fullPath);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    bool isOpen() const { return _file != nullptr; }
    int channels() const { return _info.channels; }
    int sampleRate() const { return _info.samplerate; }
    bool isSeekable() const { return _info.seekable != 0; }

    // Reads up to `frames` frames (channels() samples each) into `samples`;
    // the count read, 0 at the end of the file or on a read error.
    long read(short* samples, long frames);
    // Back to the first frame; false when the decoder cannot seek.
    bool rewind();

    // Decodes the rest of the file into `samples`, in blocks that grow with
    // what the file holds and are joined once it ends. False, with `samples`
    // empty, when the file holds no frames, or when its samples would take
    // more than `maxBytes`: that is found before more memory is taken. Memory
    // running out is a refusal too, never an exception.
    bool readAll(size_t maxBytes, std::vector<short>& samples);

private:
    int _fd = -1;
    SNDFILE* _file = nullptr;
    SF_INFO _info{};
};

}  // namespace veng::audio
