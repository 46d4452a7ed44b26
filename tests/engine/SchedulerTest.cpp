#include "EngineTestSupport.h"

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>

using namespace veng;
using veng_test::EngineTest;

using SchedulerTest = EngineTest;

TEST_F(SchedulerTest, WorkFromFourThreadsArrivesOnTheMainThreadInPerThreadOrderAtTheNextFrame) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const std::thread::id mainThread = std::this_thread::get_id();
    constexpr int kThreads = 4, kPerThread = 500;

    std::vector<std::pair<int, int>> arrived;  // (thread, sequence), touched on the main thread only
    std::atomic<int> offMainThread{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                scheduler->performFunctionInEngineThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMainThread;
                    arrived.emplace_back(t, i);
                });
        });
    }
    go = true;
    for (auto& p : posters) p.join();

    EXPECT_TRUE(arrived.empty()) << "posted work must wait for the frame";
    Director::getInstance()->mainLoop();

    ASSERT_EQ(arrived.size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(offMainThread.load(), 0);
    std::map<int, int> next;
    for (const auto& [thread, seq] : arrived) {
        EXPECT_EQ(seq, next[thread]) << "thread " << thread << " out of order";
        next[thread] = seq + 1;
    }
}

TEST_F(SchedulerTest, WorkPostedWhileRunningWaitsForTheFollowingFrame) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::vector<int> order;
    scheduler->performFunctionInEngineThread([&] {
        order.push_back(1);
        scheduler->performFunctionInEngineThread([&] { order.push_back(2); });
    });
    scheduler->performFunctionInEngineThread(nullptr);  // ignored
    Director::getInstance()->mainLoop();
    EXPECT_EQ(order, std::vector<int>({1}));
    Director::getInstance()->mainLoop();
    EXPECT_EQ(order, std::vector<int>({1, 2}));
}

TEST_F(SchedulerTest, PostedWorkRunsWhileTheDirectorIsPaused) {
    Director* director = Director::getInstance();
    director->pause();
    bool ran = false;
    director->getScheduler()->performFunctionInEngineThread([&] { ran = true; });
    director->mainLoop();
    EXPECT_TRUE(ran);
}

TEST_F(SchedulerTest, ScriptEntryTicksThroughTheScriptEngineUntilUnscheduled) {
    Scheduler scheduler;
    unsigned int entry = scheduler.scheduleScriptFunc(7, 0.0f, false);
    EXPECT_NE(entry, 0u);
    EXPECT_EQ(scheduler.scheduleScriptFunc(0, 0.0f, false), 0u);

    scheduler.update(0.016f);  // the first pass only arms the entry
    scheduler.update(0.016f);
    scheduler.update(0.016f);
    EXPECT_EQ(engine.ticks, std::vector<int>({7, 7}));
    EXPECT_EQ(engine.tickThread, std::this_thread::get_id());

    scheduler.unscheduleScriptEntry(entry);
    scheduler.update(0.016f);
    EXPECT_EQ(engine.ticks.size(), 2u);
    scheduler.unscheduleScriptEntry(entry);  // twice: harmless
    scheduler.unscheduleScriptEntry(12345);  // unknown: harmless
}

// A node whose update counts C++ update calls.
class CountingNode : public Node {
public:
    void update(float) override { ++updates; }
    int updates = 0;
};

TEST_F(SchedulerTest, ANodesLuaUpdateTicksWithItsIdAndReleasesItWhenItEnds) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop();
    auto* node = new CountingNode();
    scene->addChild(node);
    node->release();

    node->scheduleUpdateWithPriorityLua(5, 0);
    scheduler->update(0.1f);
    scheduler->update(0.25f);
    EXPECT_EQ(engine.ticks, std::vector<int>({5, 5}));
    EXPECT_EQ(engine.tickTimes, std::vector<float>({0.1f, 0.25f}));
    // A second function replaces the first, which is released.
    node->scheduleUpdateWithPriorityLua(6, 3);
    EXPECT_EQ(engine.released, std::vector<int>({5}));
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(engine.ticks, std::vector<int>({5, 5, 6, 6}));
    node->unscheduleUpdate();
    EXPECT_EQ(engine.released, std::vector<int>({5, 6}));
    scheduler->update(0.1f);
    EXPECT_EQ(engine.ticks.size(), 4u);

    // Without a function the node's own update runs, as scheduleUpdate's.
    node->scheduleUpdateWithPriorityLua(0, 0);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(node->updates, 2);
    EXPECT_EQ(engine.ticks.size(), 4u);

    // The node's end releases its function.
    node->scheduleUpdateWithPriorityLua(7, 0);
    node->retain();
    node->removeFromParentAndCleanup(false);
    EXPECT_EQ(engine.released, std::vector<int>({5, 6}));
    node->release();
    EXPECT_EQ(engine.released, std::vector<int>({5, 6, 7}));
    scheduler->update(0.1f);
    EXPECT_EQ(engine.ticks.size(), 4u);
}

