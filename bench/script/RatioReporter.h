// A console reporter that also remembers each benchmark's time per
// iteration, so main can print each measurement as a ratio to its baseline
// from the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                _timeByName[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "<measured> / <baseline> = ratio" for each pair that ran.
    void printRatios(const std::vector<std::pair<std::string, std::string>>& pairs) const {
        std::printf("\nRatios (measured / baseline, same run):\n");
        for (const auto& pair : pairs) {
            auto measured = _timeByName.find(pair.first);
            auto baseline = _timeByName.find(pair.second);
            if (measured == _timeByName.end() || baseline == _timeByName.end() || baseline->second <= 0)
                continue;
            std::printf("  %-40s / %-40s = %.2f\n", pair.first.c_str(), pair.second.c_str(),
                        measured->second / baseline->second);
        }
    }

private:
    std::map<std::string, double> _timeByName;
};
