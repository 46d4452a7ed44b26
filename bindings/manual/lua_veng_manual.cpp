#include "bindings/manual/lua_veng_manual.h"

#include <string>

#include "bindings/auto/core/actions_composite.h"
#include "bindings/auto/core/actions_interval.h"
#include "bindings/auto/core/application.h"
#include "bindings/auto/core/draw_nodes.h"
#include "bindings/auto/core/event_listeners.h"
#include "bindings/auto/core/grid_actions.h"
#include "bindings/auto/core/layers.h"
#include "bindings/auto/core/node.h"
#include "bindings/auto/core/node_variants.h"
#include "bindings/auto/core/particle_systems.h"
#include "bindings/auto/core/properties.h"
#include "bindings/auto/core/shader_programs.h"
#include "bindings/auto/core/sprite.h"
#include "bindings/lua_module_entries.h"
#include "bindings/manual/lua_veng_core_methods.h"
#include "bindings/manual/lua_veng_draw_program_methods.h"
#include "bindings/manual/lua_veng_event_listeners.h"
#include "bindings/manual/lua_veng_layer_input.h"
#include "bindings/manual/lua_veng_list_creators.h"
#include "bindings/manual/lua_veng_oneshot_callbacks.h"
#include "bindings/manual/lua_veng_script_handlers.h"
#include "engine/2d/AutoPolygon.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/platform/Properties.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"

