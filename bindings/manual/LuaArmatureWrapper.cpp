#include "bindings/manual/LuaArmatureWrapper.h"

#include "engine/base/ScriptEvents.h"
#include "script/LuaEngine.h"
#include "script/ScriptHandlerMgr.h"
#include "script/HandlerKinds.h"
#include "engine/studio/armature/Armature.h"

LuaArmatureWrapper* LuaArmatureWrapper::create() {
    auto* wrapper = new LuaArmatureWrapper();
    wrapper->autorelease();
    return wrapper;
}

void LuaArmatureWrapper::reportLoadProgress(float progress) {
    if (ScriptHandlerMgr::findEngineHandler(this, veng::HANDLER_ARMATURE) == 0) return;
    veng::ArmatureEventData event{veng::ARMATURE_EVENT_LOAD_PROGRESS, &progress};
    veng::HandlerEventData data{this, &event};
    LuaEngine::instance()->dispatchHandlerEvent(veng::HANDLER_ARMATURE, &data);
}
