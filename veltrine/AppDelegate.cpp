/*
 * Keeps the two lists of Lua registrations that the program hands over and, at launch, runs them
 * on the script engine's state before the package and the start script are loaded.
 * setRegistrations has to come before launch, which otherwise finds both lists empty and registers
 * nothing. The background and foreground hooks stop and restart animation and music as a pair.
 */
#include "veltrine/AppDelegate.h"

#include "app/CGamePackge.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/veng.h"
#include "runtime/CollectorPause.h"
#include "runtime/tolua_fix.h"
#include "script/LuaEngine.h"
#include "script/ScriptKey.h"

#include <cstring>
#include <utility>

namespace {

// The list is built on the first call, so it can be filled whatever the order of static
// initialisation.
std::vector<AppDelegate::Registration>& engineModules() {
    static std::vector<AppDelegate::Registration> list;
    return list;
}

std::vector<AppDelegate::Registration>& clientClasses() {
    static std::vector<AppDelegate::Registration> list;
    return list;
}

}  // namespace

void AppDelegate::setRegistrations(std::vector<Registration> engine, std::vector<Registration> client) {
    engineModules() = std::move(engine);
    clientClasses() = std::move(client);
}

AppDelegate::~AppDelegate() { veng::SimpleAudioEngine::end(); }

bool AppDelegate::launch() {
    veng::Director::getInstance()->setAnimationInterval(1.0 / 60);

    LuaEngine* engine = LuaEngine::instance();
    veng::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    LuaStack* stack = engine->luaStack();
    lua_State* L = stack->luaState();
    {
        // Lives to the end of this block, so it spans both lists and the class guard, and is gone
        // before any script file runs.
        const binding::CollectorPause registering(L);
        for (Registration open : engineModules()) open(L);

        // The key is passed with its own length, so zero bytes inside it count; the sign is
        // measured only up to its first zero byte.
        const std::string key = scriptKey();
        stack->setChunkCipher(
            reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(kScriptSign), static_cast<int>(std::strlen(kScriptSign)));

        for (Registration define : clientClasses()) define(L);
        // Every class now registered gets the host's checked class events.
        toluafix_guard_classes(L);
    }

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
    veng::GLContextAttrs attrs{8, 8, 8, 8, 24, 8};
    veng::GLView::setGLContextAttrs(attrs);
}
