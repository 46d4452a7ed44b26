#include "engine/physics3d/BulletModule.h"

#include "engine/base/SharedLibrary.h"
#include "engine/physics3d/BulletModuleNames.h"

namespace veng::bullet {

namespace {

Functions s_functions;

}  // namespace

bool load() {
    // A bare file name: the dynamic linker finds the module through the
    // program's run path.
    static const bool loaded =
        loadModuleFunctions(VENG_BULLET_MODULE, "veng_bullet_module", kFunctionsVersion, s_functions);
    return loaded;
}

const Functions& lib() { return s_functions; }

}  // namespace veng::bullet
