#include "script/LuaEngine.h"

#include "runtime/LuaRuntime.h"
#include "runtime/StackGuard.h"
#include "script/HandlerEventDispatch.h"
#include "script/ScriptEventDispatch.h"
#include "script/ScriptHandlerMgr.h"

namespace {

LuaEngine* g_engine = nullptr;

// Runs `call` and puts the stack back at the level it had before, whatever
// the call left there: started from inside a binding (a script that runs a
// string, a global called during a delivery), it leaves that binding's slots
// alone.
template <class Call>
auto keepingLevel(LuaStack* stack, Call call) {
    const StackGuard restore(stack->luaState());
    return call();
}

}  // namespace

LuaEngine* LuaEngine::instance() {
    if (!g_engine) {
        g_engine = new LuaEngine();
        g_engine->_stack = LuaStack::newStack();
        g_engine->_stack->retain();
        ScriptHandlerMgr::setEngineState(g_engine->_stack->luaState());
        // Dying engine objects must reach forgetObject from the start, so that
        // no userdata ever points at freed memory: install the engine unless
        // another one already is (the launch installs it again, harmlessly).
        auto* manager = veng::ScriptEngineManager::getInstance();
        if (!manager->hasScriptEngine()) manager->setScriptEngine(g_engine);
    }
    return g_engine;
}

LuaEngine* LuaEngine::existingInstance() { return g_engine; }

void LuaEngine::destroyInstance() { delete g_engine; }

LuaEngine::~LuaEngine() {
    auto* manager = veng::ScriptEngineManager::getInstance();
    if (manager->hasScriptEngine() && manager->getScriptEngine() == this) manager->removeScriptEngine();
    if (g_engine == this) {
        g_engine = nullptr;
        ScriptHandlerMgr::setEngineState(nullptr);
    }
    LuaStack* stack = _stack;
    _stack = nullptr;
    if (stack) stack->release();
}

int LuaEngine::scriptLanguage() { return veng::kScriptTypeLua; }

void LuaEngine::forgetObject(veng::Ref* object) {
    if (!object) return;
    if (_stack && object != _stack) _stack->forgetObject(object);
    LuaRuntime::dropObjectHandlers(object);
}

void LuaEngine::forgetPlainObject(void* object, const char* rttiName) {
    if (object && _stack) _stack->forgetPlainObject(object, rttiName);
}

void LuaEngine::releaseHandler(int functionId) {
    if (_stack && _stack->luaState()) _stack->releaseHandler(functionId);
}

int LuaEngine::duplicateHandler(int functionId) {
    return keepingLevel(_stack, [&] { return _stack->duplicateHandler(functionId); });
}

int LuaEngine::runString(const char* code) {
    return keepingLevel(_stack, [&] { return _stack->runString(code); });
}

int LuaEngine::runFile(const char* fileName) {
    return keepingLevel(_stack, [&] { return _stack->runFile(fileName); });
}

int LuaEngine::callGlobal(const char* globalName) {
    return keepingLevel(_stack, [&] { return _stack->callGlobal(globalName); });
}

// No guard: inside a script call the assertion is a Lua error, whose value
// the stack carries up to the protected call; outside one nothing is pushed.
bool LuaEngine::raiseScriptAssert(const char* text) { return _stack->raiseScriptAssert(text); }

bool LuaEngine::forwardConfig(int configType, const char* text) {
    if (!_stack->pushGlobalFunction("__onParseConfig")) return false;
    _stack->putInt(configType);
    _stack->putText(text);
    return _stack->callFunction(2) != 0;
}

void LuaEngine::appendModulePath(const char* directory) { _stack->appendModulePath(directory); }

void LuaEngine::insertModuleLoader(veng::ScriptModuleLoader loader) { _stack->insertModuleLoader(loader); }

int LuaEngine::reloadModule(const char* moduleName) { return _stack->reloadModule(moduleName); }

int LuaEngine::dispatchScriptEvent(veng::ScriptEventRecord* record) {
    // The event's delivery is the call made at this depth (see refusedAt).
    const int depth = LuaStack::callDepth();
    LuaStack::clearRefusalMark();
    const int result = record ? deliver_script_event(engineState(), *record) : 0;
    _lastEventRefused = LuaStack::refusedAt(depth);
    return result;
}

int LuaEngine::deliverNotification(veng::__NotificationCenter* centre, const char* name) {
    return deliver_notification(engineState(), centre, name);
}

int LuaEngine::deliverTick(int functionId, float elapsed, veng::Ref* /*unused*/) {
    return deliver_tick(engineState(), functionId, elapsed);
}

int LuaEngine::deliverNamedEvent(int functionId, const char* name, veng::Ref* object,
                                 const char* luaClassName) {
    return deliver_named_event(engineState(), functionId, name, object, luaClassName);
}

int LuaEngine::dispatchHandlerEventWithResults(veng::HandlerKind kind, veng::HandlerEventData* data,
                                               int resultCount, const veng::ScriptResultCallback& callback) {
    return deliver_handler_event_with_results(kind, data, resultCount, callback);
}

int LuaEngine::dispatchHandlerEvent(veng::HandlerKind kind, veng::HandlerEventData* data) {
    return deliver_handler_event(kind, data);
}