TEST_F(SchedulerTest, WhatATargetScheduledPausedRunsOnceItResumes) {
    Scheduler scheduler;
    int target = 0;
    int calls = 0;
    scheduler.schedule([&](float) { ++calls; }, &target, 0.0f, true, "k");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 0);
    scheduler.resumeTarget(&target);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, PausedScriptEntryDoesNotTick) {
    Scheduler scheduler;
    scheduler.scheduleScriptFunc(3, 0.0f, true);
    for (int i = 0; i < 3; ++i) scheduler.update(0.1f);
    EXPECT_TRUE(engine.ticks.empty());
}

TEST_F(SchedulerTest, IntervalRepeatAndDelayAreHonoured) {
    Scheduler scheduler;
    int target = 0;
    std::vector<float> calls;
    scheduler.schedule([&](float dt) { calls.push_back(dt); }, &target, 0.5f, 1, 0.0f, false, "k");
    EXPECT_TRUE(scheduler.isScheduled("k", &target));
    scheduler.update(0.0f);  // arms
    for (int i = 0; i < 10; ++i) scheduler.update(0.25f);
    EXPECT_EQ(calls.size(), 2u);  // repeat 1: runs twice, then goes
    EXPECT_FALSE(scheduler.isScheduled("k", &target));
}

TEST_F(SchedulerTest, CallbackMayUnscheduleItselfAndScheduleAnother) {
    Scheduler scheduler;
    int target = 0;
    int first = 0, second = 0;
    scheduler.schedule(
        [&](float) {
            ++first;
            scheduler.unschedule("first", &target);
            scheduler.schedule([&](float) { ++second; }, &target, 0.0f, false, "second");
        },
        &target, 0.0f, false, "first");
    for (int i = 0; i < 5; ++i) scheduler.update(0.1f);
    EXPECT_EQ(first, 1);
    // "second" is added in frame 2, armed in frame 3, and runs in frames 4 and 5.
    EXPECT_EQ(second, 2);
}

// Engine code may step a scheduler from inside its own callbacks: the inner
// step runs what the outer one has not reached, each entry once, in order.
TEST_F(SchedulerTest, ACallbackThatStepsTheSchedulerAgainRunsNoEntryTwice) {
    Scheduler scheduler;
    int a = 0, b = 0, c = 0;
    std::string ran;
    scheduler.schedule([&](float) { ran += 'a'; }, &a, 0.0f, false, "a");
    scheduler.schedule(
        [&](float) {
            ran += 'b';
            scheduler.unschedule("a", &a);  // already run: its slot stays until the outer step ends
            scheduler.update(0.1f);
        },
        &b, 0.0f, false, "b");
    scheduler.schedule([&](float) { ran += 'c'; }, &c, 0.0f, false, "c");
    scheduler.update(0.1f);  // starts the clocks
    scheduler.update(0.1f);
    ran += '|';
    scheduler.update(0.1f);
    EXPECT_EQ("abc|bc", ran);
}

TEST_F(SchedulerTest, PostedWorkMayStepTheSchedulerAgain) {
    Scheduler scheduler;
    std::string ran;
    scheduler.performFunctionInEngineThread([&] {
        ran += '1';
        scheduler.performFunctionInEngineThread([&] { ran += '3'; });
        scheduler.update(0);  // runs what was posted since the outer step took its batch
    });
    scheduler.performFunctionInEngineThread([&] { ran += '2'; });
    scheduler.update(0);
    EXPECT_EQ("132", ran);
}

// A posted function that throws ends that run only: the scheduler is not
// left running posted work, and what the batch had not run yet runs at the
// next run, before what was posted meanwhile, nested runs included.
TEST_F(SchedulerTest, APostedFunctionThatThrowsStrandsNothing) {
    Scheduler scheduler;
    std::string ran;
    scheduler.performFunctionInEngineThread([&] { ran += '1'; });
    scheduler.performFunctionInEngineThread([&] {
        ran += '!';
        throw std::runtime_error("posted");
    });
    scheduler.performFunctionInEngineThread([&] { ran += '2'; });
    EXPECT_THROW(scheduler.update(0), std::runtime_error);
    scheduler.performFunctionInEngineThread([&] {
        ran += '3';
        scheduler.performFunctionInEngineThread([&] { ran += '4'; });
        scheduler.update(0);  // a nested run takes what was posted since
    });
    scheduler.update(0);
    scheduler.performFunctionInEngineThread([&] { ran += '5'; });
    scheduler.update(0);
    EXPECT_EQ("1!2345", ran);
}

TEST_F(SchedulerTest, BadArgumentsAreIgnored) {
    Scheduler scheduler;
    int target = 0;
    scheduler.schedule(nullptr, &target, 0.0f, false, "k");
    scheduler.schedule([](float) {}, nullptr, 0.0f, false, "k");
    scheduler.schedule([](float) {}, &target, 0.0f, false, "");
    EXPECT_FALSE(scheduler.isScheduled("k", &target));
    scheduler.unschedule("missing", &target);
    scheduler.unscheduleAllForTarget(nullptr);
    scheduler.update(0.1f);
}
