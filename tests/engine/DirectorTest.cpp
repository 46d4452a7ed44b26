#include "EngineTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/actions/IntervalActions.h"

using namespace veng;
using veng_test::EngineTest;

using DirectorTest = EngineTest;

namespace {

// Counts node events reported for one node, in order.
std::vector<int> eventsFor(const veng_test::RecordingScriptEngine& engine, const Ref* node) {
    std::vector<int> out;
    for (const auto& [id, action] : engine.nodeEvents)
        if (id == node->_ID) out.push_back(action);
    return out;
}

class CountingApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        ++launches;
        Director* director = Director::getInstance();
        director->setAnimationInterval(1.0 / 1000);
        director->getScheduler()->schedule(
            [this, director](float) {
                if (++frames == 3) director->end();
            },
            this, 0.0f, false, "count");
        return true;
    }
    int launches = 0;
    int frames = 0;
};

class FailingApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return false; }
};

// As the client's delegate: in the background (minimised) the animation
// stops, and coming back starts it again. Each frame's time is noted; the
// director ends after `lastFrame` frames (never for 0).
class BackgroundingApp : public Application {
public:
    explicit BackgroundingApp(size_t lastFrame) : _lastFrame(lastFrame) {}
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->setAnimationInterval(1.0 / 1000);
        director->getScheduler()->schedule(
            [this, director](float dt) {
                times.push_back(dt);
                if (times.size() == _lastFrame) director->end();
            },
            this, 0.0f, false, "times");
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
    std::vector<float> times;

private:
    const size_t _lastFrame;
};

// A window whose events are the case's: each poll runs what the window
// system reports then.
class ScriptedWindowView : public GLView {
public:
    void pollEvents() override {
        if (onPoll) onPoll();
    }
    std::function<void()> onPoll;
};

// Stops the application's loop after a generous while: a loop that never
// hears its window fails the case instead of hanging it.
class LoopWatchdog {
public:
    explicit LoopWatchdog(Application& app)
        : _thread([this, &app] {
              std::unique_lock<std::mutex> lock(_mutex);
              if (!_over.wait_for(lock, std::chrono::seconds(30), [this] { return _finished; }))
                  app.requestStop();
          }) {}
    ~LoopWatchdog() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _finished = true;
        }
        _over.notify_all();
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _over;
    bool _finished = false;
    std::thread _thread;
};

// Runs a scene with a node that moves for a long while and ticks a
// scheduled function every frame, noting each frame's time, at the
// script's interval.
class PausingApp : public Application {
public:
    static constexpr double kScriptInterval = 1.0 / 100;
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->setAnimationInterval(kScriptInterval);
        Scene* scene = Scene::create();
        mover = Node::create();
        scene->addChild(mover);
        director->runWithScene(scene);
        mover->runAction(MoveBy::create(100, Vec2(1000, 0)));
        director->getScheduler()->schedule([this](float dt) { ticks.push_back(dt); }, this, 0.0f, false,
                                           "ticks");
        return true;
    }
    RefPtr<Node> mover;
    std::vector<float> ticks;
};

// Runs `app` on a window of the case's that is minimised once `framesBefore`
// frames ran. Each poll of the window while the animation is stopped is
// counted and handed, with the window, to `whileStopped`, which plays the
// user's part. Answers the count.
int runMinimised(BackgroundingApp& app, size_t framesBefore,
                 const std::function<void(int pollsWhileStopped, GLView* window)>& whileStopped) {
    auto* view = new ScriptedWindowView();
    view->autorelease();
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    bool minimised = false;
    int pollsWhileStopped = 0;
    view->onPoll = [&] {
        if (!minimised && app.times.size() == framesBefore) {
            minimised = true;
            app.applicationDidEnterBackground();
        } else if (minimised && !director->isAnimating()) {
            whileStopped(++pollsWhileStopped, view);
        }
    };
    LoopWatchdog watchdog(app);
    EXPECT_EQ(app.run(), 0);
    // The director would keep the view, whose poll hook reads this
    // function's locals.
    director->setOpenGLView(nullptr);
    return pollsWhileStopped;
}

}  // namespace

