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

// Handed to the installed script engine, which calls the handler filed for
// the wrapper through that handler's own state.
void LuaArmatureWrapper::reportLoadProgress(float progress) {
    if (!ScriptHandlerMgr::filed(this, veng::HANDLER_ARMATURE)) return;
    veng::ArmatureEventData event{veng::ARMATURE_EVENT_LOAD_PROGRESS, &progress};
    veng::HandlerEventData data{this, &event};
    veng::ScriptEngineManager::getInstance()->getScriptEngine()->dispatchHandlerEvent(veng::HANDLER_ARMATURE,
                                                                                      &data);
}
