// Instruction counts (scripts/bench.sh --instructions) come from whole runs
// under callgrind: a run with VELTRINE_BENCH_ITERATIONS set gives each
// benchmark declared with VELTRINE_BENCHMARK exactly that many iterations,
// so the difference between two runs of different counts is the cost of the
// iterations alone, without start-up, set-up or warm-up.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

inline void fixedIterationsFromEnvironment(benchmark::internal::Benchmark* b) {
    if (const char* count = std::getenv("VELTRINE_BENCH_ITERATIONS"))
        b->Iterations(static_cast<benchmark::IterationCount>(std::atoll(count)));
}

#define VELTRINE_BENCHMARK(function) BENCHMARK(function)->Apply(fixedIterationsFromEnvironment)
