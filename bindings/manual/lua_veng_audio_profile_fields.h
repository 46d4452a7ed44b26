// The C variables of ccexp.AudioProfile, which its description's variables
// table names. The accessors never raise: a getter without a profile pushes
// nothing, a setter acts only when called with exactly the object and a
// value.
#pragma once

#include <tolua++.h>

#include "engine/audio/AudioEngine.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/BindingFrame.h"
#include "runtime/HandWritten.h"

namespace audio_profile {

using veng::experimental::AudioProfile;

// The profile in argument 1; null for anything that is no live profile (the
// accessors can be called directly with any value).
inline AudioProfile* profile_at(lua_State* L) {
    return static_cast<AudioProfile*>(binding::self_pointer(L, "ccexp.AudioProfile"));
}

// The profile of a setter call with exactly (object, value), else null.
inline AudioProfile* profile_to_set(lua_State* L) { return lua_gettop(L) == 2 ? profile_at(L) : nullptr; }

// The number a setter stores: narrowed to the field's type, anything that is
// not a number reading as 0.
inline unsigned narrowed(double value, unsigned*) { return luaconv::to_uint32(value); }
inline double narrowed(double value, double*) { return value; }

template <auto member>
int number_getter(lua_State* L) {
    const AudioProfile* profile = profile_at(L);
    if (!profile) return 0;
    lua_pushnumber(L, static_cast<lua_Number>(profile->*member));
    return 1;
}

template <auto member>
int number_setter(lua_State* L) {
    using V = typename binding::DataMember<decltype(member)>::Value;
    if (AudioProfile* profile = profile_to_set(L))
        profile->*member = narrowed(tolua_tonumber(L, 2, 0), static_cast<V*>(nullptr));
    return 0;
}

}  // namespace audio_profile
