// Sound files written with libsndfile and the mix of the OpenAL Soft loopback
// device rendered by the test, for the audio engines' tests.
#pragma once

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace loopback_audio {

constexpr int kFrequency = 44100;

// A mono sine of `seconds` at `hertz`, amplitude 0.5, 16-bit, in the given
// container (SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS).
inline void writeSine(const std::string& path, double seconds, int format, double hertz = 440.0) {
    SF_INFO info{};
    info.samplerate = kFrequency;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(static_cast<size_t>(seconds * kFrequency));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * hertz * i / kFrequency));
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// What the next stretch of the mix holds.
struct Rendered {
    float leftPeak = 0.0f;
    float rightPeak = 0.0f;
    int leftCrossings = 0;  // sign changes of the left channel: twice the pitch in Hz per second

    float peak() const { return std::max(leftPeak, rightPeak); }
};

inline Rendered render(double seconds) {
    const int frames = static_cast<int>(seconds * kFrequency);
    std::vector<float> samples(2 * static_cast<size_t>(frames));
    veng::audio::renderLoopback(samples.data(), frames);
    Rendered rendered;
    for (int i = 0; i < frames; ++i) {
        const float left = samples[2 * i];
        rendered.leftPeak = std::max(rendered.leftPeak, std::fabs(left));
        rendered.rightPeak = std::max(rendered.rightPeak, std::fabs(samples[2 * i + 1]));
        if (i > 0 && (left >= 0.0f) != (samples[2 * (i - 1)] >= 0.0f)) ++rendered.leftCrossings;
    }
    return rendered;
}

// The loudest sample of the next `seconds` of the mix.
inline float renderPeak(double seconds) { return render(seconds).peak(); }

}  // namespace loopback_audio
