// The interface through which the engine reports to the script engine, and
// the manager holding the one installed engine.
//
// The order of the virtual operations is part of the interface: the bindings
// and the engine call them through the virtual table. Every operation has a
// do-nothing default so a partial engine (or none) is always safe.
#pragma once

#include <functional>

#include "engine/base/ScriptEvents.h"

struct lua_State;

namespace veng {

class Ref;
class __NotificationCenter;

enum ScriptLanguage : int {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
};

// A native module loader for the script's require (same shape as lua_CFunction).
using ScriptModuleLoader = int (*)(lua_State*);

// Reads the results of dispatchHandlerEventWithResults: (state, result count);
// pops the results.
using ScriptResultCallback = std::function<void(lua_State*, int)>;

class ScriptEngineProtocol {
public:
    ScriptEngineProtocol() = default;
    virtual ~ScriptEngineProtocol() = default;

    virtual int scriptLanguage() { return kScriptTypeNone; }
    // The object is being destroyed: drop every script reference to it.
    virtual void forgetObject(Ref* /*object*/) {}
    virtual void releaseHandler(int /*functionId*/) {}
    virtual int duplicateHandler(int /*functionId*/) { return -1; }
    virtual int runString(const char* /*code*/) { return 0; }
    virtual int runFile(const char* /*fileName*/) { return 0; }
    virtual int callGlobal(const char* /*name*/) { return 0; }
    virtual int dispatchScriptEvent(ScriptEventRecord* /*record*/) { return 0; }
    virtual bool raiseScriptAssert(const char* /*text*/) { return false; }
    virtual void setCalledFromScript(bool called) { _calledFromScript = called; }
    virtual bool isCalledFromScript() { return _calledFromScript; }
    virtual bool forwardConfig(int /*configType*/, const char* /*text*/) { return false; }
    virtual void appendModulePath(const char* /*directory*/) {}
    virtual void insertModuleLoader(ScriptModuleLoader /*loader*/) {}
    virtual int reloadModule(const char* /*moduleName*/) { return 0; }
    // Seven hooks the script engine keeps for their slots only; they do nothing.
    virtual int inertHook(int /*kind*/, void* /*data*/) { return 0; }
    virtual int inertHook(void* /*data*/) { return 0; }
    virtual int deliverNotification(__NotificationCenter* /*centre*/, const char* /*name*/) { return 0; }
    virtual int inertHook(Ref* /*target*/, int /*kind*/) { return 0; }
    virtual int deliverTick(int /*functionId*/, float /*elapsed*/, Ref* /*unused*/) { return 0; }
    virtual int inertHook(Ref* /*target*/, int /*kind*/, void* /*data*/) { return 0; }
    virtual int inertHook(int /*kind*/, void* /*data*/, int /*count*/) { return 0; }
    virtual int inertHook(Ref* /*target*/, void* /*data*/) { return 0; }
    virtual int inertHook(int /*kind*/, Ref* /*target*/) { return 0; }
    virtual int deliverNamedEvent(int /*functionId*/, const char* /*name*/, Ref* /*object*/,
                                  const char* /*luaClassName*/) {
        return 0;
    }
    virtual int dispatchHandlerEventWithResults(HandlerKind /*kind*/, HandlerEventData* /*data*/,
                                                int /*resultCount*/,
                                                const ScriptResultCallback& /*callback*/) {
        return 0;
    }
    virtual int dispatchHandlerEvent(HandlerKind /*kind*/, HandlerEventData* /*data*/) { return 0; }
    // A service object that is not reference counted (a plain singleton) is
    // being destroyed: drop every script reference to it, as forgetObject
    // does for a Ref. `rttiName` is the run-time type name of its class.
    // Kept last so the slots above keep their places.
    virtual void forgetPlainObject(void* /*object*/, const char* /*rttiName*/) {}
    // Whether the script engine refused to deliver the last event given to
    // dispatchScriptEvent: its handler was found but not called (calls into
    // the script nested past their bound), so it did not hear the event.
    // The engine's records of what a handler has heard (a node's "enter")
    // read it. Kept last, as above.
    virtual bool lastEventRefused() { return false; }

private:
    bool _calledFromScript = false;
};

// Holds the installed script engine. Without one, getScriptEngine() answers a
// built-in engine whose every operation does nothing, so callers never test.
class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    // Installs the engine (not owned: its creator keeps it alive).
    void setScriptEngine(ScriptEngineProtocol* engine);
    ScriptEngineProtocol* getScriptEngine() const;
    // Uninstalls; the built-in do-nothing engine answers again.
    void removeScriptEngine();
    bool hasScriptEngine() const { return _engine != nullptr; }

private:
    ScriptEngineManager() = default;
    ScriptEngineProtocol* _engine = nullptr;
};

}  // namespace veng
