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

// The binding::method calls below name only the C++ type, so these lines state which Lua class
// each of those types stands for.
BINDING_LUA_CLASS(veng::ArmatureAnimation, "ccs.ArmatureAnimation", true);
BINDING_LUA_CLASS(veng::ArmatureDataManager, "ccs.ArmatureDataManager", true);
BINDING_LUA_CLASS(veng::Bone, "ccs.Bone", true);
BINDING_LUA_CLASS(veng::ActionTimeline, "ccs.ActionTimeline", true);

namespace armature_callbacks {

// An empty function still yields a wrapper, only with nothing filed under it, so a caller passes
// the result on without a case of its own for that.
LuaArmatureWrapper* wrapper_for(lua_State* L, LuaHandler function) {
    LuaArmatureWrapper* wrapper = LuaArmatureWrapper::create();
    // The handler is filed in the manager of the calling state, with the wrapper as its key. Each
    // call makes its own wrapper, so two loads running at once do not replace each other's
    // function. The function is tested before the move, which hands its ownership to the manager.
    if (function) ScriptHandlerMgr::of(L).setHandler(wrapper, std::move(function), veng::HANDLER_ARMATURE);
    return wrapper;
}

// Turns the engine's movement callback into one event on the wrapper held at index 0, and does
// nothing when there is none.
void deliver_movement(const Wrappers& wrappers, veng::Armature* armature, veng::MovementEventType type,
                      const std::string& movementId) {
    LuaArmatureWrapper* wrapper = wrappers.at(0);
    if (!wrapper) return;
    // The record lives on this stack frame and is passed by address, so it must not be kept after
    // deliver returns. The enum travels as a plain int.
    veng::ArmatureMovementData movement{armature, static_cast<int>(type), movementId};
    wrapper->deliver(veng::ARMATURE_EVENT_MOVEMENT, &movement);
}

// Takes the same path as deliver_movement for a bone's frame event. The event constant and the
// record type belong together: frame data goes with ARMATURE_EVENT_FRAME and movement data with
// ARMATURE_EVENT_MOVEMENT.
void deliver_frame(const Wrappers& wrappers, veng::Bone* bone, const std::string& frameEventName,
                   int originFrameIndex, int currentFrameIndex) {
    LuaArmatureWrapper* wrapper = wrappers.at(0);
    if (!wrapper) return;
    veng::ArmatureFrameData frame{bone, frameEventName, originFrameIndex, currentFrameIndex};
    wrapper->deliver(veng::ARMATURE_EVENT_FRAME, &frame);
}

}  // namespace armature_callbacks

// The frame under its own class to the timeline's function.
static void lua_veng_studio_ActionTimeline_setFrameEventCallFunc_callback(const LuaHandler& handler,
                                                                          veng::Frame* frame) {
    // The engine's callback brings no Lua state, so the handler supplies it. Without a state or a
    // frame the call ends before anything is pushed.
    lua_State* L = handler.state();
    if (!frame || !L) return;
    push_object_to_lua(L, "ccs.Frame", frame);
    // The count must match what was pushed above, here the frame alone.
    handler.call(1);
}

using binding::Binding;
using binding::Form;