namespace {

using manual::Field;

constexpr Field method(const char* name, lua_CFunction function) {
    return Field{Field::Kind::Method, name, function, nullptr};
}

constexpr Field variable(const char* name, lua_CFunction getter, lua_CFunction setter) {
    return Field{Field::Kind::Variable, name, getter, setter};
}

constexpr Field collector(lua_CFunction function) {
    return Field{Field::Kind::Collector, ".collector", function, nullptr};
}

constexpr Field kEnd{};

// Stores `function` under `name` in the class table's accessor table `table`
// (".get" or ".set"), made when the class has none yet: tolua++'s variables.
void setAccessor(lua_State* L, const char* table, const char* name, lua_CFunction function) {
    lua_pushstring(L, table);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, table);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushstring(L, name);
    lua_pushcfunction(L, function);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Pushes the registry entry of the class; true when it is a class table.
bool pushClassTable(lua_State* L, const char* luaClass) {
    lua_pushstring(L, luaClass);
    lua_rawget(L, LUA_REGISTRYINDEX);
    return lua_istable(L, -1);
}

// The fields of each row, in the order the class receives them.
const Field kNodeFields[] = {
    method("registerScriptHandler", lua_veng_Node_registerScriptHandler),
    method("unregisterScriptHandler", lua_veng_Node_unregisterScriptHandler),
    method("scheduleUpdateWithPriorityLua", lua_veng_Node_scheduleUpdateWithPriorityLua),
    method("unscheduleUpdate", lua_veng_Node_unscheduleUpdate),
    method("getPosition", lua_veng_Node_getPosition),
    method("setContentSize", lua_veng_Node_setContentSize),
    method("setAnchorPoint", lua_veng_Node_setAnchorPoint),
    method("enumerateChildren", lua_veng_Node_enumerateChildren),
    method("setAdditionalTransform", lua_veng_Node_setAdditionalTransform),
    method("setRotationQuat", lua_veng_Node_setRotationQuat),
    method("setPhysicsBody", lua_veng_Node_setPhysicsBody),
    method("removeFromPhysicsWorld", lua_veng_Node_removeFromPhysicsWorld),
    method("getPhysicsBody", lua_veng_Node_getPhysicsBody),
    kEnd,
};

const Field kSceneFields[] = {
    method("getPhysicsWorld", lua_veng_Scene_getPhysicsWorld),
    method("createWithPhysics", lua_veng_Scene_createWithPhysics),
    method("getPhysics3DWorld", lua_veng_Scene_getPhysics3DWorld),
    method("setPhysics3DDebugCamera", lua_veng_Scene_setPhysics3DDebugCamera),
    method("setNavMeshDebugCamera", lua_veng_Scene_setNavMeshDebugCamera),
    method("setNavMesh", lua_veng_Scene_setNavMesh),
    method("getNavMesh", lua_veng_Scene_getNavMesh),
    kEnd,
};

const Field kLayerFields[] = {
    method("registerScriptTouchHandler", lua_veng_Layer_registerScriptTouchHandler),
    method("unregisterScriptTouchHandler", lua_veng_Layer_unregisterScriptTouchHandler),
    method("registerScriptKeypadHandler", lua_veng_Layer_registerScriptKeypadHandler),
    method("unregisterScriptKeypadHandler", lua_veng_Layer_unregisterScriptKeypadHandler),
    method("registerScriptAccelerateHandler", lua_veng_Layer_registerScriptAccelerateHandler),
    method("unregisterScriptAccelerateHandler", lua_veng_Layer_unregisterScriptAccelerateHandler),
    method("setTouchEnabled", lua_veng_Layer_setTouchEnabled),
    method("isTouchEnabled", lua_veng_Layer_isTouchEnabled),
    method("setTouchMode", lua_veng_Layer_setTouchMode),
    method("getTouchMode", lua_veng_Layer_getTouchMode),
    method("setSwallowsTouches", lua_veng_Layer_setSwallowsTouches),
    method("isSwallowsTouches", lua_veng_Layer_isSwallowsTouches),
    method("setKeyboardEnabled", lua_veng_Layer_setKeyboardEnabled),
    method("isKeyboardEnabled", lua_veng_Layer_isKeyboardEnabled),
    method("setAccelerometerEnabled", lua_veng_Layer_setAccelerometerEnabled),
    method("isAccelerometerEnabled", lua_veng_Layer_isAccelerometerEnabled),
    method("setAccelerometerInterval", lua_veng_Layer_setAccelerometerInterval),
    kEnd,
};

const Field kMenuItemFields[] = {
    method("registerScriptTapHandler", lua_veng_MenuItem_registerScriptTapHandler),
    method("unregisterScriptTapHandler", lua_veng_MenuItem_unregisterScriptTapHandler),
    kEnd,
};

const Field kMenuItemImageFields[] = {
    method("create", lua_veng_MenuItemImage_create),
    kEnd,
};

const Field kMenuItemLabelFields[] = {
    method("create", lua_veng_MenuItemLabel_create),
    kEnd,
};

const Field kMenuItemFontFields[] = {
    method("create", lua_veng_MenuItemFont_create),
    kEnd,
};

const Field kMenuItemSpriteFields[] = {
    method("create", lua_veng_MenuItemSprite_create),
    kEnd,
};

const Field kMenuItemToggleFields[] = {
    method("create", lua_veng_MenuItemToggle_create),
    kEnd,
};

const Field kMenuFields[] = {
    method("create", lua_veng_Menu_create),
    method("alignItemsInRows", lua_veng_Menu_alignItemsInRows),
    method("alignItemsInColumns", lua_veng_Menu_alignItemsInColumns),
    kEnd,
};

const Field kSchedulerFields[] = {
    method("scheduleScriptFunc", lua_veng_Scheduler_scheduleScriptFunc),
    method("unscheduleScriptEntry", lua_veng_Scheduler_unscheduleScriptEntry),
    kEnd,
};

const Field kSequenceFields[] = {
    method("create", lua_veng_Sequence_create),
    kEnd,
};

const Field kCallFuncFields[] = {
    method("create", lua_veng_CallFunc_create),
    kEnd,
};

const Field kSpawnFields[] = {
    method("create", lua_veng_Spawn_create),
    kEnd,
};

const Field kCardinalSplineByFields[] = {
    method("create", lua_veng_CardinalSplineBy_create),
    kEnd,
};

const Field kCatmullRomByFields[] = {
    method("create", lua_veng_CatmullRomBy_create),
    kEnd,
};

const Field kCatmullRomToFields[] = {
    method("create", lua_veng_CatmullRomTo_create),
    kEnd,
};

const Field kBezierByFields[] = {
    method("create", lua_veng_BezierBy_create),
    kEnd,
};

const Field kBezierToFields[] = {
    method("create", lua_veng_BezierTo_create),
    kEnd,
};

const Field kDrawNodeFields[] = {
    method("drawPolygon", lua_veng_DrawNode_drawPolygon),
    method("drawSolidPoly", lua_veng_DrawNode_drawSolidPoly),
    method("drawPoly", lua_veng_DrawNode_drawPoly),
    method("drawCardinalSpline", lua_veng_DrawNode_drawCardinalSpline),
    method("drawCatmullRom", lua_veng_DrawNode_drawCatmullRom),
    method("drawPoints", lua_veng_DrawNode_drawPoints),
    method("setBlendFunc", lua_veng_DrawNode_setBlendFunc_factors),
    kEnd,
};

const Field kSpriteFields[] = {
    method("setBlendFunc", lua_veng_Sprite_setBlendFunc_factors),
    method("initWithPolygon", lua_veng_Sprite_initWithPolygon),
    method("setPolygonInfo", lua_veng_Sprite_setPolygonInfo),
    method("create", lua_veng_Sprite_create),
    kEnd,
};

const Field kLayerColorFields[] = {
    method("setBlendFunc", lua_veng_LayerColor_setBlendFunc_factors),
    kEnd,
};

const Field kLayerMultiplexFields[] = {
    method("create", lua_veng_LayerMultiplex_create),
    kEnd,
};

const Field kParticleSystemFields[] = {
    method("setBlendFunc", lua_veng_ParticleSystem_setBlendFunc_factors),
    kEnd,
};

const Field kFileUtilsFields[] = {
    method("getStringFromFile", lua_veng_FileUtils_getStringFromFile_whole),
    kEnd,
};

const Field kUserDefaultFields[] = {
    method("getInstance", lua_veng_UserDefault_getInstance),
    kEnd,
};

const Field kGLProgramFields[] = {
    method("create", lua_veng_GLProgram_create),
    method("getProgram", lua_veng_GLProgram_getProgram),
    method("setUniformLocationF32", lua_veng_GLProgram_setUniformLocationF32),
    method("getUniform", lua_veng_GLProgram_getUniform),
    method("setUniformLocationWithMatrix2fv", lua_veng_GLProgram_setUniformLocationWithMatrix2fv),
    method("setUniformLocationWithMatrix3fv", lua_veng_GLProgram_setUniformLocationWithMatrix3fv),
    method("setUniformLocationWithMatrix4fv", lua_veng_GLProgram_setUniformLocationWithMatrix4fv),
    method("setUniformLocationWith2iv", lua_veng_GLProgram_setUniformLocationWith2iv),
    method("setUniformLocationWith3iv", lua_veng_GLProgram_setUniformLocationWith3iv),
    method("setUniformLocationWith4iv", lua_veng_GLProgram_setUniformLocationWith4iv),
    method("getVertexAttrib", lua_veng_GLProgram_getVertexAttrib),
    kEnd,
};

const Field kTexture2DFields[] = {
    method("setTexParameters", lua_veng_Texture2D_setTexParameters),
    kEnd,
};

const Field kSpriteBatchNodeFields[] = {
    method("getDescendants", lua_veng_SpriteBatchNode_getDescendants),
    method("setBlendFunc", lua_veng_SpriteBatchNode_setBlendFunc_factors),
    kEnd,
};

const Field kEventListenerKeyboardFields[] = {
    method("create", lua_veng_EventListenerKeyboard_create),
    method("registerScriptHandler", lua_veng_EventListenerKeyboard_registerScriptHandler),
    method("clone", lua_veng_EventListenerKeyboard_clone),
    kEnd,
};

const Field kEventListenerTouchOneByOneFields[] = {
    method("create", lua_veng_EventListenerTouchOneByOne_create),
    method("registerScriptHandler", lua_veng_EventListenerTouchOneByOne_registerScriptHandler),
    method("clone", lua_veng_EventListenerTouchOneByOne_clone),
    kEnd,
};

const Field kEventListenerTouchAllAtOnceFields[] = {
    method("create", lua_veng_EventListenerTouchAllAtOnce_create),
    method("registerScriptHandler", lua_veng_EventListenerTouchAllAtOnce_registerScriptHandler),
    method("clone", lua_veng_EventListenerTouchAllAtOnce_clone),
    kEnd,
};

const Field kEventListenerMouseFields[] = {
    method("create", lua_veng_EventListenerMouse_create),
    method("registerScriptHandler", lua_veng_EventListenerMouse_registerScriptHandler),
    method("clone", lua_veng_EventListenerMouse_clone),
    kEnd,
};

const Field kEventListenerCustomFields[] = {
    method("create", lua_veng_EventListenerCustom_create),
    kEnd,
};

const Field kEventListenerAccelerationFields[] = {
    method("create", lua_veng_EventListenerAcceleration_create),
    kEnd,
};

const Field kActionCameraFields[] = {
    method("reverse", lua_veng_ActionCamera_reverse),
    kEnd,
};

const Field kGridActionFields[] = {
    method("reverse", lua_veng_GridAction_reverse),
    kEnd,
};

const Field kMotionStreakFields[] = {
    method("setBlendFunc", lua_veng_MotionStreak_setBlendFunc_factors),
    kEnd,
};

const Field kAtlasNodeFields[] = {
    method("setBlendFunc", lua_veng_AtlasNode_setBlendFunc_factors),
    kEnd,
};

const Field kParticleBatchNodeFields[] = {
    method("setBlendFunc", lua_veng_ParticleBatchNode_setBlendFunc_factors),
    kEnd,
};

const Field kLabelFields[] = {
    // The text-and-font form replaces the configuration form, and hands it
    // every call that does not fit.
    method("createWithTTF", lua_veng_Label_createWithTTF_config),
    method("createWithTTF", lua_veng_Label_createWithTTF),
    kEnd,
};

const Field kTMXTiledMapFields[] = {
    method("getPropertiesForGID", lua_veng_TMXTiledMap_getPropertiesForGID),
    kEnd,
};

const Field kConsoleFields[] = {
    method("wait", lua_veng_Console_wait),
    method("send", lua_veng_Console_send),
    method("addCommand", lua_veng_Console_addCommand),
    kEnd,
};

const Field kGLProgramStateFields[] = {
    method("setVertexAttribPointer", lua_veng_GLProgramState_setVertexAttribPointer),
    kEnd,
};

const Field kOrbitCameraFields[] = {
    method("sphericalRadius", lua_veng_OrbitCamera_sphericalRadius),
    kEnd,
};

const Field kTMXLayerFields[] = {
    method("getTileGIDAt", lua_veng_TMXLayer_getTileGIDAt),
    method("setTiles", lua_veng_TMXLayer_setTiles),
    kEnd,
};

const Field kApplicationFields[] = {
    method("isIOS64bit", lua_veng_Application_isIOS64bit),
    method("is64BitIOSDevice", lua_veng_Application_is64BitIOSDevice),
    kEnd,
};

const Field kTextureCacheFields[] = {
    method("addImageAsync", lua_veng_TextureCache_addImageAsync),
    kEnd,
};

const Field kGLViewFields[] = {
    method("getAllTouches", lua_veng_GLView_getAllTouches),
    kEnd,
};

const Field kCameraFields[] = {
    method("unproject", lua_veng_Camera_unproject),
    kEnd,
};

const Field kPropertiesFields[] = {
    method("createNonRefCounted", lua_veng_Properties_createNonRefCounted),
    collector(lua_veng_Properties_collect),
    kEnd,
};

const Field kAutoPolygonFields[] = {
    method("generatePolygon", lua_veng_AutoPolygon_generatePolygon),
    collector(lua_veng_AutoPolygon_collect),
    kEnd,
};

const Field kPolygonInfoFields[] = {
    variable("rect", lua_veng_PolygonInfo_getRect, lua_veng_PolygonInfo_setRect),
    variable("filename", lua_veng_PolygonInfo_getFilename, lua_veng_PolygonInfo_setFilename),
    collector(lua_veng_PolygonInfo_collect),
    kEnd,
};

}  // namespace

