#include "bindings/manual/lua_veng_manual.h"

#include <string>
#include <type_traits>

#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/application.h"
#include "bindings/auto/core/properties.h"
#include "bindings/auto/core/sprite.h"
#include "engine/2d/AutoPolygon.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/platform/Properties.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"

namespace {

using manual::Field;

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

// ---- cc.PolygonInfo variables ----

namespace {

// A variable of cc.PolygonInfo: its getter pushes the member (a text whole,
// zero bytes included); its setter acts only with exactly the object and the
// new value on the stack, and a value that does not read leaves the member
// as it is (anything but a table for the rectangle; a number gives its text
// and nil the empty name). The native name is what the self error names.
template <auto member>
struct PolygonInfoVariable {
    static int get(lua_State* L, const char* nativeName) {
        const auto& value = binding::checked_self<veng::PolygonInfo>(L, describe(nativeName))->*member;
        if constexpr (std::is_same<std::decay_t<decltype(value)>, std::string>::value)
            lua_pushlstring(L, value.data(), value.size());
        else
            binding::push_result(L, value);
        return 1;
    }
    static int set(lua_State* L, const char* nativeName) {
        if (lua_gettop(L) != 2) return 0;
        const binding::Binding b = describe(nativeName);
        veng::PolygonInfo* self = binding::checked_self<veng::PolygonInfo>(L, b);
        binding::Arg<std::decay_t<decltype(self->*member)>> value;
        if (value.read(L, 2, b.luaName)) self->*member = value.get();
        return 0;
    }
    static binding::Binding describe(const char* nativeName) {
        return binding::hand_written("cc.PolygonInfo", nativeName, 1);
    }
};

using Rect = PolygonInfoVariable<&veng::PolygonInfo::rect>;
using Filename = PolygonInfoVariable<&veng::PolygonInfo::filename>;

}  // namespace

int lua_veng_PolygonInfo_getRect(lua_State* L) { return Rect::get(L, "lua_veng_PolygonInfo_getRect"); }
int lua_veng_PolygonInfo_setRect(lua_State* L) { return Rect::set(L, "lua_veng_PolygonInfo_setRect"); }
int lua_veng_PolygonInfo_getFilename(lua_State* L) {
    return Filename::get(L, "lua_veng_PolygonInfo_getFilename");
}
int lua_veng_PolygonInfo_setFilename(lua_State* L) {
    return Filename::set(L, "lua_veng_PolygonInfo_setFilename");
}

// ---- collectors of Lua-owned objects ----

int lua_veng_AutoPolygon_collect(lua_State* L) { return binding::collect<veng::AutoPolygon>(L); }

int lua_veng_PolygonInfo_collect(lua_State* L) { return binding::collect<veng::PolygonInfo>(L); }

int lua_veng_Properties_collect(lua_State* L) { return binding::collect<veng::Properties>(L); }