// (config file, handler) or (image, plist, config file, handler): the paths
// are texts (a number reads as its text); nothing else reaches the engine.
int lua_veng_studio_ArmatureDataManager_addArmatureFileInfoAsync(lua_State* L) {
    static constexpr Binding b{"ccs.ArmatureDataManager:addArmatureFileInfoAsync",
                               "lua_veng_studio_ArmatureDataManager_addArmatureFileInfoAsync",
                               Form::MethodOfClassHas, true, 2};
    // The engine takes the target object and the method to call on it separately, and the cast
    // gives the method the engine's pointer type. It may only be invoked on a LuaArmatureWrapper,
    // so the target passed beside it has to come from wrapper_for.
    const auto progress = static_cast<veng::ProgressMethod>(&LuaArmatureWrapper::reportLoadProgress);
    return binding::method<veng::ArmatureDataManager, binding::NoResultCall>(
        L, b, [&](binding::NoResultCall& c, veng::ArmatureDataManager* self) {
            // The two forms are tried in order, and the second is looked at only when the first
            // does not match: ("a.json", f) is taken here, while ("a.png", "a.plist", "a.json", f)
            // falls through to the second.
            return c.list<std::string, LuaHandler>([&](const std::string& config, LuaHandler& function) {
                self->addArmatureFileInfoAsync(
                    config, armature_callbacks::wrapper_for(c.L, std::move(function)), progress);
            }) || c.list<std::string, std::string, std::string, LuaHandler>([&](const std::string& image,
                                                                                const std::string& plist,
                                                                                const std::string& config,
                                                                                LuaHandler& function) {
                // The target and method are the same pair as in the short form; only the image and
                // plist come in front of the config.
                self->addArmatureFileInfoAsync(image, plist, config,
                                               armature_callbacks::wrapper_for(c.L, std::move(function)),
                                               progress);
            });
        });
}

// Anything but nil and false is true.
int lua_veng_studio_Bone_setIgnoreMovementBoneData(lua_State* L) {
    static constexpr Binding b{"ccs.Bone:setIgnoreMovementBoneData",
                               "lua_veng_studio_Bone_setIgnoreMovementBoneData",
                               Form::MethodOfClassHas,
                               true,
                               1,
                               "Bone "};
    return binding::method<veng::Bone, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, veng::Bone* self) {
            // The number 0 and an empty string therefore switch the flag on, as they count as true
            // in Lua.
            return c.list<binding::Loose<bool>>(
                [self](bool ignore) { self->setIgnoreMovementBoneData(ignore); });
        });
}

// The bool returned by the lambda becomes the Lua result, so this uses the default call type and
// not the setter's NoResultCall.
int lua_veng_studio_Bone_getIgnoreMovementBoneData(lua_State* L) {
    static constexpr Binding b{"ccs.Bone:getIgnoreMovementBoneData",
                               "lua_veng_studio_Bone_getIgnoreMovementBoneData",
                               Form::MethodOfClassHas,
                               true,
                               0,
                               "Bone "};
    return binding::method<veng::Bone>(L, b, [](binding::Call& c, veng::Bone* self) {
        return c.list<>([self] { return self->getIgnoreMovementBoneData(); });
    });
}

// A static method has no self to check, hence binding::call in place of binding::method.
int lua_veng_studio_ActionTimelineCache_getInstance(lua_State* L) {
    static constexpr Binding b{"ccs.ActionTimelineCache:getInstance",
                               "lua_veng_studio_ActionTimelineCache_getInstance", Form::Static, true, 0};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<>([&] {
            // The class name is written out because this type has no BINDING_LUA_CLASS line above.
            // Pushed{1} then reports that the one result is already on the stack.
            tolua_pushusertype(c.L, veng::ActionTimelineCache::getInstance(), "ccs.ActionTimelineCache");
            return binding::Pushed{1};
        });
    });
}

// Shared by the callback's copies; the last copy to go (the callback
// replaced, or the timeline gone) releases the function.
int lua_veng_studio_ActionTimeline_setFrameEventCallFunc(lua_State* L) {
    static constexpr Binding b{"ccs.ActionTimeline:setFrameEventCallFunc",
                               "lua_veng_studio_ActionTimeline_setFrameEventCallFunc", Form::MethodOfClassHas,
                               true, 1};
    return binding::method<veng::ActionTimeline, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, veng::ActionTimeline* self) {
            return c.list<LuaHandler>([self](LuaHandler& function) {
                // std::function copies its callable, so the function moves into a shared_ptr and
                // each copy of the callback refers to the same one.
                auto handler = std::make_shared<LuaHandler>(std::move(function));
                // The handler is captured by value because the timeline calls this long after the
                // binding has returned; a reference to the local would dangle.
                self->setFrameEventCallFunc([handler](veng::Frame* frame) {
                    lua_veng_studio_ActionTimeline_setFrameEventCallFunc_callback(*handler, frame);
                });
            });
        });
}
