// cc.DrawPrimitives from Lua: the argument tests and what reaches the
// engine, headless; and real drawing from a GLNode draw handler on a window
// (under xvfb-run), whose pixels are read in the frame that drew them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/DrawPrimitives.h"
#include "engine/renderer/GLProgram.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/WindowedView.h"

namespace {

using veng::CallRecorder;
using veng::Director;

// last(f, ...): runs f and returns the engine call it made, or the error.
const char* kDrawPrimitivesPrelude =
    "DP = cc.DrawPrimitives\n"
    "function last(f, ...)\n"
    "  local ok, e = pcall(f, ...)\n"
    "  if not ok then return e end\n"
    "  return lastCall()\n"
    "end\n";

// Reading also clears the record, so each call is reported once. If the function under test made
// no engine call, the next read gives the empty string, which the cases expecting "" rely on.
int lastCall(lua_State* L) {
    // Lua copies the string here, so the recorder can be cleared straight after the push.
    lua_pushstring(L, CallRecorder::last().c_str());
    CallRecorder::clear();
    return 1;
}

class DrawPrimitivesTest : public bindings_test::LuaCallTest {
protected:
    // The prelude names lastCall only inside the body of last. Lua looks the global up when last
    // runs, so registering it after the base SetUp is early enough.
    DrawPrimitivesTest() : LuaCallTest(kDrawPrimitivesPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_register(L, "lastCall", lastCall);
        // Drops whatever was recorded during set-up, so the first case sees only its own call.
        CallRecorder::clear();
    }

