// The hand-written part of the audio engine module: the name of
// ccexp.AudioProfile (its number fields are templates of
// lua_veng_audio_profile_fields.h) and ccexp.AudioEngine:setFinishCallback,
// which the module's description names.
#include <cstdint>
#include <memory>
#include <string>

#include <tolua++.h>

#include "bindings/auto/audioengine/audio_engine.h"
#include "bindings/manual/lua_veng_audio_profile_fields.h"
#include "engine/audio/AudioEngine.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"

namespace audio_profile {

int getName(lua_State* L) {
    return binding::method<AudioProfile, binding::AccessorCall>(
        L, kAccessor, [](binding::AccessorCall& c, AudioProfile* self) {
            return c.list<binding::AnyArguments>([&](binding::AnyArguments) {
                lua_pushlstring(c.L, self->name.data(), self->name.size());
                return binding::Pushed{1};
            });
        });
}

// A value that is neither a string nor a number leaves the name as it was.
int setName(lua_State* L) {
    return binding::method<AudioProfile, binding::AccessorCall>(
        L, kAccessor, [](binding::AccessorCall& c, AudioProfile* self) {
            return c.list<binding::Loose<const char*>>([self](const char* name) {
                if (name) self->name = name;
            });
        });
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

// (audio id, handler): no type test for the handler, a value that is not a
// function gives none, which calls nothing.
int lua_veng_audioengine_AudioEngine_setFinishCallback(lua_State* L) {
    static constexpr binding::Binding b{"ccexp.AudioEngine:setFinishCallback",
                                        "lua_veng_audioengine_AudioEngine_setFinishCallback",
                                        binding::Form::Static, true, 2};
    return binding::call<binding::NoResultCall>(L, b, [](binding::NoResultCall& c) {
        return c.list<std::int32_t, LuaHandler>([](std::int32_t audioID, LuaHandler& function) {
            auto handler = std::make_shared<LuaHandler>(std::move(function));
            AudioEngine::setFinishCallback(audioID, [handler](int id, const std::string& path) {
                callFinishHandler(*handler, id, path);
            });
        });
    });
}
