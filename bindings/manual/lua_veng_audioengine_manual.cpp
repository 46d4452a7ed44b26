// The hand-written part of the audio engine module: the name of
// ccexp.AudioProfile (its number fields are templates of
// lua_veng_audio_profile_fields.h) and ccexp.AudioEngine:setFinishCallback,
// which the module's description names.
#include <memory>
#include <string>

#include <tolua++.h>

#include "bindings/auto/audioengine/audio_engine.h"
#include "bindings/manual/lua_veng_audio_profile_fields.h"
#include "engine/audio/AudioEngine.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/conversions/ScalarConversions.h"

namespace audio_profile {

int getName(lua_State* L) {
    const AudioProfile* profile = profile_at(L);
    if (!profile) return 0;
    lua_pushlstring(L, profile->name.data(), profile->name.size());
    return 1;
}

// A value that is neither a string nor a number leaves the name as it was.
int setName(lua_State* L) {
    AudioProfile* profile = profile_to_set(L);
    const char* name = tolua_tostring(L, 2, nullptr);
    if (profile && name) profile->name = name;
    return 0;
}

}  // namespace audio_profile

namespace {

using veng::experimental::AudioEngine;

// Calls the handler with (id, path) once and releases its id. A callable
// that the engine drops uncalled releases the id as it is destroyed.
void callFinishHandler(LuaHandler& handler, int audioID, const std::string& path) {
    if (!handler.state()) return;  // an empty handler calls nothing
    // Taken out first: released as this call ends, whatever the function does.
    const LuaHandler once = std::move(handler);
    lua_State* L = once.state();
    lua_pushinteger(L, audioID);
    lua_pushstring(L, path.c_str());
    once.call(2);
}

}  // namespace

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

