// The engine module entries (lua_module_entries.h) in the order the scripts
// expect them opened. The program hands the first list to the script host,
// which runs it on every new state, and opens the second in the launch after
// installing the script engine.
#pragma once

#include <lua.hpp>

#include "bindings/lua_module_entries.h"

namespace bindings {

inline constexpr lua_CFunction kStateOpeners[] = {
    lua_veng_define_classes,
    lua_veng_gl_define_classes,
    lua_veng_add_manual,
    lua_veng_experimental_define_classes,
    lua_veng_experimental_add_manual,
    lua_veng_GLNode_add_methods,
    lua_veng_physics_define_classes,
    lua_veng_physics_add_manual,
    lua_veng_deprecated_define_classes,
    lua_veng_deprecated_add_manual,
    lua_veng_ScriptHandlerMgr_define_class,
};

inline constexpr lua_CFunction kLaunchOpeners[] = {
    lua_veng_simpleaudio_open, lua_veng_network_open,   lua_veng_builder_open, lua_veng_studio_open,
    lua_veng_ui_open,          lua_veng_extension_open, lua_veng_spine_open,   lua_veng_3d_open,
    lua_veng_audioengine_open, lua_veng_physics3d_open, lua_veng_navmesh_open,
};

}  // namespace bindings
