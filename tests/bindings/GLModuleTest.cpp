// The global table "gl" from Lua on a real context (a GLFW window under
// xvfb-run): argument tests and their messages, conversions, temporary
// arrays, and what OpenGL holds afterwards, read back from C++.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include "lua.h"
}

#include "bindings/manual/lua_veng_gl.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/WindowedView.h"

namespace {

// A red point shader with a vec3, an int vector, a float array and a
// sampler at explicit locations, so locations and active indexes differ.
const char* kGLModulePrelude =
    "local function program()\n"
    "  local vs = gl._createShader(0x8B31)\n"
    "  gl._shaderSource(vs, '#version 430 compatibility\\n'\n"
    "    .. 'in vec2 a_position;\\n'\n"
    "    .. 'layout(location = 7) uniform vec3 u_v;\\n'\n"
    "    .. 'layout(location = 9) uniform ivec2 u_i;\\n'\n"
    "    .. 'layout(location = 11) uniform float u_f[4];\\n'\n"
    "    .. 'layout(location = 3) uniform sampler2D u_s;\\n'\n"
    "    .. 'void main() { gl_PointSize = 1.0; gl_Position = vec4(a_position, 0.0, 1.0);\\n'\n"
    "    .. '  gl_Position.w += 1e-20 * (u_v.x + u_v.y + u_v.z + u_f[0] + u_f[3] + float(u_i.x + u_i.y)\\n'\n"
    "    .. '    + texture(u_s, a_position).x); }\\n')\n"
    "  gl._compileShader(vs)\n"
    "  local fs = gl._createShader(0x8B30)\n"
    "  gl._shaderSource(fs, '#version 430 compatibility\\n'\n"
    "    .. 'void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }')\n"
    "  gl._compileShader(fs)\n"
    "  local p = gl._createProgram()\n"
    "  gl._attachShader(p, vs) gl._attachShader(p, fs) gl._linkProgram(p)\n"
    "  return p, vs, fs\n"
    "end\n"
    "local function clearErrors() while gl.getError() ~= 0 do end end\n"
    "local function pixel(x, y) return table.concat(gl.readPixels(x, y, 1, 1, 0x1908, 0x1401, 4), ' ') end\n";

// Fixture for the cases that need a live OpenGL context. The window is opened before the Lua state
// is set up, and GL state such as bindings and pending errors lasts through all the snippets of
// one test.
class GLModuleTest : public bindings_test::LuaCallTest {
protected:
    // The prelude's helpers are Lua locals, so a snippet sees them only because both are run as
    // one chunk. What must last from one run() to the next has to be a global or sit in OpenGL
    // itself, like a bound buffer.
    GLModuleTest() : LuaCallTest(kGLModulePrelude) {}

    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so without a window the base SetUp is not run and
        // the test body is left out. The window has to come first because the snippets call
        // OpenGL, which needs a context.
        if (!window.open("gl", 64, 64)) GTEST_SKIP() << window.missing();
        LuaCallTest::SetUp();
    }

    void TearDown() override {
        // googletest calls TearDown even after SetUp has skipped. L is then still null, as the
        // base SetUp never ran, and the base TearDown must not run either.
        if (L) LuaCallTest::TearDown();
    }

    // As a member of the fixture the window outlives the test body and TearDown, so the Lua side
    // is taken down while the view is still there.
    test_support::WindowedView window;
};

