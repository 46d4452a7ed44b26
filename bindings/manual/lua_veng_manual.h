// Where every hand-written core method reaches its class.
//
// lua_veng_add_manual runs once per state, after the core module and "gl"
// are registered: its rows, in order, raw-set fields into the class tables
// that the core registration made, and skip, silently, a class that this
// state does not register. Each row is one addition function named after its
// class; a row lists only the fields whose bindings exist, in the order its
// class receives them, and each hand-written binding still to come joins its
// row in its place.
#pragma once

#include <cstddef>

#include <lua.hpp>

namespace manual {

// One field an addition assigns.
struct Field {
    enum class Kind : unsigned char {
        Method,     // `function` under `name`
        Variable,   // getter `function` and setter `setter` (may be null) in ".get"/".set"
        Collector,  // `function` under ".collector", assigned after the other fields
    };
    Kind kind;
    const char* name;  // null ends a list
    lua_CFunction function;
    lua_CFunction setter;
};

// One row of lua_veng_add_manual.
struct Row {
    const char* luaClass;
    void (*add)(lua_State* L);
    const Field* fields;
};

// The rows in the order lua_veng_add_manual runs them; `count` receives
// their number.
const Row* rows(std::size_t* count);

// Assigns `fields` into the class table of `luaClass` when this state
// registers that class; the stack is left as found.
void add_fields(lua_State* L, const char* luaClass, const Field* fields);

}  // namespace manual

// The accessors of the "rect" and "filename" variables of "cc.PolygonInfo".
// A setter acts only with exactly the object and the new value on the stack.
int lua_veng_PolygonInfo_getRect(lua_State* L);
int lua_veng_PolygonInfo_setRect(lua_State* L);
int lua_veng_PolygonInfo_getFilename(lua_State* L);
int lua_veng_PolygonInfo_setFilename(lua_State* L);

// The collectors of the Lua-owned objects of the three classes: each destroys
// its object once; a userdata whose object is gone is ignored.
int lua_veng_AutoPolygon_collect(lua_State* L);
int lua_veng_PolygonInfo_collect(lua_State* L);
int lua_veng_Properties_collect(lua_State* L);

// The addition functions, in row order ("cc.PolygonInfo" runs twice).
void lua_veng_Node_add_methods(lua_State* L);
void lua_veng_Scene_add_methods(lua_State* L);
void lua_veng_Layer_add_methods(lua_State* L);
void lua_veng_MenuItem_add_methods(lua_State* L);
void lua_veng_MenuItemImage_add_methods(lua_State* L);
void lua_veng_MenuItemLabel_add_methods(lua_State* L);
void lua_veng_MenuItemFont_add_methods(lua_State* L);
void lua_veng_MenuItemSprite_add_methods(lua_State* L);
void lua_veng_MenuItemToggle_add_methods(lua_State* L);
void lua_veng_Menu_add_methods(lua_State* L);
void lua_veng_Scheduler_add_methods(lua_State* L);
void lua_veng_Sequence_add_methods(lua_State* L);
void lua_veng_CallFunc_add_methods(lua_State* L);
void lua_veng_Spawn_add_methods(lua_State* L);
void lua_veng_CardinalSplineBy_add_methods(lua_State* L);
void lua_veng_CatmullRomBy_add_methods(lua_State* L);
void lua_veng_CatmullRomTo_add_methods(lua_State* L);
void lua_veng_BezierBy_add_methods(lua_State* L);
void lua_veng_BezierTo_add_methods(lua_State* L);
void lua_veng_DrawNode_add_methods(lua_State* L);
void lua_veng_Sprite_add_methods(lua_State* L);
void lua_veng_LayerColor_add_methods(lua_State* L);
void lua_veng_LayerMultiplex_add_methods(lua_State* L);
void lua_veng_ParticleSystem_add_methods(lua_State* L);
void lua_veng_FileUtils_add_methods(lua_State* L);
void lua_veng_UserDefault_add_methods(lua_State* L);
void lua_veng_GLProgram_add_methods(lua_State* L);
void lua_veng_Texture2D_add_methods(lua_State* L);
void lua_veng_SpriteBatchNode_add_methods(lua_State* L);
void lua_veng_EventListenerKeyboard_add_methods(lua_State* L);
void lua_veng_EventListenerTouchOneByOne_add_methods(lua_State* L);
void lua_veng_EventListenerTouchAllAtOnce_add_methods(lua_State* L);
void lua_veng_EventListenerMouse_add_methods(lua_State* L);
void lua_veng_EventListenerCustom_add_methods(lua_State* L);
void lua_veng_EventListenerAcceleration_add_methods(lua_State* L);
void lua_veng_ActionCamera_add_methods(lua_State* L);
void lua_veng_GridAction_add_methods(lua_State* L);
void lua_veng_MotionStreak_add_methods(lua_State* L);
void lua_veng_AtlasNode_add_methods(lua_State* L);
void lua_veng_ParticleBatchNode_add_methods(lua_State* L);
void lua_veng_Label_add_methods(lua_State* L);
void lua_veng_TMXTiledMap_add_methods(lua_State* L);
void lua_veng_Console_add_methods(lua_State* L);
void lua_veng_GLProgramState_add_methods(lua_State* L);
void lua_veng_OrbitCamera_add_methods(lua_State* L);
void lua_veng_TMXLayer_add_methods(lua_State* L);
void lua_veng_Application_add_methods(lua_State* L);
void lua_veng_TextureCache_add_methods(lua_State* L);
void lua_veng_GLView_add_methods(lua_State* L);
void lua_veng_Camera_add_methods(lua_State* L);
void lua_veng_Properties_add_methods(lua_State* L);
void lua_veng_AutoPolygon_add_methods(lua_State* L);
void lua_veng_PolygonInfo_add_methods(lua_State* L);
