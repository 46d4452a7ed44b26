// The armature animation's callback setters, one template that the
// additions rows of ccs.ArmatureAnimation name with the engine setter and
// the delivery. The function is filed under a LuaArmatureWrapper with the
// armature kind; the callback holds the wrapper in a Vector, which keeps it
// (and with it the filed function) exactly as long as the animation keeps
// the callback, and the script host delivers the events.
#pragma once

#include <string>

#include "bindings/manual/LuaArmatureWrapper.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/Bone.h"
#include "runtime/HandWritten.h"

namespace armature_callbacks {

using Wrappers = veng::Vector<LuaArmatureWrapper*>;

// Files the function of `index` under a new wrapper with the armature kind
// and answers the wrapper (autoreleased). No function files nothing.
LuaArmatureWrapper* wrapper_for(lua_State* L, int index);

// The events handed to the script host with the wrapper as their owner.
void deliver_movement(const Wrappers& wrappers, veng::Armature* armature, veng::MovementEventType type,
                      const std::string& movementId);
void deliver_frame(const Wrappers& wrappers, veng::Bone* bone, const std::string& frameEventName,
                   int originFrameIndex, int currentFrameIndex);

// animation:setXCallFunc(function): the callback that `setter` sets hands
// its arguments, after the wrapper of the function, to `deliver`.
template <class Animation, auto setter, auto deliver>
int set_callback(lua_State* L, const binding::Binding& b) {
    auto* self = binding::checked_self<Animation>(L, b);
    binding::check_method_of_class_has_count(L, b);
    {
        Wrappers wrappers;
        wrappers.pushBack(wrapper_for(L, 2));
        (self->*setter)([wrappers](const auto&... arguments) { deliver(wrappers, arguments...); });
    }
    return 0;
}

}  // namespace armature_callbacks
