/*
 * Prepares the script host's state for a test case, runs snippets in it and checks their joined
 * results, or the engine calls they caused, against exact texts. SetUp must run first, since it
 * provides the state that the fixture's other methods use. Snippets then pass through run, which
 * puts err() ahead of the fixture's own prelude and the code. The call recorder is shared by
 * everything in the process, so it is emptied before each snippet whose calls are compared.
 */
#include "tests/bindings/LuaCallTable.h"

#include <gtest/gtest.h>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "bindings/auto/core/node.h"
#include "engine/2d/Node.h"
#include "engine/base/Ref.h"
#include "engine/base/ScriptSupport.h"
#include "engine/director/Director.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "script/LuaEngine.h"
#include "tests/bindings/generated/probe/probe.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/LuaSnippet.h"

int lua_veng_probe_define_classes(lua_State* L);
int lua_veng_addon_open(lua_State* L);

namespace bindings_test {

namespace {
const char* kPrelude =
    "local function err(f, ...)\n"
    "  local ok, e = pcall(f, ...)\n"
    "  if ok then return 'no error' end\n"
    "  return e\n"
    "end\n";
}  // namespace

lua_State* openState() {
    LuaEngine* engine = LuaEngine::instance();
    veng::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->luaStack()->luaState();
    lua_veng_probe_define_classes(L);
    lua_veng_addon_open(L);
    veng::CallRecorder::enable(true);
    veng::CallRecorder::clear();
    return L;
}

int drainFromLua(lua_State*) {
    drainPool();
    return 0;
}

std::string run(lua_State* L, const std::string& code) {
    return test_support::runSnippet(L, kPrelude + code, "case").joined(", ");
}

void expectRegistered(lua_State* L, const std::vector<RegisteredClass>& classes) {
    for (const RegisteredClass& c : classes) {
        const std::string lua = std::string("cc.") + c.name;
        // The map is keyed by the compiler's type name for the class, the next one by the plain
        // name without "cc.".
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.type.name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.name]);
        // tolua++ records each class's direct Lua base by metatable.
        EXPECT_EQ("true", run(L, "local r = debug.getregistry() return r.tolua_super[r['" + lua + "']]['cc." +
                                     c.base + "']"))
            << lua;
    }
}

void LuaCallTest::SetUp() {
    // A null directory leaves the file search as it is.
    if (_workDirectory) test_support::useWorkDirectory(_workDirectory);
    L = openState();
}

void LuaCallTest::pushRunningScene() {
    auto* director = veng::Director::getInstance();
    // replaceScene only queues the scene. The frame run next makes it the running one.
    director->replaceScene(veng::Scene::create());
    director->mainLoop();
    // A failed ASSERT returns from this method, so pushGlobal never retains a null scene.
    ASSERT_NE(nullptr, director->getRunningScene());
    pushGlobal(director->getRunningScene(), "scene");
}

void LuaCallTest::TearDown() {
    // Objects Lua owns go through their collectors while the case's objects
    // are still alive. The state, the director with its scene, view and
    // scheduled work, and the file utilities end with the case.
    lua_gc(L, LUA_GCCOLLECT, 0);
    drainPool();
    // One release for each pushGlobal call, so an object pushed under two names is released twice.
    for (veng::Ref* object : _held) object->release();
    _held.clear();
}

std::string LuaCallTest::firstNotedCall() {
    const auto& calls = veng::CallRecorder::calls();
    return calls.empty() ? std::string() : calls.front();
}

std::string LuaCallTest::lastNotedCall() { return veng::CallRecorder::last(); }

void LuaCallTest::expectCalls(const std::vector<CallCase>& cases, std::string (*noted)()) {
    for (const CallCase& c : cases) {
        veng::CallRecorder::clear();
        EXPECT_EQ(c.first.expected, run(c.first.code)) << "for: " << c.first.code;
        EXPECT_EQ(c.second, noted()) << "for: " << c.first.code;
    }
}

}  // namespace bindings_test
