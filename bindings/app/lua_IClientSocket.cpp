// The special rows of "IClientSocket"; the plain ones and the registration
// lua_IClientSocket_define_classes are generated from
// descriptions/IClientSocket.
#include "bindings/app/lua_IClientSocket.h"

#include "bindings/app/IClientSocket/IClientSocket.h"
#include "bindings/app/lua_CNetStream.h"
#include "bindings/app/lua_service_callback.h"
#include "net/CClientSocket.h"

#include <utility>

namespace binding {

void LuaOwnership<IClientSocket>::destroy(lua_State* L, IClientSocket* self) {
    // The stream is reached through the implementation, so it has to be forgotten before
    // self->destroy() runs. Without an implementation there is no stream to cut loose.
    if (CClientSocket* impl = self->implementation()) lua_CNetStream_forget(L, impl->messageStream());
    self->destroy();
}

}  // namespace binding

using binding::push_number;
using binding::ToluaArgs;
using client_binding::lua_callback;

ConnectionCallbacks lua_IClientSocket_callbacks(LuaHandler connected, LuaHandler timedOut, LuaHandler closed,
                                                LuaHandler message) {
    // The returned count is the number of values pushed for the handler, so 0 calls it without
    // arguments.
    const auto nothing = [](lua_State*) { return 0; };
    return {lua_callback<>(std::move(connected), nothing), lua_callback<>(std::move(timedOut), nothing),
            lua_callback<>(std::move(closed), nothing),
            lua_callback<CNetStream*>(std::move(message), [](lua_State* L, CNetStream* stream) {
                // Only the address is handed over: a light userdata has no metatable of its own
                // class and is not collected, so Lua gains no ownership of the stream.
                lua_pushlightuserdata(L, stream);
                return 1;
            })};
}

// Makes the type name known to tolua++ even if the class itself is not registered yet. tolua_open
// comes first because it creates the registry tables that tolua_usertype writes to; repeating
// either call is harmless.
void lua_IClientSocket_declare_stream_type(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "CNetStream");
}

// Self is argument 1, so the text is 2, the two numbers are 3 and 4, and the handlers are 5 to 8.
// The whole signature is tested before the first handler is taken.
int lua_IClientSocket_Connect(lua_State* L) {
    auto* self = ToluaArgs::method<IClientSocket>(L, "Connect")
                     .text()
                     .number()
                     .number()
                     .function()
                     .function()
                     .function()
                     .function()
                     .self<IClientSocket>();
    // Stored in argument order (a braced list is evaluated left to right).
    LuaHandler handlers[] = {binding::tolua_handler(L, 5), binding::tolua_handler(L, 6),
                             binding::tolua_handler(L, 7), binding::tolua_handler(L, 8)};
    // The order of the handlers gives them their roles: argument 5 is connected, 6 timed out, 7
    // closed and 8 message. Swapping two would still compile, as they share one type.
    const int result =
        self->Connect(binding::tolua_text(L, 2), binding::tolua_number<std::uint16_t>(L, 3),
                      binding::tolua_number<std::int32_t>(L, 4),
                      lua_IClientSocket_callbacks(std::move(handlers[0]), std::move(handlers[1]),
                                                  std::move(handlers[2]), std::move(handlers[3])));
    return push_number(L, result);
}

int lua_IClientSocket_SendStream(lua_State* L) {
    // Argument 2 is tested against the class name "CNetStream" before it is read as that C++ type.
    auto* self = ToluaArgs::method<IClientSocket>(L, "SendStream").object("CNetStream").self<IClientSocket>();
    return push_number(L, self->SendStream(binding::tolua_object<CNetStream>(L, 2)));
}
