#include "bindings/manual/lua_veng_3d_manual.h"

#include <tolua++.h>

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
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/conversions/ValueConversions.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"

namespace {

using binding::Binding;
using binding::Form;

}  // namespace

// ---- cc.Sprite3D

// Two numbers set the blend function; every other call is the generated
// binding's ({src, dst}, or its errors). Two values that are not numbers
// return nothing.
int lua_veng_3d_Sprite3D_setBlendFunc_manual(lua_State* L) {
    static constexpr Binding b{"cc.Sprite3D:setBlendFunc", "lua_veng_3d_Sprite3D_setBlendFunc_manual",
                               Form::Method, true, 2};
    tolua_Error error;
    if (binding::argument_count(L) != 2 || !tolua_isusertype(L, 1, "cc.Sprite3D", 0, &error))
        return lua_veng_3d_Sprite3D_setBlendFunc(L);
    auto* self = binding::checked_self<veng::Sprite3D>(L, b);
    std::int32_t src = 0, dst = 0;
    const bool srcRead = read_int32_from_lua(L, 2, &src);
    const bool dstRead = read_int32_from_lua(L, 3, &dst);
    if (!srcRead || !dstRead) return 0;
    self->setBlendFunc(veng::BlendFunc{static_cast<unsigned int>(src), static_cast<unsigned int>(dst)});
    return binding::self_result(L);
}

// The sprite's own box, which stays the sprite's: Lua never collects it,
// and it is cut loose when the sprite goes.
int lua_veng_3d_Sprite3D_getAABB(lua_State* L) {
    static constexpr Binding b{"cc.Sprite3D:getAABB", "lua_veng_3d_Sprite3D_getAABB", Form::Method, true, 0};
    auto* self = binding::checked_self_and_count<veng::Sprite3D>(L, b);
    binding::push_result(L, &self->getAABB());
    return 1;
}

// (model, texture, handler) or (model, handler); returns the class table at
// once. A handler that is no function gets none.
int lua_veng_3d_Sprite3D_createAsync(lua_State* L) {
    static constexpr Binding b{"cc.Sprite3D:createAsync", "lua_veng_3d_Sprite3D_createAsync",
                               Form::StaticOverloaded, false, 3};
    const int argc = binding::argument_count(L);
    bool started = false;
    {
        std::string model, texture;
        if (argc == 3 && read_string_from_lua(L, 2, &model) && read_string_from_lua(L, 3, &texture)) {
            lua_veng_3d_Sprite3D_createAsync_callback callback{
                std::make_shared<LuaHandler>(LuaHandler::store(L, 4))};
            veng::Sprite3D::createAsync(model, texture, callback, nullptr);
            started = true;
        } else if (argc == 2 && read_string_from_lua(L, 2, &model)) {
            lua_veng_3d_Sprite3D_createAsync_callback callback{
                std::make_shared<LuaHandler>(LuaHandler::store(L, 3))};
            veng::Sprite3D::createAsync(model, callback, nullptr);
            started = true;
        }
    }
    if (!started) binding::raise_wrong_count(L, b, argc);
    return binding::self_result(L);
}

// ---- cc.Terrain

// (parameter table[, crack-fix type = 1]).
int lua_veng_3d_Terrain_create(lua_State* L) {
    static constexpr Binding b{"cc.Terrain:create", "lua_veng_3d_Terrain_create", Form::Static, true, 1};
    binding::check_count(L, b, 2);
    const int argc = binding::argument_count(L);
    veng::Terrain* terrain = nullptr;
    bool read = false;
    {
        veng::Terrain::TerrainData data;
        std::string alphaMapText;
        std::int32_t crackFix = 1;
        read = read_terrain_data_from_lua(L, 2, &data, b.luaName, &alphaMapText);
        if (argc == 2) read = read_int32_from_lua(L, 3, &crackFix) && read;
        if (read) terrain = veng::Terrain::create(data, static_cast<veng::Terrain::CrackFixedType>(crackFix));
    }
    if (!read) binding::raise_invalid_arguments(L, b);
    binding::push_result(L, terrain);
    return 1;
}

// (position), (position, nil), (x, z) or (x, z, normal): the height, and
// the normal when a table was given for it. The normal of (position,
// normal) is a "cc.Vec3" object, which only nil passes, so that form gives
// the height alone.
int lua_veng_3d_Terrain_getHeight(lua_State* L) {
    static constexpr Binding b{"cc.Terrain:getHeight", "lua_veng_3d_Terrain_getHeight", Form::Method, false,
                               2};
    auto* self = binding::checked_self<veng::Terrain>(L, b);
    const int argc = binding::argument_count(L);
    veng::Vec2 position;
    double x = 0, z = 0;
    veng::Vec3 normal;
    switch (argc) {
        case 1:
            if (read_vec2_from_lua(L, 2, &position)) {
                lua_pushnumber(L, self->getHeight(position));
                return 1;
            }
            break;
        case 2:
            if (read_vec2_from_lua(L, 2, &position) && lua_isnil(L, 3)) {
                lua_pushnumber(L, self->getHeight(position));
                return 1;
            }
            if (read_number_from_lua(L, 2, &x) && read_number_from_lua(L, 3, &z)) {
                lua_pushnumber(L, self->getHeight(static_cast<float>(x), static_cast<float>(z)));
                return 1;
            }
            break;
        case 3:
            if (read_number_from_lua(L, 2, &x) && read_number_from_lua(L, 3, &z) &&
                read_vec3_from_lua(L, 4, &normal)) {
                lua_pushnumber(L, self->getHeight(static_cast<float>(x), static_cast<float>(z), &normal));
                push_vec3_to_lua(L, normal);
                return 2;
            }
            break;
        default:
            break;
    }
    binding::raise_wrong_count(L, b, argc);
}

void lua_veng_3d_Sprite3D_createAsync_callback::operator()(veng::Sprite3D* sprite, void*) const {
    if (!handler || !*handler) return;
    LuaStack* stack = LuaEngine::existingStack();
    if (!stack) return;
    binding::push_result(stack->luaState(), sprite);
    // The load reports once: its handler goes with it.
    LuaHandler done = std::move(*handler);
    done.call(1);
}
