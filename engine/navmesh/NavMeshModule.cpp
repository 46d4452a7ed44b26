#include "engine/navmesh/NavMeshModule.h"

#include "engine/base/SharedLibrary.h"
#include "engine/navmesh/RecastModuleNames.h"

namespace veng::navmesh {

namespace {

RecastFunctions s_functions;

struct RecastModuleEntry {
    VENG_LIBRARY_FUNCTION(veng_recast_functions)
};

}  // namespace

bool loadRecastModule() {
    static const bool loaded = [] {
        RecastModuleEntry entry;
        if (!loadLibraryFunctions(VENG_RECAST_MODULE, entry,
                                  [](SharedLibrary& library, RecastModuleEntry& table) {
                                      VENG_RESOLVE_LIBRARY_FUNCTION(veng_recast_functions)
                                  }))
            return false;
        entry.veng_recast_functions(&s_functions);
        return true;
    }();
    return loaded;
}

const RecastFunctions& recast() { return s_functions; }

}  // namespace veng::navmesh
