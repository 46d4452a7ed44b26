// The script engine that the engine library drives: one instance, created on
// first use, installed with ScriptEngineManager::setScriptEngine by the
// launch. Most operations forward to the engine's LuaStack and then put the
// Lua stack back at the level they found; the event deliveries find the Lua
// function for an object and kind in ScriptHandlerMgr, push the event's
// arguments on that function's state and call it there, consuming what they
// pushed and nothing below.
#pragma once

#include "engine/base/ScriptSupport.h"
#include "script/LuaStack.h"

class LuaEngine : public veng::ScriptEngineProtocol {
public:
    // The single engine; the first call builds it with its stack and state.
    static LuaEngine* instance();
    // Destroys the single engine (and so its state) when there is one, after
    // uninstalling it from ScriptEngineManager if it is the installed one.
    static void destroyInstance();
    // The engine when it has been created, else null; never creates one.
    static LuaEngine* existingInstance();

    LuaStack* luaStack() const { return _stack; }

    // Virtual operations, in the order of the virtual table.
    ~LuaEngine() override;
    int scriptLanguage() override;
    void forgetObject(veng::Ref* object) override;
    void releaseHandler(int functionId) override;
    int duplicateHandler(int functionId) override;
    int runString(const char* code) override;
    int runFile(const char* fileName) override;
    int callGlobal(const char* globalName) override;
    int dispatchScriptEvent(veng::ScriptEventRecord* record) override;
    bool raiseScriptAssert(const char* text) override;
    bool forwardConfig(int configType, const char* text) override;
    void appendModulePath(const char* directory) override;
    void insertModuleLoader(veng::ScriptModuleLoader loader) override;
    int reloadModule(const char* moduleName) override;
    int deliverNotification(veng::__NotificationCenter* centre, const char* name) override;
    int deliverTick(int functionId, float elapsed, veng::Ref* unused) override;
    int deliverNamedEvent(int functionId, const char* name, veng::Ref* object,
                          const char* luaClassName) override;
    int dispatchHandlerEventWithResults(veng::HandlerKind kind, veng::HandlerEventData* data, int resultCount,
                                        const veng::ScriptResultCallback& callback) override;
    int dispatchHandlerEvent(veng::HandlerKind kind, veng::HandlerEventData* data) override;
    void forgetPlainObject(void* object, const char* rttiName) override;
    bool lastEventRefused() override { return _lastEventRefused; }

private:
    LuaEngine() = default;

    // The engine's state, whose functions the ids the engine holds name.
    lua_State* engineState() const { return _stack ? _stack->luaState() : nullptr; }

    LuaStack* _stack = nullptr;
    bool _lastEventRefused = false;
};
