// What a set of the user defaults costs on a store of 300 keys (a set writes
// the whole store: the document made and printed, a temporary file written,
// synced and renamed over the store's file), against the baseline of the
// write alone: the same store's bytes written by
// FileUtils::writeStringToFileReplacing, which a set cannot do without.
// The store lives under $TMPDIR (else /tmp).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/script/RatioReporter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace {

constexpr int kKeys = 300;

// A store of kKeys keys of every kind, most of them texts as a game keeps
// them: names, lists, a few with markup, blanks or line ends.
struct StoreFixture {
    std::string dir;
    std::string text;  // the store's file once filled

    StoreFixture() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/veng-store-bench-XXXXXX";
        dir = ::mkdtemp(&pattern[0]) ? pattern : "/tmp";
        ::setenv("VELTRINE_WORKDIR", dir.c_str(), 1);
        veng::UserDefault::destroyInstance();
        veng::FileUtils::destroyInstance();
        veng::UserDefault* store = veng::UserDefault::getInstance();
        char key[32], value[96];
        for (int i = 0; i < kKeys; ++i) {
            std::snprintf(key, sizeof key, "setting.%03d", i);
            switch (i % 6) {
                case 0:
                    store->setIntegerForKey(key, i * 37);
                    break;
                case 1:
                    store->setBoolForKey(key, i % 4 == 1);
                    break;
                case 2:
                    store->setDoubleForKey(key, i / 7.0);
                    break;
                case 3:
                    std::snprintf(value, sizeof value, "player %d, room %d: <ready> & waiting", i, i / 3);
                    store->setStringForKey(key, value);
                    break;
                case 4:
                    std::snprintf(value, sizeof value, "  line one %d\nline two\r\n", i);
                    store->setStringForKey(key, value);
                    break;
                default:
                    std::snprintf(value, sizeof value, "item-%d,item-%d,item-%d", i, i + 1, i + 2);
                    store->setStringForKey(key, value);
                    break;
            }
        }
        text = veng::FileUtils::getInstance()->getStringFromFile(veng::UserDefault::getXMLFilePath());
    }
    ~StoreFixture() {
        veng::UserDefault::destroyInstance();
        std::remove((dir + "/UserDefault.xml").c_str());
        std::remove((dir + "/copy.xml").c_str());
        ::rmdir(dir.c_str());
    }
};

StoreFixture& storeFixture() {
    static StoreFixture fixture;
    return fixture;
}

void Store_SetString(benchmark::State& state) {
    storeFixture();
    veng::UserDefault* store = veng::UserDefault::getInstance();
    int i = 0;
    for (auto _ : state) store->setStringForKey("setting.150", ++i % 2 ? "alpha beta" : "gamma delta");
    state.SetItemsProcessed(state.iterations());
}

void Store_SetStringAndFlush(benchmark::State& state) {
    storeFixture();
    veng::UserDefault* store = veng::UserDefault::getInstance();
    int i = 0;
    for (auto _ : state) {
        store->setStringForKey("setting.151", ++i % 2 ? "alpha beta" : "gamma delta");
        store->flush();
    }
    state.SetItemsProcessed(state.iterations());
}

void Store_WriteReplacing(benchmark::State& state) {
    const StoreFixture& fixture = storeFixture();
    veng::FileUtils* files = veng::FileUtils::getInstance();
    const std::string path = fixture.dir + "/copy.xml";
    for (auto _ : state) benchmark::DoNotOptimize(files->writeStringToFileReplacing(fixture.text, path));
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(Store_SetString);
BENCHMARK(Store_SetStringAndFlush);
BENCHMARK(Store_WriteReplacing);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    storeFixture();  // filled before any timing starts
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios({
        {"Store_SetString", "Store_WriteReplacing"},
        {"Store_SetStringAndFlush", "Store_WriteReplacing"},
    });
    benchmark::Shutdown();
    return 0;
}
