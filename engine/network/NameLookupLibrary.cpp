/*
 * Opens the resolver library, fills one table shared by the process and starts the library through
 * it.
 */
#include "engine/network/NameLookupLibrary.h"

#include "engine/LibrarySonames.h"
#include "engine/base/Log.h"

namespace veng::network {

namespace {

NameLookupFunctions s_nameLookupFunctions;

}  // namespace

bool loadNameLookupLibrary() {
    // A local static is initialized once even when threads race, and the others wait; a failure is
    // kept too, so no later call retries.
    static const bool loaded = [] {
        if (!loadLibraryFunctions(VENG_CARES_SONAME, s_nameLookupFunctions,
                                  [](SharedLibrary& library, NameLookupFunctions& table) {
                                      VENG_NAME_LOOKUP_FUNCTIONS(VENG_RESOLVE_LIBRARY_FUNCTION)
                                  }))
            return false;
        // Called through the table, so it must follow the load.
        const int started = s_nameLookupFunctions.ares_library_init(ARES_LIB_INIT_ALL);
        if (started != ARES_SUCCESS) log("library not started: %s (%d)", VENG_CARES_SONAME, started);
        return started == ARES_SUCCESS;
    }();
    return loaded;
}

const NameLookupFunctions& nameLookups() { return s_nameLookupFunctions; }

}  // namespace veng::network