// Each row compares the whole message: the OpenGL function's name, the position of the argument
// and the two types. '[no object]' stands on the left when an argument is missing
// (glGenFramebuffers without its number) and on the right when there is one too many (glFinish
// given 1). The name is that of the function called underneath, so _createBuffer reports
// glGenBuffers.
TEST_F(GLModuleTest, ArgumentTestsNameTheOpenGLFunction) {
    expectTable({
        // Numbers only where GL takes a GLboolean as a number; numeric strings pass.
        {"return err(gl.depthMask, true)",
         "error in function 'glDepthMask'.\n     argument #1 is 'boolean'; 'number' expected.\n"},
        {"gl.depthMask(1) return gl.getError()", "0"},
        {"return err(gl.colorMask, 1, 1, 1, false)",
         "error in function 'glColorMask'.\n     argument #4 is 'boolean'; 'number' expected.\n"},
        {"return err(gl.uniformMatrix2fv, 0, true, 4, {})",
         "error in function 'glUniformMatrix2fv'.\n     argument #2 is 'boolean'; 'number' expected.\n"},
        {"return err(gl.uniformMatrix4fv, 0, 0, 16, {})",
         "error in function 'glUniformMatrix4fv'.\n     argument #2 is 'number'; 'boolean' expected.\n"},
        {"return err(gl.clearColor, '1', 0, 0, 1)", "no error"},
        // A trailing nil is a surplus argument.
        {"return err(gl.clear, 0x4000, nil)",
         "error in function 'glClear'.\n     argument #2 is 'nil'; '[no object]' expected.\n"},
        {"return err(gl.finish, 1)",
         "error in function 'glFinish'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
        {"return err(gl.bufferData, 0x8892, 1, 5, 0x88E4)",
         "error in function 'glBufferData'.\n     argument #3 is 'number'; 'table' expected.\n"},
        {"return err(gl.drawElements, 0, 0, 0x1405, 0, nil)",
         "error in function 'glDrawElements'.\n     argument #5 is 'nil'; 'table' expected.\n"},
        // The names that are not the wrapper's own.
        {"return err(gl.getSupportedExtensions, 1)",
         "error in function 'glGetSupportedExtensions'.\n     argument #1 is 'number'; '[no object]' "
         "expected.\n"},
        {"return err(gl.glEnableVertexAttribs, 'x')",
         "error in function 'glEnableVertexAttribs'.\n     argument #1 is 'string'; 'number' expected.\n"},
        {"return err(gl._getUniform, 1)",
         "error in function 'glGetUniformfv'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
        {"return err(gl._createBuffer, 1)",
         "error in function 'glGenBuffers'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
        {"return err(gl._createFramebuffer)",
         "error in function 'glGenFramebuffers'.\n     argument #1 is '[no object]'; 'number' expected.\n"},
        {"return err(gl._bindAttribLocation, 1, 0, {})",
         "error in function 'glBindAttribLocation'.\n     argument #3 is 'table'; 'string' expected.\n"},
    });
}

// Effects are checked through OpenGL's own queries: a pixel after a clear, gl.isBuffer before and
// after a delete, the source text of a shader. The -1 presets of _getActiveAttrib show as -1 for
// the size, which is signed, and as 4294967295 for the type, which is unsigned (2^32 - 1).
TEST_F(GLModuleTest, CallsReachOpenGLAndResultsComeBack) {
    // The rows share one context, so each has to clean up after itself: the pixelStorei row puts 4
    // and 0 back before it returns. An error stays pending until gl.getError reads it. The
    // isEnabled row expects 0 without clearing first, so a row above it that leaves an error would
    // make it fail; rows that must start clean call clearErrors().
    expectTable({
        {"gl.clearColor(1, 0, 0, 1) gl.clear(0x4000) return pixel(0, 0)", "255 0 0 255"},
        // The buffer holds the whole rectangle GL writes; the result has
        // length entries (a negative length counts as 0).
        {"gl.clearColor(0, 1, 0, 1) gl.clear(0x4000) local t = gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, 1) "
         "return #t, t[1], t[2]",
         "1, 0, nil"},
        {"return #gl.readPixels(0, 0, 64, 64, 0x1908, 0x1401, 2), #gl.readPixels(0, 0, 1, 1, 0x1908, 0x1401, "
         "-3)",
         "2, 0"},
        {"gl.pixelStorei(0x0D05, 8) gl.pixelStorei(0x0D02, 200) "
         "local n = #gl.readPixels(0, 0, 64, 3, 0x1908, 0x1406, 4) "
         "gl.pixelStorei(0x0D05, 4) gl.pixelStorei(0x0D02, 0) return n",
         "4"},
        {"local f = gl._createFramebuffer(0) gl._bindFramebuffer(0x8D40, f) "
         "local e, bound = gl.getError(), gl.isFramebuffer(f) gl._bindFramebuffer(0x8D40, 0) "
         "gl._deleteFramebuffer(f) return f > 0, e, bound, gl.isFramebuffer(f)",
         "true, 0, true, false"},
        {"local b = gl._createBuffer() gl._bindBuffer(0x8892, b) local is = gl.isBuffer(b) "
         "gl._deleteBuffer(b) return is, gl.isBuffer(b)",
         "true, false"},
        {"local t = gl._createTexture() gl._bindTexture(0x0DE1, t) gl.texParameteri(0x0DE1, 0x2801, 0x2600) "
         "local v = gl.getTexParameter(0x0DE1, 0x2801) gl._deleteTexture(t) return v, gl.isTexture(t)",
         "9728, false"},
        {"return gl.isEnabled(0x0B71), gl.getError()", "false, 0"},
        // Queries GL rejects push 0, "" or the preset -1 values.
        {"return gl._getProgramParameter(12345, 0x8B82), gl.getError() ~= 0", "0, true"},
        {"clearErrors() return '[' .. gl._getProgramInfoLog(12345) .. gl._getShaderSource(12345) .. ']', "
         "gl.getError() ~= 0",
         "[], true"},
        {"local p = program() return gl._getActiveAttrib(p, 99)", "-1, 4294967295, "},
        {"local p = program() return gl._getActiveAttrib(p, 0)", "1, 35664, a_position"},
        {"local p = program() return gl._getActiveUniform(p, 99)", "-1, 4294967295, "},
        {"local p, vs, fs = program() local t = gl._getAttachedShaders(p) "
         "return #t, (t[1] == vs or t[1] == fs) and (t[2] == vs or t[2] == fs)",
         "2, true"},
        {"local p = program() return gl._getProgramParameter(p, 0x8B82), gl._getProgramInfoLog(p)", "1, "},
        {"local p = program() return gl._getAttribLocation(p, 'a_position'), gl._getUniformLocation(p, "
         "'u_v'), "
         "gl._getUniformLocation(p, nil), gl._getAttribLocation(p, nil)",
         "0, 7, -1, -1"},
        // A nil source is the empty text, never a null pointer.
        {"clearErrors() local s = gl._createShader(0x8B30) gl._shaderSource(s, nil) "
         "local src = gl._getShaderSource(s) gl._deleteShader(s) return '[' .. src .. ']', gl.getError()",
         "[], 0"},
        {"local s = gl._createShader(0x8B30) gl._shaderSource(s, 'void main() {}') "
         "return gl._getShaderSource(s), gl._getShaderParameter(s, 0x8B4F)",
         "void main() {}, 35632"},
        {"clearErrors() local p = gl._createProgram() gl._bindAttribLocation(p, 1, nil) return gl.getError()",
         "0"},
        {"return gl._texSubImage2D(0x0DE1, 0, 0, 0, 2, 2, 0x1908, 0x1401, 3)[3]", "0"},
    });
}

// The prelude's program fixes its uniforms at locations 3, 7, 9 and 11, so a reader that took a
// location for an active index would fail here. The program has to be in use before a value is
// set, since glUniform calls write to the current program, while _getUniform is given the program
// to read.
TEST_F(GLModuleTest, UniformsAreReadBackByLocation) {
    // In uniform1fv the second argument is the count for OpenGL and the third the number of
    // entries taken from the table. u_f starts at 11, so its fourth element is at 14: with count 4
    // and {1, 2, 3, 4, 5} it reads 4. The value 70000 does not fit in 16 bits, so a narrower
    // conversion would show. Location 3 holds the sampler and 99 holds nothing; both get the same
    // error.
    expectTable({
        {"local p = program() gl._useProgram(p) gl.uniform3f(7, 1, 2, 3) "
         "return table.concat(gl._getUniform(p, 7), ' ')",
         "1 2 3"},
        {"local p = program() gl._useProgram(p) gl.uniform2iv(9, 1, 2, {-4, 70000}) "
         "return table.concat(gl._getUniform(p, 9), ' ')",
         "-4 70000"},
        // An array element has a location of its own; a count above the
        // script's entries reads zeros, not past the array.
        {"local p = program() gl._useProgram(p) gl.uniform1fv(11, 4, 1, {5}) "
         "return gl._getUniform(p, 11)[1], gl._getUniform(p, 14)[1]",
         "5, 0"},
        {"local p = program() gl._useProgram(p) gl.uniform1fv(11, 4, 5, {1, 2, 3, 4, 5}) "
         "return gl._getUniform(p, 14)[1]",
         "4"},
        {"local p = program() return err(gl._getUniform, p, 3)",
         "error in function 'glGetUniformfv'.\n     argument #2 is 'number'; '[float or integer uniform]' "
         "expected.\n"},
        {"local p = program() return err(gl._getUniform, p, 99)",
         "error in function 'glGetUniformfv'.\n     argument #2 is 'number'; '[float or integer uniform]' "
         "expected.\n"},
    });
}

// The steps build on each other: the buffer bound by the first run() stays bound for the reads
// from C++ and for the later snippets, until a snippet binds 0. Moving a step past that point
// changes what it tests.
TEST_F(GLModuleTest, ArraysFromTablesHoldLengthEntries) {
    // 8 floats from a short table, then 3 written at float offset 2.
    EXPECT_EQ("", run("b = gl._createBuffer() gl._bindBuffer(0x8892, b) "
                      "gl.bufferData(0x8892, 8, {}, 0x88E4) gl.bufferSubData(0x8892, 2, 3, {1, 2, 3, 4})"));
    // Filled with -1, so a read that wrote nothing cannot pass for the zeros expected below.
    std::vector<float> data(8, -1.0f);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 32, data.data());
    // Offset 2 counts floats, so writing starts at byte 8: entries 2 to 4 become 1, 2, 3. The
    // script's fourth value is beyond the length of 3 and is dropped, and the rest keep the zeros
    // made from the empty table.
    EXPECT_EQ((std::vector<float>{0, 0, 1, 2, 3, 0, 0, 0}), data);
    // Missing and non-numeric entries are 0, numeric strings convert; the
    // table is cut at the length.
    EXPECT_EQ("", run("gl.bufferData(0x8892, 4, {7, 'x', '2.5', nil, 9}, 0x88E4)"));
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // Four floats of 4 bytes: the length argument sets the size, not the five values in the table.
    EXPECT_EQ(16, size);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 16, data.data());
    // Only the first four floats are compared, because the read of 16 bytes leaves the other half
    // of data as the earlier read filled it.
    EXPECT_EQ((std::vector<float>{7, 0, 2.5f, 0}), std::vector<float>(data.begin(), data.begin() + 4));

    // The offset is passed: stride 16 with offset 8 starts at byte 8.
    EXPECT_EQ("", run("gl.vertexAttribPointer(1, 2, 0x1406, false, 16, 8)"));
    void* pointer = nullptr;
    glGetVertexAttribPointerv(1, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // For an attribute set up with a buffer bound, OpenGL hands the byte offset back in the form
    // of a pointer, so it is compared as a number.
    EXPECT_EQ(8u, reinterpret_cast<uintptr_t>(pointer));
    // Starts at a value OpenGL does not return here, so the 0 below must come from the query.
    GLint normalized = -1;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    EXPECT_EQ(0, normalized);
    // With no array buffer bound the offset would be a client pointer:
    // nothing is set.
    EXPECT_EQ("", run("gl._bindBuffer(0x8892, 0) gl.vertexAttribPointer(1, 2, 0x1406, true, 16, 24)"));
    glGetVertexAttribPointerv(1, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // Still the 8 of the earlier call and not 24, which shows that the call without a buffer left
    // the attribute alone.
    EXPECT_EQ(8u, reinterpret_cast<uintptr_t>(pointer));

    // Enums and masks are taken modulo 2^32: -1 is all ones.
    EXPECT_EQ("", run("gl.stencilMask(-1)"));
    // Read as 64 bits because 4294967295 does not fit in a signed 32-bit GLint.
    GLint64 mask = 0;
    glGetInteger64v(GL_STENCIL_WRITEMASK, &mask);
    EXPECT_EQ(0xFFFFFFFF, mask);
    // A vertex-attribute setter reads its size, zeros past the entries.
    EXPECT_EQ("", run("gl.vertexAttrib4fv(2, 1, {6})"));
    float attribute[4] = {};
    glGetVertexAttribfv(2, GL_CURRENT_VERTEX_ATTRIB, attribute);
    EXPECT_EQ((std::vector<float>{6, 0, 0, 0}), std::vector<float>(attribute, attribute + 4));
}

TEST_F(GLModuleTest, CompressedImagesKeepTheirBytes) {
    // The image format used below comes from this extension, so a driver without it cannot run the
    // test.
    if (!GLEW_EXT_texture_compression_s3tc) GTEST_SKIP() << "no S3TC";
    EXPECT_EQ("0",
              run("local t = gl._createTexture() gl._bindTexture(0x0DE1, t) "
                  "gl.compressedTexImage2D(0x0DE1, 0, 0x83F0, 4, 4, 0, 8, 8, {0, 248, 0, 248, 0, 0, 0, 0}) "
                  "return gl.getError()"));
    unsigned char bytes[8] = {};
    glGetCompressedTexImage(GL_TEXTURE_2D, 0, bytes);
    // The bytes are read back as stored, not as decoded pixels. 248 is above 127, so a conversion
    // through a signed byte that clamps would show here.
    EXPECT_EQ((std::vector<int>{0, 248, 0, 248, 0, 0, 0, 0}), std::vector<int>(bytes, bytes + 8));
    // An image size above the entries reads zeros, never past the array.
    EXPECT_EQ("0", run("gl.compressedTexSubImage2D(0x0DE1, 0, 0, 0, 4, 4, 0x83F0, 8, 2, {1, 2}) "
                       "return gl.getError()"));
    // The second snippet writes to the texture that the first one left bound. Its image size is 8
    // but only 2 entries are given, so the last six bytes must read 0.
    glGetCompressedTexImage(GL_TEXTURE_2D, 0, bytes);
    EXPECT_EQ((std::vector<int>{1, 2, 0, 0, 0, 0, 0, 0}), std::vector<int>(bytes, bytes + 8));
}

// Points are drawn from a buffer of 70001 vertices, all off screen but
// vertex 70000, which lies on pixel (32, 32).
TEST_F(GLModuleTest, DrawElementsKeepsIndexWidthsAndCounts) {
    // Run ahead of each draw. Coordinate 5 lies outside the visible range of -1 to 1. The last
    // vertex sits at 1/64, and (1/64 + 1) / 2 * 64 = 32.5 is the centre of pixel 32. Binding 0 to
    // 0x8893 first matters for the last row, which needs no element buffer, while the row before
    // it leaves one bound.
    const char* setup =
        "local p = program() gl._useProgram(p) gl._bindBuffer(0x8893, 0)\n"
        "local v = {} for i = 1, 140002 do v[i] = 5 end\n"
        "v[140001], v[140002] = 1 / 64, 1 / 64\n"
        "local b = gl._createBuffer() gl._bindBuffer(0x8892, b) gl.bufferData(0x8892, #v, v, 0x88E4)\n"
        "gl.enableVertexAttribArray(0) gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 0)\n"
        "local function draw(...) gl.clearColor(0, 0, 0, 1) gl.clear(0x4000) gl.drawElements(...) "
        "return pixel(32, 32) end\n";
    // The strings behind c_str() are temporaries that live until this whole call ends, so the rows
    // must stay inside the call; a table stored in a variable first would hold dangling pointers.
    // bufferData writes floats only, so the index 70000 is made as the float 70000 * 2^-149:
    // 2^-149 is the smallest positive float, with bit pattern 1. With count 500 and one entry, the
    // other 499 indices are 0, the off-screen vertex 0.
    expectTable({
        {std::string(setup).append("return draw(0, 1, 0x1405, 1, {70000})").c_str(), "255 0 0 255"},
        // 70000 as a short is 4464, an off-screen vertex.
        {std::string(setup).append("return draw(0, 1, 0x1403, 1, {70000})").c_str(), "0 0 0 255"},
        // Another type draws nothing; a count above the entries draws index 0.
        {std::string(setup).append("return draw(0, 1, 0x1406, 1, {70000}), gl.getError()").c_str(),
         "0 0 0 255, 0"},
        {std::string(setup).append("return draw(0, 500, 0x1405, 1, {70000})").c_str(), "255 0 0 255"},
        // Length 0: the bound element buffer from offset 0; without one,
        // zero indices rather than a null client pointer.
        {std::string(setup)
             .append("local e = gl._createBuffer() gl._bindBuffer(0x8893, e) "
                     "gl.bufferData(0x8893, 1, {70000 * 2^-149}, 0x88E4) "  // the float whose bits are 70000
                     "return draw(0, 1, 0x1405, 0)")
             .c_str(),
         "255 0 0 255"},
        {std::string(setup).append("return draw(0, 3, 0x1405, 0)").c_str(), "0 0 0 255"},
    });
}

TEST_F(GLModuleTest, EngineVertexAttributeCache) {
    // Comes before the first script call so that the engine's record of enabled attributes starts
    // from a reset, whatever was done before.
    veng::GL::invalidateStateCache();
    EXPECT_EQ("", run("gl.glEnableVertexAttribs(5)"));
    GLint enabled[3] = {};
    for (int i = 0; i < 3; ++i) glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled[i]);
    // The argument is a bit mask: 5 is binary 101, which turns on attributes 0 and 2 and leaves 1
    // off.
    EXPECT_EQ((std::vector<int>{1, 0, 1}), std::vector<int>(enabled, enabled + 3));
    EXPECT_EQ("", run("gl.glEnableVertexAttribs(2)"));
    for (int i = 0; i < 3; ++i) glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled[i]);
    // The mask replaces the earlier one and does not add to it: 2 is binary 010, so attribute 1
    // goes on while 0 and 2 go off.
    EXPECT_EQ((std::vector<int>{0, 1, 0}), std::vector<int>(enabled, enabled + 3));
    EXPECT_EQ(2u, veng::GL::enabledVertexAttribs());
}

TEST_F(GLModuleTest, TheTableHoldsItsNames) {
    // Counts the entries of the table itself and requires each to be a function. Adding or
    // removing a name in gl means changing both numbers here.
    EXPECT_EQ("128, 128", run("local n, f = 0, 0 for k, v in pairs(gl) do n = n + 1 "
                              "if type(v) == 'function' then f = f + 1 end end return n, f"));
    EXPECT_EQ("true", run("local t = gl.getSupportedExtensions() return #t > 10 and type(t[1]) == 'string'"));
}

// Needs neither window nor Lua state, so it is a plain TEST. A space or a comma ends a name, and
// the character after it goes into the next name without being looked at.
TEST(GLExtensionSplitting, NeverTestsTheCharacterAfterASplit) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    // In "a, b" the comma ends "a" and the space after it is taken as text, giving " b"; "a  b"
    // goes the same way. A leading separator is tested, so " a" begins with an empty name, but one
    // at the very end adds none: "a b " gives two names.
    const std::vector<Case> cases = {
        {"a b", {"a", "b"}},  {"a, b", {"a", " b"}},
        {"a b ", {"a", "b"}}, {"", {""}},
        {"a,b", {"a", "b"}},  {"a  b", {"a", " b"}},
        {" a", {"", "a"}},    {"GL_A GL_B GL_C", {"GL_A", "GL_B", "GL_C"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.names, lua_veng_gl_split_extensions(c.text.c_str(), c.text.size()))
            << '"' << c.text << '"';
    // A null text gives no names at all, unlike the empty text above, which gives one empty name.
    EXPECT_TRUE(lua_veng_gl_split_extensions(nullptr, 0).empty());
}

}  // namespace
