// Taps through a real window (under xvfb-run) on buttons that a box has
// placed: the pointer finds each where the box put it.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/bindings/PointerStageTest.h"
#include "tests/support/WindowedView.h"

namespace {

// The running scene shown in a 960 by 540 window, the pointer's taps going
// through it.
class LaidOutButtonTapsTest : public bindings_test::PointerStageTest {
protected:
    LaidOutButtonTapsTest() : PointerStageTest(BINDINGS_TEST_POINTER, "taps") {}

    void SetUp() override {
        PointerStageTest::SetUp();
        if (!window.open("taps", 960, 540)) GTEST_SKIP() << window.missing();
        window.view()->setDesignResolutionSize(960, 540, veng::ResolutionPolicy::EXACT_FIT);
        director->setOpenGLView(window.view());
        view = window.view();
    }

    test_support::WindowedView window;
};

// Three 160 by 80 buttons centred vertically, each 20 right of the one
// before, in a 600 by 100 box at (180, 220).
TEST_F(LaidOutButtonTapsTest, TapsFindTheButtonsWhereTheBoxPlacedThem) {
    const char* const kButtons =
        "local box = ccui.HBox:create({width = 600, height = 100}) box:setPosition(180, 220)\n"
        "scene:addChild(box)\n"
        "for i = 1, 3 do\n"
        "  local b = ccui.Button:create() b:ignoreContentAdaptWithSize(false)\n"
        "  b:setContentSize({width = 160, height = 80})\n"
        "  local p = ccui.LinearLayoutParameter:create():setGravity(5)\n"
        "  p:setMargin({left = 20}) b:setLayoutParameter(p)\n"
        "  b:addClickEventListener(function() seen[#seen + 1] = 'click' .. i end)\n"
        "  box:addChild(b)\n"
        "end\n"
        "stepFrames(1)\n";
    expectEach({
        {std::string(kButtons) + "tap(280, 270) tap(460, 270) tap(640, 270) tap(190, 230)\n"
                                 "return table.concat(seen, ' ')",
         "click1 click2 click3"},
        // Before the box's first frame every button stands at its corner.
        {"local box = ccui.HBox:create({width = 600, height = 100}) box:setPosition(180, 220)\n"
         "scene:addChild(box)\n"
         "local b = ccui.Button:create() b:ignoreContentAdaptWithSize(false)\n"
         "b:setContentSize({width = 160, height = 80}) box:addChild(b)\n"
         "b:addClickEventListener(function() seen[#seen + 1] = 'click' end)\n"
         "tap(280, 270) local early = table.concat(seen, ' ')\n"
         "stepFrames(1) tap(280, 270) return early, table.concat(seen, ' ')",
         ", click"},
    });
}

}  // namespace
