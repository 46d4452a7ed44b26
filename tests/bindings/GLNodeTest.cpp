// cc.GLNode from Lua: its class and argument tests, the draw handler the
// renderer calls after the visit (ordered by global Z), and one frame drawn
// on a real window (under xvfb-run) whose pixels are read in that frame.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

extern "C" {
#include "lua.h"
}

#include "bindings/lua_module_entries.h"
#include "bindings/manual/GLNode.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/WindowedView.h"

namespace {

using veng::Director;

// calls: what each handler saw, in the order the renderer ran them.
const char* kGLNodePrelude =
    "calls = calls or {}\n"
    "local function recorder(name)\n"
    "  return function(...)\n"
    "    local t, flags = ...\n"
    "    local keys = 0 for _ in pairs(t) do keys = keys + 1 end\n"
    "    calls[#calls + 1] = table.concat({name, select('#', ...), t[13], t[14], t[15], keys, flags}, ' ')\n"
    "  end\n"
    "end\n";

// Runs Lua chunks against cc.GLNode. Tests keep a node in a Lua global when C++ needs it, reach it
// through node(), and compare what the handlers recorded as text.
class GLNodeTest : public bindings_test::LuaCallTest {
protected:
    // The prelude is part of the chunks run: recorder is a local function, yet later chunks call
    // it. That is why it says "calls = calls or {}", which keeps the records of earlier chunks
    // instead of starting over.
    GLNodeTest() : LuaCallTest(kGLNodePrelude) {}

    // The scene a test ran belongs to the director and its nodes carry Lua handlers, so the
    // director is destroyed before the base fixture takes its own state down.
    void TearDown() override {
        Director::destroyInstance();
        LuaCallTest::TearDown();
    }

    // One frame of the director, then the calls recorded.
    std::string frame() {
        Director::getInstance()->mainLoop();
        // Reading also empties calls, so the next frame() returns only what that frame recorded.
        return run("local s = table.concat(calls, '; ') calls = {} return s");
    }

