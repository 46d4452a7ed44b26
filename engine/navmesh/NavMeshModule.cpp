/*
 * Fills one function table from the Recast module and hands it out.
 */
#include "engine/navmesh/NavMeshModule.h"

#include "engine/base/SharedLibrary.h"
#include "engine/navmesh/RecastModuleNames.h"

namespace veng::navmesh {

namespace {

RecastFunctions s_functions;

}  // namespace

bool loadRecastModule() {
    // Initialised once, so a failed load is not tried again.
    static const bool loaded =
        loadModuleFunctions(VENG_RECAST_MODULE, "veng_recast_module", kRecastFunctionsVersion, s_functions);
    return loaded;
}

const RecastFunctions& recast() { return s_functions; }

}  // namespace veng::navmesh
