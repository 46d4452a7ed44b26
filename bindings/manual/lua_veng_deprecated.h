// The compatibility layer for older scripts: the global value classes
// "CCPoint", "CCRect" and "CCSize", the object classes "CCArray" and
// "CCString", the former labels "cc.LabelBMFont" and "cc.LabelTTF", the
// matrix-stack globals of the former math library ("kmGLPushMatrix",
// "kmGLTranslatef", "kmGLPopMatrix", "kmGLLoadMatrix") and a tolua.cast that
// accepts the old "CC"-prefixed and bare class names. All but the labels
// follow tolua++'s package style: every argument is tested before any is
// converted.
#pragma once

#include <lua.hpp>

// The steps of lua_veng_deprecated_define_classes, in its order: the value
// classes, the array and string classes, the label classes and the matrix
// globals, all but the labels in the global table. Only the label classes go
// into the type-name maps.
void lua_veng_deprecated_register_values(lua_State* L);
// "CCArray" and "CCString" in the global table, generated from their
// description; returns 1.
int lua_veng_deprecated_define_containers(lua_State* L);
// "cc.LabelBMFont" and "cc.LabelTTF" in "cc", then the matrix globals,
// generated from the labels' and the globals' descriptions; returns 1.
int lua_veng_deprecated_define_labels(lua_State* L);

// Replaces tolua.cast by lua_veng_deprecated_tolua_cast, which falls back on
// the cast it replaces; returns 1.
int lua_veng_deprecated_install_cast(lua_State* L);
// tolua.cast(object, name): "CCNode" and "Node" name "cc.Node".
int lua_veng_deprecated_tolua_cast(lua_State* L);
