// The remaining hand-written methods of the core classes: results pushed in
// forms of their own (two numbers, several results, objects Lua owns, a
// constant), second argument forms, and engine methods that take raw
// arrays or value vectors. lua_veng_add_manual installs each in its class.
#pragma once

struct lua_State;

int lua_veng_Node_getPosition(lua_State* L);
int lua_veng_Node_setContentSize(lua_State* L);
int lua_veng_Node_setAnchorPoint(lua_State* L);
int lua_veng_Node_setAdditionalTransform(lua_State* L);
int lua_veng_Node_setRotationQuat(lua_State* L);
int lua_veng_Node_setPhysicsBody(lua_State* L);
int lua_veng_Node_removeFromPhysicsWorld(lua_State* L);
int lua_veng_Node_getPhysicsBody(lua_State* L);
int lua_veng_Scene_getPhysicsWorld(lua_State* L);
int lua_veng_Scene_createWithPhysics(lua_State* L);
int lua_veng_Scene_getPhysics3DWorld(lua_State* L);
int lua_veng_Scene_setPhysics3DDebugCamera(lua_State* L);
int lua_veng_Scene_setNavMeshDebugCamera(lua_State* L);
int lua_veng_Scene_setNavMesh(lua_State* L);
int lua_veng_Scene_getNavMesh(lua_State* L);
int lua_veng_Sprite_initWithPolygon(lua_State* L);
int lua_veng_Sprite_setPolygonInfo(lua_State* L);
int lua_veng_Menu_alignItemsInRows(lua_State* L);
int lua_veng_Menu_alignItemsInColumns(lua_State* L);
int lua_veng_FileUtils_getStringFromFile_whole(lua_State* L);
int lua_veng_UserDefault_getInstance(lua_State* L);
int lua_veng_Texture2D_setTexParameters(lua_State* L);
int lua_veng_SpriteBatchNode_getDescendants(lua_State* L);
int lua_veng_ActionCamera_reverse(lua_State* L);
int lua_veng_GridAction_reverse(lua_State* L);
int lua_veng_TMXTiledMap_getPropertiesForGID(lua_State* L);
int lua_veng_OrbitCamera_sphericalRadius(lua_State* L);
int lua_veng_TMXLayer_getTileGIDAt(lua_State* L);
int lua_veng_TMXLayer_setTiles(lua_State* L);
int lua_veng_Application_isIOS64bit(lua_State* L);
int lua_veng_Application_is64BitIOSDevice(lua_State* L);
int lua_veng_Camera_unproject(lua_State* L);
int lua_veng_Properties_createNonRefCounted(lua_State* L);
int lua_veng_AutoPolygon_generatePolygon(lua_State* L);
