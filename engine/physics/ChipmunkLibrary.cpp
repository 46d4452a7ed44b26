/*
 * Fills one table of Chipmunk's functions and hands it out through lib(), which loads nothing
 * itself.
 */
#include "engine/physics/ChipmunkLibrary.h"

#include "engine/LibrarySonames.h"

namespace veng::chipmunk {

namespace {

ChipmunkFunctions s_functions;

}  // namespace

bool loadChipmunk() {
    // The static's initialiser runs once, even with threads racing here, so a failure is kept and
    // not retried.
    static const bool loaded = loadLibraryFunctions(VENG_CHIPMUNK_SONAME, s_functions,
                                                    [](SharedLibrary& library, ChipmunkFunctions& table) {
                                                        VENG_CHIPMUNK_FUNCTIONS(VENG_RESOLVE_LIBRARY_FUNCTION)
                                                    });
    return loaded;
}

const ChipmunkFunctions& lib() { return s_functions; }

}  // namespace veng::chipmunk
