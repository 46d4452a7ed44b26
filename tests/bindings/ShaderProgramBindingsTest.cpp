// cc.GLProgram, cc.GLProgramCache and cc.GLProgramState from Lua: programs
// compiled and linked on a real context (under xvfb-run), the same creators
// headless, and the uniform values a program state keeps, checked from C++.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/glview.h"
#include "bindings/auto/core/shader_programs.h"
#include "bindings/auto/core/texture.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/WindowedView.h"

namespace {

using veng::CallRecorder;
using veng::GLProgram;
using veng::GLProgramState;
using Type = GLProgramState::UniformValue::Type;

// u_i and the built-in model-view matrix stay active: both reach the
// position. K exists only when the third text defines it.
const char* kShaderProgramPrelude =
    "local vs = 'attribute vec4 a_position; uniform mat4 CC_MVMatrix; uniform int u_i; "
    "void main() { gl_Position = CC_MVMatrix * a_position * float(u_i); }'\n"
    "local fs = 'void main() { gl_FragColor = vec4(1.0); }'\n"
    "local fsK = 'void main() { gl_FragColor = vec4(K); }'\n"
    "local bad = 'void main() { this is not glsl }'\n";

// Looks for one call among possibly many: the text must equal a recorded entry exactly, arguments
// and spacing included. Tests that must rule out extra calls compare the whole list from
// CallRecorder::calls() instead.
bool recorded(const std::string& call) {
    for (const std::string& c : CallRecorder::calls())
        if (c == call) return true;
    return false;
}

// A real window and context; skipped where no display is present.
class ShaderProgramGLTest : public bindings_test::LuaCallTest {
protected:
    // The prelude declares its shader sources as Lua locals, so a snippet can name vs, fs, fsK or
    // bad only when it is compiled in the same chunk as the prelude.
    ShaderProgramGLTest() : LuaCallTest(kShaderProgramPrelude) {}

    // The window comes before the Lua state because the snippets compile shaders, which needs a
    // current context. GTEST_SKIP returns from here at once, so after a skip the base SetUp has
    // not run and the test body does not run either.
    void SetUp() override {
        if (!window.open("shaders", 64, 64)) GTEST_SKIP() << window.missing();
        LuaCallTest::SetUp();
    }

    // GoogleTest calls TearDown even when SetUp skipped, and then L was not opened; the check
    // keeps the base teardown from working on a missing state.
    void TearDown() override {
        if (L) LuaCallTest::TearDown();  // programs go while their context is still current
    }

