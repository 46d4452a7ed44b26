#pragma once

struct lua_State;

// Registers "ccui.RichTextUI" and "ccui.RichItemText" in the namespace table ccui.
int lua_RichTextUI_define_classes(lua_State* L);
