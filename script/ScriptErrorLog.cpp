/*
 * Logs a Lua error under one of two messages: with its text when it is a string or number,
 * otherwise with its type name.
 */
#include "script/ScriptErrorLog.h"

#include <lua.hpp>

#include "engine/base/Log.h"
#include "runtime/Messages.h"

void logScriptError(lua_State* L, int index) {
    using binding::Message;
    using binding::message_format;
    if (const char* text = lua_tostring(L, index))
        veng::log(message_format(Message::UnhandledError), text);
    else
        veng::log(message_format(Message::UnhandledErrorValue), luaL_typename(L, index));
}
