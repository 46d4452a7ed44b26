#include "bindings/manual/LuaWebSocket.h"

#include <algorithm>

#include "runtime/LuaHandler.h"
#include "runtime/LuaRuntime.h"
#include "runtime/conversions/ValueConversions.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace {

LuaWebSocket* luaSocketOf(veng::network::WebSocket* socket) { return dynamic_cast<LuaWebSocket*>(socket); }

// A message's string or table is garbage once its handler returns, unless
// the script kept it. The collector keeps pace with the number of
// allocations more than with their size, so a peer sending large messages
// would run the heap hundreds of megabytes ahead of it: each message pays the
// collector of the state that received it for the bytes it made, as it is
// delivered.
void payCollectorFor(lua_State* L, size_t bytes) {
    const size_t kilobytes = bytes >> 10;
    if (kilobytes > 0 && L) lua_gc(L, LUA_GCSTEP, static_cast<int>(std::min<size_t>(kilobytes, 1u << 20)));
}

}  // namespace

LuaWebSocket::~LuaWebSocket() { LuaRuntime::dropObjectHandlers(this); }

void LuaWebSocket::notifyOpen(veng::network::WebSocket* socket) {
    if (LuaWebSocket* self = luaSocketOf(socket))
        ScriptHandlerMgr::notifyEngineHandler(self, veng::HANDLER_WEBSOCKET_OPEN);
}

void LuaWebSocket::notifyClose(veng::network::WebSocket* socket) {
    if (LuaWebSocket* self = luaSocketOf(socket))
        ScriptHandlerMgr::notifyEngineHandler(self, veng::HANDLER_WEBSOCKET_CLOSE);
}

void LuaWebSocket::notifyError(veng::network::WebSocket* socket,
                               veng::network::WebSocket::ErrorCode /*error*/) {
    if (LuaWebSocket* self = luaSocketOf(socket))
        ScriptHandlerMgr::notifyEngineHandler(self, veng::HANDLER_WEBSOCKET_ERROR);
}

void LuaWebSocket::notifyMessage(veng::network::WebSocket* socket,
                                 const veng::network::WebSocket::Data& data) {
    LuaWebSocket* self = luaSocketOf(socket);
    if (!self) return;
    const LuaHandler* function = ScriptHandlerMgr::filed(self, veng::HANDLER_WEBSOCKET_MESSAGE);
    if (!function) return;
    // The call may drop the handler: only a copy of it is used.
    const LuaHandlerRef handler = function->borrow();
    const size_t length = data.len > 0 ? static_cast<size_t>(data.len) : 0;
    if (data.isBinary) {
        // An empty message may come without bytes; it is still an empty table.
        static const unsigned char kNoBytes = 0;
        push_binary_message_to_lua(
            handler, data.bytes ? reinterpret_cast<const unsigned char*>(data.bytes) : &kNoBytes, length);
        payCollectorFor(handler.state(), length * sizeof(lua_Number));  // a table slot per byte
        return;
    }
    {
        LuaDelivery delivery(handler);
        if (!delivery) return;
        lua_pushlstring(delivery.state(), data.bytes ? data.bytes : "", length);
        delivery.call(1);
    }
    payCollectorFor(handler.state(), length);
}

int push_binary_message_to_lua(const LuaHandlerRef& function, const unsigned char* bytes, size_t length) {
    if (!bytes) return 0;
    LuaDelivery delivery(function);
    if (!delivery) return 0;
    push_byte_array_to_lua(delivery.state(), bytes, length);
    return delivery.call(1);
}
