/*
 * Carries armature events to the Lua function filed for a wrapper, by way of the script engine.
 */
#include "bindings/manual/LuaArmatureWrapper.h"

#include "engine/base/ScriptEvents.h"
#include "engine/base/ScriptSupport.h"
#include "engine/studio/armature/Armature.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

LuaArmatureWrapper* LuaArmatureWrapper::create() {
    auto* wrapper = new LuaArmatureWrapper();
    wrapper->autorelease();
    return wrapper;
}

void LuaArmatureWrapper::reportLoadProgress(float progress) {
    // Progress for a wrapper with no filed function is dropped before the engine is asked for.
    if (ScriptHandlerMgr::filed(this, veng::HANDLER_ARMATURE))
        deliver(veng::ARMATURE_EVENT_LOAD_PROGRESS, &progress);
}

void LuaArmatureWrapper::deliver(int subKind, void* payload) {
    // Both records live on this stack frame and merely point at payload, so they are valid until
    // the dispatch returns and no longer.
    veng::ArmatureEventData event{subKind, payload};
    veng::HandlerEventData data{this, &event};
    veng::ScriptEngineManager::getInstance()->getScriptEngine()->dispatchHandlerEvent(veng::HANDLER_ARMATURE,
                                                                                      &data);
}
