// The armature animation's callback setters, one template that the
// additions rows of ccs.ArmatureAnimation name with the engine setter and
// the delivery. The function is filed under a LuaArmatureWrapper with the
// armature kind; the callback holds the wrapper in a Vector, which keeps it
// (and with it the filed function) exactly as long as the animation keeps
// the callback, and the script host delivers the events.
#pragma once

#include <string>
#include <utility>

#include "bindings/manual/LuaArmatureWrapper.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/Bone.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"

namespace armature_callbacks {

using Wrappers = veng::Vector<LuaArmatureWrapper*>;

// Files `function` under a new wrapper with the armature kind and answers
// the wrapper (autoreleased). No function files nothing.
LuaArmatureWrapper* wrapper_for(lua_State* L, LuaHandler function);

// The events handed to the script host with the wrapper as their owner.
void deliver_movement(const Wrappers& wrappers, veng::Armature* armature, veng::MovementEventType type,
                      const std::string& movementId);
void deliver_frame(const Wrappers& wrappers, veng::Bone* bone, const std::string& frameEventName,
                   int originFrameIndex, int currentFrameIndex);

// animation:setXCallFunc(function): the callback that `setter` sets hands
// its arguments, after the wrapper of the function, to `deliver`. The count
// message is the older classes' "'setX' function of <class> has wrong ...",
// the form the rows give.
template <class Animation, auto setter, auto deliver>
int set_callback(lua_State* L, const binding::Binding& b) {
    return binding::method<Animation, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, Animation* self) {
            return c.list<LuaHandler>([&](LuaHandler& function) {
                Wrappers wrappers;
                wrappers.pushBack(wrapper_for(c.L, std::move(function)));
                (self->*setter)([wrappers](const auto&... arguments) { deliver(wrappers, arguments...); });
            });
        });
}

}  // namespace armature_callbacks
