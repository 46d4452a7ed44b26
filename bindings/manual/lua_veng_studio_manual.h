// The hand-written half of the studio module "ccs": the armature and
// timeline callbacks, the asynchronous armature load, the bone's
// ignore-movement-data flag and the timeline action cache's singleton.
#pragma once

struct lua_State;

int lua_veng_studio_ArmatureAnimation_setMovementEventCallFunc(lua_State* L);
int lua_veng_studio_ArmatureAnimation_setFrameEventCallFunc(lua_State* L);
int lua_veng_studio_ArmatureDataManager_addArmatureFileInfoAsync(lua_State* L);
int lua_veng_studio_Bone_setIgnoreMovementBoneData(lua_State* L);
int lua_veng_studio_Bone_getIgnoreMovementBoneData(lua_State* L);
int lua_veng_studio_ActionTimelineCache_getInstance(lua_State* L);
int lua_veng_studio_ActionTimeline_setFrameEventCallFunc(lua_State* L);

// Each adds its class's methods when the class is registered.
int lua_veng_studio_ArmatureAnimation_add_methods(lua_State* L);
int lua_veng_studio_ArmatureDataManager_add_methods(lua_State* L);
int lua_veng_studio_Bone_add_methods(lua_State* L);
int lua_veng_studio_ActionTimelineCache_add_methods(lua_State* L);
int lua_veng_studio_ActionTimeline_add_methods(lua_State* L);

// All of them, in that order. Returns 0.
int lua_veng_studio_add_manual(lua_State* L);
