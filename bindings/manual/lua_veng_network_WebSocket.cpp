// "cc.WebSocket": three creators on the class table, the ready state, close
// and send on a socket, and the handler methods. Every function tests all its
// arguments with tolua++ first (a nil self passes and then does nothing) and
// raises the runtime's ToluaArgumentError message when one fails.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <tolua++.h>

#include "bindings/auto/network/additions.h"
#include "bindings/auto/network/websocket.h"
#include "bindings/manual/LuaWebSocket.h"
#include "engine/deprecated/Array.h"
#include "engine/deprecated/String.h"
#include "runtime/LuaHandler.h"
#include "runtime/ToluaStyle.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

using binding::ToluaArgs;

namespace {

constexpr const char* kLuaClass = "cc.WebSocket";

// The handler types a socket reports: 0 open, 1 message, 2 close, 3 error.
constexpr int kLastHandlerType = veng::HANDLER_WEBSOCKET_ERROR - veng::HANDLER_WEBSOCKET_OPEN;

// Makes the socket, starts it and hands it to Lua's collector. A null url or
// protocol (nil passes the string test) gives a socket that reports the
// error; init's result is not looked at. Without the memory for a socket the
// creator answers nil.
int pushNewSocket(lua_State* L, const char* url, const std::vector<std::string>* protocols,
                  bool usable = true) {
    LuaWebSocket* socket = nullptr;
    try {
        socket = new LuaWebSocket();
    } catch (const std::bad_alloc&) {
        lua_pushnil(L);
        return 1;
    }
    socket->init(*socket, usable && url ? url : "", usable ? protocols : nullptr);
    return binding::push_collected_tolua_object(L, socket);
}

}  // namespace

int lua_veng_network_WebSocket_create(lua_State* L) {
    ToluaArgs::static_call(L, kLuaClass, "create").text().check();
    return pushNewSocket(L, binding::tolua_text(L, 2), nullptr);
}

int lua_veng_network_WebSocket_createByAProtocol(lua_State* L) {
    ToluaArgs::static_call(L, kLuaClass, "createByAProtocol").text().text().check();
    const char* protocol = binding::tolua_text(L, 3);
    const std::vector<std::string> protocols{protocol ? protocol : ""};
    return pushNewSocket(L, binding::tolua_text(L, 2), &protocols, protocol != nullptr);
}

// The array's texts from its first element up to the first empty slot;
// elements that are not string objects are skipped.
int lua_veng_network_WebSocket_createByProtocolArray(lua_State* L) {
    ToluaArgs::static_call(L, kLuaClass, "createByProtocolArray").text().object("CCArray").check();
    std::vector<std::string> protocols;
    if (auto* array = binding::tolua_object<veng::__Array>(L, 3)) {
        for (ssize_t i = 0; i < array->count(); ++i) {
            veng::Ref* element = array->getObjectAtIndex(i);
            if (!element) break;
            if (auto* text = dynamic_cast<veng::__String*>(element)) protocols.push_back(text->_string);
        }
    }
    return pushNewSocket(L, binding::tolua_text(L, 2), &protocols);
}

int lua_veng_network_WebSocket_getReadyState(lua_State* L) {
    const auto* socket = ToluaArgs::method<LuaWebSocket>(L, "getReadyState").self_or_null<LuaWebSocket>();
    return binding::push_number(L, socket ? static_cast<int>(socket->getReadyState()) : -1);
}

int lua_veng_network_WebSocket_close(lua_State* L) {
    if (auto* socket = ToluaArgs::method<LuaWebSocket>(L, "close").self_or_null<LuaWebSocket>())
        socket->close();
    return 0;
}

// A string without a zero byte goes as text ("" too); any other goes whole
// as one binary message.
int lua_veng_network_WebSocket_sendString(lua_State* L) {
    auto* socket = ToluaArgs::method<LuaWebSocket>(L, "sendString").text().self_or_null<LuaWebSocket>();
    if (!socket || lua_isnil(L, 2)) return 0;
    // The Lua string (text() let only a string or a number through) is read
    // in place: the queued message is the one copy of a bulk send.
    size_t length = 0;
    const char* data = lua_tolstring(L, 2, &length);
    if (!std::memchr(data, '\0', length))
        socket->send(std::string(data, length));
    else
        socket->send(reinterpret_cast<const unsigned char*>(data), static_cast<unsigned int>(length));
    return 0;
}

namespace {

// The type, truncated toward zero, names the kind (type + 16); a type no
// socket reports files nothing, so no function id is kept for it.
int handlerKind(std::int32_t type) {
    if (type < 0 || type > kLastHandlerType) return -1;
    return veng::HANDLER_WEBSOCKET_OPEN + type;
}

}  // namespace

int lua_veng_network_WebSocket_registerScriptHandler(lua_State* L) {
    auto* socket = ToluaArgs::method<LuaWebSocket>(L, "registerScriptHandler")
                       .function()
                       .number()
                       .self_or_null<LuaWebSocket>();
    const int kind = handlerKind(binding::tolua_number<std::int32_t>(L, 3));
    if (!socket || kind < 0) return 0;
    ScriptHandlerMgr::of(L).setHandler(socket, binding::tolua_handler(L, 2), kind);
    return 0;
}

int lua_veng_network_WebSocket_unregisterScriptHandler(lua_State* L) {
    auto* socket =
        ToluaArgs::method<LuaWebSocket>(L, "unregisterScriptHandler").number().self_or_null<LuaWebSocket>();
    const int kind = handlerKind(binding::tolua_number<std::int32_t>(L, 2));
    if (socket && kind >= 0) ScriptHandlerMgr::of(L).dropHandler(socket, kind);
    return 0;
}
