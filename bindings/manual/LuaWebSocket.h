// The native object behind the Lua class "cc.WebSocket": the engine's socket
// as its own delegate, turning open, message, close and error into calls of
// the Lua handlers filed for it in ScriptHandlerMgr under kinds
// HANDLER_WEBSOCKET_OPEN to HANDLER_WEBSOCKET_ERROR (16 to 19). Lua owns it:
// the class's collector deletes it, and the destructor drops its handlers.
#pragma once

#include <cstddef>

#include "engine/network/WebSocket.h"
#include "script/HandlerKinds.h"

class LuaHandlerRef;

class LuaWebSocket : public veng::network::WebSocket, public veng::network::WebSocket::Delegate {
public:
    ~LuaWebSocket() override;

    void notifyOpen(veng::network::WebSocket* socket) override;
    void notifyMessage(veng::network::WebSocket* socket, const veng::network::WebSocket::Data& data) override;
    void notifyClose(veng::network::WebSocket* socket) override;
    // Calls the error handler the way open and close call theirs (one
    // argument, ""); the close follows.
    void notifyError(veng::network::WebSocket* socket, veng::network::WebSocket::ErrorCode error) override;
};

// Calls the handler `function` through its own state with a binary message
// as a table of its bytes (integers 0 to 255 at 1 to n). Does nothing and
// answers 0 for null bytes, an empty handle, or one whose state has closed;
// otherwise answers the handler's result.
int push_binary_message_to_lua(const LuaHandlerRef& function, const unsigned char* bytes, size_t length);
