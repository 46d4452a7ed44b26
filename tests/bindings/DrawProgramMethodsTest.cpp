// The hand-written methods of cc.DrawNode, cc.GLProgram, cc.GLProgramState
// and cc.GLView from Lua: counts, messages and what reaches the engine
// headless, and programs built from shader files on a real context (under
// xvfb-run), whose uniforms are read back from GL.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bindings/auto/core/draw_nodes.h"
#include "bindings/auto/core/glview.h"
#include "bindings/auto/core/shader_programs.h"
#include "engine/2d/DrawNode.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/WindowedView.h"
#include "tests/support/TempDir.h"

namespace {

using veng::CallRecorder;

// The shapes a draw node keeps: "kind x,y x,y | numbers | r g b a; ...".
std::string shapes(const veng::DrawNode* node) {
    // Each shape is flattened to text so that one string comparison covers kind, points, numbers
    // and colour at once. A node without shapes gives an empty string, since the separator is only
    // set once a shape has been written.
    std::ostringstream out;
    const char* sep = "";
    for (const auto& s : node->getShapes()) {
        out << sep << s.kind;
        for (const auto& p : s.points) out << ' ' << p.x << ',' << p.y;
        // The bar is written even when a shape has no numbers, so such a shape shows two bars in a
        // row, as in "points 1,2 | | 1 0 0 1".
        out << " |";
        for (float n : s.numbers) out << ' ' << n;
        out << " | " << s.color.r << ' ' << s.color.g << ' ' << s.color.b << ' ' << s.color.a;
        sep = "; ";
    }
    return out.str();
}

// `four` leaves out one y and one x, and `red` leaves out g and b, so that cases can tell a
// missing field read as 0 from a refused argument. `read` is assigned without `local`, which makes
// it a global the calling code can return. The spy's table stays empty, so every field lookup goes
// through __index.
const char* kDrawProgramMethodsPrelude =
    "local four = {{x = 1, y = 2}, {x = 3}, {y = 4}, {x = 5, y = 6}}\n"
    "local red = {r = 1, a = 1}\n"
    // A colour answering 1 for every field, which notes in `read` that it was read.
    "local function spy() read = false\n"
    "  return setmetatable({}, {__index = function() read = true return 1 end}) end\n";

// One draw node lives in the Lua global `n` for the whole test. The cases go through drawn(),
// which ties what a call returned or raised to what it left on the node, so a refused call is also
// shown to have drawn nothing.
class DrawProgramMethodsTest : public bindings_test::LuaCallTest {
protected:
    DrawProgramMethodsTest() : LuaCallTest(kDrawProgramMethodsPrelude) {}

    // The base set-up has to come first, because pushGlobal needs the Lua side that it prepares.
    void SetUp() override {
        LuaCallTest::SetUp();
        pushGlobal(veng::DrawNode::create(), "n");
    }