namespace manual {

void add_fields(lua_State* L, const char* luaClass, const Field* fields) {
    if (!L || !luaClass || !fields) return;
    bool hasCollector = false;
    if (pushClassTable(L, luaClass)) {
        for (const Field* f = fields; f->name; ++f) {
            switch (f->kind) {
                case Field::Kind::Method:
                    lua_pushstring(L, f->name);
                    lua_pushcfunction(L, f->function);
                    lua_rawset(L, -3);
                    break;
                case Field::Kind::Variable:
                    setAccessor(L, ".get", f->name, f->function);
                    if (f->setter) setAccessor(L, ".set", f->name, f->setter);
                    break;
                case Field::Kind::Collector:
                    hasCollector = true;
                    break;
            }
        }
    }
    lua_pop(L, 1);
    if (!hasCollector) return;
    // The collector comes in a pass of its own, on the class table fetched
    // again, once the other fields are in place.
    if (pushClassTable(L, luaClass)) {
        for (const Field* f = fields; f->name; ++f) {
            if (f->kind != Field::Kind::Collector) continue;
            lua_pushstring(L, f->name);
            lua_pushcfunction(L, f->function);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}

}  // namespace manual

void lua_veng_Node_add_methods(lua_State* L) { manual::add_fields(L, "cc.Node", kNodeFields); }

void lua_veng_Scene_add_methods(lua_State* L) { manual::add_fields(L, "cc.Scene", kSceneFields); }

void lua_veng_Layer_add_methods(lua_State* L) { manual::add_fields(L, "cc.Layer", kLayerFields); }

void lua_veng_MenuItem_add_methods(lua_State* L) { manual::add_fields(L, "cc.MenuItem", kMenuItemFields); }

void lua_veng_MenuItemImage_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.MenuItemImage", kMenuItemImageFields);
}

void lua_veng_MenuItemLabel_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.MenuItemLabel", kMenuItemLabelFields);
}

