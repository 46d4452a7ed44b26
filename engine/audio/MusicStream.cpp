/*
 * Streams one sound file through a few OpenAL buffers queued on a single source. A successful open
 * has to come first, because the playback methods use the file and source unchecked. Then start
 * fills and queues the buffers, and update takes back those already played, refills them through
 * fill and queues them again. Once fill marks the file exhausted the queue shrinks, and an empty
 * queue ends the music.
 */
#include "engine/audio/MusicStream.h"

#include <algorithm>

#include "engine/audio/AudioLibraries.h"
#include "engine/audio/SoundFile.h"

namespace veng {

MusicStream::~MusicStream() {
    if (_source) {
        audio::openAl().alSourceStop(_source);
        // OpenAL refuses to delete a buffer that a source still holds, so the queue is emptied
        // before the buffers go.
        audio::openAl().alSourcei(_source, AL_BUFFER, 0);
        audio::openAl().alDeleteSources(1, &_source);
    }
    // The first name stands for the whole set, since open zeroes it when alGenBuffers fails.
    if (_buffers[0]) audio::openAl().alDeleteBuffers(kBuffers, _buffers);
}

bool MusicStream::open(const std::string& fullPath) {
    _file = std::make_unique<audio::SoundFile>(fullPath);
    if (!_file->isOpen() || !_file->isSeekable()) return false;
    const long frameBytes = _file->channels() * static_cast<long>(sizeof(short));
    // For 44100 Hz stereo a frame is 4 bytes, so this is min(11025, 131072 / 4 = 32768) = 11025
    // frames.
    _bufferFrames = std::max(1L, std::min(_file->sampleRate() / 4L, kMaxBufferBytes / frameBytes));
    // A file in which nothing decodes is no music, whatever its header says.
    _samples.resize(static_cast<size_t>(_file->channels()));
    if (_file->read(_samples.data(), 1) != 1 || !_file->rewind()) return false;
    // Clears any older error, so that the check below reports on alGenSources alone.
    audio::openAl().alGetError();
    audio::openAl().alGenSources(1, &_source);
    if (audio::openAl().alGetError() != AL_NO_ERROR) {
        _source = 0;
        return false;
    }
    audio::openAl().alGenBuffers(kBuffers, _buffers);
    if (audio::openAl().alGetError() != AL_NO_ERROR) {
        _buffers[0] = 0;
        return false;
    }
    // The music sits at the listener: no distance attenuation.
    audio::openAl().alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    audio::openAl().alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
    _path = fullPath;
    return true;
}

bool MusicStream::fill(unsigned int buffer) {
    if (_exhausted) return false;
    const int channels = _file->channels();
    _samples.resize(static_cast<size_t>(_bufferFrames) * static_cast<size_t>(channels));
    short* samples = _samples.data();
    long got = _file->read(samples, _bufferFrames);
    // If 11025 frames are wanted and 3000 are left, the other 8025 come from the start, so the
    // loop has no gap. It wraps once per call; a very short file just gives a smaller buffer.
    if (got < _bufferFrames && _loop) {
        // Wrap to the start; a file with no frames at all ends the music.
        if (_file->rewind()) got += _file->read(samples + got * channels, _bufferFrames - got);
    }
    if (got <= 0) {
        _exhausted = true;
        return false;
    }
    audio::openAl().alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                                 static_cast<ALsizei>(got * channels * static_cast<long>(sizeof(short))),
                                 _file->sampleRate());
    return true;
}

void MusicStream::start(bool playNow) {
    audio::openAl().alSourceStop(_source);
    audio::openAl().alSourcei(_source, AL_BUFFER, 0);  // unqueues every buffer of a stopped source
    _file->rewind();
    _exhausted = false;
    int queued = 0;
    for (ALuint buffer : _buffers) {
        // A short file may not need all the buffers; those left out stay unused until the next
        // start.
        if (!fill(buffer)) break;
        audio::openAl().alSourceQueueBuffers(_source, 1, &buffer);
        ++queued;
    }
    _active = queued > 0;
    _paused = _active && !playNow;
    if (_active && playNow) audio::openAl().alSourcePlay(_source);
}

void MusicStream::play(bool loop, float gain) {
    // Set before start, whose first calls to fill already read it.
    _loop = loop;
    setGain(gain);
    start(true);
}

void MusicStream::stop() {
    audio::openAl().alSourceStop(_source);
    audio::openAl().alSourcei(_source, AL_BUFFER, 0);
    _active = false;
    _paused = false;
}

void MusicStream::pause() {
    if (!_active || _paused) return;
    audio::openAl().alSourcePause(_source);
    _paused = true;
}

void MusicStream::resume() {
    if (!_active || !_paused) return;
    ALint queued = 0;
    audio::openAl().alGetSourcei(_source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) audio::openAl().alSourcePlay(_source);
    _paused = false;
}

void MusicStream::rewind() {
    if (_active) start(!_paused);
}

void MusicStream::setGain(float gain) { audio::openAl().alSourcef(_source, AL_GAIN, gain); }

void MusicStream::update() {
    if (!_active) return;
    ALint processed = 0;
    audio::openAl().alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        audio::openAl().alSourceUnqueueBuffers(_source, 1, &buffer);
        // A buffer that fill cannot refill stays out of the queue, which is how the queue runs
        // down to empty at the end.
        if (fill(buffer)) audio::openAl().alSourceQueueBuffers(_source, 1, &buffer);
    }
    // Leaves before the restart below, which would otherwise set a paused music playing again.
    if (_paused) return;
    ALint queued = 0;
    audio::openAl().alGetSourcei(_source, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0) {  // the last buffer has played
        stop();
        return;
    }
    ALint state = AL_STOPPED;
    audio::openAl().alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING)
        audio::openAl().alSourcePlay(_source);  // it ran dry before this frame refilled it
}

}  // namespace veng