TEST_F(DirectorTest, SceneStackReportsEnterExitAndCleanup) {
    Director* director = Director::getInstance();
    Scene* first = Scene::create();
    Node* child = Node::create();
    first->addChild(child);
    director->runWithScene(first);
    EXPECT_EQ(director->getRunningScene(), nullptr);  // switches at the next frame
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(eventsFor(engine, child),
              std::vector<int>({NODE_ON_ENTER, NODE_ON_ENTER_TRANSITION_DID_FINISH}));

    Scene* second = Scene::create();
    first->retain();
    director->pushScene(second);
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_FALSE(child->isRunning());

    director->popScene();
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), first);

    Scene* third = Scene::create();  // second was freed when popped
    director->replaceScene(third);
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), third);
    EXPECT_EQ(eventsFor(engine, child).back(), NODE_ON_CLEANUP);  // replaced: cleaned up
    first->release();

    director->runWithScene(nullptr);
    director->pushScene(nullptr);
    director->replaceScene(nullptr);
}

TEST_F(DirectorTest, EndStopsTheLoopAtTheNextFrame) {
    Director* director = Director::getInstance();
    director->runWithScene(Scene::create());
    director->mainLoop();
    director->end();
    EXPECT_FALSE(director->isEnded());
    director->mainLoop();
    EXPECT_TRUE(director->isEnded());
    EXPECT_EQ(director->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, ApplicationRunLaunchesOnceAndReturnsAfterEnd) {
    CountingApp app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.frames, 3);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

TEST_F(DirectorTest, ApplicationRunReturnsWhenTheWindowCloses) {
    CountingApp app;
    GLViewImpl* view = GLViewImpl::createWithRect("test", Rect(0, 0, 96, 54), 1.0f);
    Director::getInstance()->setOpenGLView(view);
    view->end();  // as a closed window
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.frames, 0);
}

// Minimised, the loop still reads the window's events, so the restore is
// heard: the animation starts again, its first frame with no time.
TEST_F(DirectorTest, AMinimisedApplicationReadsItsWindowAndComesBackOnRestore) {
    BackgroundingApp app(6);
    const int polls = runMinimised(app, 3, [&](int pollsWhileStopped, GLView*) {
        if (pollsWhileStopped == 5) app.applicationWillEnterForeground();
    });
    EXPECT_EQ(polls, 5);
    ASSERT_EQ(app.times.size(), 6u);
    EXPECT_EQ(app.times[3], 0.0f) << "the first frame after the restore";
}

// Closed while minimised, the application ends as it does otherwise.
TEST_F(DirectorTest, AWindowClosedWhileMinimisedEndsTheApplication) {
    BackgroundingApp app(0);
    const int polls = runMinimised(app, 2, [](int pollsWhileStopped, GLView* window) {
        if (pollsWhileStopped == 3) window->end();  // the user closed it
    });
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(app.times.size(), 2u);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

TEST_F(DirectorTest, FailedLaunchRunsNoFrame) {
    FailingApp app;
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u);
}

TEST_F(DirectorTest, ActionsAreSteppedEachFrame) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop();

    std::vector<int> calls;
    Vector<FiniteTimeAction*> steps;
    steps.pushBack(CallFunc::create([&] { calls.push_back(1); }));
    steps.pushBack(DelayTime::create(0.0f));
    steps.pushBack(CallFunc::create([&] { calls.push_back(2); }));
    scene->runAction(Sequence::create(steps));
    EXPECT_EQ(scene->getNumberOfRunningActions(), 1);
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ(calls, std::vector<int>({1, 2}));
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);

    // An action that stops every action of its node from inside its step.
    scene->runAction(CallFunc::create([scene] { scene->stopAllActions(); }));
    director->mainLoop();
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    EXPECT_EQ(scene->runAction(nullptr), nullptr);
}

TEST_F(DirectorTest, NodeTreeGuardsBadInput) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child, 1, 5);
    EXPECT_EQ(parent->getChildByTag(5), child);
    Node* other = Node::create();
    other->addChild(child);  // already has a parent: refused
    EXPECT_EQ(child->getParent(), parent);
    child->addChild(parent);  // a cycle: refused
    EXPECT_EQ(parent->getParent(), nullptr);
    parent->addChild(nullptr);
    parent->removeChild(nullptr);
    parent->removeChildByTag(99);
    parent->addChild(parent);
    EXPECT_EQ(parent->getChildrenCount(), 1);
    child->setOpacity(static_cast<uint8_t>(300));
    EXPECT_EQ(child->getOpacity(), 44);
}

