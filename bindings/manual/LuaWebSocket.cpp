#include "bindings/manual/LuaWebSocket.h"

#include <algorithm>

#include "engine/base/ScriptEvents.h"
#include "engine/base/ScriptSupport.h"
#include "runtime/LuaRuntime.h"
#include "script/HandlerKinds.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "script/ScriptHandlerMgr.h"
#include "script/ScriptValue.h"

namespace {

LuaWebSocket* luaSocketOf(veng::network::WebSocket* socket) { return dynamic_cast<LuaWebSocket*>(socket); }

LuaStack* messageStack() {
    LuaEngine* engine = LuaEngine::existingInstance();
    return engine ? engine->luaStack() : nullptr;
}

// A message's string or table is garbage once its handler returns, unless
// the script kept it. The collector keeps pace with the number of
// allocations more than with their size, so a peer sending large messages
// would run the heap hundreds of megabytes ahead of it: each message pays the
// collector for the bytes it made, as it is delivered.
void payCollectorFor(LuaStack* stack, size_t bytes) {
    const size_t kilobytes = bytes >> 10;
    if (kilobytes > 0 && stack && stack->luaState())
        lua_gc(stack->luaState(), LUA_GCSTEP, static_cast<int>(std::min<size_t>(kilobytes, 1u << 20)));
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
    const int functionId = ScriptHandlerMgr::findEngineHandler(self, veng::HANDLER_WEBSOCKET_MESSAGE);
    if (functionId == 0) return;
    const size_t length = data.len > 0 ? static_cast<size_t>(data.len) : 0;
    if (data.isBinary) {
        // An empty message may come without bytes; it is still an empty table.
        static const unsigned char kNoBytes = 0;
        push_binary_message_to_lua(
            functionId, data.bytes ? reinterpret_cast<const unsigned char*>(data.bytes) : &kNoBytes, length);
        payCollectorFor(messageStack(), length * sizeof(lua_Number));  // a table slot per byte
        return;
    }
    LuaStack* stack = messageStack();
    if (!stack) return;
    stack->putBytes(data.bytes ? data.bytes : "", length);
    stack->callHandler(functionId, 1);
    payCollectorFor(stack, length);
}

int push_binary_message_to_lua(int functionId, const unsigned char* bytes, size_t length) {
    if (!bytes || functionId <= 0 || !veng::ScriptEngineManager::getInstance()->hasScriptEngine()) return 0;
    LuaEngine* engine = LuaEngine::existingInstance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    if (!stack || !stack->luaState()) return 0;
    ScriptValueArray values;
    values.reserve(length);
    for (size_t i = 0; i < length; ++i) values.push_back(ScriptValue::makeInt(bytes[i]));
    stack->putValueArray(values);
    return stack->callHandler(functionId, 1);
}
