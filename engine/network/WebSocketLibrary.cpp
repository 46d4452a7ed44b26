/*
 * Resolves the library's functions once into a single static table, which callers then read by
 * reference without a lock.
 */
#include "engine/network/WebSocketLibrary.h"

#include "engine/LibrarySonames.h"

namespace veng::network {

namespace {

WebSocketFunctions s_functions;

}  // namespace

bool loadWebSocketLibrary() {
    // The static's initializer runs once and threads arriving meanwhile wait for it, so none
    // returns from here with the table half filled.
    static const bool loaded = loadLibraryFunctions(
        VENG_WEBSOCKETS_SONAME, s_functions, [](SharedLibrary& library, WebSocketFunctions& table) {
            VENG_WEBSOCKET_FUNCTIONS(VENG_RESOLVE_LIBRARY_FUNCTION)
            VENG_WEBSOCKET_TLS_FUNCTIONS(VENG_RESOLVE_LIBRARY_FUNCTION)
        });
    return loaded;
}

const WebSocketFunctions& websockets() { return s_functions; }

}  // namespace veng::network
