#include "bindings/manual/LuaWebSocket.h"

#include "runtime/DeliveryFrame.h"
#include "runtime/LuaRuntime.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"
#include "script/ScriptValue.h"

namespace {

LuaWebSocket* luaSocketOf(veng::network::WebSocket* socket) { return dynamic_cast<LuaWebSocket*>(socket); }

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
    const size_t length = data.len > 0 ? static_cast<size_t>(data.len) : 0;
    if (data.isBinary) {
        // An empty message may come without bytes; it is still an empty table.
        static const unsigned char kNoBytes = 0;
        push_binary_message_to_lua(
            function->borrow(), data.bytes ? reinterpret_cast<const unsigned char*>(data.bytes) : &kNoBytes,
            length);
        return;
    }
    LuaDelivery delivery(function->borrow());
    if (!delivery) return;
    lua_pushlstring(delivery.state(), data.bytes ? data.bytes : "", length);
    delivery.call(1);
}

int push_binary_message_to_lua(const LuaHandlerRef& function, const unsigned char* bytes, size_t length) {
    if (!bytes) return 0;
    LuaDelivery delivery(function);
    if (!delivery) return 0;
    ScriptValueArray values;
    values.reserve(length);
    for (size_t i = 0; i < length; ++i) values.push_back(ScriptValue::makeInt(bytes[i]));
    push_script_value_array(delivery.state(), values);
    return delivery.call(1);
}
