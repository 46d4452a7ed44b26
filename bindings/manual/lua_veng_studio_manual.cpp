// The hand-written half of the studio module "ccs". The armature callbacks
// (lua_veng_armature_callbacks.h) file their function under a
// LuaArmatureWrapper with the armature kind, and the script host delivers
// their events; the timeline's frame callback calls its function itself.
#include <memory>
#include <string>

#include "bindings/auto/studio/additions.h"
#include "bindings/manual/LuaArmatureWrapper.h"
#include "bindings/manual/lua_veng_armature_callbacks.h"
#include "engine/base/ScriptEvents.h"
#include "engine/base/ScriptSupport.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/timeline/ActionTimeline.h"
#include "engine/studio/timeline/ActionTimelineCache.h"
#include "engine/studio/timeline/Frame.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/Messages.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

BINDING_LUA_CLASS(veng::ArmatureAnimation, "ccs.ArmatureAnimation", true);
BINDING_LUA_CLASS(veng::ArmatureDataManager, "ccs.ArmatureDataManager", true);
BINDING_LUA_CLASS(veng::Bone, "ccs.Bone", true);
BINDING_LUA_CLASS(veng::ActionTimeline, "ccs.ActionTimeline", true);

namespace {

// Hands an armature event to the installed script engine with the wrapper
// as its owner; the engine calls the handler filed for the wrapper through
// that handler's own state.
void dispatchArmatureEvent(LuaArmatureWrapper* wrapper, int subKind, void* payload) {
    veng::ArmatureEventData event{subKind, payload};
    veng::HandlerEventData data{wrapper, &event};
    veng::ScriptEngineManager::getInstance()->getScriptEngine()->dispatchHandlerEvent(veng::HANDLER_ARMATURE,
                                                                                      &data);
}

}  // namespace

namespace armature_callbacks {

LuaArmatureWrapper* wrapper_for(lua_State* L, int index) {
    LuaArmatureWrapper* wrapper = LuaArmatureWrapper::create();
    LuaHandler handler = LuaHandler::store(L, index);
    if (handler) ScriptHandlerMgr::of(L).setHandler(wrapper, std::move(handler), veng::HANDLER_ARMATURE);
    return wrapper;
}

void deliver_movement(const Wrappers& wrappers, veng::Armature* armature, veng::MovementEventType type,
                      const std::string& movementId) {
    LuaArmatureWrapper* wrapper = wrappers.at(0);
    if (!wrapper) return;
    veng::ArmatureMovementData movement{armature, static_cast<int>(type), movementId};
    dispatchArmatureEvent(wrapper, veng::ARMATURE_EVENT_MOVEMENT, &movement);
}

void deliver_frame(const Wrappers& wrappers, veng::Bone* bone, const std::string& frameEventName,
                   int originFrameIndex, int currentFrameIndex) {
    LuaArmatureWrapper* wrapper = wrappers.at(0);
    if (!wrapper) return;
    veng::ArmatureFrameData frame{bone, frameEventName, originFrameIndex, currentFrameIndex};
    dispatchArmatureEvent(wrapper, veng::ARMATURE_EVENT_FRAME, &frame);
}

}  // namespace armature_callbacks

// The frame under its own class to the timeline's function.
static void lua_veng_studio_ActionTimeline_setFrameEventCallFunc_callback(const LuaHandler& handler,
                                                                          veng::Frame* frame) {
    lua_State* L = handler.state();
    if (!frame || !L) return;
    push_object_to_lua(L, "ccs.Frame", frame);
    handler.call(1);
}

int lua_veng_studio_ArmatureDataManager_addArmatureFileInfoAsync(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("ccs.ArmatureDataManager", "lua_veng_studio_ArmatureDataManager_",
                               addArmatureFileInfoAsync, 0);
    auto* self = binding::checked_self<veng::ArmatureDataManager>(L, b);
    const int argc = binding::check_method_of_class_has_count(L, "addArmatureFileInfoAsync",
                                                              "ArmatureDataManager", {2, 4}, 2);
    return binding::read_then_call(L, b, 0, [&] {
        bool read = true;
        // The paths are texts (a number reads as its text); nothing else
        // reaches the engine.
        std::string paths[3];
        const int pathCount = argc - 1;
        for (int i = 0; i < pathCount; ++i)
            read = read_string_from_lua(L, i + 2, &paths[i], b.luaName) && read;
        if (read) {
            LuaArmatureWrapper* wrapper = armature_callbacks::wrapper_for(L, argc + 1);
            const auto progress = static_cast<veng::ProgressMethod>(&LuaArmatureWrapper::reportLoadProgress);
            if (argc == 2)
                self->addArmatureFileInfoAsync(paths[0], wrapper, progress);
            else
                self->addArmatureFileInfoAsync(paths[0], paths[1], paths[2], wrapper, progress);
        }
        return read;
    });
}

int lua_veng_studio_Bone_setIgnoreMovementBoneData(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("ccs.Bone", "lua_veng_studio_Bone_", setIgnoreMovementBoneData, 0);
    auto* self = binding::checked_self<veng::Bone>(L, b);
    binding::check_method_of_class_has_count(L, "setIgnoreMovementBoneData", "Bone ", 1);
    // Anything but nil and false is true.
    self->setIgnoreMovementBoneData(lua_toboolean(L, 2) != 0);
    return 0;
}

int lua_veng_studio_Bone_getIgnoreMovementBoneData(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("ccs.Bone", "lua_veng_studio_Bone_", getIgnoreMovementBoneData, 0);
    auto* self = binding::checked_self<veng::Bone>(L, b);
    binding::check_method_of_class_has_count(L, "getIgnoreMovementBoneData", "Bone ", 0);
    lua_pushboolean(L, self->getIgnoreMovementBoneData() ? 1 : 0);
    return 1;
}

int lua_veng_studio_ActionTimelineCache_getInstance(lua_State* L) {
    static constexpr binding::Binding b{"ccs.ActionTimelineCache:getInstance",
                                        "lua_veng_studio_ActionTimelineCache_getInstance",
                                        binding::Form::Static, true, 0};
    binding::check_count(L, b);
    tolua_pushusertype(L, veng::ActionTimelineCache::getInstance(), "ccs.ActionTimelineCache");
    return 1;
}

int lua_veng_studio_ActionTimeline_setFrameEventCallFunc(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("ccs.ActionTimeline", "lua_veng_studio_ActionTimeline_", setFrameEventCallFunc,
                               0);
    auto* self = binding::checked_self<veng::ActionTimeline>(L, b);
    binding::check_method_of_class_has_count(L, "setFrameEventCallFunc", "ActionTimeline", 1);
    // Shared by the callback's copies; the last copy to go (the callback
    // replaced, or the timeline gone) releases the function.
    auto handler = std::make_shared<LuaHandler>(LuaHandler::store(L, 2));
    self->setFrameEventCallFunc([handler](veng::Frame* frame) {
        lua_veng_studio_ActionTimeline_setFrameEventCallFunc_callback(*handler, frame);
    });
    return 0;
}
