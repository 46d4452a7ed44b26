// Cost of appending a line of text to a rich-text view that already keeps
// its full 200 lines (the insertion trims the oldest line and lays out every
// kept node again), against appending the same line to an empty view. The
// ratio is what a full chat window pays per message for its relayout.
#include "engine/director/Director.h"
#include "engine/base/Ref.h"
#include "widgets/RichItem.h"
#include "widgets/RichTextUI.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kKeptLines = 200;

void appendLine(RichTextUI* view) {
    view->insertNewLine();
    view->insertElement(
        RichItemText::create(0, veng::Color4B::WHITE, 255, "player: hello there", "Arial", 14));
}

void drainPool() { veng::PoolManager::getInstance()->getCurrentPool()->clear(); }

// Seconds per line appended to a view emptied before each append.
double emptyViewSeconds(int iterations) {
    RichTextUI* view = RichTextUI::create(veng::Size(400, 300));
    view->retain();
    double total = 0;
    for (int i = 0; i < iterations; ++i) {
        view->clearAll();
        const auto start = std::chrono::steady_clock::now();
        appendLine(view);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        drainPool();
    }
    view->release();
    return total / iterations;
}

void BM_AppendToEmptyView(benchmark::State& state) {
    veng::Director::getInstance();
    for (auto _ : state) benchmark::DoNotOptimize(emptyViewSeconds(1));
}
BENCHMARK(BM_AppendToEmptyView);

void BM_AppendToFullView(benchmark::State& state) {
    veng::Director::getInstance();
    RichTextUI* view = RichTextUI::create(veng::Size(400, 300));
    view->retain();
    view->setMaxLine(kKeptLines);
    for (int i = 0; i < kKeptLines + 1; ++i) appendLine(view);
    drainPool();

    double total = 0;
    int64_t appended = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        appendLine(view);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++appended;
        state.PauseTiming();
        drainPool();
        state.ResumeTiming();
    }
    state.counters["ratio_vs_empty_view"] = (total / appended) / emptyViewSeconds(2000);
    state.counters["kept_lines"] = static_cast<double>(view->getLines().size());
    view->release();
}
BENCHMARK(BM_AppendToFullView);

}  // namespace

BENCHMARK_MAIN();
