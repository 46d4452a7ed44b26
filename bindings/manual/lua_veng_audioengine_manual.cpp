// The hand-written part of the audio engine module: the three fields of
// ccexp.AudioProfile and ccexp.AudioEngine:setFinishCallback.
//
// Field accessors never raise: a getter without a profile pushes nil, a
// setter acts only when called with exactly the object and a value.
#include <memory>
#include <string>

#include <tolua++.h>

#include "engine/audio/AudioEngine.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ScalarConversions.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"

int lua_veng_audioengine_add_manual(lua_State* L);

namespace {

using veng::experimental::AudioEngine;
using veng::experimental::AudioProfile;

// The profile in argument 1; null for anything that is no live profile (the
// accessors can be called directly with any value).
AudioProfile* profileAt(lua_State* L) {
    return static_cast<AudioProfile*>(binding::self_pointer(L, "ccexp.AudioProfile"));
}

// The profile of a setter call with exactly (object, value), else null.
AudioProfile* profileToSet(lua_State* L) { return lua_gettop(L) == 2 ? profileAt(L) : nullptr; }

int getName(lua_State* L) {
    const AudioProfile* profile = profileAt(L);
    if (!profile) return 0;
    lua_pushlstring(L, profile->name.data(), profile->name.size());
    return 1;
}

// A value that is neither a string nor a number leaves the name as it was.
int setName(lua_State* L) {
    AudioProfile* profile = profileToSet(L);
    const char* name = tolua_tostring(L, 2, nullptr);
    if (profile && name) profile->name = name;
    return 0;
}

double as_read(double value) { return value; }

// A number field: the getter pushes it, the setter stores the number
// narrowed to the field's type (anything else reads as 0).
template <class V, V AudioProfile::*Member>
int getNumber(lua_State* L) {
    const AudioProfile* profile = profileAt(L);
    if (!profile) return 0;
    lua_pushnumber(L, static_cast<lua_Number>(profile->*Member));
    return 1;
}

template <class V, V AudioProfile::*Member, V (*Narrow)(double)>
int setNumber(lua_State* L) {
    if (AudioProfile* profile = profileToSet(L)) profile->*Member = Narrow(tolua_tonumber(L, 2, 0));
    return 0;
}

// Calls the handler with (id, path) once and releases its id. A callable
// that the engine drops uncalled releases the id as it is destroyed.
void callFinishHandler(LuaHandler& handler, int audioID, const std::string& path) {
    LuaStack* stack = LuaEngine::existingStack();
    if (!handler || !stack) return;  // an empty handler calls nothing
    // Taken out first: released as this call ends, whatever the function does.
    const LuaHandler once = std::move(handler);
    stack->putInt(audioID);
    stack->putText(path.c_str());
    once.call(2);
}

int lua_veng_audioengine_AudioEngine_setFinishCallback(lua_State* L) {
    static constexpr binding::Binding b{"ccexp.AudioEngine:setFinishCallback",
                                        "lua_veng_audioengine_AudioEngine_setFinishCallback",
                                        binding::Form::Static, true, 2};
    binding::check_count(L, b);
    std::int32_t audioID = 0;
    if (!read_int32_from_lua(L, 2, &audioID, b.luaName)) binding::raise_invalid_arguments(L, b);
    // No type test: a value that is not a function gives id 0, which calls
    // nothing.
    auto handler = std::make_shared<LuaHandler>(LuaHandler::store(L, 3));
    AudioEngine::setFinishCallback(
        audioID, [handler](int id, const std::string& path) { callFinishHandler(*handler, id, path); });
    return 0;
}

}  // namespace

int lua_veng_audioengine_add_manual(lua_State* L) {
    if (!L) return 0;
    lua_pushstring(L, "ccexp.AudioProfile");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        tolua_variable(L, "name", getName, setName);
        tolua_variable(L, "maxInstances", getNumber<unsigned, &AudioProfile::maxInstances>,
                       setNumber<unsigned, &AudioProfile::maxInstances, luaconv::to_uint32>);
        tolua_variable(L, "minDelay", getNumber<double, &AudioProfile::minDelay>,
                       setNumber<double, &AudioProfile::minDelay, as_read>);
    }
    lua_pop(L, 1);
    lua_pushstring(L, "ccexp.AudioEngine");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        tolua_function(L, "setFinishCallback", lua_veng_audioengine_AudioEngine_setFinishCallback);
    lua_pop(L, 1);
    return 1;
}
