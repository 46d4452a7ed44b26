// cc.GLView and cc.GLViewImpl from Lua, once with a real window (under
// xvfb-run) and once headless (VELTRINE_HEADLESS=1): the bindings answer the
// same either way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/director.h"
#include "bindings/auto/core/glview.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// The parameter of the suite: the tests below run once for each value.
enum class Surface { Window, Headless };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Surface. Without it, failure messages would show the parameter as raw bytes.
void PrintTo(Surface surface, std::ostream* out) {
    *out << (surface == Surface::Window ? "window" : "headless");
}

// A local of the chunk it is put in front of, so each row gets a fresh 320x200 view, and renaming
// or resizing it in one row does not reach the next. The director is not given this view.
const char* kGLViewPrelude =
    "local view = cc.GLViewImpl:createWithRect('v', {x = 0, y = 0, width = 320, height = 200})\n";

// LuaCallTest already brings the GoogleTest base class, so only the parameter interface is added;
// a second test base would clash with it.
class GLViewBindingsTest : public bindings_test::LuaCallTest, public ::testing::WithParamInterface<Surface> {
protected:
    GLViewBindingsTest() : LuaCallTest(kGLViewPrelude) {}

    void SetUp() override {
        if (GetParam() == Surface::Headless) {
            // The environment belongs to the whole process, so the choice is made again in each
            // SetUp, before a chunk can create a view.
            setenv("VELTRINE_HEADLESS", "1", 1);
        } else {
            // Clears what an earlier headless test or the caller's environment may have set;
            // otherwise the window run would also be headless.
            unsetenv("VELTRINE_HEADLESS");
            if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        }
        LuaCallTest::SetUp();
    }

    void TearDown() override {
        // Some tests hand the director a view of their own. It is taken away again here, so the
        // next test doesn't start with it.
        veng::Director::getInstance()->setOpenGLView(nullptr);
        LuaCallTest::TearDown();
    }

    // Text and not a bool, because run() returns the Lua results as text.
    const char* windowed() const { return GetParam() == Surface::Window ? "true" : "false"; }
};

TEST_P(GLViewBindingsTest, CreatorsTakeANameARectAndAZoom) {
    // Here the counts in the messages leave the receiver out: createWithRect given the class and
    // 'v' has 1 argument where 2 are expected. With the right count but 5 in place of the rect,
    // the call fails with the other message, about invalid arguments. The optional third argument
    // sets the zoom, which is 1 without it.
    expectTable({
        {"return tolua.type(view), view:getViewName(), view:getFrameZoomFactor(), view:getFrameSize().width, "
         "view:getFrameSize().height",
         "cc.GLViewImpl, v, 1, 320, 200"},
        {"local v = cc.GLViewImpl:createWithRect('v', {x = 0, y = 0, width = 320, height = 200}, 0.5) "
         "return v:getFrameZoomFactor()",
         "0.5"},
        {"return err(cc.GLViewImpl.createWithRect, cc.GLViewImpl, 'v')",
         "cc.GLViewImpl:createWithRect has wrong number of arguments: 1, was expecting 2\n "},
        {"return err(cc.GLViewImpl.createWithRect, cc.GLViewImpl, 'v', 5)",
         "invalid arguments in function 'lua_veng_GLViewImpl_createWithRect'"},
        {"local v = cc.GLViewImpl:create('c') return tolua.type(v), v:getViewName()", "cc.GLViewImpl, c"},
        {"return err(cc.GLViewImpl.createWithFullScreen, cc.GLViewImpl)",
         "cc.GLViewImpl:createWithFullScreen has wrong number of arguments: 0, was expecting 1\n "},
    });
    // The one answer in this test that depends on the surface: only a real window has a GL context
    // that is ready.
    EXPECT_EQ(windowed(), run("return view:isOpenGLReady()"));
}

TEST_P(GLViewBindingsTest, ContextAttributesNeitherReadNorPushed) {
    // The getter called with a colon has the class as its only argument, so the class is what
    // comes back. The setter refuses both a table and a view, even though the argument count is
    // right; a wrong count is reported first, with its own message.
    expectTable({
        {"return rawequal(cc.GLView:getGLContextAttrs(), cc.GLView)", "true"},
        // Nothing is pushed: the caller gets the top of its own arguments.
        {"return cc.GLView.getGLContextAttrs(5)", "5"},
        {"return err(cc.GLView.setGLContextAttrs, cc.GLView, {})",
         "invalid arguments in function 'lua_veng_GLView_setGLContextAttrs'"},
        {"return err(cc.GLView.setGLContextAttrs, cc.GLView, view)",
         "invalid arguments in function 'lua_veng_GLView_setGLContextAttrs'"},
        {"return err(cc.GLView.setGLContextAttrs, cc.GLView)",
         "cc.GLView:setGLContextAttrs has wrong number of arguments: 0, was expecting 1\n "},
    });
}

