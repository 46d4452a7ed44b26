#include "bindings/manual/lua_veng_3d_manual.h"

#include <tolua++.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bindings/auto/3d/additions.h"
#include "bindings/auto/3d/sprite3d.h"
#include "bindings/auto/3d/terrain_skybox.h"
#include "bindings/manual/lua_veng_3d_TerrainData.h"
#include "bindings/auto/3d/bounds.h"
#include "engine/3d/BoundingVolumes.h"
#include "engine/3d/Sprite3D.h"
#include "engine/3d/Terrain.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/conversions/ValueConversions.h"

namespace {

using binding::Binding;
using binding::Form;

// A terrain's parameter table, with the text its alpha map's name points
// into (Terrain::TerrainData keeps a C text).
struct TerrainParameters {
    veng::Terrain::TerrainData data;
    std::string alphaMapText;
};

}  // namespace

namespace binding {

// The terrain's parameters stay where they were read: the data points into
// its own text.
template <>
struct ArgOf<TerrainParameters> {
    TerrainParameters value;
    bool read(lua_State* L, int index, const Binding& b) {
        return read_terrain_data_from_lua(L, index, &value.data, b.luaName, &value.alphaMapText);
    }
    TerrainParameters& get() { return value; }
};

}  // namespace binding

// ---- cc.Sprite3D

// Two numbers set the blend function; every other call is the generated
// binding's ({src, dst}, or its errors). Two values that are not numbers
// return nothing.
int lua_veng_3d_Sprite3D_setBlendFunc_manual(lua_State* L) {
    static constexpr Binding b{"cc.Sprite3D:setBlendFunc", "lua_veng_3d_Sprite3D_setBlendFunc_manual",
                               Form::Method, true, 2};
    return binding::method_or<veng::Sprite3D, binding::ChainedQuietCall>(
        L, b, {2}, lua_veng_3d_Sprite3D_setBlendFunc, [](binding::ChainedQuietCall& c, veng::Sprite3D* self) {
            return c.list<std::int32_t, std::int32_t>([self](std::int32_t src, std::int32_t dst) {
                self->setBlendFunc(
                    veng::BlendFunc{static_cast<unsigned int>(src), static_cast<unsigned int>(dst)});
            });
        });
}

// The sprite's own box, which stays the sprite's: Lua never collects it,
// and it is cut loose when the sprite goes.
int lua_veng_3d_Sprite3D_getAABB(lua_State* L) {
    static constexpr Binding b{"cc.Sprite3D:getAABB", "lua_veng_3d_Sprite3D_getAABB", Form::Method, true, 0};
    return binding::method<veng::Sprite3D>(L, b, [](binding::Call& c, veng::Sprite3D* self) {
        return c.list<>([self] { return &self->getAABB(); });
    });
}

// (model, texture, handler) or (model, handler); returns the class table at
// once. A handler that is no function gets none.
int lua_veng_3d_Sprite3D_createAsync(lua_State* L) {
    static constexpr Binding b{"cc.Sprite3D:createAsync", "lua_veng_3d_Sprite3D_createAsync",
                               Form::StaticOverloaded, false, 3};
    using Callback = lua_veng_3d_Sprite3D_createAsync_callback;
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::string, std::string, LuaHandler>([](const std::string& model,
                                                               const std::string& texture,
                                                               LuaHandler& handler) {
            veng::Sprite3D::createAsync(model, texture,
                                        Callback{std::make_shared<LuaHandler>(std::move(handler))}, nullptr);
        }) || c.list<std::string, LuaHandler>([](const std::string& model, LuaHandler& handler) {
            veng::Sprite3D::createAsync(model, Callback{std::make_shared<LuaHandler>(std::move(handler))},
                                        nullptr);
        });
    });
}

// ---- cc.Terrain

// (parameter table[, crack-fix type = 1]).
int lua_veng_3d_Terrain_create(lua_State* L) {
    static constexpr Binding b{"cc.Terrain:create", "lua_veng_3d_Terrain_create", Form::Static, true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<TerrainParameters, std::optional<std::int32_t>>(
            [](TerrainParameters& parameters, std::optional<std::int32_t> crackFix) {
                return veng::Terrain::create(
                    parameters.data, static_cast<veng::Terrain::CrackFixedType>(crackFix.value_or(1)));
            });
    });
}

// (position), (position, nil), (x, z) or (x, z, normal): the height, and
// the normal when a table was given for it. The normal of (position,
// normal) is a "cc.Vec3" object, which only nil passes, so that form gives
// the height alone.
int lua_veng_3d_Terrain_getHeight(lua_State* L) {
    static constexpr Binding b{"cc.Terrain:getHeight", "lua_veng_3d_Terrain_getHeight", Form::Method, false,
                               2};
    return binding::method<veng::Terrain>(L, b, [](binding::Call& c, veng::Terrain* self) {
        return c.list<veng::Vec2>([self](const veng::Vec2& position) {
            return self->getHeight(position);
        }) || c.list<veng::Vec2, binding::Nil>([self](const veng::Vec2& position, binding::Nil) {
            return self->getHeight(position);
        }) || c.list<double, double>([self](double x, double z) {
            return self->getHeight(static_cast<float>(x), static_cast<float>(z));
        }) || c.list<double, double, veng::Vec3>([&](double x, double z, veng::Vec3& normal) {
            lua_pushnumber(c.L, self->getHeight(static_cast<float>(x), static_cast<float>(z), &normal));
            push_vec3_to_lua(c.L, normal);
            return binding::Pushed{2};
        });
    });
}

void lua_veng_3d_Sprite3D_createAsync_callback::operator()(veng::Sprite3D* sprite, void*) const {
    if (!handler || !*handler) return;
    // The load reports once: its handler goes with it.
    const LuaHandler done = std::move(*handler);
    lua_State* L = done.state();
    if (!L) return;
    binding::push_result(L, sprite);
    done.call(1);
}
