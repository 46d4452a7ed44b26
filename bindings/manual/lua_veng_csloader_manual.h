// cc.CSLoader's hand-written statics, added after its generated class.
#pragma once

struct lua_State;

// cc.CSLoader.createNode(file[, handler]) and cc.CSLoader.createTimeline(file).
int lua_veng_csloader_CSLoader_createNode(lua_State* L);
int lua_veng_csloader_CSLoader_createTimeline(lua_State* L);

// Adds both to cc.CSLoader when it is registered. Returns 0.
int lua_veng_csloader_add_manual(lua_State* L);
