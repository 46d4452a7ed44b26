// The ten Lua modules are LuaSocket's own sources, compiled to LuaJIT
// bytecode at build time (bindings/CMakeLists.txt); the native cores are the
// static libraries of the installed LuaSocket.
#include "bindings/manual/lua_veng_network_LuaSocket.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "luasocket/ltn12.h"
#include "luasocket/mime.h"
#include "luasocket/socket.h"
#include "luasocket/socket_ftp.h"
#include "luasocket/socket_headers.h"
#include "luasocket/socket_http.h"
#include "luasocket/socket_mbox.h"
#include "luasocket/socket_smtp.h"
#include "luasocket/socket_tp.h"
#include "luasocket/socket_url.h"

extern "C" int luaopen_socket_core(lua_State* L);
extern "C" int luaopen_mime_core(lua_State* L);

namespace {

struct CompiledModule {
    const char* name;
    const unsigned char* bytecode;
    size_t size;
};

#define LUASOCKET_MODULE(name, symbol) \
    { name, luaJIT_BC_##symbol, luaJIT_BC_##symbol##_SIZE }

// In the order they are stored.
const CompiledModule kModules[] = {
    LUASOCKET_MODULE("ltn12", ltn12),
    LUASOCKET_MODULE("mime", mime),
    LUASOCKET_MODULE("socket.ftp", socket_ftp),
    LUASOCKET_MODULE("socket.headers", socket_headers),
    LUASOCKET_MODULE("socket.http", socket_http),
    LUASOCKET_MODULE("socket.mbox", socket_mbox),
    LUASOCKET_MODULE("socket.smtp", socket_smtp),
    LUASOCKET_MODULE("socket.tp", socket_tp),
    LUASOCKET_MODULE("socket.url", socket_url),
    LUASOCKET_MODULE("socket", socket),
};

#undef LUASOCKET_MODULE

}  // namespace

void register_luasocket_preload(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, luaopen_mime_core);
    lua_setfield(L, -2, "mime.core");
    for (const CompiledModule& module : kModules) {
        // Bytecode built with this LuaJIT always loads; a failure would leave
        // the module to the ordinary searchers rather than store an error.
        if (luaL_loadbuffer(L, reinterpret_cast<const char*>(module.bytecode), module.size, module.name) !=
            0) {
            lua_pop(L, 1);
            continue;
        }
        lua_setfield(L, -2, module.name);
    }
    lua_pop(L, 2);
}