    // Finds the node through a Lua global, so a test must assign it without "local". The pointer
    // holds no reference of its own: the node has to be kept alive by a retain or a parent.
    GLNode* node(const char* name) { return global<GLNode>(name); }
};

TEST_F(GLNodeTest, ClassAndArgumentTests) {
    // Each row is a chunk and the text of its results, joined by ", ". The argument numbers in the
    // messages count the receiver as #1, so create called with a dot and no argument fails at #1,
    // and the 1 after print in registerScriptDrawHandler(n, print, 1) is #3.
    expectTable({
        {"local n = cc.GLNode:create() return tolua.type(n), n:getPositionX(), rawequal(n, n:setPosition(1, "
         "2))",
         "cc.GLNode, 0, true"},
        {"return err(cc.GLNode.create)",
         "error in function 'create'.\n     argument #1 is '[no object]'; 'cc.GLNode' expected.\n"},
        {"return err(cc.GLNode.create, cc.Node)",
         "error in function 'create'.\n     argument #1 is 'class cc.Node'; 'cc.GLNode' expected.\n"},
        {"return err(cc.GLNode.create, cc.GLNode, nil)",
         "error in function 'create'.\n     argument #2 is 'nil'; '[no object]' expected.\n"},
        {"local n = cc.GLNode:create() return err(n.registerScriptDrawHandler, n, nil)",
         "error in function 'registerScriptDrawHandler'.\n     argument #2 is 'nil'; 'value' expected.\n"},
        {"local n = cc.GLNode:create() return err(n.registerScriptDrawHandler, n, 5)",
         "error in function 'registerScriptDrawHandler'.\n     argument #2 is 'number'; '[not function]' "
         "expected.\n"},
        {"local n = cc.GLNode:create() return err(n.registerScriptDrawHandler, n, {})",
         "error in function 'registerScriptDrawHandler'.\n     argument #2 is 'table'; '[not function]' "
         "expected.\n"},
        {"local n = cc.GLNode:create() return err(n.registerScriptDrawHandler, n, print, 1)",
         "error in function 'registerScriptDrawHandler'.\n     argument #3 is 'number'; '[no object]' "
         "expected.\n"},
        {"local n = cc.GLNode:create() return err(n.unregisterScriptDrawHandler, cc.Node:create())",
         "error in function 'unregisterScriptDrawHandler'.\n     argument #1 is 'cc.Node'; 'cc.GLNode' "
         "expected.\n"},
        {"local n = cc.GLNode:create() return err(n.setShaderProgram, n, cc.Node:create())",
         "error in function 'setShaderProgram'.\n     argument #2 is 'cc.Node'; 'cc.GLProgram' expected.\n"},
        {"return err(cc.GLNode.setShaderProgram, nil, nil)", "invalid 'self' in function 'setShaderProgram'"},
        {"local n = cc.GLNode:create() return n:setShaderProgram(nil)", ""},
        // A nil node registers and unregisters nothing.
        {"cc.GLNode.registerScriptDrawHandler(nil, print) cc.GLNode.unregisterScriptDrawHandler(nil) return "
         "1",
         "1"},
        {"return type(cc.DrawPrimitives), rawget(cc, 'GLNode') == cc.GLNode", "table, true"},
        // The collector called by hand frees nothing: the node's parent still
        // holds it, and a node of another class is refused.
        {"local p, n = cc.Node:create(), cc.GLNode:create() p:addChild(n) "
         "local collect = getmetatable(n)['.collector'] collect(n) "
         "return n:getParent() == p, p:getChildrenCount(), (pcall(collect, p))",
         "true, 1, false"},
    });
    // In neither type-name map: create names the class itself.
    EXPECT_EQ(0u, luaTypeByRttiName(L).count(typeid(GLNode).name()));
    EXPECT_EQ(0u, luaTypeByClassName(L).count("GLNode"));
    // The entry in tolua_super records cc.Node as a base of cc.GLNode, which lets a GLNode pass
    // where a binding asks for a cc.Node.
    EXPECT_EQ("true", run("local r = debug.getregistry() return r.tolua_super[r['cc.GLNode']]['cc.Node']"));
}

// Follows the function ids: a second registration must take the place of the first and let go of
// its Lua function, and unregistering must let go of the second.
TEST_F(GLNodeTest, RegistrationReplacesAndReleases) {
    // No parent holds this node, so it is retained to stay valid for the node("n") calls below;
    // the release at the end of the Lua steps balances it.
    ASSERT_EQ("", run("n = cc.GLNode:create() n:retain() n:registerScriptDrawHandler(function() end)"));
    // The id has to be read here, before the next registration, because toluafix_last_function_id
    // gives only the newest one.
    const int first = toluafix_last_function_id();
    ASSERT_EQ("", run("n:registerScriptDrawHandler(function() end)"));
    const int second = toluafix_last_function_id();
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::ofEngine();
    // An assertion, not an expectation: the pointer is dereferenced in the next check.
    ASSERT_NE(nullptr, handlers->handlersOf(node("n")));
    // Comparing the whole list shows that the handler was replaced; an appended one would leave
    // two entries.
    EXPECT_EQ((ScriptHandlerMgr::HandlerIds{{veng::HANDLER_GL_DRAW, second}}),
              ScriptHandlerMgr::idsOf(*handlers->handlersOf(node("n"))));
    // Looks an id up in the registry table that keeps the Lua functions referenced: "function"
    // while it is held, "nil" once it has been released.
    auto stored = [this](int id) {
        return run("return type(debug.getregistry().toluafix_refid_function_mapping[" + std::to_string(id) +
                   "])");
    };
    EXPECT_EQ("nil", stored(first));
    EXPECT_EQ("function", stored(second));

    // The second call finds nothing left to remove and must pass without raising an error.
    ASSERT_EQ("", run("n:unregisterScriptDrawHandler() n:unregisterScriptDrawHandler()"));
    EXPECT_EQ("nil", stored(second));
    // 0 is the answer for "no handler", so it can't be a valid function id.
    EXPECT_EQ(0, handlers->findHandler(node("n"), veng::HANDLER_GL_DRAW));
    ASSERT_EQ("", run("n:release()"));

    // The methods are raw-set in the class table, once the class exists.
    EXPECT_EQ(0, lua_veng_GLNode_add_methods(nullptr));
    // The class is already registered in L, so adding the methods again succeeds and returns 1,
    // while a null state gives 0.
    EXPECT_EQ(1, lua_veng_GLNode_add_methods(L));
    EXPECT_EQ("true, true", run("local mt = debug.getregistry()['cc.GLNode'] "
                                "return rawget(mt, 'registerScriptDrawHandler') ~= nil, "
                                "rawget(mt, 'unregisterScriptDrawHandler') ~= nil"));
}

TEST_F(GLNodeTest, HandlersRunAfterTheVisitByGlobalZ) {
    // A record reads: name, argument count, the x, y and z translation, the number of matrix
    // entries, flags. The nodes sit under a parent at (10, 0), so a at (90, 50) records 100 50 and
    // the unmoved ones 10 0. The failing node has Z 0.5, between b and a, so the records of a and
    // c show that the run went on past the error. plain has lost its handler and leaves no record.
    ASSERT_EQ("", run("local scene = cc.Scene:create()\n"
                      "local parent = cc.Node:create() parent:setPosition(10, 0) scene:addChild(parent)\n"
                      "local function add(name, z) local n = cc.GLNode:create() n:setGlobalZOrder(z)\n"
                      "  n:registerScriptDrawHandler(recorder(name)) parent:addChild(n) return n end\n"
                      "a = add('a', 1) b = add('b', 0) c = add('c', 1) d = add('d', -1)\n"
                      "a:setPosition(90, 50)\n"
                      "bad = add('bad', 0.5) bad:registerScriptDrawHandler(function() error('boom') end)\n"
                      "plain = add('plain', 0) plain:unregisterScriptDrawHandler()\n"
                      "cc.Director:getInstance():runWithScene(scene)"));
    // Lower Z first, equal Z in visit order; a raising handler stops
    // nothing; the transform is node to world (the parent's 10 included).
    EXPECT_EQ("d 2 10 0 0 16 0; b 2 10 0 0 16 0; a 2 100 50 0 16 0; c 2 10 0 0 16 0", frame());
    // Queued again every frame.
    EXPECT_EQ("d 2 10 0 0 16 0; b 2 10 0 0 16 0; a 2 100 50 0 16 0; c 2 10 0 0 16 0", frame());
}

// Calls draw and render by hand on a local renderer, without director or scene, so that handlers
// can be changed between queuing a command and running it.
TEST_F(GLNodeTest, TheHandlerIsFoundWhenTheCommandRuns) {
    veng::Renderer renderer;
    // Nothing but this reference keeps the node alive between the chunks, as it never joins a
    // scene.
    ASSERT_EQ("", run("n = cc.GLNode:create() n:retain()"));
    veng::Mat4 first, last;
    // Element 12 counted from zero is the x translation, which the handler sees as t[13] because
    // Lua tables count from 1.
    first.m[12] = 1;
    last.m[12] = 2;
    // Queues a command although the node has no handler yet; the lookup is left until the command
    // runs.
    node("n")->draw(&renderer, first, 1);
    // Registered after the draw, before the render.
    ASSERT_EQ("", run("n:registerScriptDrawHandler(recorder('n'))"));
    // Drawn twice: both runs see the last draw.
    node("n")->draw(&renderer, last, 2);
    // Runs both queued commands, so the handler is called twice. The node keeps one transform and
    // one set of flags, overwritten by the second draw: had each command kept its own, the first
    // record would read "n 2 1 0 0 16 1".
    renderer.render();
    EXPECT_EQ("n 2 2 0 0 16 2; n 2 2 0 0 16 2",
              run("local s = table.concat(calls, '; ') calls = {} return s"));

    // The reverse order: the handler exists when the command is queued but is gone when it runs,
    // so nothing is recorded.
    node("n")->draw(&renderer, first, 1);
    ASSERT_EQ("", run("n:unregisterScriptDrawHandler()"));
    renderer.render();
    node("n")->draw(nullptr, first, 1);  // no renderer: nothing queued
    // render has emptied the queue, and the draw without a renderer has added nothing to it.
    EXPECT_EQ(0u, renderer.queuedCount());
    EXPECT_EQ("", run("n:release() return table.concat(calls, '; ')"));
}

// Commands are queued during the visit, so a node can leave the scene while its own command still
// waits. Such a command must be dropped without touching the node, whereas a handler that removes
// its own node still runs to its end.
TEST_F(GLNodeTest, ANodeDestroyedBeforeItsCommandRunsIsSkipped) {
    // a runs first and takes b (held only by the scene) off the scene; c,
    // last, takes itself off.
    ASSERT_EQ("",
              run("local scene = cc.Scene:create()\n"
                  "a = cc.GLNode:create() b = cc.GLNode:create() b:setGlobalZOrder(1)\n"
                  "c = cc.GLNode:create() c:setGlobalZOrder(2)\n"
                  "a:registerScriptDrawHandler(function(...)\n"
                  "  recorder('a')(...) if not tolua.isnull(b) then b:removeFromParent() end\n"
                  "end)\n"
                  "b:registerScriptDrawHandler(recorder('b'))\n"
                  "c:registerScriptDrawHandler(function(...) c:removeFromParent() recorder('c')(...) end)\n"
                  "scene:addChild(c) scene:addChild(b) scene:addChild(a)\n"
                  "cc.Director:getInstance():runWithScene(scene)"));
    // Drops the references still waiting in the pool. Without this, b would outlive its removal
    // from the scene and its handler would run.
    bindings_test::drainPool();           // the scene holds the only reference to b
    Director::getInstance()->mainLoop();  // enters the scene; b dies in its first render
    EXPECT_EQ("a 2 0 0 0 16 0; c 2 0 0 0 16 0",
              run("local s = table.concat(calls, '; ') calls = {} return s"));
    // The Lua globals still hold their objects, but both nodes behind them are gone: b was removed
    // by a, and c by its own handler.
    EXPECT_EQ("true, true", run("return tolua.isnull(b), tolua.isnull(c)"));
    // In the second frame a runs again and finds b null, which is why its handler tests
    // tolua.isnull before calling removeFromParent.
    EXPECT_EQ("a 2 0 0 0 16 0", frame());
}

// A 960x540 window and the director drawing one frame into it.
class GLNodeDrawingTest : public GLNodeTest {
protected:
    void SetUp() override {
        // A skip returns before the base SetUp, but GoogleTest still calls TearDown. The window is
        // opened first so that nothing else has been set up by then.
        if (!window.open("glnode", 960, 540)) GTEST_SKIP() << window.missing();
        GLNodeTest::SetUp();
        Director::getInstance()->setOpenGLView(window.view());
        // Opaque blue, so that background pixels read back as 0 0 255 255 and can't be mistaken
        // for the red quad.
        Director::getInstance()->setClearColor(veng::Color4F(0, 0, 1, 1));
    }

