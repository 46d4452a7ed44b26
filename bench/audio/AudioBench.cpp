// How long playBackgroundMusic takes to return on a three-minute Ogg Vorbis
// file (streamed: only its first buffers are decoded before it returns),
// against decoding that file whole with libsndfile, in the same run. The
// file is written by the benchmark; sound goes to OpenAL Soft's null output.
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 180;

// A stereo chord whose loudness swells, so the encoder has music-like work.
std::string writeMusic() {
    char pattern[] = "/tmp/veng-audio-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern) ? pattern : "/tmp";
    const std::string path = dir + "/music.ogg";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::exit(1);
    }
    std::vector<float> block(2 * kRate);
    for (int second = 0; second < kSeconds; ++second) {
        for (int i = 0; i < kRate; ++i) {
            const double t = second + static_cast<double>(i) / kRate;
            const double swell = 0.5 + 0.5 * std::sin(2.0 * M_PI * t / 7.0);
            const double left = std::sin(2.0 * M_PI * 220.0 * t) + 0.5 * std::sin(2.0 * M_PI * 277.2 * t);
            const double right = std::sin(2.0 * M_PI * 329.6 * t) + 0.5 * std::sin(2.0 * M_PI * 440.0 * t);
            block[2 * i] = static_cast<float>(0.3 * swell * left);
            block[2 * i + 1] = static_cast<float>(0.3 * swell * right);
        }
        sf_writef_float(file, block.data(), kRate);
    }
    sf_close(file);
    return path;
}

const std::string& musicPath() {
    static const std::string path = writeMusic();
    return path;
}

void Music_PlayMusicReturns(benchmark::State& state) {
    veng::SimpleAudioEngine* engine = veng::SimpleAudioEngine::getInstance();
    const std::string& path = musicPath();
    for (auto _ : state) {
        engine->playBackgroundMusic(path.c_str());
        state.PauseTiming();
        if (!engine->isBackgroundMusicPlaying()) state.SkipWithError("the music does not play");
        engine->stopBackgroundMusic(true);  // the next play opens the file anew
        state.ResumeTiming();
    }
}

void Music_DecodeWhole(benchmark::State& state) {
    const std::string& path = musicPath();
    std::vector<short> samples;
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        samples.resize(static_cast<size_t>(info.frames) * info.channels);
        const sf_count_t read = sf_readf_short(file, samples.data(), info.frames);
        sf_close(file);
        benchmark::DoNotOptimize(read);
    }
}

// Keeps each benchmark's time per iteration for the ratio.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(Music_PlayMusicReturns)->Unit(benchmark::kMillisecond);
BENCHMARK(Music_DecodeWhole)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);  // never a real sound card
    benchmark::Initialize(&argc, argv);
    musicPath();  // written before anything is timed
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto played = reporter.times.find("Music_PlayMusicReturns");
    const auto decoded = reporter.times.find("Music_DecodeWhole");
    if (played != reporter.times.end() && decoded != reporter.times.end() && decoded->second > 0)
        std::printf("\nRatio (measured / baseline, same run):\n  %s / %s = %.4f (aim: 0.1 or less)\n",
                    played->first.c_str(), decoded->first.c_str(), played->second / decoded->second);
    veng::SimpleAudioEngine::end();
    std::remove(musicPath().c_str());
    ::rmdir(musicPath().substr(0, musicPath().rfind('/')).c_str());
    return 0;
}