void lua_veng_MenuItemFont_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.MenuItemFont", kMenuItemFontFields);
}

void lua_veng_MenuItemSprite_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.MenuItemSprite", kMenuItemSpriteFields);
}

void lua_veng_MenuItemToggle_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.MenuItemToggle", kMenuItemToggleFields);
}

void lua_veng_Menu_add_methods(lua_State* L) { manual::add_fields(L, "cc.Menu", kMenuFields); }

void lua_veng_Scheduler_add_methods(lua_State* L) { manual::add_fields(L, "cc.Scheduler", kSchedulerFields); }

void lua_veng_Sequence_add_methods(lua_State* L) { manual::add_fields(L, "cc.Sequence", kSequenceFields); }

void lua_veng_CallFunc_add_methods(lua_State* L) { manual::add_fields(L, "cc.CallFunc", kCallFuncFields); }

void lua_veng_Spawn_add_methods(lua_State* L) { manual::add_fields(L, "cc.Spawn", kSpawnFields); }

void lua_veng_CardinalSplineBy_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.CardinalSplineBy", kCardinalSplineByFields);
}

void lua_veng_CatmullRomBy_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.CatmullRomBy", kCatmullRomByFields);
}

void lua_veng_CatmullRomTo_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.CatmullRomTo", kCatmullRomToFields);
}

