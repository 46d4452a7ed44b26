// The hand-written methods of the extension module, which its entry adds
// right after the generated classes: Lua functions filed per control event,
// the Lua delegates and data source of scroll and table views, the table
// view's creator, the asset manager's delegate and its newer sibling's
// listener, and the particle pool of a 3D particle system.
#pragma once

struct lua_State;

// Adds every method to its registered class; a class that is not
// registered is skipped. Returns 0 and leaves the stack as found.
int lua_veng_extension_add_manual(lua_State* L);
int lua_veng_extension_Control_add_methods(lua_State* L);
int lua_veng_extension_ScrollView_add_methods(lua_State* L);
int lua_veng_extension_TableView_add_methods(lua_State* L);
