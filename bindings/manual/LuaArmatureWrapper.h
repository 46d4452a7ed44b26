// One Lua callback of an armature as an engine object: the handler registry
// keeps the callback's function under the wrapper with the armature kind
// (35), so the function goes when the wrapper goes. The armature callbacks name
// their wrapper as the event's owner; an asynchronous armature load calls
// the wrapper's progress method.
#pragma once

#include "engine/base/Ref.h"

class LuaArmatureWrapper : public veng::Ref {
public:
    // A new wrapper, autoreleased.
    static LuaArmatureWrapper* create();

    ~LuaArmatureWrapper() override = default;
    // Hands the load's progress (0 to 1) to the wrapper's Lua function.
    virtual void reportLoadProgress(float progress);

    // Hands an armature event (`subKind`, its record) to the installed script
    // engine with the wrapper as its owner; the engine calls the handler filed
    // for the wrapper through that handler's own state.
    void deliver(int subKind, void* payload);

private:
    LuaArmatureWrapper() = default;
};