void lua_veng_BezierBy_add_methods(lua_State* L) { manual::add_fields(L, "cc.BezierBy", kBezierByFields); }

void lua_veng_BezierTo_add_methods(lua_State* L) { manual::add_fields(L, "cc.BezierTo", kBezierToFields); }

void lua_veng_DrawNode_add_methods(lua_State* L) { manual::add_fields(L, "cc.DrawNode", kDrawNodeFields); }

void lua_veng_Sprite_add_methods(lua_State* L) { manual::add_fields(L, "cc.Sprite", kSpriteFields); }

void lua_veng_LayerColor_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.LayerColor", kLayerColorFields);
}

void lua_veng_LayerMultiplex_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.LayerMultiplex", kLayerMultiplexFields);
}

void lua_veng_ParticleSystem_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.ParticleSystem", kParticleSystemFields);
}

void lua_veng_FileUtils_add_methods(lua_State* L) { manual::add_fields(L, "cc.FileUtils", kFileUtilsFields); }

void lua_veng_UserDefault_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.UserDefault", kUserDefaultFields);
}

void lua_veng_GLProgram_add_methods(lua_State* L) { manual::add_fields(L, "cc.GLProgram", kGLProgramFields); }

void lua_veng_Texture2D_add_methods(lua_State* L) { manual::add_fields(L, "cc.Texture2D", kTexture2DFields); }

