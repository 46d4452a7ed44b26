// Bindings that hand a Lua function straight to an engine operation that
// calls back: an asynchronous texture load, a walk over a node's children,
// the debug console's commands (with its send and wait) and the "utils"
// table of "cc" (screen capture, children by name). One-shot callbacks
// release their function after their call; a console command's function is
// filed on the console and goes with it.
#pragma once

struct lua_State;

// cache:addImageAsync(path, function): function(texture or nil), once.
int lua_veng_TextureCache_addImageAsync(lua_State* L);
// node:enumerateChildren(name, function) -> node: function(child) for each
// direct child of that name until it answers true.
int lua_veng_Node_enumerateChildren(lua_State* L);
// console:addCommand({name = ..., help = ...}, function) -> console:
// function(descriptor, argument text) for each run of the command.
int lua_veng_Console_addCommand(lua_State* L);
// console:send(descriptor, text): every byte of the text.
int lua_veng_Console_send(lua_State* L);
// console:wait(seconds): sleeps the calling thread.
int lua_veng_Console_wait(lua_State* L);
