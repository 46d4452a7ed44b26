/*
 * Keeps one manager, created on first use, and a borrowed pointer to the installed script engine;
 * a shared do-nothing engine answers while none is set.
 */
#include "engine/base/ScriptSupport.h"

namespace veng {

namespace {
ScriptEngineManager* s_manager = nullptr;

ScriptEngineProtocol& inertEngine() {
    static ScriptEngineProtocol engine;
    return engine;
}
}  // namespace

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!s_manager) s_manager = new ScriptEngineManager();
    return s_manager;
}

void ScriptEngineManager::destroyInstance() {
    // The next getInstance() builds a fresh manager with no engine installed.
    delete s_manager;
    s_manager = nullptr;
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) { _engine = engine; }

ScriptEngineProtocol* ScriptEngineManager::getScriptEngine() const {
    return _engine ? _engine : &inertEngine();
}

void ScriptEngineManager::removeScriptEngine() { _engine = nullptr; }

}  // namespace veng
