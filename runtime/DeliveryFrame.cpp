#include "runtime/DeliveryFrame.h"

namespace {

// The message handler of every delivery, made once for each state and kept
// in a registry slot, so that reaching it costs one read. It looks the
// scripts' handler up when an error arrives, in the globals of the thread
// that runs the call, so a replacement counts from the next error on, and
// raw, as a "strict" module's __index must not run while the error unwinds.
// It hands the error on by a tail call, which leaves no frame of its own in
// the traceback the scripts' handler makes. Without one it reports the error.
const char kDeliveryMessageHandler[] =
    "local report, rawget, getfenv, type = ...\n"
    "return function(message)\n"
    "  local handler = rawget(getfenv(0), '__G__TRACKBACK__')\n"
    "  if type(handler) == 'function' then return handler(message) end\n"
    "  report(message)\n"
    "  return message\n"
    "end\n";

}  // namespace

DeliverySlots open_delivery_slots(lua_State* L, lua_CFunction reportUnhandled) {
    DeliverySlots& slots = LuaRuntime::of(L).link()->slots;
    if (slots.messageHandler != LUA_NOREF) return slots;
    lua_pushstring(L, "__G__TRACKBACK__");
    slots.tracebackName = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_loadbuffer(L, kDeliveryMessageHandler, sizeof kDeliveryMessageHandler - 1, "=delivery");
    lua_pushcfunction(L, reportUnhandled);
    for (const char* name : {"rawget", "getfenv", "type"}) lua_getglobal(L, name);
    lua_call(L, 4, 1);
    slots.messageHandler = luaL_ref(L, LUA_REGISTRYINDEX);
    return slots;
}
