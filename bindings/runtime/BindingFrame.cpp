#include "bindings/runtime/BindingFrame.h"

#include <cstdio>

namespace binding {

namespace {

const char* wrong_count_format(Form form) {
    switch (form) {
    case Form::Static:
        return "%s has wrong number of arguments: %d, was expecting %d\n ";
    case Form::StaticOverloaded:
        return "%s has wrong number of arguments: %d, was expecting %d";
    case Form::New:
    case Form::Method:
        break;
    }
    return "%s has wrong number of arguments: %d, was expecting %d \n";
}

}  // namespace

void raise_wrong_count(lua_State* L, const Binding& b, int argc) {
    luaL_error(L, wrong_count_format(b.form), b.luaName, argc, b.expected);
    __builtin_unreachable();
}

void raise_invalid_arguments(lua_State* L, const Binding& b) {
    char text[256];
    std::snprintf(text, sizeof text, "invalid arguments in function '%s'", b.nativeName);
    // tolua++ raises a text that does not start with '#' unchanged.
    luaL_error(L, "%s", text);
    __builtin_unreachable();
}

void raise_invalid_self(lua_State* L, const Binding& b) {
    luaL_error(L, "invalid 'self' in function '%s'", b.nativeName);
    __builtin_unreachable();
}

void* self_pointer(lua_State* L, const char* luaClass) {
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1))
        return nullptr;
    // The common case first: self is exactly of the binding's class.
    lua_getfield(L, LUA_REGISTRYINDEX, luaClass);
    bool fits = lua_rawequal(L, -1, -2) != 0;
    if (!fits) {
        // A derived class lists its bases in tolua++'s super table, keyed by
        // the class's metatable.
        lua_getfield(L, LUA_REGISTRYINDEX, "tolua_super");
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, -3);
            lua_rawget(L, -2);
            if (lua_istable(L, -1)) {
                lua_getfield(L, -1, luaClass);
                fits = lua_toboolean(L, -1) != 0;
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    if (!fits)
        return nullptr;
    // A userdata of a registered class holds the object's pointer, which the
    // script host nulls when the engine destroys the object.
    return *static_cast<void**>(lua_touserdata(L, 1));
}

unsigned declaration_generation = 1;

void* self_pointer_cached(lua_State* L, const char* luaClass, SelfCache& cache) {
    void* self = self_pointer(L, luaClass);
    if (!self)
        return nullptr;
    if (cache.generation != declaration_generation) {
        cache = SelfCache{};
        cache.generation = declaration_generation;
        lua_getfield(L, LUA_REGISTRYINDEX, luaClass);
        cache.exact = lua_topointer(L, -1);
        lua_pop(L, 1);
    }
    lua_getmetatable(L, 1);
    const void* mt = lua_topointer(L, -1);
    lua_pop(L, 1);
    if (mt != cache.exact)
        cache.derived = mt;
    return self;
}

namespace {

// The __index of every declared class. It answers as tolua++'s own does
// (the object's peer table first, then the methods of its class and its
// bases) with fewer steps for the common case, a method name looked up on an
// object; everything else (class tables, numeric keys, C variables) goes to
// tolua++'s handler, kept as the upvalue.
int index_event(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TSTRING) {
        lua_getfenv(L, 1);
        if (!lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
            lua_pushvalue(L, 2);
            lua_gettable(L, -2);
            if (!lua_isnil(L, -1))
                return 1;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (lua_getmetatable(L, 1)) {
            for (;;) {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                if (!lua_isnil(L, -1))
                    return 1;
                lua_pop(L, 1);
                if (!lua_getmetatable(L, -1))
                    break;
                lua_remove(L, -2);
            }
        }
        lua_settop(L, 2);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

void install_index_event(lua_State* L, const char* luaName) {
    lua_getfield(L, LUA_REGISTRYINDEX, luaName);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "__index");
    if (lua_iscfunction(L, -1) && lua_tocfunction(L, -1) != index_event) {
        lua_pushcclosure(L, index_event, 1);
        lua_setfield(L, -2, "__index");
    } else {
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

}  // namespace

void declare_class(lua_State* L, const char* plainName, const char* luaName, const char* luaBase,
                   lua_CFunction collector, const luaL_Reg* methods) {
    tolua_usertype(L, luaName);
    tolua_cclass(L, plainName, luaName, luaBase, collector);
    tolua_beginmodule(L, plainName);
    for (const luaL_Reg* m = methods; m->name; ++m)
        tolua_function(L, m->name, m->func);
    tolua_endmodule(L);
    install_index_event(L, luaName);
    ++declaration_generation;
}

}  // namespace binding
