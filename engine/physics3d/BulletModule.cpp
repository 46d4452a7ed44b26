#include "engine/physics3d/BulletModule.h"

#include "engine/base/SharedLibrary.h"
#include "engine/physics3d/BulletModuleNames.h"

namespace veng::bullet {

namespace {

#define VENG_BULLET_MODULE_FUNCTIONS(X) X(veng_bullet_fill_functions)

struct ModuleEntry {
    VENG_BULLET_MODULE_FUNCTIONS(VENG_LIBRARY_FUNCTION)
};

Functions s_functions;

}  // namespace

bool load() {
    static const bool loaded = [] {
        ModuleEntry entry;
        // A bare file name: the dynamic linker finds the module through the
        // program's run path.
        if (!loadLibraryFunctions(VENG_BULLET_MODULE, entry, [](SharedLibrary& library, ModuleEntry& table) {
                VENG_BULLET_MODULE_FUNCTIONS(VENG_RESOLVE_LIBRARY_FUNCTION)
            }))
            return false;
        entry.veng_bullet_fill_functions(&s_functions);
        return true;
    }();
    return loaded;
}

const Functions& lib() { return s_functions; }

}  // namespace veng::bullet
