#include "bindings/manual/lua_veng_manual.h"

#include <string>
#include <type_traits>
#include <utility>

#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/application.h"
#include "bindings/auto/core/properties.h"
#include "bindings/auto/core/sprite.h"
#include "engine/2d/AutoPolygon.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/platform/Properties.h"
#include "runtime/HandWritten.h"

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
// zero bytes included), whatever follows the object; its setter acts only
// with exactly the object and the new value on the stack, and a value that
// does not read leaves the member as it is (anything but a table for the
// rectangle; a number gives its text and nil the empty name). Both raise
// the self error, named after the accessor.
struct SetterRules : binding::QuietRules {
    static constexpr binding::Misuse wrongCount = binding::Misuse::Ignored;
};
using SetterCall = binding::BasicCall<SetterRules>;

template <auto member>
struct PolygonInfoVariable {
    using Value = std::decay_t<decltype(std::declval<veng::PolygonInfo&>().*member)>;

    static int get(lua_State* L, const binding::Binding& b) {
        return binding::method<veng::PolygonInfo>(L, b, [](binding::Call& c, veng::PolygonInfo* self) {
            return c.list<binding::AnyArguments>([&](binding::AnyArguments) {
                const Value& value = self->*member;
                if constexpr (std::is_same<Value, std::string>::value)
                    lua_pushlstring(c.L, value.data(), value.size());
                else
                    binding::push_result(c.L, value);
                return binding::Pushed{1};
            });
        });
    }
    static int set(lua_State* L, const binding::Binding& b) {
        return binding::method<veng::PolygonInfo, SetterCall>(
            L, b, {1}, [](SetterCall& c, veng::PolygonInfo* self) {
                return c.list<Value>([self](const Value& value) { self->*member = value; });
            });
    }
};

using Rect = PolygonInfoVariable<&veng::PolygonInfo::rect>;
using Filename = PolygonInfoVariable<&veng::PolygonInfo::filename>;

}  // namespace

int lua_veng_PolygonInfo_getRect(lua_State* L) {
    static constexpr binding::Binding b{"cc.PolygonInfo", "lua_veng_PolygonInfo_getRect",
                                        binding::Form::HandWritten, true, 0};
    return Rect::get(L, b);
}
int lua_veng_PolygonInfo_setRect(lua_State* L) {
    static constexpr binding::Binding b{"cc.PolygonInfo", "lua_veng_PolygonInfo_setRect",
                                        binding::Form::HandWritten, true, 1};
    return Rect::set(L, b);
}
int lua_veng_PolygonInfo_getFilename(lua_State* L) {
    static constexpr binding::Binding b{"cc.PolygonInfo", "lua_veng_PolygonInfo_getFilename",
                                        binding::Form::HandWritten, true, 0};
    return Filename::get(L, b);
}
int lua_veng_PolygonInfo_setFilename(lua_State* L) {
    static constexpr binding::Binding b{"cc.PolygonInfo", "lua_veng_PolygonInfo_setFilename",
                                        binding::Form::HandWritten, true, 1};
    return Filename::set(L, b);
}

// ---- collectors of Lua-owned objects ----

int lua_veng_AutoPolygon_collect(lua_State* L) { return binding::collect<veng::AutoPolygon>(L); }

int lua_veng_PolygonInfo_collect(lua_State* L) { return binding::collect<veng::PolygonInfo>(L); }

int lua_veng_Properties_collect(lua_State* L) { return binding::collect<veng::Properties>(L); }