TEST_P(GLViewBindingsTest, SizesPolicyAndFreshTables) {
    // Size and rect getters build a new table per call: a row writes -1 into one result and checks
    // that the next call doesn't show it. The setters chained in these rows return the view
    // itself, while setContentScaleFactor returns a boolean and can't be chained. For the viewport
    // only the size is compared, 30 by 40 as it was set.
    expectTable({
        {"return err(view.setDesignResolutionSize, view, 960, 540)",
         "cc.GLView:setDesignResolutionSize has wrong number of arguments: 2, was expecting 3 \n"},
        {"local r = view:setDesignResolutionSize(960, 540, 2) local d = view:getDesignResolutionSize() "
         "return rawequal(r, view), view:getResolutionPolicy(), d.width, d.height",
         "true, 2, 960, 540"},
        {"local a, b = view:getVisibleSize(), view:getVisibleSize() a.width = -1 "
         "return rawequal(a, b), view:getVisibleSize().width ~= -1",
         "false, true"},
        {"local a, b = view:getVisibleRect(), view:getVisibleRect() a.x = -1 "
         "return rawequal(a, b), view:getVisibleRect().x ~= -1, type(a.width)",
         "false, true, number"},
        {"local a, b = view:getScissorRect(), view:getScissorRect() a.y = -1 "
         "return rawequal(a, b), view:getScissorRect().y ~= -1, type(a.height)",
         "false, true, number"},
        {"local o = view:getVisibleOrigin() return type(o.x), type(o.y)", "number, number"},
        {"return type(view:setContentScaleFactor(2))", "boolean"},
        {"view:setViewName('w') view:setFrameSize(300, 100) local s = view:getFrameSize() "
         "return view:getViewName(), s.width, s.height",
         "w, 300, 100"},
        {"view:setViewPortInPoints(1, 2, 30, 40) local r = view:getViewPortRect() return r.width, r.height",
         "30, 40"},
        {"return err(view.setFrameSize, view, 'a', 1)",
         "invalid arguments in function 'lua_veng_GLView_setFrameSize'"},
        {"return rawequal(view:pollEvents():swapBuffers():setCursorVisible(true):setIMEKeyboardState(false), "
         "view)",
         "true"},
        {"return view:isRetinaDisplay(), view:getRetinaFactor(), type(view:isScissorEnabled())",
         "false, 1, boolean"},
    });
}

TEST_P(GLViewBindingsTest, EndingAViewEndsOnlyThatView) {
    // Two views are in play: this one belongs to the director, and the prelude's view is the one
    // that gets ended.
    veng::GLViewImpl* clientView = veng::GLViewImpl::createWithRect("client", veng::Rect(0, 0, 96, 64));
    veng::Director::getInstance()->setOpenGLView(clientView);
    // "end" is a Lua keyword, so the method has to be reached as view['end']. Afterwards view
    // reports that it should close and the director's view does not. The second row then runs one
    // loop and sees the frame count rise by 1, so the director is still drawing.
    expectTable({
        {"local before = view:windowShouldClose() local r = view['end'](view) "
         "return before, rawequal(r, view), view:windowShouldClose(), "
         "cc.Director:getInstance():getOpenGLView():windowShouldClose()",
         "false, true, true, false"},
        {"local frames = cc.Director:getInstance():getTotalFrames() cc.Director:getInstance():mainLoop() "
         "return cc.Director:getInstance():getTotalFrames() - frames",
         "1"},
    });
    // Ending a view that the director doesn't use must not end the director either.
    EXPECT_FALSE(veng::Director::getInstance()->isEnded());
}

// Reaches the view through the director instead of a creator, to check that the object arrives in
// Lua as cc.GLViewImpl, with the inherited and the static functions found on it too.
TEST_P(GLViewBindingsTest, TheDirectorsViewAnswersEveryMethod) {
    // The name and the 96 wide frame differ from the prelude's 'v' and 320, so the row can tell
    // which view it was given.
    veng::GLViewImpl* clientView = veng::GLViewImpl::createWithRect("client", veng::Rect(0, 0, 96, 64));
    veng::Director::getInstance()->setOpenGLView(clientView);
    // Names without a function are collected in missing and only their number is returned, so 0
    // means that the whole list was found.
    expectTable({
        {"local v = cc.Director:getInstance():getOpenGLView() "
         "local missing = {} "
         "for _, name in ipairs({'setFrameSize', 'getViewPortRect', 'setContentScaleFactor', "
         "  'getContentScaleFactor', 'setIMEKeyboardState', 'setScissorInPoints', 'getViewName', "
         "  'isOpenGLReady', 'setCursorVisible', 'end', 'getScaleY', 'getScaleX', 'getVisibleOrigin', "
         "  'getFrameSize', 'setFrameZoomFactor', 'getFrameZoomFactor', 'getDesignResolutionSize', "
         "  'windowShouldClose', 'swapBuffers', 'setDesignResolutionSize', 'getResolutionPolicy', "
         "  'isRetinaDisplay', 'setViewPortInPoints', 'getScissorRect', 'getRetinaFactor', 'setViewName', "
         "  'getVisibleRect', 'getVisibleSize', 'isScissorEnabled', 'pollEvents', 'setGLContextAttrs', "
         "  'getGLContextAttrs', 'createWithRect', 'create', 'createWithFullScreen', 'getReferenceCount'}) "
         "do "
         "  if type(v[name]) ~= 'function' then missing[#missing + 1] = name end "
         "end "
         "return tolua.type(v), v:getViewName(), v:getFrameSize().width, #missing",
         "cc.GLViewImpl, client, 96, 0"},
    });
}

// Runs each TEST_P above twice, first with a window and then headless.
INSTANTIATE_TEST_SUITE_P(Surfaces, GLViewBindingsTest, ::testing::Values(Surface::Window, Surface::Headless),
                         [](const ::testing::TestParamInfo<Surface>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite.
                             return info.param == Surface::Window ? std::string("Window")
                                                                  : std::string("Headless");
                         });

}  // namespace
