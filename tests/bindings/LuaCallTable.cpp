#include "tests/bindings/LuaCallTable.h"

#include <gtest/gtest.h>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include <cstdlib>

#include "engine/2d/Node.h"
#include "engine/base/Ref.h"
#include "engine/base/ScriptSupport.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/TextureCache.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "script/LuaEngine.h"
#include "tests/bindings/generated/probe/probe.h"
#include "tests/support/FreshEngine.h"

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

std::string run(lua_State* L, const std::string& code) {
    const int top = lua_gettop(L);
    const std::string chunk = std::string(kPrelude) + code;
    std::string out;
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "case") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        out = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    } else {
        lua_getglobal(L, "tostring");
        for (int i = top + 1; i < lua_gettop(L); ++i) {
            lua_pushvalue(L, -1);
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            if (!out.empty()) out += ", ";
            out += lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    EXPECT_EQ(top, lua_gettop(L));
    return out;
}

veng::GLViewImpl* openHeadlessStage(const char* title) {
    setenv("VELTRINE_HEADLESS", "1", 1);
    veng::GLViewImpl* view = veng::GLViewImpl::createWithRect(title, veng::Rect(0, 0, 960, 540), 1.0f);
    if (!view) return nullptr;
    view->setDesignResolutionSize(960, 540, veng::ResolutionPolicy::EXACT_FIT);
    veng::Director* director = veng::Director::getInstance();
    director->setOpenGLView(view);
    director->replaceScene(veng::Scene::create());
    director->mainLoop();
    return view;
}

void drainPool() { veng::PoolManager::getInstance()->getCurrentPool()->clear(); }

void expectRegistered(lua_State* L, const std::vector<RegisteredClass>& classes) {
    for (const RegisteredClass& c : classes) {
        const std::string lua = std::string("cc.") + c.name;
        EXPECT_EQ(lua, luaTypeByRttiName(L)[c.type.name()]);
        EXPECT_EQ(lua, luaTypeByClassName(L)[c.name]);
        // tolua++ records each class's direct Lua base by metatable.
        EXPECT_EQ("true", run(L, "local r = debug.getregistry() return r.tolua_super[r['" + lua + "']]['cc." +
                                     c.base + "']"))
            << lua;
    }
}

void LuaCallTest::SetUp() {
    if (_workDirectory) {
        ::setenv("VELTRINE_WORKDIR", _workDirectory, 1);
        veng::FileUtils::destroyInstance();
    }
    L = openState();
}

void LuaCallTest::TearDown() {
    // Objects Lua owns go through their collectors while the case's objects
    // are still alive; the state itself ends with the case.
    lua_gc(L, LUA_GCCOLLECT, 0);
    drainPool();
    for (veng::Ref* object : _held) object->release();
    _held.clear();
    if (_workDirectory) {
        veng::Director::getInstance()->getTextureCache()->removeAllTextures();
        ::unsetenv("VELTRINE_WORKDIR");
        veng::FileUtils::destroyInstance();
    }
    // The next case gets a new director too: no scene, view or scheduled
    // work of this one reaches it.
    veng::Director::destroyInstance();
    test_support::endScriptHost();
}

}  // namespace bindings_test