    void TearDown() override {
        // L is null when SetUp was skipped, and there is then nothing to take down.
        if (L) {
            // The view came from the window member, so the director lets go of it before it is
            // destroyed.
            Director::getInstance()->setOpenGLView(nullptr);
            GLNodeTest::TearDown();
        }
    }

    // As a member, the window lasts until the fixture itself is destroyed, after TearDown, so the
    // director is taken down while the window is still open.
    test_support::WindowedView window;
};

TEST_F(GLNodeDrawingTest, AHandlerDrawsAQuadAtTheNodesTranslation) {
    // The projection maps x from 0..960 and y from 0..540 to -1..1: x = 480 gives 480 * 2 / 960 -
    // 1 = 0. The handler builds its corners from t[13] and t[14], so the quad covers pixels 100 to
    // 119 across and 50 to 69 up. The probe reads both extreme corners, (100, 50) and (119, 69),
    // then the pixels one step outside each side: x 99 and 120, y 49 and 70. Program, buffer and
    // projection are made once and reach the handler as upvalues.
    ASSERT_EQ(
        "",
        run("local function shader(kind, source)\n"
            "  local s = gl._createShader(kind) gl._shaderSource(s, source) gl._compileShader(s) return s\n"
            "end\n"
            "local p = gl._createProgram()\n"
            "gl._attachShader(p, shader(0x8B31, 'attribute vec2 a_position; uniform mat4 u_proj; '\n"
            "  .. 'void main() { gl_Position = u_proj * vec4(a_position, 0.0, 1.0); }'))\n"
            "gl._attachShader(p, shader(0x8B30, 'void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); "
            "}'))\n"
            "gl._bindAttribLocation(p, 0, 'a_position') gl._linkProgram(p)\n"
            "local projection = {2 / 960, 0, 0, 0, 0, 2 / 540, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1}\n"
            "local vbo = gl._createBuffer()\n"
            "local scene = cc.Scene:create()\n"
            "local quad = cc.GLNode:create() quad:setPosition(100, 50)\n"
            "quad:registerScriptDrawHandler(function(...)\n"
            "  recorder('quad')(...)\n"
            "  local t = ... local x, y = t[13], t[14]\n"
            "  gl._useProgram(p)\n"
            "  gl.uniformMatrix4fv(gl._getUniformLocation(p, 'u_proj'), false, 16, projection)\n"
            "  gl._bindBuffer(0x8892, vbo)\n"
            "  gl.bufferData(0x8892, 8, {x, y, x + 20, y, x, y + 20, x + 20, y + 20}, 0x88E8)\n"
            "  gl.enableVertexAttribArray(0) gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 0)\n"
            "  gl.drawArrays(5, 0, 4)\n"
            "end)\n"
            // Added first, run last: it reads the frame's pixels.
            "local probe = cc.GLNode:create() probe:setGlobalZOrder(1)\n"
            "probe:registerScriptDrawHandler(function()\n"
            "  local function at(x, y) return table.concat(gl.readPixels(x, y, 1, 1, 0x1908, 0x1401, 4), ' "
            "') end\n"
            "  pixels = table.concat({at(100, 50), at(110, 60), at(119, 69), at(99, 60), at(120, 60), "
            "at(110, 49), at(110, 70), at(500, 300)}, '; ')\n"
            "end)\n"
            "scene:addChild(probe) scene:addChild(quad)\n"
            "cc.Director:getInstance():runWithScene(scene)"));
    // This one frame runs the quad's handler and then the probe, which leaves its result in the
    // global pixels for the check below. The probe records nothing in calls.
    EXPECT_EQ("quad 2 100 50 0 16 0", frame());
    // Inside the quad red; around it the director's clear colour.
    EXPECT_EQ(
        "255 0 0 255; 255 0 0 255; 255 0 0 255; 0 0 255 255; 0 0 255 255; 0 0 255 255; 0 0 255 255; "
        "0 0 255 255",
        run("return pixels"));
}

}  // namespace
