// OpenAL Soft (playback) and libsndfile (decoding), opened when a script first
// plays a sound rather than at launch. The audio engines call both only
// through these tables, and only once loadAudioLibraries has succeeded
// (acquiring the device loads them).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include "engine/base/SharedLibrary.h"

namespace veng::audio {

// clang-format off
#define VENG_OPENAL_FUNCTIONS(X)                                                                \
    X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext)                 \
    X(alcMakeContextCurrent) X(alcIsExtensionPresent) X(alcGetProcAddress) X(alGetError)        \
    X(alIsExtensionPresent) X(alGenBuffers) X(alDeleteBuffers) X(alBufferData) X(alGenSources)  \
    X(alDeleteSources) X(alSourcei) X(alSourcef) X(alSource3f) X(alGetSourcei) X(alGetSourcef)  \
    X(alSourcePlay) X(alSourcePause) X(alSourceStop) X(alSourceQueueBuffers)                    \
    X(alSourceUnqueueBuffers)
// clang-format on

// clang-format off
#define VENG_SNDFILE_FUNCTIONS(X)                        \
    X(sf_open_virtual) X(sf_close) X(sf_readf_short) X(sf_seek)
// clang-format on

struct OpenAlFunctions {
    VENG_OPENAL_FUNCTIONS(VENG_LIBRARY_FUNCTION)
};

struct SndfileFunctions {
    VENG_SNDFILE_FUNCTIONS(VENG_LIBRARY_FUNCTION)
};

// Opens both libraries on the first call; false (with a log line) when either
// or one of the functions above is missing, on this call and every later one.
bool loadAudioLibraries();

// The tables loadAudioLibraries filled.
const OpenAlFunctions& openAl();
const SndfileFunctions& sndfile();

}  // namespace veng::audio
