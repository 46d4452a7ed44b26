// The least each engine module entry does until its bindings land: run
// tolua++'s opener or check "_G", and leave the Lua stack as found. Each
// entry stays a separate function so that a module's real registration
// replaces just it: a module whose description lists its entry ("entry
// lua_veng_studio_open: ..." in its module.bind) gets it generated, and its
// least entry goes from here.
#include <tolua++.h>

#include "bindings/lua_module_entries.h"

namespace {

// A module entry whose registrations run only while "_G" is a table.
int openModuleIfGlobalsTable(lua_State* L, void (*registerModule)(lua_State*)) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1) && registerModule) registerModule(L);
    lua_pop(L, 1);
    return 1;
}

}  // namespace

// lua_veng_gl_define_classes: bindings/manual/lua_veng_GLNode.cpp

// lua_veng_utils_add_manual: bindings/manual/lua_veng_oneshot_callbacks.cpp

// lua_veng_math_add_manual: bindings/manual/lua_veng_math_globals.cpp

// lua_veng_experimental_define_classes: generated from bindings/auto/experimental;
// lua_veng_experimental_add_manual: bindings/manual/lua_veng_experimental_manual.cpp

// lua_veng_GLNode_add_methods: bindings/manual/lua_veng_GLNode.cpp

// lua_veng_physics_define_classes: generated from bindings/auto/physics;
// lua_veng_physics_add_manual: bindings/manual/lua_veng_physics_manual.cpp

// lua_veng_deprecated_define_classes, lua_veng_deprecated_add_manual:
// bindings/manual/lua_veng_deprecated_functions.cpp

// lua_veng_simpleaudio_open: generated from bindings/auto/simpleaudio/module.bind

// lua_veng_network_open: bindings/manual/lua_veng_network.cpp

// lua_veng_builder_open: generated from bindings/auto/builder/module.bind

// lua_veng_extension_open: generated from bindings/auto/extension/module.bind

// lua_veng_spine_open: generated from bindings/auto/spine/module.bind

// lua_veng_audioengine_open: generated from bindings/auto/audioengine/module.bind

// lua_veng_physics3d_open: generated from bindings/auto/physics3d/module.bind

// lua_veng_navmesh_open: generated from bindings/auto/navmesh/module.bind
