#include "engine/audio/SoundFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <exception>

#include "engine/audio/AudioLibraries.h"
#include "engine/base/RegularFile.h"
#include "engine/platform/FileUtils.h"

namespace veng::audio {

namespace {

// Frames decoded at a time by readAll.
constexpr long kBlockFrames = 4096;

// The decoder reads the descriptor through these, so it never closes it:
// libsndfile closes a descriptor it was handed when an open fails, even one
// it was told to leave open.
int descriptorOf(void* user) { return *static_cast<const int*>(user); }

sf_count_t fileLength(void* user) {
    struct stat st;
    return ::fstat(descriptorOf(user), &st) == 0 ? static_cast<sf_count_t>(st.st_size) : -1;
}

sf_count_t seekTo(sf_count_t offset, int whence, void* user) {
    return ::lseek(descriptorOf(user), static_cast<off_t>(offset), whence);
}

sf_count_t readInto(void* bytes, sf_count_t count, void* user) {
    if (count <= 0) return 0;
    return static_cast<sf_count_t>(readUpTo(descriptorOf(user), bytes, static_cast<size_t>(count)));
}

sf_count_t writeNothing(const void*, sf_count_t, void*) { return 0; }

sf_count_t tellAt(void* user) { return ::lseek(descriptorOf(user), 0, SEEK_CUR); }

SF_VIRTUAL_IO s_descriptorIo = {fileLength, seekTo, readInto, writeNothing, tellAt};

}  // namespace

SoundFile::SoundFile(const std::string& fullPath) {
    if (!loadAudioLibraries()) return;
    _fd = FileUtils::openRegularFile(fullPath);
    if (_fd < 0) return;
    _file = sndfile().sf_open_virtual(&s_descriptorIo, SFM_READ, &_info, &_fd);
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
