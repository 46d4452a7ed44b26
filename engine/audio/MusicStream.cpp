#include "engine/audio/MusicStream.h"

#include "engine/audio/AudioLibraries.h"

namespace veng {

MusicStream::~MusicStream() {
    if (_source) {
        audio::openAl().alSourceStop(_source);
        audio::openAl().alSourcei(_source, AL_BUFFER, 0);
        audio::openAl().alDeleteSources(1, &_source);
    }
    if (_buffers[0]) audio::openAl().alDeleteBuffers(kBuffers, _buffers);
    if (_file) audio::sndfile().sf_close(_file);
}

bool MusicStream::open(const std::string& fullPath) {
    _info = SF_INFO{};
    _file = audio::sndfile().sf_open(fullPath.c_str(), SFM_READ, &_info);
    if (!_file) return false;
    if ((_info.channels != 1 && _info.channels != 2) || _info.samplerate <= 0 || !_info.seekable)
        return false;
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
    // A quarter of a second per buffer.
    const sf_count_t wanted = _info.samplerate / 4 > 0 ? _info.samplerate / 4 : 1;
    _samples.resize(static_cast<size_t>(wanted) * _info.channels);
    short* samples = _samples.data();
    sf_count_t got = audio::sndfile().sf_readf_short(_file, samples, wanted);
    if (got < wanted && _loop) {
        // Wrap to the start; a file with no frames at all ends the music.
        if (audio::sndfile().sf_seek(_file, 0, SEEK_SET) == 0) {
            got += audio::sndfile().sf_readf_short(_file, samples + got * _info.channels, wanted - got);
        }
    }
    if (got <= 0) {
        _exhausted = true;
        return false;
    }
    audio::openAl().alBufferData(
        buffer, _info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
        static_cast<ALsizei>(got * _info.channels * static_cast<sf_count_t>(sizeof(short))),
        _info.samplerate);
    return true;
}

void MusicStream::start(bool playNow) {
    audio::openAl().alSourceStop(_source);
    audio::openAl().alSourcei(_source, AL_BUFFER, 0);  // unqueues every buffer of a stopped source
    audio::sndfile().sf_seek(_file, 0, SEEK_SET);
    _exhausted = false;
    int queued = 0;
    for (ALuint buffer : _buffers) {
        if (!fill(buffer)) break;
        audio::openAl().alSourceQueueBuffers(_source, 1, &buffer);
        ++queued;
    }
    _active = queued > 0;
    _paused = _active && !playNow;
    if (_active && playNow) audio::openAl().alSourcePlay(_source);
}

void MusicStream::play(bool loop, float gain) {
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
        if (fill(buffer)) audio::openAl().alSourceQueueBuffers(_source, 1, &buffer);
    }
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