    // Runs `code` on a cleared node and returns its result and the shapes.
    std::string drawn(const std::string& code) {
        // The node is shared by all cases, so it is cleared before the script runs; otherwise
        // shapes from an earlier case would appear in this one's text. The result is stored before
        // shapes() is called because the operands of + have no fixed order of evaluation, and the
        // shapes must be read after the script has drawn them.
        auto* node = global<veng::DrawNode>("n");
        node->clear();
        std::string result = run(code);
        return result + " => " + shapes(node);
    }
};

TEST_F(DrawProgramMethodsTest, DrawNodeCountedListsAndSplines) {
    // The text before " => " is what the script returned or the error it caught, and the text
    // after it is what was drawn. So " => " alone means a silent refusal: nothing returned and
    // nothing drawn. A true flag shows as the number 1. For a polygon the numbers are the width
    // followed by the outline colour: width 2 with {g = 1} gives "2 0 1 0 0", and the fill colour
    // comes last.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        // Exactly t[1] to t[n], whatever the table's length; missing keys 0.
        {"return n:drawPoly(four, 3, true, red)", " => poly 1,2 3,0 0,4 | 1 | 1 0 0 1"},
        {"return n:drawPoly(four, 5, true, red)", " => "},
        {"return n:drawPoly(four, 2, nil, {})", " => poly 1,2 3,0 | 0 | 0 0 0 0"},
        // The flag and the colour are read before deciding.
        {"return n:drawPoly(four, 2, 1, red)", " => "},
        {"return n:drawPoly(four, 2, true, 5)", " => "},
        {"return n:drawPoints(four, 1, red)", " => points 1,2 | | 1 0 0 1"},
        {"return n:drawPoints(four, 2, 7, red)", " => points 1,2 3,0 | 7 | 1 0 0 1"},
        {"return n:drawPoints(four, 2, 'x', red)", " => points 1,2 3,0 | 0 | 1 0 0 1"},
        {"return n:drawPoints(four, '1', red)", " => points 1,2 | | 1 0 0 1"},
        {"return n:drawSolidPoly({{x = 1}, 5}, 2, red)", " => "},
        {"return n:drawPolygon(four, 1, red, 2, {g = 1})", " => polygon 1,2 | 2 0 1 0 0 | 1 0 0 1"},
        {"return n:drawPolygon(four, 1, 'x', 2, {g = 1})", " => "},
        {"return n:drawPolygon(four, 1.9, red, nil, {})", " => polygon 1,2 | 0 0 0 0 0 | 1 0 0 1"},
        // Once a value after the list does not read: a flag leaves the colour
        // still read, a colour ends the reading, a number reads as 0.
        {"local s = spy() n:drawPoly(four, 2, 1, s) return read", "true => "},
        {"local s = spy() n:drawPolygon(four, 1, 'x', 2, s) return read", "false => "},
        {"local s = spy() n:drawPolygon(four, 1, red, {}, s) return read",
         "true => polygon 1,2 | 0 1 1 1 1 | 1 0 0 1"},
        {"local s = spy() n:drawPoints(four, 2, {}, s) return read", "true => points 1,2 3,0 | 0 | 1 1 1 1"},
        // Nothing is returned, even after drawing.
        {"return select('#', n:drawSolidPoly(four, 1, red))", "0 => solidPoly 1,2 | | 1 0 0 1"},
        {"return n:drawCatmullRom(four, 8, red)", " => catmullRom 1,2 3,0 0,4 5,6 | 8 | 1 0 0 1"},
        {"return n:drawCatmullRom({}, 8, red)", " => catmullRom | 8 | 1 0 0 1"},
        {"return n:drawCatmullRom({{}, 5}, 8, red)", " => "},
        {"return n:drawCardinalSpline({{x = 1}}, 0.5, 4, red)", " => cardinalSpline 1,0 | 0.5 4 | 1 0 0 1"},
        {"return n:drawCardinalSpline({{x = 1}}, 'x', 4, red)", " => "},
        // Counts: n = 0, or not a number for drawPolygon, is a count error.
        {"return err(n.drawSolidPoly, n, four, 0, red)",
         "cc.DrawNode:drawSolidPoly has wrong number of arguments: 3, was expecting 3 \n => "},
        {"return err(n.drawPoints, n, four, 'x', 1, red)",
         "cc.DrawNode:drawPoints has wrong number of arguments: 4, was expecting 3 \n => "},
        {"return err(n.drawPolygon, n, four, '1', red, 1, red)",
         "cc.DrawNode:drawPolygon has wrong number of arguments: 5, was expecting 5\n => "},
        {"return err(n.drawPolygon, n, four, 1, red)",
         "cc.DrawNode:drawPolygon has wrong number of arguments: 3, was expecting 5\n => "},
        {"return err(n.drawPoints, n, four, 1)",
         "cc.DrawNode:drawPoints has wrong number of arguments: 2, was expecting 3 \n => "},
        {"return err(n.drawCatmullRom, n, four, 1)",
         "cc.DrawNode:drawCatmullRom has wrong number of arguments: 2, was expecting 3 \n => "},
        {"return err(n.drawCardinalSpline, n, four, 1, 2, red, 5)",
         "cc.DrawNode:drawCardinalSpline has wrong number of arguments: 5, was expecting 4 \n => "},
        // A points value Lua cannot index raises Lua's own error.
        {"return (select(2, pcall(n.drawPoly, n, 5, 1, true, red)):match('attempt to index'))",
         "attempt to index => "},
        // Self is tested.
        {"return err(n.drawPoly, cc.Node:create(), four, 1, true, red)",
         "invalid 'self' in function 'lua_veng_DrawNode_drawPoly' => "},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the script is
    // printed to show which one failed.
    for (const auto& c : cases) EXPECT_EQ(c.expected, drawn(c.code)) << c.code;
}

TEST_F(DrawProgramMethodsTest, ProgramMessagesAndHeadlessCalls) {
    // Lua cuts or pads a call in the middle of a return list to exactly one value, so the "nil"
    // printed for an unknown name would look the same if nothing had come back. The select('#',
    // ...) at the end of the list does count the values: 0 for a table given as the name.
    expectTable({
        {"return err(cc.GLProgram.create, cc.GLProgram, 'a.vsh')",
         "cc.GLProgram:create wrong number of arguments: 1, was expecting 2\n"},
        // Without a context the program is made and not linked.
        {"local p = cc.GLProgram:create('a.vsh', {}) return tolua.type(p), p:getProgram()",
         "cc.GLProgram, 0"},
        {"return err(cc.GLProgram.getProgram, cc.GLProgram:new(), 1)",
         "cc.GLProgram:getProgram has wrong number of arguments: 1, was expecting 0\n"},
        {"return err(cc.GLProgram.setUniformLocationF32, cc.GLProgram:new(), 1)",
         " cc.GLProgram:setUniformLocationF32 has wrong number of arguments: 1, was expecting 2\n"},
        {"return err(cc.GLProgram.setUniformLocationF32, cc.GLProgram:new(), 1, 2, 3, 4, 5, 6)",
         " cc.GLProgram:setUniformLocationF32 has wrong number of arguments: 6, was expecting 2\n"},
        {"return err(cc.GLProgram.getUniform, cc.GLProgram:new())",
         "cc.GLProgram:getUniform:getUniform has wrong number of arguments: 0, was expecting 1 \n"},
        {"local p = cc.GLProgram:new() return p:getUniform('u'), select('#', p:getUniform({}))", "nil, 0"},
        {"local p = cc.GLProgram:new() return p:getVertexAttrib('a'), select('#', p:getVertexAttrib({}))",
         "nil, 0"},
        {"return err(cc.GLProgram.setUniformLocationWith2iv, cc.GLProgram:new(), 1, {})",
         "cc.GLProgram:setUniformLocationWith2iv has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(cc.GLProgram.setUniformLocationWith3iv, cc.GLProgram:new(), 'x', {}, 1)",
         "Parse params error in the lua_veng_GLProgram_setUniformLocationWith3iv"},
        {"return err(cc.GLProgram.setUniformLocationWithMatrix3fv, cc.GLProgram:new(), 1, {}, {})",
         "Parse params error in the lua_veng_GLProgram_setUniformLocationWithMatrix3fv"},
        // A count GL cannot take is refused before anything is allocated.
        {"return err(cc.GLProgram.setUniformLocationWith4iv, cc.GLProgram:new(), 1, {}, 2^31)",
         "Allocate intArray in the lua_veng_GLProgram_setUniformLocationWith4iv failed!"},
        {"return err(cc.GLProgram.setUniformLocationWithMatrix4fv, cc.GLProgram:new(), 1, {}, -1)",
         "Allocate matrixArry in the lua_veng_GLProgram_setUniformLocationWithMatrix4fv failed!"},
        {"local p = cc.GLProgram:new() return rawequal(p, p:setUniformLocationWith2iv(1, {}, 1))", "true"},
        {"return err(cc.GLProgram.getProgram, cc.Node:create())",
         "invalid 'self' in function 'lua_veng_GLProgram_getProgram'"},
        {"return err(cc.GLProgram.setUniformLocationWith2iv, nil, 1, {}, 1)",
         "invalid 'self' in function 'lua_veng_GLProgram_setUniformLocationWith2iv'"},
    });
    // The float count picks the setter; the location is a 32-bit integer.
    pushGlobal(new veng::GLProgram(), "p");
    // Drops the reference that came with `new`. The scripts below still use `p`, so the program
    // has to stay alive through the Lua global from here on.
    global<veng::GLProgram>("p")->release();
    // The table above has already called setters on other programs. The comparison below is with
    // the complete list of calls, so the recorder must start empty.
    CallRecorder::clear();
    // The locations and values are chosen for their conversions: 3.9 is cut to 3, 2^40 does not
    // fit 32 bits and arrives as -2147483648, and the 'x' given as fourth float arrives as 0. Each
    // select('#', ...) shows that the setter returns no value at all, not even nil.
    EXPECT_EQ("0, 0, 0, 0", run("return select('#', p:setUniformLocationF32(3, 1)), "
                                "select('#', p:setUniformLocationF32(3, 1, 2)), "
                                "select('#', p:setUniformLocationF32(3.9, 1, 2, 3)), "
                                "select('#', p:setUniformLocationF32(2^40, 1, 2, 3, 'x'))"));
    // The whole list is compared, so the order counts and an additional recorded call would fail
    // the test as well.
    EXPECT_EQ((std::vector<std::string>{"GLProgram::setUniformLocationWith1f(3, 1)",
                                        "GLProgram::setUniformLocationWith2f(3, 1, 2)",
                                        "GLProgram::setUniformLocationWith3f(3, 1, 2, 3)",
                                        "GLProgram::setUniformLocationWith4f(-2147483648, 1, 2, 3, 0)"}),
              CallRecorder::calls());
}

TEST_F(DrawProgramMethodsTest, VertexAttribPointersAreKept) {
    auto* program = new veng::GLProgram();
    // The reference from `new` is given up later rather than at once, so the program is still
    // alive when the state is created from it on the next line.
    program->autorelease();
    pushGlobal(veng::GLProgramState::create(program), "s");
    // The order of these cases matters. The second one stores 1, 2, 3 for a_color, and the later
    // a_color calls have a bad flag or too large a count. The checks below still find 1, 2, 3 and
    // normalized set, which shows that the refused calls left the stored attribute alone.
    expectTable({
        {"return rawequal(s, s:setVertexAttribPointer('a_position', 2, 0x1406, false, 8, 12.7))", "true"},
        {"return rawequal(s, s:setVertexAttribPointer('a_color', 3, 0x1406, true, 0, {1, 2, '3'}, 3))",
         "true"},
        {"return select('#', s:setVertexAttribPointer('a_color', 3, 0x1406, 1, 0, {1}, 1))", "0"},
        {"return err(s.setVertexAttribPointer, s, 'a_color', 3, 0x1406, true, 0, {1, 2, 3}, 4)",
         "table size is  3,but input size is 4 \n"},
        {"return select('#', s:setVertexAttribPointer({}, 3, 0x1406, true, 0, {1}, 1))", "0"},
        {"return select('#', s:setVertexAttribPointer('a', 3, 0x1406, true, 0, 'x'))", "0"},
        {"return err(s.setVertexAttribPointer, s, 'a', 3, 0x1406, true, 0)",
         "cc.GLProgramState:setVertexAttribPointer has wrong number of arguments: 5, was expecting 6 \n"},
        {"return err(s.setVertexAttribPointer, cc.Node:create(), 'a', 3, 0x1406, true, 0, 0)",
         "invalid 'self' in function 'lua_veng_GLProgramState_setVertexAttribPointer'"},
    });
    auto* state = global<veng::GLProgramState>("s");
    const auto* position = state->getVertexAttribValue("a_position");
    // A fatal check, because the lines after it dereference the pointer.
    ASSERT_NE(nullptr, position);
    // With a number as last argument the pointer field carries an offset, not an address: 12.7 is
    // cut to 12. No floats are kept in that case, so data is null.
    EXPECT_EQ(12, reinterpret_cast<std::intptr_t>(position->pointer));
    EXPECT_EQ(nullptr, position->data);
    // The floats outlive the call (and a collection): the state owns them.
    run("collectgarbage() collectgarbage()");
    const auto* color = state->getVertexAttribValue("a_color");
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, color->data);
    // With a table as last argument the pointer leads into the state's own buffer, so it is valid
    // only as long as that buffer is.
    EXPECT_EQ(color->data->data(), color->pointer);
    const auto* floats = static_cast<const float*>(color->pointer);
    EXPECT_EQ(1.0f, floats[0]);
    EXPECT_EQ(2.0f, floats[1]);
    // The third element was the string '3' in the script, and it is stored as the number 3.
    EXPECT_EQ(3.0f, floats[2]);
    EXPECT_TRUE(color->normalized);
    // A clone shares them; setting the attribute again lets them go.
    veng::GLProgramState* copy = state->clone();
    // The number 0 in place of a table replaces the attribute on the original only. Its data
    // becomes null, while the clone's pointer must still read 3 at index 2; that read is valid
    // only because the clone holds on to the shared buffer.
    run("s:setVertexAttribPointer('a_color', 3, 0x1406, false, 0, 0)");
    EXPECT_EQ(nullptr, state->getVertexAttribValue("a_color")->data);
    EXPECT_EQ(3.0f, static_cast<const float*>(copy->getVertexAttribValue("a_color")->pointer)[2]);
}

