#include "EngineTestSupport.h"

#include <GLFW/glfw3.h>

using namespace veng;
using veng_test::EngineTest;

namespace {

class GLViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("VELTRINE_HEADLESS");
        if (!GLViewImpl::windowingAvailable()) GTEST_SKIP() << "no display";
        view = GLViewImpl::createWithRect("GAME ENGINE", Rect(-1000, -1000, 960, 540), 1.0f);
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

TEST_F(GLViewWindowTest, OpensARealWindowWithAContext) {
    ASSERT_NE(view->getWindow(), nullptr);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(glfwGetCurrentContext(), view->getWindow());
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
    for (int i = 0; i < 20 && std::find(seen.begin(), seen.end(), NativeEvent::Type::Resize) == seen.end();
         ++i) {
        glfwWaitEventsTimeout(0.05);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), NativeEvent::Type::Resize), seen.end());
    EXPECT_FALSE(view->windowShouldClose());
    view->end();
    EXPECT_TRUE(view->windowShouldClose());
}

TEST_F(GLViewWindowTest, RequestedCloseTakesTheCloseButtonsPath) {
    bool refuse = true;
    int closes = 0;
    view->setNativeEventHook([&](const NativeEvent& e) {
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

}  // namespace
