/*
 * Brings the client up: sets the frame rate, installs the Lua engine, opens the script modules,
 * sets the key for script chunks, loads the first resource package and runs the main script.
 * launch() does this in a fixed sequence, because each step relies on what the earlier ones put
 * into the one Lua state. The remaining methods stop and restart drawing and music together, and
 * choose the GL context format.
 */
#include "app/AppDelegate.h"

#include "app/CGamePackge.h"
#include "bindings/app/lua_CBitop.h"
#include "bindings/app/lua_CDownLoad.h"
#include "bindings/app/lua_CFileTools.h"
#include "bindings/app/lua_CGamePackge.h"
#include "bindings/app/lua_CLong.h"
#include "bindings/app/lua_CNetStream.h"
#include "bindings/app/lua_IClientSocket.h"
#include "bindings/app/lua_LinkLabelEx.h"
#include "bindings/app/lua_RichTextUI.h"
#include "bindings/app/lua_Tools.h"
#include "bindings/app/lua_WindModule.h"
#include "bindings/lua_module_entries.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/veng.h"
#include "script/LuaEngine.h"
#include "script/ScriptKey.h"
#include "script/tolua_fix.h"

#include <cstring>

namespace {

using Registration = int (*)(lua_State*);

// The engine modules, in the order the scripts expect them opened.
constexpr Registration kEngineModules[] = {
    lua_veng_simpleaudio_open, lua_veng_network_open,   lua_veng_builder_open,
    lua_veng_studio_open,      lua_veng_ui_open,        lua_veng_extension_open,
    lua_veng_spine_open,       lua_veng_3d_open,        lua_veng_audioengine_open,
    lua_veng_physics3d_open,   lua_veng_navmesh_open,
};

// The client's own Lua classes, in their order.
constexpr Registration kClientClasses[] = {
    lua_WindModule_define_classes,   lua_CNetStream_define_classes,
    lua_IClientSocket_define_classes, lua_CLong_define_classes,
    lua_CBitop_define_classes,       lua_CGamePackge_define_classes,
    lua_CFileTools_define_classes,   lua_CDownLoad_define_classes,
    lua_Tools_define_classes,        lua_RichTextUI_define_classes,
    lua_LinkLabelEx_define_classes,
};

}  // namespace

AppDelegate::~AppDelegate() { veng::SimpleAudioEngine::end(); }

bool AppDelegate::launch() {
    veng::Director::getInstance()->setAnimationInterval(1.0 / 60);

    LuaEngine* engine = LuaEngine::instance();
    veng::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    LuaStack* stack = engine->luaStack();
    lua_State* L = stack->luaState();

    for (Registration open : kEngineModules) open(L);

    const std::string key = scriptKey();
    // The signature's length is taken without its terminating zero. `key` is a named local, so its
    // bytes stay valid through runFile() at the end of launch().
    stack->setChunkCipher(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()),
                          reinterpret_cast<const unsigned char*>(kScriptSign),
                          static_cast<int>(std::strlen(kScriptSign)));

    // The client's classes come after the engine modules and before the guard call, which covers
    // just the classes registered by then; a class added later in this function would miss it.
    for (Registration define : kClientClasses) define(L);
    // Every class now registered gets the host's checked class events.
    toluafix_guard_classes(L);

    // Loaded before the main script starts, so that script can count on the package having been
    // tried. The result is not looked at: a failed load does not stop the launch.
    CGamePackge::getInstance()->LoadPackge("extern.pkg", "");
    return engine->runFile("platform/main.lua") == 0;
}

void AppDelegate::enterBackground() {
    veng::Director::getInstance()->stopAnimation();
    veng::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::enterForeground() {
    veng::Director::getInstance()->startAnimation();
    veng::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}

void AppDelegate::initContextAttributes() {
    // The same six values are set in AppShell::openWindow() before it creates its view; change
    // both together.
    veng::GLContextAttrs attrs{8, 8, 8, 8, 24, 8};
    veng::GLView::setGLContextAttrs(attrs);
}
