// The matrix-stack globals of the former math library, acting on the
// director's model-view stack, the cast replacement, and the two entries
// that register the compatibility layer.
#include <cstring>
#include <string>

#include <tolua++.h>

#include "bindings/auto/deprecated/matrix_globals.h"
#include "bindings/lua_module_entries.h"
#include "bindings/manual/lua_veng_deprecated.h"
#include "engine/director/Director.h"
#include "engine/math/Mat4.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/NumberNarrowing.h"

using binding::ToluaArgs;
using veng::Director;
using veng::MATRIX_STACK_TYPE;

namespace deprecated_matrix {

namespace {

constexpr MATRIX_STACK_TYPE kModelView = MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW;

}  // namespace

int pushMatrix(lua_State* L) {
    ToluaArgs::module_function(L, "kmGLPushMatrix").check();
    Director::getInstance()->pushMatrix(kModelView);
    return 0;
}

int popMatrix(lua_State* L) {
    ToluaArgs::module_function(L, "kmGLPopMatrix").check();
    Director::getInstance()->popMatrix(kModelView);
    return 0;
}

int translate(lua_State* L) {
    ToluaArgs::module_function(L, "kmGLTranslatef").numbers(3).check();
    veng::Mat4 translation;
    translation.m[12] = binding::tolua_number<float>(L, 1);
    translation.m[13] = binding::tolua_number<float>(L, 2);
    translation.m[14] = binding::tolua_number<float>(L, 3);
    Director::getInstance()->multiplyMatrix(kModelView, translation);
    return 0;
}

// Entries 1 to #t (at most 16, the matrix's size) replace the default
// matrix's elements in order; the matrix is loaded only when all of them are
// numbers.
int loadMatrix(lua_State* L) {
    ToluaArgs::module_function(L, "kmGLLoadMatrix").table().check();
    veng::Mat4 matrix;
    const size_t length = lua_objlen(L, 1);
    for (size_t i = 0; i < length && i < 16; ++i) {
        lua_rawgeti(L, 1, static_cast<int>(i + 1));
        if (!lua_isnumber(L, -1)) binding::tolua_raise_entry(L, "kmGLLoadMatrix", -1, "number");
        matrix.m[i] = luaconv::to_float(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    Director::getInstance()->loadMatrix(kModelView, matrix);
    return 0;
}

}  // namespace deprecated_matrix

namespace {

// The names that keep their "CC" prefix.
bool keepsPrefix(const char* name) {
    static const char* const kExceptions[] = {
        "CCBAnimationManager", "CCString", "CCPoint", "CCRect", "CCSize", "CCArray"};
    for (const char* exception : kExceptions)
        if (std::strstr(name, exception)) return true;
    return false;
}

}  // namespace

int lua_veng_deprecated_tolua_cast(lua_State* L) {
    // The library's cast sees the object and the name alone, a missing one
    // as nil; its results are what it pushes above the arguments.
    const int arguments = lua_gettop(L);
    // The Lua class to cast to: a string of the type-name map, which stays
    // put while the cast runs. Nothing of C++ is alive when that cast raises.
    const char* target = nullptr;
    bool none = false;
    {
        const char* text = lua_tostring(L, 2);
        const std::string name = text ? text : "";
        const LuaTypeNameMap& luaTypeByClass = luaTypeByClassName(L);
        if (name.compare(0, 2, "CC") == 0 && !keepsPrefix(name.c_str())) {
            // "CCNode" is the engine's Node: its Lua class, when it has one.
            auto found = luaTypeByClass.find(name.substr(2));
            none = lua_isnoneornil(L, 1) || name.size() == 2 || found == luaTypeByClass.end();
            if (!none) target = found->second.c_str();
        } else {
            auto found = luaTypeByClass.find(name);
            if (found != luaTypeByClass.end()) target = found->second.c_str();
        }
    }
    if (none) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    if (target)
        lua_pushstring(L, target);
    else
        lua_pushvalue(L, 2);
    lua_call(L, 2, LUA_MULTRET);
    return lua_gettop(L) - arguments;
}

int lua_veng_deprecated_install_cast(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "tolua");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "cast");
            lua_pushcclosure(L, lua_veng_deprecated_tolua_cast, 1);
            lua_setfield(L, -2, "cast");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return 1;
}

int lua_veng_deprecated_define_classes(lua_State* L) {
    tolua_open(L);
    lua_veng_deprecated_register_values(L);
    lua_veng_deprecated_define_containers(L);
    // The labels' registration sets the matrix globals after the labels.
    lua_veng_deprecated_define_labels(L);
    return 0;
}

namespace {

// The array-taking creators of Animation, Sequence, Menu and LayerMultiplex
// would go into class tables registered under those bare names. The core
// registers them as "cc.Animation" and so on, so none is found and nothing
// is added; the lookups stay for a state that does register them.
void addLegacyArrayCreators(lua_State* L, const char* bareName) {
    lua_pushstring(L, bareName);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
}

}  // namespace

int lua_veng_deprecated_add_manual(lua_State* L) {
    if (!L) return 0;
    addLegacyArrayCreators(L, "Animation");
    addLegacyArrayCreators(L, "Sequence");
    lua_veng_deprecated_install_cast(L);
    addLegacyArrayCreators(L, "Menu");
    addLegacyArrayCreators(L, "LayerMultiplex");
    return 0;
}
