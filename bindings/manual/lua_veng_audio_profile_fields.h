// The C variables of ccexp.AudioProfile, which its description's variables
// table names. The accessors never raise: a getter without a profile pushes
// nothing, a setter acts only when called with exactly the object and a
// value.
#pragma once

#include <tolua++.h>

#include "engine/audio/AudioEngine.h"
#include "runtime/HandWritten.h"

namespace audio_profile {

using veng::experimental::AudioProfile;

// An accessor's description: it raises nothing, so it names nothing.
inline constexpr binding::Binding kAccessor{"ccexp.AudioProfile", "", binding::Form::HandWritten, true, 1};

// The getter of a number field: the field, whatever follows the profile.
template <auto member>
int number_getter(lua_State* L) {
    return binding::method<AudioProfile, binding::AccessorCall>(
        L, kAccessor, [](binding::AccessorCall& c, AudioProfile* self) {
            return c.list<binding::AnyArguments>(
                [self](binding::AnyArguments) { return static_cast<lua_Number>(self->*member); });
        });
}

// The setter of a number field: the number narrowed to the field's type,
// anything that is not a number reading as 0.
template <auto member>
int number_setter(lua_State* L) {
    using V = typename binding::DataMember<decltype(member)>::Value;
    return binding::method<AudioProfile, binding::AccessorCall>(
        L, kAccessor, [](binding::AccessorCall& c, AudioProfile* self) {
            return c.list<binding::Loose<V>>([self](V value) { self->*member = value; });
        });
}

}  // namespace audio_profile