    // The drawing state and the director outlive a single test, so both are cleared here for the
    // next one. The base goes last, which keeps the Lua state available while the director is torn
    // down.
    void TearDown() override {
        veng::DrawPrimitives::reset();
        Director::destroyInstance();
        LuaCallTest::TearDown();
    }
};

// pairs gives no fixed order, so the names are sorted by the rank table before they are joined.
// What is checked is therefore the set of functions. A missing one shortens the text, and an
// unknown one has no rank, so the comparison raises an error instead of matching.
TEST_F(DrawPrimitivesTest, FunctionsAreRegisteredInOrder) {
    EXPECT_EQ(
        "drawPoint drawPoints drawLine drawRect drawSolidRect drawPoly drawSolidPoly drawCircle "
        "drawSolidCircle "
        "drawQuadBezier drawCubicBezier drawCatmullRom drawCardinalSpline drawColor4B drawColor4F "
        "setPointSize",
        run("local names = {} for k, v in pairs(DP) do if type(v) == 'function' then names[#names + 1] = k "
            "end "
            "end\n"
            "local order = {drawPoint = 1, drawPoints = 2, drawLine = 3, drawRect = 4, drawSolidRect = 5, "
            "drawPoly = 6, drawSolidPoly = 7, drawCircle = 8, drawSolidCircle = 9, drawQuadBezier = 10, "
            "drawCubicBezier = 11, drawCatmullRom = 12, drawCardinalSpline = 13, drawColor4B = 14, "
            "drawColor4F = 15, setPointSize = 16}\n"
            "table.sort(names, function(a, b) return order[a] < order[b] end) return table.concat(names, ' "
            "')"));
}

// An explicit nil still counts as an argument in Lua. As drawCircle's fifth argument it reads as
// false, but as the sixth it is refused, while leaving the sixth out gives 1. Numbers bound for
// integer parameters are truncated: 4.9 segments become 4, and -1 wraps to 4294967295 as an
// unsigned 32-bit value. The string '3' passes as a number, as Lua's own conversion allows.
TEST_F(DrawPrimitivesTest, ArgumentsAreTestedThenConverted) {
    expectTable({
        // Points and colours: missing fields are 0, alpha included.
        {"return last(DP.drawPoint, {x = 3})", "DrawPrimitives::drawPoint(3, 0)"},
        {"return last(DP.drawSolidRect, {x = 1}, {x = 2, y = 3}, {})",
         "DrawPrimitives::drawSolidRect(1, 0, 2, 3, 0, 0, 0, 0)"},
        {"return last(DP.drawLine, {x = 1, y = 2}, {x = 3, y = 4})", "DrawPrimitives::drawLine(1, 2, 3, 4)"},
        {"return last(DP.drawRect, {}, {x = 3, y = 4})", "DrawPrimitives::drawRect(0, 0, 3, 4)"},
        // Scales default to 1 only when left out.
        {"return last(DP.drawCircle, {x = 1, y = 2}, 3, 0.5, 8, true)",
         "DrawPrimitives::drawCircle(1, 2, 3, 0.5, 8, true, 1, 1)"},
        {"return last(DP.drawCircle, {}, 3, 0, 8, nil, 2)",
         "DrawPrimitives::drawCircle(0, 0, 3, 0, 8, false, 2, 1)"},
        {"return last(DP.drawCircle, {}, 3, 0, 8, false, nil)",
         "error in function 'drawCircle'.\n     argument #6 is 'nil'; 'number' expected.\n"},
        {"return last(DP.drawSolidCircle, {}, 3, 0, -1)",
         "DrawPrimitives::drawSolidCircle(0, 0, 3, 0, 4294967295, 1, 1)"},
        {"return last(DP.drawSolidCircle, {}, 3, 0, 8, 2, 3, 4)",
         "error in function 'drawSolidCircle'.\n     argument #7 is 'number'; '[no object]' expected.\n"},
        {"return last(DP.drawQuadBezier, {}, {x = 1}, {y = 2}, 4.9)",
         "DrawPrimitives::drawQuadBezier(0, 0, 1, 0, 0, 2, 4)"},
        {"return last(DP.drawCubicBezier, {}, {}, {}, {x = 1}, 2)",
         "DrawPrimitives::drawCubicBezier(0, 0, 0, 0, 0, 0, 1, 0, 2)"},
        // Colour bytes keep the low 8 bits of the truncated value.
        {"return last(DP.drawColor4B, 256, 255.9, -1, 1)", "DrawPrimitives::setDrawColor4B(0, 255, 255, 1)"},
        {"return last(DP.drawColor4F, 0.5, 1, 0, 0.25)", "DrawPrimitives::setDrawColor4F(0.5, 1, 0, 0.25)"},
        {"return last(DP.setPointSize, 3)", "DrawPrimitives::setPointSize(3)"},
        {"return last(DP.setPointSize, '3')", "DrawPrimitives::setPointSize(3)"},
        {"return last(DP.drawColor4F, 1, 1, 1)",
         "error in function 'drawColor4F'.\n     argument #4 is '[no object]'; 'number' expected.\n"},
        {"return last(DP.drawPoint)",
         "error in function 'drawPoint'.\n     argument #1 is '[no object]'; 'table' expected.\n"},
        {"return last(DP.drawPoint, {}, 1)",
         "error in function 'drawPoint'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        // drawPoly names its engine function; its flag is a boolean or nil.
        {"return last(DP.drawPoly, {{}}, 1, 5)",
         "error in function 'ccDrawPoly'.\n     argument #3 is 'number'; 'boolean' expected.\n"},
        {"return last(DP.drawPoly, {{x = 1}, {y = 2}}, 2, nil)",
         "DrawPrimitives::drawPoly(<object>, 2, false)"},
        {"return last(DP.drawSolidPoly, {{x = 1}}, 1, {r = 1})",
         "DrawPrimitives::drawSolidPoly(<object>, 1, 1, 0, 0, 0)"},
        {"return last(DP.drawSolidPoly, {{x = 1}}, 1, 5)",
         "error in function 'drawSolidPoly'.\n     argument #3 is 'number'; 'table' expected.\n"},
    });
}

// The #-1 in these messages is a Lua stack index, the entry just fetched from the table, and not
// an argument position. With {{}} and a count of -1 the first entry reads well and the second is
// nil, so the huge count stops there. The last case calls the functions without last, because it
// counts their return values and not the recorded calls.
TEST_F(DrawPrimitivesTest, CountedListsAndSplines) {
    expectTable({
        // A count of 0 draws nothing; the points are read up to the count.
        {"return last(DP.drawPoints, {}, 0)", ""},
        {"return last(DP.drawPoints, {{x = 1}, {x = 2}}, 1)", "DrawPrimitives::drawPoints(<object>, 1)"},
        // A count beyond the table, or an entry that is not a table, raises
        // the function's text naming the fetched value; a negative count is
        // huge and fails the same way.
        {"return last(DP.drawPoints, {{x = 1}, {x = 2}}, 3)",
         "error in function 'drawPoints'.\n     argument #-1 is 'nil'; 'table' expected.\n"},
        {"return last(DP.drawPoints, {{x = 1}, 5}, 2)",
         "error in function 'drawPoints'.\n     argument #-1 is 'number'; 'table' expected.\n"},
        {"return last(DP.drawPoints, {{}}, -1)",
         "error in function 'drawPoints'.\n     argument #-1 is 'nil'; 'table' expected.\n"},
        {"return last(DP.drawPoly, {{}}, 2, true)",
         "error in function 'ccDrawPoly'.\n     argument #-1 is 'nil'; 'table' expected.\n"},
        {"return last(DP.drawSolidPoly, {'a'}, 1, {})",
         "error in function 'drawSolidPoly'.\n     argument #-1 is 'string'; 'table' expected.\n"},
        // The splines read the whole table; one that does not read draws
        // nothing and raises nothing, an empty one still reaches the engine.
        {"return last(DP.drawCatmullRom, {{x = 1}, 5}, 10)", ""},
        {"return last(DP.drawCatmullRom, {}, 10)", "DrawPrimitives::drawCatmullRom(0, 10)"},
        {"return last(DP.drawCatmullRom, {{x = 1}, {y = 2}}, 10)", "DrawPrimitives::drawCatmullRom(2, 10)"},
        {"return last(DP.drawCardinalSpline, {{}, {}, {}}, 0.5, 7)",
         "DrawPrimitives::drawCardinalSpline(3, 0.5, 7)"},
        {"return last(DP.drawCardinalSpline, {{}}, 0.5)",
         "error in function 'drawCardinalSpline'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
        // Nothing is returned.
        {"return select('#', DP.drawPoint({})), select('#', DP.drawCatmullRom({5}, 1))", "0, 0"},
    });
}

// A 960x540 window and the director drawing into it; the handlers run
// `draw` (a global Lua function) and then a probe reads the pixels.
class DrawPrimitivesGLTest : public DrawPrimitivesTest {
protected:
    void SetUp() override {
        // The skip returns before the base SetUp has run, so L stays null. TearDown still runs
        // after a skip and uses that to tell that there is nothing to undo.
        if (!window.open("primitives", 960, 540)) GTEST_SKIP() << window.missing();
        DrawPrimitivesTest::SetUp();
        Director::getInstance()->setOpenGLView(window.view());
        // Opaque blue reads back as 0 0 255 255, so this must stay in step with kClear.
        Director::getInstance()->setClearColor(veng::Color4F(0, 0, 1, 1));
        // The probe is added first, but its global Z order of 1 puts it after the drawer, so it
        // reads pixels already drawn. The drawer looks up draw on each frame, which lets a test
        // replace it, and resets errors each time. pcall keeps a failing draw from stopping the
        // frame, and the gsub strips the chunk name and line number so messages can be compared
        // exactly.
        ASSERT_EQ(
            "", run("local scene = cc.Scene:create()\n"
                    "local drawer = cc.GLNode:create()\n"
                    "drawer:registerScriptDrawHandler(function() errors = nil\n"
                    "  local ok, e = pcall(draw) if not ok then errors = e:gsub('^[^\\n]-:%d+: ', '') end\n"
                    "end)\n"
                    "local probe = cc.GLNode:create() probe:setGlobalZOrder(1)\n"
                    "probe:registerScriptDrawHandler(function()\n"
                    "  local got = {}\n"
                    "  for i = 1, #probes, 2 do\n"
                    "    got[#got + 1] = table.concat(gl.readPixels(probes[i], probes[i + 1], 1, 1, 0x1908, "
                    "0x1401, 4), ' ')\n"
                    "  end\n"
                    "  pixels = table.concat(got, '; ')\n"
                    "end)\n"
                    "scene:addChild(probe) scene:addChild(drawer)\n"
                    "cc.Director:getInstance():runWithScene(scene)"));
    }

    void TearDown() override {
        if (L) {
            // The view belongs to the window member, so the director lets go of it before it is
            // destroyed.
            Director::getInstance()->setOpenGLView(nullptr);
            DrawPrimitivesTest::TearDown();
        }
    }

    // One frame drawing `code`; the pixels at `probes` ("x, y, x, y ...") and
    // the error the drawing raised, if any.
    std::string frame(const std::string& code, const std::string& probes) {
        // This only stores the function and the probe list; nothing is drawn yet. Code that does
        // not compile fails the check here and leaves the previous draw and probes in place, so
        // the frame below would then show the old drawing.
        EXPECT_EQ("", run("draw = function() " + code + " end probes = {" + probes + "}"));
        // Both handlers run inside this call, so pixels and errors are set by the time it returns.
        Director::getInstance()->mainLoop();
        return run("return pixels .. '; ' .. tostring(errors)");
    }

    // As a member, the window lasts until the fixture is destroyed, so it is still open throughout
    // TearDown.
    test_support::WindowedView window;
};

const char* const kClear = "0 0 255 255";

// The probes fall inside the first square, in the gap between the two, and inside the second. The
// empty colour has alpha 0, so the second square must leave the background showing.
TEST_F(DrawPrimitivesGLTest, SolidRectanglesFillInTheirColour) {
    EXPECT_EQ(std::string("255 0 0 255; ") + kClear + "; " + kClear + "; nil",
              frame("DP.drawSolidRect({x = 10, y = 10}, {x = 50, y = 50}, {r = 1, g = 0, b = 0, a = 1})\n"
                    "DP.drawSolidRect({x = 100, y = 10}, {x = 140, y = 50}, {})",
                    "30, 30, 70, 70, 120, 30"));
}

// The .5 coordinates run through pixel centres, so y = 10.5 hits row 10. A point of size 5 at
// 400.5, 10.5 covers columns 398 to 402 and rows 8 to 12. Probing its corner at 402, 12 proves the
// size, as a smaller point would miss it. The last two probes show drawRect colouring its edge and
// leaving its inside empty.
TEST_F(DrawPrimitivesGLTest, LinesAndPointsUseTheDrawColourAndPointSize) {
    EXPECT_EQ(
        "0 255 0 255; 0 255 0 255; 0 255 0 255; 0 0 255 255; nil",
        frame("DP.drawColor4F(0, 1, 0, 1) DP.drawLine({x = 200, y = 10.5}, {x = 300, y = 10.5})\n"
              "DP.setPointSize(5) DP.drawPoint({x = 400.5, y = 10.5})\n"
              "DP.drawColor4B(0, 255, 0, 255) DP.drawRect({x = 500.5, y = 10.5}, {x = 540.5, y = 50.5})",
              "250, 10, 402, 12, 520, 10, 520, 30"));
}

// The matrix is listed by columns, so its 13th and 14th values move the drawing by 500, 100. The
// square from 10 to 50 lands at 510 to 550 by 110 to 150, which holds 530, 130, while its unmoved
// place at 30, 30 stays clear.
TEST_F(DrawPrimitivesGLTest, TheDirectorsModelViewMovesWhatIsDrawn) {
    EXPECT_EQ(std::string("255 0 0 255; ") + kClear + "; nil",
              frame("local d = cc.Director:getInstance() d:pushMatrix(0)\n"
                    "d:loadMatrix(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 500, 100, 0, 1})\n"
                    "DP.drawSolidRect({x = 10, y = 10}, {x = 50, y = 50}, {r = 1, a = 1})\n"
                    "d:popMatrix(0)",
                    "530, 130, 30, 30"));
}

TEST_F(DrawPrimitivesGLTest, CountedListsDrawTheirCountOrNothing) {
    const std::string red = "255 0 0 255";
    // Count 3 of two points raises and draws nothing.
    EXPECT_EQ(std::string(kClear) + "; " + kClear +
                  "; error in function 'drawPoints'.\n     argument #-1 is 'nil'; 'table' expected.\n",
              frame("DP.drawColor4F(1, 0, 0, 1) DP.setPointSize(3)\n"
                    "DP.drawPoints({{x = 600.5, y = 10.5}, {x = 610.5, y = 10.5}}, 3)",
                    "600, 10, 610, 10"));
    // The red colour and point size 3 carry over from the previous frame, where they were set
    // before drawPoints raised its error. The order of these frames therefore matters.
    EXPECT_EQ(red + "; " + kClear + "; nil",
              frame("DP.drawPoints({{x = 600.5, y = 10.5}, {x = 610.5, y = 10.5}}, 1)", "600, 10, 610, 10"));
    // drawSolidCircle takes no colour argument, so its red comes from the draw colour, while the
    // polygon brings its own. Probing the circle's centre shows that it is filled.
    EXPECT_EQ(
        red + "; " + red + "; nil",
        frame(
            "DP.drawSolidPoly({{x = 10, y = 100}, {x = 50, y = 100}, {x = 50, y = 140}, {x = 10, y = 140}}, "
            "4, {r = 1, a = 1})\n"
            "DP.drawSolidCircle({x = 100, y = 120}, 15, 0, 32)",
            "30, 120, 100, 120"));
}

TEST_F(DrawPrimitivesGLTest, CirclesAndSplinesDraw) {
    const std::string red = "255 0 0 255";
    // The circle's outline crosses row 300 only near x = 80 and x = 120, so red at 110, 300 comes
    // from the line to the centre that the true flag asks for. Two spline points on one row give a
    // straight run through 350, 300. The list containing 5 leaves row 350 clear and raises no
    // error.
    EXPECT_EQ(red + "; " + red + "; " + kClear + "; nil",
              frame("DP.drawColor4F(1, 0, 0, 1) DP.setPointSize(1)\n"
                    "DP.drawCircle({x = 100.5, y = 300.5}, 20, 0, 64, true)\n"
                    "DP.drawCatmullRom({{x = 300.5, y = 300.5}, {x = 400.5, y = 300.5}}, 50)\n"
                    "DP.drawCatmullRom({{x = 300.5, y = 350.5}, 5}, 50)",
                    "110, 300, 350, 300, 350, 350"));
    // The same circle with a trailing nil is refused before anything is drawn, so the pixel that
    // was red in the last frame is back to the clear colour.
    EXPECT_EQ(std::string(kClear) +
                  "; error in function 'drawCircle'.\n     argument #6 is 'nil'; 'number' expected.\n",
              frame("DP.drawCircle({x = 100.5, y = 300.5}, 20, 0, 64, true, nil)", "110, 300"));
}

}  // namespace
