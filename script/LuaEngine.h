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

namespace veng {
struct ArmatureEventData;
}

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
    // The engine's stack, where handlers' arguments are pushed; null when
    // no engine or no state exists.
    static LuaStack* existingStack();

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

private:
    LuaEngine() = default;

    int deliverNodeEvent(const veng::ScriptEventRecord& record);
    int deliverMenuTap(const veng::ScriptEventRecord& record);
    int deliverCallFunc(const veng::ScriptEventRecord& record);
    int deliverSchedule(const veng::ScriptEventRecord& record);
    int deliverTouch(const veng::ScriptEventRecord& record);
    int deliverTouches(const veng::ScriptEventRecord& record);
    int deliverKeypad(const veng::ScriptEventRecord& record);
    int deliverAccelerometer(const veng::ScriptEventRecord& record);
    int deliverControl(const veng::ScriptEventRecord& record);
    int deliverNamed(const veng::ScriptEventRecord& record);
    int deliverArmature(const LuaHandler& handler, const veng::ArmatureEventData& data);

    // Calls the function with text as the one argument; nothing is pushed or
    // called without a function or a text.
    int callWithText(const LuaHandlerRef& function, const char* text);
    // The function the engine holds under `functionId` (its scheduler's
    // entries, named events, notification observers): one of this engine's
    // state.
    LuaHandlerRef engineFunction(int functionId) const;

    LuaStack* _stack = nullptr;
};
