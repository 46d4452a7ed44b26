#include "bindings/manual/lua_veng_manual.h"

#include <string>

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