    // Being a member, the window is destroyed with the fixture, after TearDown has returned. That
    // order lets the Lua state and the programs it holds go first.
    test_support::WindowedView window;
};

// Each row pairs a Lua snippet with the text of its results, joined by a comma and a space. An
// argument of the wrong type gives the same message as a wrong count, hence texts such as "2, was
// expecting 2"; the trailing newline or space is part of the expected text. In the
// bindAttribLocation row the order matters: OpenGL applies a bound attribute location at the next
// link, so location 3 shows up after p:link().
TEST_F(ShaderProgramGLTest, ProgramsCompileLinkAndReportTheirErrors) {
    expectTable({
        {"return tolua.type(cc.GLProgram:createWithByteArrays(vs, fs))", "cc.GLProgram"},
        {"local p = cc.GLProgram:new() "
         "return p:initWithByteArrays(vs, bad), #p:getFragmentShaderLog() > 0, #p:getVertexShaderLog()",
         "false, true, 0"},
        {"return cc.GLProgram:createWithByteArrays(vs, bad)", "nil"},
        // The third text is handed to the engine: without it K is undefined.
        {"return tolua.type(cc.GLProgram:createWithByteArrays(vs, fsK, '#define K 1.0')), "
         "cc.GLProgram:createWithByteArrays(vs, fsK)",
         "cc.GLProgram, nil"},
        {"return err(cc.GLProgram.createWithByteArrays, cc.GLProgram, 'x')",
         "cc.GLProgram:createWithByteArrays has wrong number of arguments: 1, was expecting 2"},
        {"return err(cc.GLProgram.initWithByteArrays, cc.GLProgram:new(), vs, {})",
         "cc.GLProgram:initWithByteArrays has wrong number of arguments: 2, was expecting 2 \n"},
        {"local p = cc.GLProgram:new() p:initWithByteArrays(vs, fs) p:bindAttribLocation('a_position', 3) "
         "return p:link(), p:getAttribLocation('a_position')",
         "true, 3"},
        {"return err(cc.GLProgram.setUniformLocationI32, cc.GLProgram:new(), 'x', 1)",
         "invalid arguments in function 'lua_veng_GLProgram_setUniformLocationWith1i'"},
        {"return err(cc.GLProgram.setUniformsForBuiltins, cc.GLProgram:new(), 5)",
         "cc.GLProgram:setUniformsForBuiltins has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

// Checks each uniform call at two levels: the recorder shows which C++ overload the binding chose
// and with what arguments, and glGetUniform reads back what the GL program really holds.
TEST_F(ShaderProgramGLTest, UniformCallsReachTheProgram) {
    GLProgram* program = GLProgram::createWithByteArrays(
        "attribute vec4 a_position; uniform mat4 CC_MVMatrix; uniform int u_i; "
        "void main() { gl_Position = CC_MVMatrix * a_position * float(u_i); }",
        "void main() { gl_FragColor = vec4(1.0); }");
    // An ASSERT rather than an EXPECT, since the pointer is dereferenced below.
    ASSERT_NE(program, nullptr);
    // Lua's p and the C++ pointer are the same program, so a value set from Lua can be read back
    // through program->getProgram().
    pushGlobal(program, "p");
    // The linker picks the locations, so they are asked for and then built into the Lua text and
    // the expected record. A uniform that the linked shaders do not use would give -1 and stop the
    // test at the checks below.
    const GLint intLocation = program->getUniformLocation("u_i");
    const GLint matrixLocation = program->getUniformLocation("CC_MVMatrix");
    ASSERT_GE(intLocation, 0);
    ASSERT_GE(matrixLocation, 0);

    // Drops whatever was recorded while the program was being set up, so that the match below
    // comes from the Lua call.
    CallRecorder::clear();
    EXPECT_EQ("true",
              run("return rawequal(p:setUniformLocationI32(" + std::to_string(intLocation) + ", 2), p)"));
    EXPECT_TRUE(recorded("GLProgram::setUniformLocationWith1i(" + std::to_string(intLocation) + ", 2)"));
    GLint readInt = 0;
    glGetUniformiv(program->getProgram(), intLocation, &readInt);
    EXPECT_EQ(2, readInt);
    // A location the program lacks reaches the engine and changes nothing.
    EXPECT_EQ("no error", run("return err(p.setUniformLocationI32, p, 1, 2)"));

    CallRecorder::clear();
    EXPECT_EQ("no error", run("return err(p.setUniformsForBuiltins, p, "
                              "{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})"));
    // The whole list is compared, so exactly one engine call is allowed. The record shows the
    // matrix as {...} without its numbers, which is why the values are read back from GL next.
    EXPECT_EQ(std::vector<std::string>{"GLProgram::setUniformsForBuiltins({...})"}, CallRecorder::calls());
    // Sixteen floats, the number glGetUniformfv writes for a mat4. Element i must hold i + 1, so a
    // transposed upload would be caught: index 1 would read 5 instead of 2.
    GLfloat matrix[16] = {};
    glGetUniformfv(program->getProgram(), matrixLocation, matrix);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<float>(i + 1), matrix[i]);

    // The call without arguments takes the other overload and must replace the matrix set above.
    // Element 0 is 1 both before and after, so it is element 1, going from 2 to 0, that proves a
    // new upload.
    CallRecorder::clear();
    EXPECT_EQ("no error", run("return err(p.setUniformsForBuiltins, p)"));
    EXPECT_EQ(std::vector<std::string>{"GLProgram::setUniformsForBuiltins()"}, CallRecorder::calls());
    glGetUniformfv(program->getProgram(), matrixLocation, matrix);
    EXPECT_EQ(1.0f, matrix[0]);
    EXPECT_EQ(0.0f, matrix[1]);
}

// The snippet fetches a program, reloads the defaults and fetches it again: rawequal being true
// means a reload keeps the same object, so code that already holds a program need not look it up
// again.
TEST_F(ShaderProgramGLTest, DefaultProgramsAndStatesApplyOnGL) {
    veng::GLProgramCache::getInstance()->loadDefaultGLPrograms();
    EXPECT_EQ("cc.GLProgram, cc.GLProgram, true",
              run("local cache = cc.GLProgramCache:getInstance() "
                  "local p = cache:getGLProgram('ShaderPositionColor') "
                  "cache:reloadDefaultGLPrograms() "
                  "return tolua.type(p), tolua.type(cache:getGLProgram('ShaderPositionTextureColor')), "
                  "rawequal(p, cache:getGLProgram('ShaderPositionColor'))"));
    GLProgram* program = veng::GLProgramCache::getInstance()->getGLProgram("ShaderPositionColor");
    ASSERT_NE(program, nullptr);
    // Read after the reload in the snippet, so the rebuilt program must still have position at 0
    // and colour at 1.
    EXPECT_EQ(0, program->getAttribLocation("a_position"));
    EXPECT_EQ(1, program->getAttribLocation("a_color"));

    // A state applies its uniforms by name on the program's own locations.
    GLProgram* custom = GLProgram::createWithByteArrays(
        "attribute vec4 a_position; uniform float u_f; void main() { gl_Position = a_position * u_f; }",
        "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(custom, nullptr);
    pushGlobal(custom, "p");
    // setUniformFloat comes before apply, which sends the stored value to GL. The shader has one
    // attribute, so the count is 1, and the flags are 1 as well, meaning that bit 0 alone is set.
    // The sixteen numbers are an identity matrix.
    EXPECT_EQ("1, 1", run("local s = cc.GLProgramState:create(p) s:setUniformFloat('u_f', 2.5) "
                          "s:apply({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}) "
                          "return s:getVertexAttribCount(), s:getVertexAttribsFlags()"));
    GLfloat value = 0;
    // The location is looked up on the program itself, while Lua set the value by name, so a match
    // shows that the name was resolved correctly. 2.5 is exact in binary, which allows a plain
    // equality check.
    glGetUniformfv(custom->getProgram(), custom->getUniformLocation("u_f"), &value);
    EXPECT_EQ(2.5f, value);
    // Done inside the test, while the window's context is still current, so the default programs
    // are released with their context in place.
    veng::GLProgramCache::destroyInstance();
}

// No context current: programs keep their sources and build nothing.
class ShaderProgramHeadlessTest : public bindings_test::LuaCallTest {
protected:
    ShaderProgramHeadlessTest() : LuaCallTest(kShaderProgramPrelude) {}

    // The expected nils, false results and log texts hold only without a context, so the test is
    // skipped, not failed, when another part of the process has made one current.
    void SetUp() override {
        if (GLProgram::contextCurrent()) GTEST_SKIP() << "a context is current in this process";
        LuaCallTest::SetUp();
    }
};

// The creators return nil, whereas a program made with new() stays usable: its init and link
// answer false, both logs give the reason, and attribute lookups give -1. The last row chains use,
// updateUniforms and reset to show that each still returns the program.
TEST_F(ShaderProgramHeadlessTest, CreatorsAnswerNilAndLogsSayWhy) {
    std::string logged;
    // The hook appends every line to a local string by reference, so it must be removed before
    // this function returns.
    veng::setLogHook([&](const std::string& line) { logged += line; });
    expectTable({
        {"return cc.GLProgram:createWithByteArrays(vs, fs), cc.GLProgram:createWithByteArrays(vs, fs, 'x'), "
         "cc.GLProgram:createWithFilenames('a.vsh', 'b.fsh')",
         "nil, nil, nil"},
        {"local p = cc.GLProgram:new() "
         "return p:initWithByteArrays(vs, fs), p:link(), p:getVertexShaderLog(), p:getFragmentShaderLog(), "
         "p:getAttribLocation('a_position')",
         "false, false, no OpenGL context is current, no OpenGL context is current, -1"},
        {"local p = cc.GLProgram:new() return rawequal(p:use():updateUniforms():reset(), p)", "true"},
    });
    // Ends the capture before logged goes out of scope; a later log line would otherwise write to
    // a dead string.
    veng::setLogHook({});
    EXPECT_NE(std::string::npos, logged.find("no OpenGL context is current"));
}

// The uniform values, auto bindings and node of a state, headless or not.
class ProgramStateBindingsTest : public bindings_test::LuaCallTest {
protected:
    ProgramStateBindingsTest() : LuaCallTest("") {}

    // The base SetUp must run first, because pushGlobal needs the open Lua state. The program is
    // made with new and given no sources, so nothing here needs a context. autorelease hands the
    // first reference to the pool, and the fixture has none of its own to release.
    void SetUp() override {
        LuaCallTest::SetUp();
        program = new GLProgram();
        program->autorelease();
        pushGlobal(program, "p");
        state = GLProgramState::create(program);
        pushGlobal(state, "s");
    }

    // Plain pointers to the objects behind Lua's p and s, used to inspect from C++ what the
    // snippets changed. The fixture does not release them.
    GLProgram* program = nullptr;
    GLProgramState* state = nullptr;
};

// The rows share one state s, so their effects add up: four floats, then an int, three vectors and
// a matrix give the expected count of 9. The extreme floats go to a separate state t and do not
// disturb that count. A numeric string counts as a location: '4' sets location 4, while 'u' is
// kept as a name.
TEST_F(ProgramStateBindingsTest, UniformsByLocationOrByName) {
    expectTable({
        {"return tolua.type(cc.GLProgramState:create(p)), rawequal(s:getGLProgram(), p)",
         "cc.GLProgramState, true"},
        {"return rawequal(s:setUniformFloat(3, 1), s)", "true"},
        {"s:setUniformFloat('4', 1.5) s:setUniformFloat('u', 2) s:setUniformFloat(nil, 3) return 'ok'", "ok"},
        // Floats no int holds are kept all the same.
        {"local t = cc.GLProgramState:create(p) t:setUniformFloat('u', 3e38) t:setUniformFloat(6, -1/0) "
         "t:setUniformFloat(7, 0/0) return 'ok'",
         "ok"},
        {"return err(s.setUniformFloat, s, {}, 1)",
         "cc.GLProgramState:setUniformFloat has wrong number of arguments: 2, was expecting 2 \n"},
        {"return err(s.setUniformFloat, s, 1, {})",
         "cc.GLProgramState:setUniformFloat has wrong number of arguments: 2, was expecting 2 \n"},
        {"s:setUniformInt('i', 7) s:setUniformVec2(5, {x = 1, y = 2}) s:setUniformVec3('v3', {x = 1, y = 2, "
         "z = 3}) "
         "s:setUniformVec4(6, {x = 1, y = 2, z = 3, w = 4}) "
         "s:setUniformMat4('m', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) "
         "return s:getUniformCount()",
         "9"},
        {"return err(s.setUniformVec4, s, 1, true)",
         "cc.GLProgramState:setUniformVec4 has wrong number of arguments: 2, was expecting 2 \n"},
        {"s:setUniformTexture(2, 7) s:setUniformTexture('t', nil) return 'ok'", "ok"},
        {"return err(s.setUniformTexture, s, 't', {})",
         "cc.GLProgramState:setUniformTexture has wrong number of arguments: 2, was expecting 2 \n"},
    });
    // One expected entry: number is the single component compared, converted to float whatever the
    // uniform's type.
    struct Case {
        const GLProgramState::UniformValue* value;
        Type type;
        float number;
    };
    // The pointers are gathered once all the rows have run, so no later setter in the table can
    // change or move the values they point to. Vectors and the matrix expect 2, their second
    // component.
    const Case cases[] = {
        {state->getUniformValue(3), Type::Float, 1},
        {state->getUniformValue(4), Type::Float, 1.5f},
        {state->getUniformValue("u"), Type::Float, 2},
        {state->getUniformValue(""), Type::Float, 3},
        {state->getUniformValue("i"), Type::Int, 7},
        {state->getUniformValue(5), Type::Vec2, 2},
        {state->getUniformValue("v3"), Type::Vec3, 2},
        {state->getUniformValue(6), Type::Vec4, 2},
        {state->getUniformValue("m"), Type::Mat4, 2},
        {state->getUniformValue("2"), Type::TextureName, 7},
        {state->getUniformValue("t"), Type::TextureObject, 0},
    };
    for (const Case& c : cases) {
        // Stops the test on a missing uniform, before the switch reads through the pointer.
        ASSERT_NE(c.value, nullptr);
        EXPECT_EQ(c.type, c.value->type);
        switch (c.type) {
            case Type::Float:
                EXPECT_EQ(c.number, c.value->floatValue);
                break;
            case Type::Int:
                EXPECT_EQ(c.number, c.value->intValue);
                break;
            case Type::Mat4:
                // The matrix was given as 1 to 16, so index 1 holds 2 if the order was kept; a
                // transposed copy would hold 5 there.
                EXPECT_EQ(c.number, c.value->matrix.m[1]);
                break;
            case Type::TextureName:
                EXPECT_EQ(c.number, c.value->textureName);
                break;
            case Type::TextureObject:
                // A nil texture is still stored as an entry, of the object type with a null
                // pointer; the case's number is not used here.
                EXPECT_EQ(nullptr, c.value->texture);
                break;
            // Covers Vec2, Vec3 and Vec4, which share the vector field; y is 2 in all three.
            default:
                EXPECT_EQ(c.number, c.value->vector.y);
                break;
        }
    }
    // A texture object is bound as that object.
    auto* texture = new veng::Texture2D();
    // Pushes the texture on the Lua stack, and lua_setglobal pops it again under a name the
    // snippet can use. The reference from new stays with the test until the release below.
    binding::push_result(L, texture);
    lua_setglobal(L, "texture");
    EXPECT_EQ("ok", run("s:setUniformTexture('tex', texture) return 'ok'"));
    const GLProgramState::UniformValue* bound = state->getUniformValue("tex");
    ASSERT_NE(nullptr, bound);
    EXPECT_EQ(Type::TextureObject, bound->type);
    EXPECT_EQ(texture, bound->texture);
    // Clears the Lua global before the test gives up its own reference, so no script name is left
    // pointing at the texture.
    run("texture = nil");
    texture->release();
    // A numeric texture uniform is a name: location 2 stays unset.
    EXPECT_EQ(nullptr, state->getUniformValue(2));
    // Location 3 does hold a float, set in the first rows, yet the name "3" finds nothing:
    // locations and names are separate keys.
    EXPECT_EQ(nullptr, state->getUniformValue("3"));
}

// The vector setters accept nil for the array and refuse a table, while setUniformFloatv refuses
// both. The refused calls must leave no trace in the recorder.
TEST_F(ProgramStateBindingsTest, ArraysPassOnlyAsNullAndFloatArraysNever) {
    CallRecorder::clear();
    expectTable({
        {"return rawequal(s:setUniformVec3v(1, 2, nil), s)", "true"},
        {"s:setUniformVec2v('a', 3, nil) s:setUniformVec4v('4', 1, nil) return 'ok'", "ok"},
        {"return err(s.setUniformVec3v, s, 1, 2, {x = 1, y = 2, z = 3})",
         "cc.GLProgramState:setUniformVec3v has wrong number of arguments: 3, was expecting 3 \n"},
        {"return err(s.setUniformFloatv, s, 1, 2, {})",
         "cc.GLProgramState:setUniformFloatv has wrong number of arguments: 3, was expecting 3 \n"},
        {"return err(s.setUniformFloatv, s, 1, 2, nil)",
         "cc.GLProgramState:setUniformFloatv has wrong number of arguments: 3, was expecting 3 \n"},
    });
    // Three entries for six rows' worth of calls: the accepted ones alone. The quotes tell the
    // overloads apart, "a" going by name and '4' arriving as the number 4. The extra parentheses
    // stop the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ((std::vector<std::string>{"GLProgramState::setUniformVec3v(1, 2, null)",
                                        "GLProgramState::setUniformVec2v(\"a\", 3, null)",
                                        "GLProgramState::setUniformVec4v(4, 1, null)"}),
              CallRecorder::calls());
    // A null array with a positive count sets nothing.
    EXPECT_EQ(0, state->getUniformCount());
}

// getOrCreateWithGLProgram gives the same state for the same program each time, and that shared
// state is not s, which came from create. A clone is a new state on the same program that takes
// over the uniforms, here the one set at location 1.
TEST_F(ProgramStateBindingsTest, AttributesBindingsNodesAndSharedStates) {
    veng::Node* node = veng::Node::create();
    pushGlobal(node, "node");
    CallRecorder::clear();
    expectTable({
        {"return rawequal(s:applyAttributes(), s)", "true"},
        {"s:applyAttributes(false) return 'ok'", "ok"},
        {"return err(s.applyAttributes, s, 1, 2)",
         "cc.GLProgramState:applyAttributes has wrong number of arguments: 2, was expecting 0 \n"},
        {"return rawequal(cc.GLProgramState:getOrCreateWithGLProgram(p), "
         "cc.GLProgramState:getOrCreateWithGLProgram(p)), "
         "rawequal(cc.GLProgramState:getOrCreateWithGLProgram(p), s)",
         "true, false"},
        {"s:setNodeBinding(node) return rawequal(s:getNodeBinding(), node)", "true"},
        {"s:setParameterAutoBinding('u_time', 'CC_Time') s:setUniformInt(1, 2) local c = s:clone() "
         "return tolua.type(c), rawequal(c, s), rawequal(c:getGLProgram(), p), c:getUniformCount()",
         "cc.GLProgramState, false, true, 1"},
        {"return err(s.setGLProgram, s, 5)",
         "invalid arguments in function 'lua_veng_GLProgramState_setGLProgram'"},
        {"return cc.GLProgramState:getOrCreateWithGLProgramName('none'), "
         "cc.GLProgramState:getOrCreateWithShaders('no.vsh', 'no.fsh', '')",
         "nil, nil"},
        {"return err(cc.GLProgramState.create, cc.GLProgramState)",
         "cc.GLProgramState:create has wrong number of arguments: 0, was expecting 1\n "},
    });
    // A call without an argument is recorded as true, the default the engine receives. The list is
    // exact, so the refused call with two arguments must not have reached the engine.
    EXPECT_EQ((std::vector<std::string>{"GLProgramState::applyAttributes(true)",
                                        "GLProgramState::applyAttributes(false)"}),
              CallRecorder::calls());
    // at() throws if the binding is absent, which fails the test just as a wrong value would.
    EXPECT_EQ("CC_Time", state->getAutoBindings().at("u_time"));
}

// The first row destroys the shared cache so that programs left by earlier tests cannot answer the
// lookups. Adding p twice under 'mine' raises its reference count by 1, not 2, and a cache made
// with new() does not see the shared one's names.
TEST_F(ProgramStateBindingsTest, TheCacheKeepsProgramsByName) {
    expectTable({
        {"return rawequal(cc.GLProgramCache:destroyInstance(), cc.GLProgramCache)", "true"},
        {"return rawequal(cc.GLProgramCache:getInstance(), cc.GLProgramCache:getInstance()), "
         "tolua.type(cc.GLProgramCache:getInstance())",
         "true, cc.GLProgramCache"},
        {"return cc.GLProgramCache:getInstance():getGLProgram('none')", "nil"},
        {"local cache = cc.GLProgramCache:getInstance() local before = p:getReferenceCount() "
         "cache:addGLProgram(p, 'mine') cache:addGLProgram(p, 'mine') "
         "return rawequal(cache:getGLProgram('mine'), p), p:getReferenceCount() - before",
         "true, 1"},
        {"local own = cc.GLProgramCache:new() own:addGLProgram(p, 'x') "
         "return rawequal(own:getGLProgram('x'), p), own:getGLProgram('mine')",
         "true, nil"},
    });
    // Destroying the instance gives its programs back.
    const unsigned int held = program->getReferenceCount();
    // The count is compared with the one taken just before, since Lua and other owners hold
    // references too. One less is expected: the single reference kept for 'mine'.
    veng::GLProgramCache::destroyInstance();
    EXPECT_EQ(held - 1, program->getReferenceCount());
}

// Needs no window or fixture, just a state with the bindings opened. Both maps must lead to the
// same Lua name, so "GLProgram" and its typeid name both give "cc.GLProgram". The typeid name is
// taken at run time because its spelling depends on the compiler.
TEST(ShaderProgramRegistrationTest, ClassesAreRecordedInBothTypeNameMaps) {
    lua_State* L = bindings_test::openState();
    const std::pair<const std::type_info*, const char*> classes[] = {
        {&typeid(GLProgram), "GLProgram"},
        {&typeid(veng::GLProgramCache), "GLProgramCache"},
        {&typeid(GLProgramState), "GLProgramState"},
    };
    for (const auto& c : classes) {
        const std::string lua = std::string("cc.") + c.second;
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.first->name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.second]);
    }
}

}  // namespace
