// The hand-written half of the widget module "ccui": the widgets' Lua event
// listeners, the layout parameter's margins, the edit box's script handler,
// and the focus listener's methods that the module entry adds to the core
// class "cc.EventListenerFocus".
#pragma once

struct lua_State;

// Sets the methods below into their registered class tables, replacing the
// generated namesakes; a class that is not registered is skipped. 0.
int lua_veng_ui_add_manual(lua_State* L);
int lua_veng_ui_Widget_add_methods(lua_State* L);
int lua_veng_ui_ListView_add_methods(lua_State* L);
int lua_veng_ui_LayoutParameter_add_methods(lua_State* L);
int lua_veng_ui_EditBox_add_methods(lua_State* L);

// "create", "registerScriptHandler" and "clone" of "cc.EventListenerFocus".
int lua_veng_ui_EventListenerFocus_add_methods(lua_State* L);