TEST_F(DrawProgramMethodsTest, GLViewTouches) {
    // With no touch active the method still returns a table, an empty one, so scripts can take its
    // length without testing for nil.
    pushGlobal(veng::GLViewImpl::createWithRect("touches", veng::Rect(0, 0, 100, 100), 1.0f), "v");
    EXPECT_EQ("table, 0", run("local t = v:getAllTouches() return type(t), #t"));
    auto* view = global<veng::GLView>("v");
    // A pressed mouse button counts as a touch, which gives the list its single entry without a
    // touch screen.
    view->handleMouseButton(0, true, 10, 20);
    EXPECT_EQ("1, cc.Touch", run("local t = v:getAllTouches() return #t, tolua.type(t[1])"));
    // Releases the button at the same point, so the simulated press does not stay down for the
    // rest of the test.
    view->handleMouseButton(0, false, 10, 20);
    expectTable({
        {"return err(v.getAllTouches, v, 1)",
         "cc.GLView:getAllTouches has wrong number of arguments: 1, was expecting 0 \n"},
        {"return err(v.getAllTouches, nil)", "invalid 'self' in function 'lua_veng_GLView_getAllTouches'"},
    });
}

// Shader files in a temporary folder and a real window and context.
class DrawProgramMethodsGLTest : public DrawProgramMethodsTest {
protected:
    // The window is opened before anything else, because GTEST_SKIP returns from this function at
    // once. On a machine without a display neither the files nor the base set-up are reached.
    void SetUp() override {
        if (!window.open("programs", 64, 64)) GTEST_SKIP() << window.missing();
        // The shader uses each uniform and the attribute in its result on purpose. A GLSL compiler
        // may remove inputs that do not affect the output, and the lookups by name would then find
        // nothing.
        dir.write("p.vsh",
                  "attribute vec4 a_position; uniform ivec2 u_iv[2]; uniform mat4 u_m; "
                  "uniform vec4 u_f;\n"
                  "void main() { gl_Position = u_m * a_position + "
                  "vec4(vec2(u_iv[0]), vec2(u_iv[1])) + u_f; }\n");
        dir.write("p.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
        DrawProgramMethodsTest::SetUp();
    }

    // GoogleTest calls TearDown even after SetUp has skipped. The base set-up has not run then and
    // `L` is null, so there is nothing for the base to tear down.
    void TearDown() override {
        if (L) DrawProgramMethodsTest::TearDown();
    }

    // Both members are destroyed only after TearDown has returned, so the window and the folder
    // still exist while the base tears down.
    test_support::WindowedView window;
    test_support::TempDir dir;
};

TEST_F(DrawProgramMethodsGLTest, ProgramsFromFilesSetTheirUniforms) {
    // Created from the files, compiled; linked when the script links it.
    ASSERT_EQ("cc.GLProgram, true, true",
              run("p = cc.GLProgram:create('" + dir.file("p.vsh") + "', '" + dir.file("p.fsh") +
                  "') p:retain() return tolua.type(p), p:getProgram() > 0, p:link()"));
    auto* program = global<veng::GLProgram>("p");
    // Fatal, since the lookups and uniform calls below need a linked program.
    ASSERT_TRUE(program->isLinked());
    const GLuint name = program->getProgram();
    // `size` counts array elements, not components: 1 for the mat4 and 2 for `u_iv[2]`, which is
    // reported by its bare name. The type numbers are GL's codes for the types declared in the
    // shader. A name the program does not have gives nil.
    expectTable({
        {"local u = p:getUniform('u_m') return u.size, u.type, u.name, u.location == "
         "gl._getUniformLocation(p:getProgram(), 'u_m')",
         "1, 35676, u_m, true"},
        {"local u = p:getUniform('u_iv') return u.size, u.type, u.name", "2, 35667, u_iv"},
        {"local a = p:getVertexAttrib('a_position') return a.index, a.size, a.type, a.name",
         "0, 1, 35666, a_position"},
        {"return p:getUniform('u_missing'), p:getVertexAttrib('a_missing')", "nil, nil"},
    });
    const GLint iv = program->getUniformLocation("u_iv");
    // glGetUniformiv reads back one array element at a time, so the second ivec2 needs a location
    // of its own, asked from GL directly.
    const GLint iv1 = glGetUniformLocation(name, "u_iv[1]");
    const GLint m = program->getUniformLocation("u_m");
    const GLint f = program->getUniformLocation("u_f");

    // n = 2 reads t[1] to t[4]; the missing fourth is 0.
    ASSERT_EQ("true", run("return rawequal(p, p:setUniformLocationWith2iv(" + std::to_string(iv) +
                          ", {1, 2, 3}, 2))"));
    GLint ints[2] = {};
    // Three numbers for two ivec2 end up as (1, 2) in the first element and (3, 0) in the second.
    glGetUniformiv(name, iv, ints);
    EXPECT_EQ(1, ints[0]);
    EXPECT_EQ(2, ints[1]);
    glGetUniformiv(name, iv1, ints);
    EXPECT_EQ(3, ints[0]);
    EXPECT_EQ(0, ints[1]);

    // The sixteen values run from 0.5 to 8 and are all different, so a transposed or shifted
    // matrix would be noticed. Multiples of 0.5 are exact as floats, which allows the comparison
    // without a tolerance.
    ASSERT_EQ("", run("local t = {} for i = 1, 16 do t[i] = i * 0.5 end p:setUniformLocationWithMatrix4fv(" +
                      std::to_string(m) + ", t, 1)"));
    GLfloat matrix[16] = {};
    glGetUniformfv(name, m, matrix);
    for (int i = 0; i < 16; ++i) EXPECT_EQ((i + 1) * 0.5f, matrix[i]);

    ASSERT_EQ("", run("p:setUniformLocationF32(" + std::to_string(f) + ", 1, 2, 3, 4)"));
    GLfloat floats[4] = {};
    glGetUniformfv(name, f, floats);
    // Checking the last component is enough to tell the setters apart: only the one for four
    // floats passes on the 4.
    EXPECT_EQ(4.0f, floats[3]);
    // Balances the p:retain() in the script that created the program.
    run("p:release()");
}

}  // namespace
