// The remaining hand-written methods of the core classes: results pushed in
// forms of their own (two numbers, several results, objects Lua owns),
// second argument forms, and engine methods that take raw arrays or value
// vectors. lua_veng_add_manual installs each in its class; the additions
// that only call one engine function are generated from the classes'
// additions rows (lua_veng_core_method_templates.h).
#pragma once

struct lua_State;

int lua_veng_Node_getPosition(lua_State* L);
int lua_veng_Node_setContentSize(lua_State* L);
int lua_veng_Node_setAnchorPoint(lua_State* L);
int lua_veng_Node_setAdditionalTransform(lua_State* L);
int lua_veng_Node_setRotationQuat(lua_State* L);
int lua_veng_Sprite_initWithPolygon(lua_State* L);
int lua_veng_Sprite_setPolygonInfo(lua_State* L);
int lua_veng_Menu_alignItemsInRows(lua_State* L);
int lua_veng_Menu_alignItemsInColumns(lua_State* L);
int lua_veng_FileUtils_getStringFromFile_whole(lua_State* L);
int lua_veng_UserDefault_getInstance(lua_State* L);
int lua_veng_Texture2D_setTexParameters(lua_State* L);
int lua_veng_SpriteBatchNode_getDescendants(lua_State* L);
int lua_veng_TMXTiledMap_getPropertiesForGID(lua_State* L);
int lua_veng_OrbitCamera_sphericalRadius(lua_State* L);
int lua_veng_TMXLayer_getTileGIDAt(lua_State* L);
int lua_veng_TMXLayer_setTiles(lua_State* L);
int lua_veng_Camera_unproject(lua_State* L);
int lua_veng_Properties_createNonRefCounted(lua_State* L);
int lua_veng_AutoPolygon_generatePolygon(lua_State* L);
