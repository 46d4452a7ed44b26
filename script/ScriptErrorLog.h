#pragma once

struct lua_State;

// Writes the Lua error at `index` to the log as an error that no script
// handler received: without it nothing would ever show the error, and a start
// script failing on its first line would end silently. A script that does
// not compile is reported this way too: nothing else would ever show the
// compiler's message.
void logScriptError(lua_State* L, int index);
