// The ten Lua modules are LuaSocket's own sources, compiled to LuaJIT
// bytecode at build time (bindings/CMakeLists.txt); the native cores are the
// static libraries of the installed LuaSocket.
#include "bindings/manual/lua_veng_network_LuaSocket.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "bindings/manual/lua_veng_network_LuaSocket_nesting.h"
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

// LuaSocket's core, whose functions that run a script's Lua from C nest
// only while the stack holds a call's room, as the library's functions that
// run Lua from C do (lua_veng_network_LuaSocket_nesting.h).
int open_socket_core(lua_State* L) {
    const int results = luaopen_socket_core(L);
    if (results > 0) bound_luasocket_nesting(L);
    return results;
}

struct CompiledModule {
    const char* name;
    const unsigned char* bytecode;
    size_t size;
};

// A module's row: its name and its bytecode array, whose size the array
// carries.
template <size_t N>
constexpr CompiledModule compiled(const char* name, const unsigned char (&bytecode)[N]) {
    return CompiledModule{name, bytecode, N};
}

// In the order they are stored.
const CompiledModule kModules[] = {
    compiled("ltn12", luaJIT_BC_ltn12),
    compiled("mime", luaJIT_BC_mime),
    compiled("socket.ftp", luaJIT_BC_socket_ftp),
    compiled("socket.headers", luaJIT_BC_socket_headers),
    compiled("socket.http", luaJIT_BC_socket_http),
    compiled("socket.mbox", luaJIT_BC_socket_mbox),
    compiled("socket.smtp", luaJIT_BC_socket_smtp),
    compiled("socket.tp", luaJIT_BC_socket_tp),
    compiled("socket.url", luaJIT_BC_socket_url),
    compiled("socket", luaJIT_BC_socket),
};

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
    lua_pushcfunction(L, open_socket_core);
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
