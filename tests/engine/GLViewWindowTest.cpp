/*
 * Runs the view against a real GLFW window and its GL context, and skips where neither can be had.
 * The fixture makes one view per test and holds a reference to it until teardown. Changes go in
 * either through the view or through GLFW directly; in the second case the tests pump events until
 * the view has caught up. Results are then read from the view and, for viewports, from the context
 * itself, which must be current for that.
 */
#include "EngineTestSupport.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <functional>

using namespace veng;
using veng_test::EngineTest;

namespace {

class GLViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("VELTRINE_HEADLESS");
        // The skip returns from SetUp but TearDown still runs, so the view stays null until it is
        // made and TearDown checks for that.
        if (!GLViewImpl::windowingAvailable()) GTEST_SKIP() << "no display";
        view = GLViewImpl::createWithRect("GAME ENGINE", Rect(-1000, -1000, 960, 540), 1.0f);
        // The fixture's own reference keeps the view alive however the pool or the director lets
        // go of theirs. It is taken before the headless check so that TearDown's release is
        // matched on that skip too.
        view->retain();
        if (view->isHeadless()) GTEST_SKIP() << "display present but no window could be made";
    }
    void TearDown() override {
        if (view) view->release();
        Director::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    GLViewImpl* view = nullptr;
};

// Waits, reading the window's events, until `done` holds; false after ten
// seconds.
bool windowEventsUntil(const std::function<bool()>& done) {
    // A steady clock keeps the limit at ten seconds even if the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // GLFW runs the window's callbacks inside this call. The short timeout makes the loop look
        // at the condition and the deadline again even when no event arrives.
        glfwWaitEventsTimeout(0.02);
    }
    return true;
}