void lua_veng_SpriteBatchNode_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.SpriteBatchNode", kSpriteBatchNodeFields);
}

void lua_veng_EventListenerKeyboard_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.EventListenerKeyboard", kEventListenerKeyboardFields);
}

void lua_veng_EventListenerTouchOneByOne_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.EventListenerTouchOneByOne", kEventListenerTouchOneByOneFields);
}

void lua_veng_EventListenerTouchAllAtOnce_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.EventListenerTouchAllAtOnce", kEventListenerTouchAllAtOnceFields);
}

void lua_veng_EventListenerMouse_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.EventListenerMouse", kEventListenerMouseFields);
}

void lua_veng_EventListenerCustom_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.EventListenerCustom", kEventListenerCustomFields);
}

void lua_veng_EventListenerAcceleration_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.EventListenerAcceleration", kEventListenerAccelerationFields);
}

void lua_veng_ActionCamera_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.ActionCamera", kActionCameraFields);
}

void lua_veng_GridAction_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.GridAction", kGridActionFields);
}

void lua_veng_MotionStreak_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.MotionStreak", kMotionStreakFields);
}

void lua_veng_AtlasNode_add_methods(lua_State* L) { manual::add_fields(L, "cc.AtlasNode", kAtlasNodeFields); }

void lua_veng_ParticleBatchNode_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.ParticleBatchNode", kParticleBatchNodeFields);
}

void lua_veng_Label_add_methods(lua_State* L) { manual::add_fields(L, "cc.Label", kLabelFields); }

void lua_veng_TMXTiledMap_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.TMXTiledMap", kTMXTiledMapFields);
}

void lua_veng_Console_add_methods(lua_State* L) { manual::add_fields(L, "cc.Console", kConsoleFields); }

void lua_veng_GLProgramState_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.GLProgramState", kGLProgramStateFields);
}

void lua_veng_OrbitCamera_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.OrbitCamera", kOrbitCameraFields);
}

void lua_veng_TMXLayer_add_methods(lua_State* L) { manual::add_fields(L, "cc.TMXLayer", kTMXLayerFields); }

void lua_veng_Application_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.Application", kApplicationFields);
}

void lua_veng_TextureCache_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.TextureCache", kTextureCacheFields);
}

void lua_veng_GLView_add_methods(lua_State* L) { manual::add_fields(L, "cc.GLView", kGLViewFields); }

void lua_veng_Camera_add_methods(lua_State* L) { manual::add_fields(L, "cc.Camera", kCameraFields); }

void lua_veng_Properties_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.Properties", kPropertiesFields);
}

void lua_veng_AutoPolygon_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.AutoPolygon", kAutoPolygonFields);
}

void lua_veng_PolygonInfo_add_methods(lua_State* L) {
    manual::add_fields(L, "cc.PolygonInfo", kPolygonInfoFields);
}

