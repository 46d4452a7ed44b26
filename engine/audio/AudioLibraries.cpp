/*
 * Fills one table with OpenAL's functions and one with libsndfile's, which the audio code reaches
 * through the two accessors; those check nothing, so loadAudioLibraries has to return true first.
 */
#include "engine/audio/AudioLibraries.h"

#include "engine/LibrarySonames.h"

namespace veng::audio {

namespace {

OpenAlFunctions s_openAl;
SndfileFunctions s_sndfile;

}  // namespace

bool loadAudioLibraries() {
    // The static initialiser runs once, so a failure is remembered rather than retried, and
    // libsndfile is not tried when OpenAL fails.
    static const bool loaded = loadLibraryFunctions(VENG_OPENAL_SONAME, s_openAl,
                                                    [](SharedLibrary& library, OpenAlFunctions& table) {
                                                        VENG_OPENAL_FUNCTIONS(VENG_RESOLVE_LIBRARY_FUNCTION)
                                                    }) &&
                               loadLibraryFunctions(VENG_SNDFILE_SONAME, s_sndfile,
                                                    [](SharedLibrary& library, SndfileFunctions& table) {
                                                        VENG_SNDFILE_FUNCTIONS(VENG_RESOLVE_LIBRARY_FUNCTION)
                                                    });
    return loaded;
}

const OpenAlFunctions& openAl() { return s_openAl; }

const SndfileFunctions& sndfile() { return s_sndfile; }

}  // namespace veng::audio
