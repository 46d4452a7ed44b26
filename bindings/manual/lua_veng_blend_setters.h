// "setBlendFunc" of the eight classes with a blend function, taking two
// numbers (source and destination factor) besides the generated binding's
// {src, dst} table. lua_veng_add_manual installs each in place of the
// generated one, to which any other count goes on.
#pragma once

struct lua_State;

int lua_veng_AtlasNode_setBlendFunc_factors(lua_State* L);
int lua_veng_DrawNode_setBlendFunc_factors(lua_State* L);
int lua_veng_LayerColor_setBlendFunc_factors(lua_State* L);
int lua_veng_MotionStreak_setBlendFunc_factors(lua_State* L);
int lua_veng_ParticleBatchNode_setBlendFunc_factors(lua_State* L);
int lua_veng_ParticleSystem_setBlendFunc_factors(lua_State* L);
int lua_veng_Sprite_setBlendFunc_factors(lua_State* L);
int lua_veng_SpriteBatchNode_setBlendFunc_factors(lua_State* L);