namespace {

constexpr manual::Row row(const char* luaClass, void (*add)(lua_State*), const Field* fields) {
    return manual::Row{luaClass, add, fields};
}

const manual::Row kRows[] = {
    row("cc.Node", lua_veng_Node_add_methods, kNodeFields),
    row("cc.Scene", lua_veng_Scene_add_methods, kSceneFields),
    row("cc.Layer", lua_veng_Layer_add_methods, kLayerFields),
    row("cc.MenuItem", lua_veng_MenuItem_add_methods, kMenuItemFields),
    row("cc.MenuItemImage", lua_veng_MenuItemImage_add_methods, kMenuItemImageFields),
    row("cc.MenuItemLabel", lua_veng_MenuItemLabel_add_methods, kMenuItemLabelFields),
    row("cc.MenuItemFont", lua_veng_MenuItemFont_add_methods, kMenuItemFontFields),
    row("cc.MenuItemSprite", lua_veng_MenuItemSprite_add_methods, kMenuItemSpriteFields),
    row("cc.MenuItemToggle", lua_veng_MenuItemToggle_add_methods, kMenuItemToggleFields),
    row("cc.Menu", lua_veng_Menu_add_methods, kMenuFields),
    row("cc.Scheduler", lua_veng_Scheduler_add_methods, kSchedulerFields),
    row("cc.Sequence", lua_veng_Sequence_add_methods, kSequenceFields),
    row("cc.CallFunc", lua_veng_CallFunc_add_methods, kCallFuncFields),
    row("cc.Spawn", lua_veng_Spawn_add_methods, kSpawnFields),
    row("cc.CardinalSplineBy", lua_veng_CardinalSplineBy_add_methods, kCardinalSplineByFields),
    row("cc.CatmullRomBy", lua_veng_CatmullRomBy_add_methods, kCatmullRomByFields),
    row("cc.CatmullRomTo", lua_veng_CatmullRomTo_add_methods, kCatmullRomToFields),
    row("cc.BezierBy", lua_veng_BezierBy_add_methods, kBezierByFields),
    row("cc.BezierTo", lua_veng_BezierTo_add_methods, kBezierToFields),
    row("cc.DrawNode", lua_veng_DrawNode_add_methods, kDrawNodeFields),
    row("cc.Sprite", lua_veng_Sprite_add_methods, kSpriteFields),
    row("cc.LayerColor", lua_veng_LayerColor_add_methods, kLayerColorFields),
    row("cc.LayerMultiplex", lua_veng_LayerMultiplex_add_methods, kLayerMultiplexFields),
    row("cc.ParticleSystem", lua_veng_ParticleSystem_add_methods, kParticleSystemFields),
    row("cc.FileUtils", lua_veng_FileUtils_add_methods, kFileUtilsFields),
    row("cc.UserDefault", lua_veng_UserDefault_add_methods, kUserDefaultFields),
    row("cc.GLProgram", lua_veng_GLProgram_add_methods, kGLProgramFields),
    row("cc.Texture2D", lua_veng_Texture2D_add_methods, kTexture2DFields),
    row("cc.SpriteBatchNode", lua_veng_SpriteBatchNode_add_methods, kSpriteBatchNodeFields),
    row("cc.EventListenerKeyboard", lua_veng_EventListenerKeyboard_add_methods, kEventListenerKeyboardFields),
    row("cc.EventListenerTouchOneByOne", lua_veng_EventListenerTouchOneByOne_add_methods,
        kEventListenerTouchOneByOneFields),
    row("cc.EventListenerTouchAllAtOnce", lua_veng_EventListenerTouchAllAtOnce_add_methods,
        kEventListenerTouchAllAtOnceFields),
    row("cc.EventListenerMouse", lua_veng_EventListenerMouse_add_methods, kEventListenerMouseFields),
    row("cc.EventListenerCustom", lua_veng_EventListenerCustom_add_methods, kEventListenerCustomFields),
    row("cc.EventListenerAcceleration", lua_veng_EventListenerAcceleration_add_methods,
        kEventListenerAccelerationFields),
    row("cc.ActionCamera", lua_veng_ActionCamera_add_methods, kActionCameraFields),
    row("cc.GridAction", lua_veng_GridAction_add_methods, kGridActionFields),
    row("cc.MotionStreak", lua_veng_MotionStreak_add_methods, kMotionStreakFields),
    row("cc.AtlasNode", lua_veng_AtlasNode_add_methods, kAtlasNodeFields),
    row("cc.ParticleBatchNode", lua_veng_ParticleBatchNode_add_methods, kParticleBatchNodeFields),
    row("cc.Label", lua_veng_Label_add_methods, kLabelFields),
    row("cc.TMXTiledMap", lua_veng_TMXTiledMap_add_methods, kTMXTiledMapFields),
    row("cc.Console", lua_veng_Console_add_methods, kConsoleFields),
    row("cc.GLProgramState", lua_veng_GLProgramState_add_methods, kGLProgramStateFields),
    row("cc.OrbitCamera", lua_veng_OrbitCamera_add_methods, kOrbitCameraFields),
    row("cc.TMXLayer", lua_veng_TMXLayer_add_methods, kTMXLayerFields),
    row("cc.Application", lua_veng_Application_add_methods, kApplicationFields),
    row("cc.TextureCache", lua_veng_TextureCache_add_methods, kTextureCacheFields),
    row("cc.GLView", lua_veng_GLView_add_methods, kGLViewFields),
    row("cc.Camera", lua_veng_Camera_add_methods, kCameraFields),
    row("cc.Properties", lua_veng_Properties_add_methods, kPropertiesFields),
    row("cc.AutoPolygon", lua_veng_AutoPolygon_add_methods, kAutoPolygonFields),
    row("cc.PolygonInfo", lua_veng_PolygonInfo_add_methods, kPolygonInfoFields),
    // Assigning a row again changes nothing; the class runs twice.
    row("cc.PolygonInfo", lua_veng_PolygonInfo_add_methods, kPolygonInfoFields),
};

}  // namespace

