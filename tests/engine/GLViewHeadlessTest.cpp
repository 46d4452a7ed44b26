/*
 * Checks a view that has no window behind it by calling it directly and reading its state back.
 * Four resolution policies are compared on scale, visible area, viewport and input mapping, and
 * bad sizes must leave usable values. A close request goes through the native event hook, whose
 * answer decides whether the view ends.
 */
#include "EngineTestSupport.h"

using namespace veng;
using veng_test::EngineTest;

using GLViewHeadlessTest = EngineTest;

TEST_F(GLViewHeadlessTest, HeadlessViewKeepsSizesAndHasNoWindow) {
    GLViewImpl* view = GLViewImpl::createWithRect("GAME ENGINE", Rect(-1000, -1000, 960, 540), 1.0f);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isHeadless());
    EXPECT_EQ(view->getWindow(), nullptr);
    EXPECT_FALSE(view->isOpenGLReady());
    EXPECT_EQ(view->getFrameSize(), Size(960, 540));
    view->setStanderCursor(2);
    EXPECT_EQ(view->getStanderCursor(), 2);
    // A kind outside the known ones falls back to cursor 0 and does not keep the previous 2.
    view->setStanderCursor(77);
    EXPECT_EQ(view->getStanderCursor(), 0);
    view->pollEvents();
    view->swapBuffers();
    EXPECT_FALSE(view->windowShouldClose());
    view->end();
    EXPECT_TRUE(view->windowShouldClose());
}

TEST_F(GLViewHeadlessTest, ResolutionPoliciesGiveScaleVisibleAreaAndInputMapping) {
    // The frame is 2 times the design across and 1 time down. SHOW_ALL takes the smaller ratio, so
    // its viewport is 500 wide and starts at (1000 - 500) / 2 = 250. NO_BORDER takes the larger,
    // so its viewport is 1000 high, starts at (500 - 1000) / 2 = -250, and shows 500 / 2 = 250
    // design units of height.
    struct Case {
        ResolutionPolicy policy;
        float scaleX, scaleY;
        Size visible;
        Rect viewport;
    } cases[] = {
        // A 1000x500 frame showing a 500x500 design.
        {ResolutionPolicy::EXACT_FIT, 2, 1, Size(500, 500), Rect(0, 0, 1000, 500)},
        {ResolutionPolicy::SHOW_ALL, 1, 1, Size(500, 500), Rect(250, 0, 500, 500)},
        {ResolutionPolicy::NO_BORDER, 2, 2, Size(500, 250), Rect(0, -250, 1000, 1000)},
        {ResolutionPolicy::FIXED_HEIGHT, 1, 1, Size(1000, 500), Rect(0, 0, 1000, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        GLViewImpl* view = GLViewImpl::createWithRect("v", Rect(0, 0, 1000, 500), 1.0f);
        view->setDesignResolutionSize(500, 500, c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        EXPECT_EQ(view->getVisibleSize(), c.visible);
        EXPECT_EQ(view->getViewPortRect(), c.viewport);
        // The window point at the viewport's origin is the design origin.
        Vec2 origin = view->windowToView(c.viewport.origin.x, c.viewport.origin.y);
        EXPECT_FLOAT_EQ(origin.x, 0);
        EXPECT_FLOAT_EQ(origin.y, 0);
    }
}

TEST_F(GLViewHeadlessTest, BadSizesAreRefused) {
    GLViewImpl* view = GLViewImpl::createWithRect("v", Rect(0, 0, 100, 100), 0.0f);
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 1.0f);
    view->setDesignResolutionSize(0, 100, ResolutionPolicy::SHOW_ALL);
    view->setDesignResolutionSize(-5, -5, 2);
    // One zero dimension is enough for a refusal, and neither refused call left a size behind.
    EXPECT_EQ(view->getDesignResolutionSize(), Size(0, 0));
    EXPECT_FALSE(view->setContentScaleFactor(0));
    view->setFrameSize(-10, 20);
    EXPECT_EQ(view->getFrameSize(), Size(0, 20));
    view->setDesignResolutionSize(50, 50, 99);  // a policy from a script outside the enumeration
    // No result is expected here; the mapping only has to return under the unknown policy.
    view->windowToView(1, 1);
}

TEST_F(GLViewHeadlessTest, RequestedCloseAsksTheHookThenEndsTheView) {
    GLViewImpl* view = GLViewImpl::createWithRect("GAME ENGINE", Rect(-1000, -1000, 960, 540), 1.0f);
    ASSERT_NE(view, nullptr);
    bool refuse = true;
    int closes = 0;
    view->setNativeEventHook([&](const NativeEvent& e) {
        closes += e.type == NativeEvent::Type::Close;
        return refuse;
    });
    view->requestClose();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(view->windowShouldClose());
    // The hook captured this flag by reference, so the second request gets the new answer without
    // setting the hook again.
    refuse = false;
    view->requestClose();
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(view->windowShouldClose());
}
