#pragma once

struct lua_State;

// Registers the Lua class "LabelContain" (class table ccui.LabelContain).
int lua_LinkLabelEx_define_classes(lua_State* L);