namespace manual {

const Row* rows(std::size_t* count) {
    if (count) *count = sizeof kRows / sizeof kRows[0];
    return kRows;
}

}  // namespace manual

int lua_veng_add_manual(lua_State* L) {
    if (!L) return 0;
    for (const manual::Row& r : kRows) r.add(L);
    return 0;
}

// ---- cc.PolygonInfo variables ----

namespace {

}  // namespace

int lua_veng_PolygonInfo_getRect(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.PolygonInfo.rect", "lua_veng_PolygonInfo_getRect", 1);
    push_rect_to_lua(L, binding::checked_self<veng::PolygonInfo>(L, b)->rect);
    return 1;
}

// Anything but a table leaves the rectangle as it is.
int lua_veng_PolygonInfo_setRect(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.PolygonInfo.rect", "lua_veng_PolygonInfo_setRect", 1);
    if (lua_gettop(L) != 2) return 0;
    veng::PolygonInfo* self = binding::checked_self<veng::PolygonInfo>(L, b);
    veng::Rect rect;
    if (read_rect_from_lua(L, 2, &rect, b.luaName)) self->rect = rect;
    return 0;
}

int lua_veng_PolygonInfo_getFilename(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.PolygonInfo.filename", "lua_veng_PolygonInfo_getFilename", 1);
    const std::string& filename = binding::checked_self<veng::PolygonInfo>(L, b)->filename;
    lua_pushlstring(L, filename.data(), filename.size());
    return 1;
}

// A number gives its text and nil the empty name; other values leave it.
int lua_veng_PolygonInfo_setFilename(lua_State* L) {
    static constexpr binding::Binding b =
        binding::hand_written("cc.PolygonInfo.filename", "lua_veng_PolygonInfo_setFilename", 1);
    if (lua_gettop(L) != 2) return 0;
    veng::PolygonInfo* self = binding::checked_self<veng::PolygonInfo>(L, b);
    std::string filename;
    if (read_string_from_lua(L, 2, &filename, b.luaName)) self->filename = filename;
    return 0;
}

// ---- collectors of Lua-owned objects ----

int lua_veng_AutoPolygon_collect(lua_State* L) { return binding::collect<veng::AutoPolygon>(L); }

int lua_veng_PolygonInfo_collect(lua_State* L) { return binding::collect<veng::PolygonInfo>(L); }

int lua_veng_Properties_collect(lua_State* L) { return binding::collect<veng::Properties>(L); }
