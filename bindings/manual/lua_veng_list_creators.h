// The creators whose arguments are Lua lists or several forms: point lists of
// the spline actions, object lists of menus, toggles and layer multiplexers,
// and the argument forms of the menu items, labels and sprites (the Bezier
// actions', sequences' and spawns' are additions rows of their descriptions,
// lua_veng_list_creator_templates.h). lua_veng_add_manual installs each as
// "create" (and "createWithTTF") of its class.
#pragma once

struct lua_State;

int lua_veng_CatmullRomBy_create(lua_State* L);
int lua_veng_CatmullRomTo_create(lua_State* L);
int lua_veng_CardinalSplineBy_create(lua_State* L);
int lua_veng_MenuItemFont_create(lua_State* L);
int lua_veng_MenuItemImage_create(lua_State* L);
int lua_veng_MenuItemLabel_create(lua_State* L);
int lua_veng_MenuItemSprite_create(lua_State* L);
int lua_veng_MenuItemToggle_create(lua_State* L);
int lua_veng_Menu_create(lua_State* L);
int lua_veng_LayerMultiplex_create(lua_State* L);
// cc.Label:createWithTTF(ttfConfig, text [, hAlignment [, maxLineWidth]]).
int lua_veng_Label_createWithTTF_config(lua_State* L);
// cc.Label:createWithTTF(text, fontFile, fontSize [, dimensions [, hAlignment
// [, vAlignment]]]); any other call goes on to the configuration form.
int lua_veng_Label_createWithTTF(lua_State* L);
int lua_veng_Sprite_create(lua_State* L);