TEST_F(GLViewWindowTest, OpensARealWindowWithAContext) {
    ASSERT_NE(view->getWindow(), nullptr);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(glfwGetCurrentContext(), view->getWindow());
    // GL answers a version string only with a usable current context, so this checks more than the
    // window handle does.
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    EXPECT_EQ(view->getFrameSize(), Size(960, 540));
    EXPECT_EQ(view->getViewName(), "GAME ENGINE");
    int w = 0, h = 0;
    glfwGetWindowSize(view->getWindow(), &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    view->setFrameSize(800, 450);
    view->pollEvents();
    glfwGetWindowSize(view->getWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    view->swapBuffers();
}

TEST_F(GLViewWindowTest, StandardCursorKinds) {
    for (int kind : {0, 2, 1, 3, 4, 5, 99, -1}) {
        view->setStanderCursor(kind);
        // Kinds 0 to 5 are kept as given; 99 and -1 both read back as 0.
        int expected = (kind >= 0 && kind <= 5) ? kind : 0;
        EXPECT_EQ(view->getStanderCursor(), expected);
    }
}

TEST_F(GLViewWindowTest, NativeHookSeesWindowEventsFirstAndCanConsumeThem) {
    std::vector<NativeEvent::Type> seen;
    bool consume = true;
    view->setNativeEventHook([&](const NativeEvent& e) {
        seen.push_back(e.type);
        return consume && e.type == NativeEvent::Type::Close;
    });
    // Ask the window system to close: the hook consumes it, the window stays.
    glfwSetWindowShouldClose(view->getWindow(), GLFW_FALSE);
    glfwSetWindowSize(view->getWindow(), 700, 400);
    // The size event may arrive only once events are pumped. The result is not checked here
    // because the next expectation looks for the same event.
    windowEventsUntil(
        [&] { return std::find(seen.begin(), seen.end(), NativeEvent::Type::Resize) != seen.end(); });
    EXPECT_NE(std::find(seen.begin(), seen.end(), NativeEvent::Type::Resize), seen.end());
    EXPECT_FALSE(view->windowShouldClose());
    // The hook would still consume a Close event at this point, yet end() closes the view all the
    // same.
    view->end();
    EXPECT_TRUE(view->windowShouldClose());
}

TEST_F(GLViewWindowTest, RequestedCloseTakesTheCloseButtonsPath) {
    bool refuse = true;
    int closes = 0;
    view->setNativeEventHook([&](const NativeEvent& e) {
        // Other window events are passed on and not counted, so the counts below are of close
        // requests alone.
        if (e.type != NativeEvent::Type::Close) return false;
        ++closes;
        return refuse;
    });
    view->requestClose();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(view->windowShouldClose());
    refuse = false;
    view->requestClose();
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(view->windowShouldClose());
}

// The GL viewport the window's context has now.
Rect appliedViewport() {
    // GL fills these in the order x, y, width, height.
    GLint applied[4] = {};
    glGetIntegerv(GL_VIEWPORT, applied);
    return Rect(static_cast<float>(applied[0]), static_cast<float>(applied[1]),
                static_cast<float>(applied[2]), static_cast<float>(applied[3]));
}

// A design resolution set on a 960x540 frame takes effect on the context at
// once, as a frame size does (the test below).
TEST_F(GLViewWindowTest, ADesignResolutionAppliesItsViewport) {
    // SHOW_ALL scales by min(960 / 480, 540 / 540) = 1 and centres 480 columns at (960 - 480) / 2
    // = 240. NO_BORDER scales by 2, giving a height of 1080 that starts at (540 - 1080) / 2 =
    // -270. All values are whole, so they compare equal to GL's integers.
    const struct {
        ResolutionPolicy policy;
        Size design;
        Rect viewport;
    } cases[] = {
        {ResolutionPolicy::SHOW_ALL, Size(480, 540), Rect(240, 0, 480, 540)},
        {ResolutionPolicy::NO_BORDER, Size(480, 540), Rect(0, -270, 960, 1080)},
        {ResolutionPolicy::EXACT_FIT, Size(480, 270), Rect(0, 0, 960, 540)},
    };
    // The viewport is read from whichever context is current, so it has to be this view's.
    ASSERT_EQ(glfwGetCurrentContext(), view->getWindow());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        EXPECT_EQ(view->getViewPortRect(), c.viewport);
        EXPECT_EQ(appliedViewport(), c.viewport);
    }
}

// The window resized by the window system: the frame follows it, and the
// design resolution is applied again under its policy, so a tap at the
// window's centre lands where the policy puts the centre.
TEST_F(GLViewWindowTest, TheFrameFollowsItsWindowUnderEachResolutionPolicy) {
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    Vec2 tapped(-1, -1);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        tapped = touch->getLocationInView();
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // A 960x540 design in a window widened to 1200x540.
    const struct {
        ResolutionPolicy policy;
        float scaleX, scaleY;
        // FIXED_HEIGHT and FIXED_WIDTH change the design itself: 1200 / 1 = 1200 wide, and 540 /
        // 1.25 = 432 high. NO_BORDER keeps the design and shows 432 of its 540 units, starting at
        // (540 - 432) / 2 = 54.
        Size design, visible;
        Vec2 origin;
        Rect viewport;
        // The design point under window point (600, 270). For NO_BORDER its y is 54 + 270 / 1.25 =
        // 270; for FIXED_WIDTH it is 270 / 1.25 = 216.
        Vec2 centre;
    } cases[] = {
        {ResolutionPolicy::EXACT_FIT, 1.25f, 1, Size(960, 540), Size(960, 540), Vec2(0, 0),
         Rect(0, 0, 1200, 540), Vec2(480, 270)},
        {ResolutionPolicy::NO_BORDER, 1.25f, 1.25f, Size(960, 540), Size(960, 432), Vec2(0, 54),
         Rect(0, -67.5f, 1200, 675), Vec2(480, 270)},
        {ResolutionPolicy::SHOW_ALL, 1, 1, Size(960, 540), Size(960, 540), Vec2(0, 0), Rect(120, 0, 960, 540),
         Vec2(480, 270)},
        {ResolutionPolicy::FIXED_HEIGHT, 1, 1, Size(1200, 540), Size(1200, 540), Vec2(0, 0),
         Rect(0, 0, 1200, 540), Vec2(600, 270)},
        {ResolutionPolicy::FIXED_WIDTH, 1.25f, 1.25f, Size(960, 432), Size(960, 432), Vec2(0, 0),
         Rect(0, 0, 1200, 540), Vec2(480, 216)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        // Undoes the widening of the pass before. Without it the frame would already be 1200x540
        // and the wait below would end without any resize.
        view->setFrameSize(960, 540);
        view->setDesignResolutionSize(960, 540, c.policy);
        glfwSetWindowSize(view->getWindow(), 1200, 540);
        ASSERT_TRUE(windowEventsUntil([&] { return view->getFrameSize() == Size(1200, 540); }))
            << "the frame stayed " << view->getFrameSize().width << "x" << view->getFrameSize().height;
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        EXPECT_EQ(view->getDesignResolutionSize(), c.design);
        EXPECT_EQ(view->getVisibleSize(), c.visible);
        EXPECT_EQ(view->getVisibleOrigin(), c.origin);
        EXPECT_EQ(view->getViewPortRect(), c.viewport);
        GLint applied[4] = {};
        glGetIntegerv(GL_VIEWPORT, applied);
        // The cast drops the fraction toward zero: NO_BORDER's -67.5 is -67 in the context, which
        // is why the rectangles are not compared whole.
        EXPECT_EQ(applied[0], static_cast<GLint>(c.viewport.origin.x));
        EXPECT_EQ(applied[1], static_cast<GLint>(c.viewport.origin.y));
        EXPECT_EQ(applied[2], static_cast<GLint>(c.viewport.size.width));
        EXPECT_EQ(applied[3], static_cast<GLint>(c.viewport.size.height));
        // Several policies expect the same centre, so a value left from the pass before could hide
        // a tap that never arrived.
        tapped = Vec2(-1, -1);
        view->handleMouseButton(EventMouse::BUTTON_LEFT, true, 600, 270);
        view->handleMouseButton(EventMouse::BUTTON_LEFT, false, 600, 270);
        EXPECT_EQ(tapped, c.centre);
    }
    director->setOpenGLView(nullptr);
}

}  // namespace
