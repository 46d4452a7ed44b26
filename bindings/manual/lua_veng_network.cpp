// The network module's entry: LuaSocket in package.preload, then
// "cc.WebSocket" and "cc.XMLHttpRequest" and the socket's handler methods.
// It runs no Lua code and opens no connection.
#include <tolua++.h>

#include "bindings/auto/network/additions.h"
#include "bindings/lua_module_entries.h"
#include "bindings/manual/lua_veng_network_LuaSocket.h"

int lua_veng_network_open(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        register_luasocket_preload(L);
        lua_veng_network_define_classes(L);
        lua_veng_network_add_manual(L);
    }
    lua_pop(L, 1);
    return 1;
}
