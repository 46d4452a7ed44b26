// The ui module entry, which the launch runs after the studio module and
// before the extension module: the generated "ccui" classes, registered only
// while "_G" is a table.
#include <lua.hpp>

#include "bindings/lua_module_entries.h"

int lua_veng_ui_define_classes(lua_State* L);

int lua_veng_ui_open(lua_State* L) {
    lua_getglobal(L, "_G");
    const bool globalsTable = lua_istable(L, -1);
    lua_pop(L, 1);
    if (globalsTable) lua_veng_ui_define_classes(L);
    return 1;
}
