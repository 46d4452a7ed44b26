#include "script/LuaEngine.h"

#include "script/ScriptHandlerMgr.h"

namespace {

LuaEngine* g_engine = nullptr;

}  // namespace

LuaEngine* LuaEngine::instance() {
    if (!g_engine) {
        g_engine = new LuaEngine();
        g_engine->_stack = LuaStack::newStack();
        g_engine->_stack->retain();
        // Dying engine objects must reach forgetObject from the start, so that
        // no userdata ever points at freed memory: install the engine unless
        // another one already is (the launch installs it again, harmlessly).
        auto* manager = veng::ScriptEngineManager::getInstance();
        if (!manager->hasScriptEngine())
            manager->setScriptEngine(g_engine);
    }
    return g_engine;
}

LuaEngine* LuaEngine::existingInstance() {
    return g_engine;
}

void LuaEngine::destroyInstance() {
    delete g_engine;
}

LuaEngine::~LuaEngine() {
    auto* manager = veng::ScriptEngineManager::getInstance();
    if (manager->hasScriptEngine() && manager->getScriptEngine() == this)
        manager->removeScriptEngine();
    if (g_engine == this)
        g_engine = nullptr;
    LuaStack* stack = _stack;
    _stack = nullptr;
    if (stack)
        stack->release();
}

int LuaEngine::scriptLanguage() {
    return veng::kScriptTypeLua;
}

void LuaEngine::forgetObject(veng::Ref* object) {
    if (!object)
        return;
    if (_stack && object != _stack)
        _stack->forgetObject(object);
    ScriptHandlerMgr::instance()->dropAllHandlers(object);
}

void LuaEngine::releaseHandler(int functionId) {
    if (_stack && _stack->luaState())
        _stack->releaseHandler(functionId);
}

int LuaEngine::duplicateHandler(int functionId) {
    int id = _stack->duplicateHandler(functionId);
    _stack->resetStack();
    return id;
}

int LuaEngine::runString(const char* code) {
    int result = _stack->runString(code);
    _stack->resetStack();
    return result;
}

int LuaEngine::runFile(const char* fileName) {
    int result = _stack->runFile(fileName);
    _stack->resetStack();
    return result;
}

int LuaEngine::callGlobal(const char* globalName) {
    int result = _stack->callGlobal(globalName);
    _stack->resetStack();
    return result;
}

bool LuaEngine::raiseScriptAssert(const char* text) {
    bool raised = _stack->raiseScriptAssert(text);
    _stack->resetStack();
    return raised;
}

bool LuaEngine::forwardConfig(int configType, const char* text) {
    lua_State* L = _stack->luaState();
    lua_getglobal(L, "__onParseConfig");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    _stack->putInt(configType);
    _stack->putText(text);
    return _stack->callFunction(2) != 0;
}

void LuaEngine::appendModulePath(const char* directory) {
    _stack->appendModulePath(directory);
}

void LuaEngine::insertModuleLoader(veng::ScriptModuleLoader loader) {
    _stack->insertModuleLoader(loader);
}

int LuaEngine::reloadModule(const char* moduleName) {
    return _stack->reloadModule(moduleName);
}
