// Engine-core costs against plain baselines in the same run:
// - 1000 objects autoreleased and drained by the pool, against the same
//   objects created and released directly;
// - 1000 small jobs posted with performFunctionInEngineThread and run by one
//   scheduler pass, against the same closures kept in a vector and called;
// - a 4 KB file read through FileUtils (search-path resolution included),
//   against fopen/fread of its full path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench/script/RatioReporter.h"
#include "engine/veng.h"

namespace {

// Compares three engine services with the simplest code that gets the same result: the autorelease
// pool, closures posted to the scheduler, and file reads by search path. The object and closure
// benchmarks work in batches of 1000 per iteration and report items, so their rates are per object
// or per job. The two file benchmarks share a temporary file that is created on first use and
// removed at exit. The main function collects the results and prints one ratio for each pair.
class Blob : public veng::Ref {
public:
    int payload = 0;
};

constexpr int kObjects = 1000;

void Objects_AutoreleaseDrain(benchmark::State& state) {
    veng::AutoreleasePool* pool = veng::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        // The pool takes over the reference from new, so the clear below drops the last one and
        // frees the whole batch within the same iteration.
        for (int i = 0; i < kObjects; ++i) (new Blob())->autorelease();
        pool->clear();
    }
    // One iteration handles 1000 objects, so 50 iterations count as 50,000 items.
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void Objects_NewRelease(benchmark::State& state) {
    std::vector<Blob*> blobs(kObjects);
    for (auto _ : state) {
        // The whole batch is created before any object is released, so 1000 are alive at once, as
        // on the pool's side. The vector is allocated outside the loop and its slots are reused.
        for (int i = 0; i < kObjects; ++i) blobs[i] = new Blob();
        for (Blob* b : blobs) b->release();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void Posted_SchedulerPass(benchmark::State& state) {
    // A private scheduler rather than the director's, so a pass runs just the jobs posted here.
    veng::Scheduler scheduler;
    int sum = 0;
    for (auto _ : state) {
        // Each closure copies i but refers to sum, which must therefore outlive the pass that runs
        // it.
        for (int i = 0; i < kObjects; ++i) scheduler.performFunctionInEngineThread([&sum, i] { sum += i; });
        scheduler.update(0.016f);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void Posted_VectorCall(benchmark::State& state) {
    std::vector<std::function<void()>> jobs;
    int sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) jobs.emplace_back([&sum, i] { sum += i; });
        for (auto& job : jobs) job();
        // Clearing destroys the closures but keeps the vector's capacity, so later iterations do
        // not pay for its growth again.
        jobs.clear();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// A 4 KB file in a private directory, found through one search path.
struct ReadFixture {
    std::string dir;
    std::string fullPath;
    ReadFixture() {
        char pattern[] = "/tmp/veng-bench-XXXXXX";
        // mkdtemp replaces the X characters in pattern itself, so on success the array holds the
        // new directory's name.
        dir = ::mkdtemp(pattern) ? pattern : "/tmp";
        ::setenv("VELTRINE_WORKDIR", dir.c_str(), 1);
        // Drops any existing instance after the work directory is set, so the one created next
        // starts under the new setting.
        veng::FileUtils::destroyInstance();
        veng::FileUtils::getInstance()->addSearchPath("assets");
        ::mkdir((dir + "/assets").c_str(), 0755);
        fullPath = dir + "/assets/data.bin";
        FILE* fp = std::fopen(fullPath.c_str(), "wb");
        std::string bytes(4096, 'x');
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fclose(fp);
    }
    ~ReadFixture() {
        // The file goes first and then the directories from the inside out, since rmdir removes
        // only empty ones.
        std::remove(fullPath.c_str());
        ::rmdir((dir + "/assets").c_str());
        ::rmdir(dir.c_str());
    }
};

ReadFixture& readFixture() {
    static ReadFixture fixture;
    return fixture;
}

void Read4K_FileUtils(benchmark::State& state) {
    // Must come before getInstance, because building the fixture destroys the current FileUtils
    // and would leave an earlier pointer dangling.
    readFixture();
    veng::FileUtils* files = veng::FileUtils::getInstance();
    for (auto _ : state) {
        // The bare name is found through the assets search path, and the returned data is released
        // at the end of each iteration.
        veng::Data data = files->getDataFromFile("data.bin");
        benchmark::DoNotOptimize(data.getBytes());
    }
}

void Read4K_Fread(benchmark::State& state) {
    const std::string& path = readFixture().fullPath;
    // One buffer serves all iterations, so the baseline covers opening, reading and closing but no
    // allocation of its own for the contents.
    std::vector<unsigned char> buffer(4096);
    for (auto _ : state) {
        FILE* fp = std::fopen(path.c_str(), "rb");
        size_t n = std::fread(buffer.data(), 1, buffer.size(), fp);
        std::fclose(fp);
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

BENCHMARK(Objects_AutoreleaseDrain);
BENCHMARK(Objects_NewRelease);
BENCHMARK(Posted_SchedulerPass);
BENCHMARK(Posted_VectorCall);
BENCHMARK(Read4K_FileUtils);
BENCHMARK(Read4K_Fread);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each pair names the engine's way first and its baseline second, spelled as the registered
    // functions are.
    reporter.printRatios({
        {"Objects_AutoreleaseDrain", "Objects_NewRelease"},
        {"Posted_SchedulerPass", "Posted_VectorCall"},
        {"Read4K_FileUtils", "Read4K_Fread"},
    });
    benchmark::Shutdown();
    return 0;
}
