// stage-scale: N nodes added to the running scene, one frame with them all
// on it, each removed again (in the order they came) and one frame after,
// timed per node at N = 10,000 (the baseline) and then N = 100,000 in the
// same run, in CPU time. Each size is the best of a few rounds over the
// same nodes, made before the first (their making is not timed). Prints one
// line:
//     stage-scale: <ratio> by time; <measured> / <baseline> (aim <= 1.3)
// where ratio = (time per node at 100,000) / (time per node at 10,000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/veng.h"

namespace {

constexpr int kBaselineNodes = 10000;
constexpr int kMeasuredNodes = 100000;
constexpr int kRounds = 7;

// The process's CPU time, in seconds: time other processes take from this
// one on a shared machine does not count.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Nodes made once and used by every round of their size.
std::vector<veng::Node*> makeNodes(int count) {
    std::vector<veng::Node*> nodes;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto* node = new veng::Node();
        node->setTag(i);
        nodes.push_back(node);
    }
    return nodes;
}

// Seconds per node of one round.
double roundPerNode(veng::Director* director, const std::vector<veng::Node*>& nodes) {
    veng::Scene* scene = director->getRunningScene();
    const double start = cpuSeconds();
    for (veng::Node* node : nodes) scene->addChild(node);
    director->mainLoop();
    for (veng::Node* node : nodes) node->removeFromParent();
    director->mainLoop();
    const double stop = cpuSeconds();
    benchmark::DoNotOptimize(scene->getChildrenCount());
    return (stop - start) / static_cast<double>(nodes.size());
}

}  // namespace

int main() {
    veng::Director* director = veng::Director::getInstance();
    director->runWithScene(veng::Scene::create());
    director->mainLoop();
    const std::vector<veng::Node*> few = makeNodes(kBaselineNodes), many = makeNodes(kMeasuredNodes);
    roundPerNode(director, few);  // warm-up
    // Rounds of the two sizes alternate, so that a busy spell on a shared
    // machine does not fall on one side alone; the best of each counts.
    double baseline = 1e9, measured = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        baseline = std::min(baseline, roundPerNode(director, few));
        measured = std::min(measured, roundPerNode(director, many));
    }
    for (veng::Node* node : few) node->release();
    for (veng::Node* node : many) node->release();
    std::printf(
        "stage-scale: %.2f by time; %d nodes added to a running scene, a frame, each removed, a frame "
        "(%.0f ns per node) / the same with %d nodes, the baseline (%.0f ns per node) (aim <= 1.3)\n",
        measured / baseline, kMeasuredNodes, measured * 1e9, kBaselineNodes, baseline * 1e9);
    veng::Director::destroyInstance();
    return 0;
}
