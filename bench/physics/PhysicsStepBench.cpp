// physics-step: the physics step of a running scene with 2,000 bodies on
// nodes, each frame of 1/60 s, timed per frame in CPU time: with no node
// moved by a script ("none"), and with 200 of them moved each frame before
// the step, as a script moves them ("moved"). The bodies move at a steady
// speed, apart (no contacts), so no frame differs from another. Each is the
// best of a few rounds of 100 frames, the two alternating. Prints:
//     none <seconds per frame>
//     moved <seconds per frame>
// scripts/bench_rows.py builds this program against the engine of an
// earlier commit too and compares the two: it uses only what both have.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

constexpr int kBodies = 2000;
constexpr int kMoved = 200;  // every tenth
constexpr int kFrames = 100;
constexpr int kRounds = 7;
constexpr float kFrameTime = 1.0f / 60;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds per frame of `frames` steps, with every tenth node moved before
// each step when `move`.
double secondsPerFrame(veng::Scene* scene, const std::vector<veng::Node*>& nodes, bool move) {
    const double start = cpuSeconds();
    for (int frame = 0; frame < kFrames; ++frame) {
        // Up and back down on alternate frames: the bodies stand as they
        // would unmoved, so the rounds of both kinds step the same world.
        const veng::Vec2 by(0, frame % 2 ? -0.5f : 0.5f);
        if (move)
            for (int i = 0; i < kBodies; i += kBodies / kMoved)
                nodes[i]->setPosition(nodes[i]->getPosition() + by);
        scene->stepPhysics(kFrameTime);
    }
    const double stop = cpuSeconds();
    benchmark::DoNotOptimize(nodes.front()->getPosition());
    return (stop - start) / kFrames;
}

}  // namespace

int main() {
    veng::Director* director = veng::Director::getInstance();
    veng::Scene* scene = veng::Scene::createWithPhysics();
    director->runWithScene(scene);
    director->mainLoop();
    scene->getPhysicsWorld()->setGravity(veng::Vec2::ZERO);
    // The bodies' nodes stand in a layer, as a game's do.
    veng::Node* layer = veng::Node::create();
    scene->addChild(layer);
    std::vector<veng::Node*> nodes;
    for (int i = 0; i < kBodies; ++i) {
        veng::PhysicsBody* body = veng::PhysicsBody::createCircle(4);
        body->setVelocity(veng::Vec2(10, 0));
        veng::Node* node = veng::Node::create();
        node->setPosition(veng::Vec2(static_cast<float>(i % 50) * 20, static_cast<float>(i / 50) * 20));
        node->setPhysicsBody(body);
        layer->addChild(node);
        nodes.push_back(node);
    }
    secondsPerFrame(scene, nodes, true);  // warm-up
    double none = 1e9, moved = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        none = std::min(none, secondsPerFrame(scene, nodes, false));
        moved = std::min(moved, secondsPerFrame(scene, nodes, true));
    }
    std::printf("none %.9f\nmoved %.9f\n", none, moved);
    veng::Director::destroyInstance();
    return 0;
}