TEST_F(DirectorTest, ConvertToGLFlipsTheYAxisOfTheDesignSize) {
    GLViewImpl* view = GLViewImpl::createWithRect("test", Rect(0, 0, 960, 540), 1.0f);
    view->setDesignResolutionSize(960, 540, ResolutionPolicy::SHOW_ALL);
    Director::getInstance()->setOpenGLView(view);
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(960, 540));
    EXPECT_EQ(Director::getInstance()->convertToGL(Vec2(10, 20)), Vec2(10, 520));
    EXPECT_EQ(Director::getInstance()->convertToUI(Vec2(10, 520)), Vec2(10, 20));
}

TEST_F(DirectorTest, MenuItemTapIsReportedToTheScriptEngine) {
    int called = 0;
    MenuItem* item = MenuItem::create([&](Ref*) { ++called; });
    item->activate();
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(engine.menuTaps, std::vector<unsigned int>({item->_ID}));
}

// On the application's own loop a paused director draws four times a
// second: the loop waits the quarter second that the interval reads, and
// the draws in a span of the pause are no more than that allows (a
// stalled process draws fewer, never more). Actions and timers stand
// still meanwhile while the frames are counted; the resume gives back the
// script's interval, and its first frame has no time.
TEST_F(DirectorTest, APausedDirectorDrawsFourTimesASecondOnTheApplicationsLoop) {
    using clock = std::chrono::steady_clock;
    PausingApp app;
    auto* view = new ScriptedWindowView();
    view->autorelease();
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    enum class Phase { Running, Paused, Resumed } phase = Phase::Running;
    int framesBefore = 0, pausedDraws = 0, framesAfter = 0;
    clock::time_point pausedAt, resumedAt;
    std::vector<double> pausedIntervals;  // what the loop waits after each paused draw
    size_t ticksAtPause = 0, ticksAtResume = 0;
    unsigned int totalAtPause = 0, totalAtResume = 0;
    Vec2 placeAtPause, placeAtResume, placeAtEnd;
    double intervalAfterResume = 0;
    // Each poll of the window is one drawn frame, paused or not.
    view->onPoll = [&] {
        switch (phase) {
            case Phase::Running:
                if (++framesBefore < 3) break;
                director->pause();
                pausedAt = clock::now();
                ticksAtPause = app.ticks.size();
                totalAtPause = director->getTotalFrames();
                placeAtPause = app.mover->getPosition();
                phase = Phase::Paused;
                break;
            case Phase::Paused:
                ++pausedDraws;
                pausedIntervals.push_back(director->getAnimationInterval());
                if (clock::now() - pausedAt < std::chrono::seconds(1)) break;
                resumedAt = clock::now();
                ticksAtResume = app.ticks.size();
                totalAtResume = director->getTotalFrames();
                placeAtResume = app.mover->getPosition();
                director->resume();
                phase = Phase::Resumed;
                break;
            case Phase::Resumed:
                if (++framesAfter < 5) break;
                intervalAfterResume = director->getAnimationInterval();
                placeAtEnd = app.mover->getPosition();
                director->end();
                break;
        }
    };
    {
        LoopWatchdog watchdog(app);
        EXPECT_EQ(app.run(), 0);
    }
    // The director would keep the view, whose poll hook reads this case's locals.
    director->setOpenGLView(nullptr);
    ASSERT_EQ(phase, Phase::Resumed);
    ASSERT_EQ(framesAfter, 5);

    const double pausedSeconds = std::chrono::duration<double>(resumedAt - pausedAt).count();
    EXPECT_GE(pausedDraws, 2);
    EXPECT_LE(pausedDraws, pausedSeconds / 0.25 + 2) << "draws in " << pausedSeconds << " s of pause";
    EXPECT_EQ(pausedIntervals, std::vector<double>(pausedIntervals.size(), 0.25));
    EXPECT_EQ(intervalAfterResume, PausingApp::kScriptInterval);

    EXPECT_EQ(totalAtResume - totalAtPause, static_cast<unsigned int>(pausedDraws)) << "paused frames count";
    EXPECT_EQ(ticksAtResume, ticksAtPause) << "no timer while paused";
    EXPECT_EQ(placeAtResume, placeAtPause) << "no action while paused";
    ASSERT_GT(app.ticks.size(), ticksAtResume);
    EXPECT_EQ(app.ticks[ticksAtResume], 0.0f) << "the first frame after the resume";
    EXPECT_GT(placeAtEnd.x, placeAtResume.x);
}
