// The bindings of the bounding volumes that the description's rows leave to
// hand: the three constructors, whose objects belong to Lua, and OBB's
// getCorners.
#include <tolua++.h>

#include <vector>

#include "bindings/auto/3d/bounds.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/StructConversions.h"

namespace {

using binding::Binding;
using binding::Form;
using binding::Pushed;
using veng::Vec3;

// An object that Lua owns, under its class's own metatable.
template <class T>
Pushed pushOwned(lua_State* L, T* object) {
    tolua_pushusertype(L, object, binding::LuaClass<T>::name);
    tolua_register_gc(L, lua_gettop(L));
    return {1};
}

// The table getCorners fills: items 1 to #t, each read as a vector ((0, 0,
// 0) for nil or what does not read); no items for anything but a table.
struct Corners {
    std::vector<Vec3> items;
};

}  // namespace

namespace binding {

template <>
struct ArgOf<Corners> {
    Corners value;
    bool read(lua_State* L, int index, const Binding&) {
        const int n = lua_istable(L, index) ? static_cast<int>(lua_objlen(L, index)) : 0;
        value.items.assign(static_cast<size_t>(n), Vec3());
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, index, i);
            if (!lua_isnil(L, -1)) read_vec3_from_lua(L, -1, &value.items[static_cast<size_t>(i - 1)]);
            lua_pop(L, 1);
        }
        return true;
    }
    Corners& get() { return value; }
};

}  // namespace binding

// ---- cc.AABB

int lua_veng_3d_AABB_constructor(lua_State* L) {
    static constexpr Binding b{"cc.AABB:AABB", "lua_veng_3d_AABB_constructor", Form::New, false, 0};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<Vec3, Vec3>([&](const Vec3& min, const Vec3& max) {
            return pushOwned(c.L, new veng::AABB(min, max));
        }) || c.list<>([&] { return pushOwned(c.L, new veng::AABB()); });
    });
}

// ---- cc.OBB

// (), or (box): a live box, never nil. (vertices, count): the vertices are a
// "cc.Vec3" array, which never reads, so that form is the wrong count.
int lua_veng_3d_OBB_constructor(lua_State* L) {
    static constexpr Binding b{"cc.OBB:OBB", "lua_veng_3d_OBB_constructor", Form::New, false, 2};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<veng::AABB>([&](const veng::AABB& box) {
            return pushOwned(c.L, new veng::OBB(box));
        }) || c.list<>([&] { return pushOwned(c.L, new veng::OBB()); });
    });
}

// The eight corners, then what items 9 and on of the table held as vectors
// ((0, 0, 0) for nil). The engine always writes eight corners, so a shorter
// table gets the first ones of its own eight; an empty table, or anything
// but a table, raises.
int lua_veng_3d_OBB_getCorners(lua_State* L) {
    static constexpr Binding b{"cc.OBB:getCorners", "lua_veng_3d_OBB_getCorners", Form::Method, true, 1};
    return binding::method<veng::OBB>(L, b, [](binding::Call& c, veng::OBB* self) {
        return c.list<Corners>([&](Corners& table) {
            const size_t n = table.items.size();
            if (n == 0) {
                c.refuse<binding::raise_empty_table>();
                return Pushed{0};
            }
            std::vector<Vec3> corners = std::move(table.items);
            if (corners.size() < 8) corners.resize(8);
            self->getCorners(corners.data());
            lua_createtable(c.L, static_cast<int>(n), 0);
            for (size_t i = 0; i < n; ++i) {
                push_vec3_to_lua(c.L, corners[i]);
                lua_rawseti(c.L, -2, static_cast<int>(i + 1));
            }
            return Pushed{1};
        });
    });
}

// ---- cc.Ray

int lua_veng_3d_Ray_constructor(lua_State* L) {
    static constexpr Binding b{"cc.Ray:Ray", "lua_veng_3d_Ray_constructor", Form::New, false, 0};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<Vec3, Vec3>([&](const Vec3& origin, const Vec3& direction) {
            return pushOwned(c.L, new veng::Ray(origin, direction));
        }) || c.list<>([&] { return pushOwned(c.L, new veng::Ray()); });
    });
}
