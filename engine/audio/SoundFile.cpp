#include "engine/audio/SoundFile.h"

#include <unistd.h>

#include <exception>

#include "engine/audio/AudioLibraries.h"
#include "engine/platform/FileUtils.h"

namespace veng::audio {

namespace {

// Frames decoded at a time by readAll.
constexpr long kBlockFrames = 4096;

}  // namespace

SoundFile::SoundFile(const std::string& fullPath) {
    if (!loadAudioLibraries()) return;
    _fd = FileUtils::openRegularFile(fullPath);
    if (_fd < 0) return;
    // The descriptor stays this object's to close, whether or not the
    // decoder opens on it.
    _file = sndfile().sf_open_fd(_fd, SFM_READ, &_info, SF_FALSE);
    if (!_file) return;
    if ((_info.channels != 1 && _info.channels != 2) || _info.samplerate < kMinSampleRate ||
        _info.samplerate > kMaxSampleRate) {
        sndfile().sf_close(_file);
        _file = nullptr;
    }
}

SoundFile::~SoundFile() {
    if (_file) sndfile().sf_close(_file);
    if (_fd >= 0) ::close(_fd);
}

long SoundFile::read(short* samples, long frames) {
    if (!_file || !samples || frames <= 0) return 0;
    const sf_count_t got = sndfile().sf_readf_short(_file, samples, frames);
    return got > 0 && got <= frames ? static_cast<long>(got) : 0;
}

bool SoundFile::rewind() { return _file && sndfile().sf_seek(_file, 0, SEEK_SET) == 0; }

bool SoundFile::readAll(size_t maxBytes, std::vector<short>& samples) {
    std::vector<short>().swap(samples);
    if (!_file) return false;
    const size_t channels = static_cast<size_t>(_info.channels);
    const size_t maxSamples = maxBytes / sizeof(short);
    try {
        // The blocks stay apart until the file has ended, so one that passes
        // the bound is refused holding no more than the bound, and no block
        // is copied twice.
        std::vector<std::vector<short>> blocks;
        size_t total = 0;
        for (;;) {
            std::vector<short> block(static_cast<size_t>(kBlockFrames) * channels);
            const long got = read(block.data(), kBlockFrames);
            if (got <= 0) break;
            const size_t count = static_cast<size_t>(got) * channels;
            if (count > maxSamples - total) return false;
            block.resize(count);
            total += count;
            blocks.push_back(std::move(block));
        }
        samples.reserve(total);
        for (std::vector<short>& block : blocks) {
            samples.insert(samples.end(), block.begin(), block.end());
            std::vector<short>().swap(block);
        }
    } catch (const std::exception&) {  // out of memory
        std::vector<short>().swap(samples);
        return false;
    }
    return !samples.empty();
}

}  // namespace veng::audio
