#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <tolua++.h>

#include "bindings/auto/core/actions_base.h"
#include "bindings/auto/core/actions_interval.h"
#include "bindings/auto/core/actions_transform.h"
#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/cameras_lights.h"
#include "bindings/auto/core/file_utils.h"
#include "bindings/auto/core/menus.h"
#include "bindings/auto/core/node.h"
#include "bindings/auto/core/properties.h"
#include "bindings/auto/core/sprite.h"
#include "bindings/auto/core/texture.h"
#include "bindings/auto/core/tile_maps.h"
#include "bindings/manual/lua_veng_core_method_templates.h"
#include "engine/2d/AutoPolygon.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Menu.h"
#include "engine/2d/PolygonInfo.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/actions/ParameterActions.h"
#include "engine/base/Data.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Properties.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/Texture2D.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "runtime/HandWritten.h"
#include "runtime/Messages.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/conversions/ValueConversions.h"

namespace {

using binding::Binding;
using binding::Form;

float floatAt(lua_State* L, int index) { return luaconv::to_float(lua_tonumber(L, index)); }

// Pushes each value as a number: the method's results.
int pushNumbers(lua_State* L, std::initializer_list<double> values) {
    for (double value : values) lua_pushnumber(L, value);
    return static_cast<int>(values.size());
}

// Leaves only self (or the class table), the one result of a setter.
int selfResult(lua_State* L) {
    return binding::self_result(L);
}

}  // namespace

// node:getPosition() -> x, y; arguments, if given, change nothing.
int lua_veng_Node_getPosition(lua_State* L) {
    BINDING_DESCRIPTION("cc.Node", "lua_veng_Node_", getPosition, Form::HandWritten, 0);
    auto* self = binding::checked_self<veng::Node>(L, b);
    if (binding::argument_count(L) > 2)
        binding::raise_function_in_node_count(L, b.luaName, binding::argument_count(L), 0);
    float x = floatAt(L, 2), y = floatAt(L, 3);
    self->getPosition(&x, &y);
    return pushNumbers(L, {x, y});
}

// The affine form is tried first, so a table with both reads as affine.
int lua_veng_Node_setAdditionalTransform(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.Node", "lua_veng_Node_", setAdditionalTransform, 1);
    auto* self = binding::checked_self_and_count<veng::Node>(L, b);
    bool set = false;
    {
        veng::AffineTransform affine;
        veng::Mat4 matrix;
        if (read_affine_transform_from_lua(L, 2, &affine, b.luaName)) {
            self->setAdditionalTransform(affine);
            set = true;
        } else if (read_mat4_from_lua(L, 2, &matrix, b.luaName)) {
            self->setAdditionalTransform(&matrix);
            set = true;
        }
    }
    if (!set) binding::raise_wrong_count(L, b, 1);
    return selfResult(L);
}

int lua_veng_Node_setRotationQuat(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.Node", "lua_veng_Node_", setRotationQuat, 1);
    auto* self = binding::checked_self_and_count<veng::Node>(L, b);
    veng::Quaternion quat;
    if (!read_quaternion_from_lua(L, 2, &quat, b.luaName)) binding::raise_wrong_count(L, b, 1);
    self->setRotationQuat(quat);
    return selfResult(L);
}

namespace {

template <class Align>
int alignItems(lua_State* L, const Binding& b, const char* method, Align&& align) {
    auto* self = binding::checked_self<veng::Menu>(L, b);
    if (binding::argument_count(L) < 1)
        binding::raise_count_in_function(L, method, b.nativeName, binding::argument_count(L), 1);
    {
        veng::ValueVector counts;
        read_args_as_value_vector(L, binding::argument_count(L), &counts);
        align(self, counts);
    }
    return 0;
}

}  // namespace

int lua_veng_Menu_alignItemsInRows(lua_State* L) {
    static constexpr Binding b = binding::hand_written("cc.Menu:alignItemsInRows",
                                                       "tolua_veng_Menu_alignItemsInRows", 1, Form::Method);
    return alignItems(L, b, "alignItemsInRows",
                      [](veng::Menu* m, const veng::ValueVector& v) { m->alignItemsInRowsWithArray(v); });
}

int lua_veng_Menu_alignItemsInColumns(lua_State* L) {
    static constexpr Binding b = binding::hand_written(
        "cc.Menu:alignItemsInColumns", "tolua_veng_Menu_alignItemsInColumns", 1, Form::Method);
    return alignItems(L, b, "alignItemsInColumns",
                      [](veng::Menu* m, const veng::ValueVector& v) { m->alignItemsInColumnsWithArray(v); });
}

// The whole file, zero bytes included; nil when it cannot be read.
int lua_veng_FileUtils_getStringFromFile_whole(lua_State* L) {
    BINDING_DESCRIPTION("cc.FileUtils", "lua_veng_FileUtils_", getStringFromFile, Form::HandWritten, 1);
    auto* self = binding::checked_self<veng::FileUtils>(L, b);
    bool read = false;
    {
        std::string name;
        if (binding::argument_count(L) == 1 && read_string_from_lua(L, 2, &name, b.luaName)) {
            read = true;
            const std::string fullPath = self->fullPathForFilename(name);
            if (!fullPath.empty() && self->isFileExist(fullPath)) {
                const veng::Data data = self->getDataFromFile(fullPath);
                lua_pushlstring(L, reinterpret_cast<const char*>(data.getBytes()),
                                static_cast<size_t>(data.getSize()));
            } else {
                lua_pushnil(L);
            }
        }
    }
    if (!read)
        binding::raise_wrong_count(L, b, binding::argument_count(L) == 1 ? 1 : binding::argument_count(L));
    return 1;
}

// A plain object that is never collected: the singleton outlives Lua.
int lua_veng_UserDefault_getInstance(lua_State* L) {
    BINDING_DESCRIPTION("cc.UserDefault", "lua_veng_UserDefault_", getInstance, Form::HandWritten, 0);
    binding::check_count(L, b);
    binding::push_result(L, veng::UserDefault::getInstance());
    return 1;
}

int lua_veng_Texture2D_setTexParameters(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.Texture2D", "lua_veng_Texture2D_", setTexParameters, 4);
    auto* self = binding::checked_self<veng::Texture2D>(L, b);
    binding::check_method_of_class_count(L, "setTexParameters", "Texture2D", 4);
    veng::TexParams params;
    params.minFilter = luaconv::to_uint32(lua_tonumber(L, 2));
    params.magFilter = luaconv::to_uint32(lua_tonumber(L, 3));
    params.wrapS = luaconv::to_uint32(lua_tonumber(L, 4));
    params.wrapT = luaconv::to_uint32(lua_tonumber(L, 5));
    self->setTexParameters(params);
    return 0;
}

// The sprites as they are, without a reference taken on any of them.
int lua_veng_SpriteBatchNode_getDescendants(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.SpriteBatchNode", "lua_veng_SpriteBatchNode_", getDescendants, 0);
    auto* self = binding::checked_self_and_count<veng::SpriteBatchNode>(L, b);
    const veng::Vector<veng::Sprite*> descendants = self->getDescendants();
    lua_createtable(L, static_cast<int>(descendants.size()), 0);
    int next = 1;
    for (veng::Sprite* sprite : descendants) {
        if (!sprite) continue;
        binding::push_result(L, sprite);
        lua_rawseti(L, -2, next++);
    }
    return 1;
}

// A GID without properties gives nil.
int lua_veng_TMXTiledMap_getPropertiesForGID(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.TMXTiledMap", "lua_veng_TMXTiledMap_", getPropertiesForGID, 1);
    auto* self = binding::checked_self_and_count<veng::TMXTiledMap>(L, b);
    std::int32_t gid = 0;
    if (!read_int32_from_lua(L, 2, &gid, b.luaName)) return 0;
    {
        const veng::Value value = self->getPropertiesForGID(gid);
        const int top = lua_gettop(L);
        push_value_to_lua(L, value);
        if (lua_gettop(L) == top) lua_pushnil(L);
    }
    return 1;
}

int lua_veng_OrbitCamera_sphericalRadius(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.OrbitCamera", "lua_veng_OrbitCamera_", sphericalRadius, 3);
    auto* self = binding::checked_self_and_count<veng::OrbitCamera>(L, b);
    float radius = floatAt(L, 2), zenith = floatAt(L, 3), azimuth = floatAt(L, 4);
    self->sphericalRadius(&radius, &zenith, &azimuth);
    return pushNumbers(L, {radius, zenith, azimuth});
}

// gid, flags: the flags the engine split off, 0 when none were asked for.
int lua_veng_TMXLayer_getTileGIDAt(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.TMXLayer", "lua_veng_TMXLayer_", getTileGIDAt, 1);
    auto* self = binding::checked_self_and_count<veng::TMXLayer>(L, b, 2);
    veng::Vec2 position;
    if (!read_vec2_from_lua(L, 2, &position, b.luaName)) return 0;
    std::uint32_t gid = 0;
    std::uint32_t flags = 0;
    if (binding::argument_count(L) == 1) {
        gid = self->getTileGIDAt(position);
    } else {
        std::int32_t given = 0;
        if (!read_int32_from_lua(L, 3, &given, b.luaName)) return 0;
        auto split = static_cast<veng::TMXTileFlags_>(static_cast<std::uint32_t>(given));
        gid = self->getTileGIDAt(position, &split);
        flags = static_cast<std::uint32_t>(split);
    }
    return pushNumbers(L, {static_cast<double>(gid), static_cast<double>(flags)});
}

// The layer keeps its own copy of the ids; a list shorter than the layer's
// grid is padded with 0, so the layer never reads past it.
int lua_veng_TMXLayer_setTiles(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.TMXLayer", "lua_veng_TMXLayer_", setTiles, 1);
    auto* self = binding::checked_self_and_count<veng::TMXLayer>(L, b);
    const size_t count = lua_istable(L, 2) ? lua_objlen(L, 2) : 0;
    if (count == 0) binding::raise_empty_table(L);
    {
        std::vector<std::uint32_t> tiles(std::max(count, self->getTileCount()), 0);
        for (size_t i = 0; i < count; ++i) {
            lua_rawgeti(L, 2, static_cast<int>(i + 1));
            if (lua_type(L, -1) == LUA_TNUMBER) tiles[i] = luaconv::to_uint32(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        self->setTiles(tiles.data());
    }
    return selfResult(L);
}

int lua_veng_Camera_unproject(lua_State* L) {
    BINDING_METHOD_DESCRIPTION("cc.Camera", "lua_veng_Camera_", unproject, 3);
    auto* self = binding::checked_self<veng::Camera>(L, b);
    const int argc = binding::check_count_in(L, b, {1, 3});
    veng::Vec3 source;
    if (argc == 1) {
        if (!read_vec3_from_lua(L, 2, &source, b.luaName)) binding::raise_invalid_arguments(L, b);
        push_vec3_to_lua(L, self->unproject(source));
        return 1;
    }
    veng::Size viewport;
    veng::Vec3 destination;
    const bool readViewport = read_size_from_lua(L, 2, &viewport, b.luaName);
    const bool readSource = read_vec3_from_lua(L, 3, &source, b.luaName);
    const bool readDestination = read_vec3_from_lua(L, 4, &destination, b.luaName);
    if (!readViewport || !readSource || !readDestination) return 0;
    self->unproject(viewport, &source, &destination);
    push_vec3_to_lua(L, destination);
    return 1;
}

int lua_veng_Properties_createNonRefCounted(lua_State* L) {
    BINDING_DESCRIPTION("cc.Properties", "lua_veng_Properties_", createNonRefCounted, Form::Static, 1);
    binding::check_count(L, b);
    return binding::read_then_call(L, b, 1, [&] {
        bool read = false;
        std::string url;
        read = read_string_from_lua(L, 2, &url, b.luaName);
        if (veng::Properties* properties = read ? veng::Properties::createNonRefCounted(url) : nullptr)
            binding::push_result(L, binding::Created<veng::Properties>{properties});
        else
            lua_pushnil(L);
        return read;
    });
}

// Defaults: the whole image, epsilon 2 and threshold 0.05.
int lua_veng_AutoPolygon_generatePolygon(lua_State* L) {
    BINDING_DESCRIPTION("cc.AutoPolygon", "lua_veng_AutoPolygon_", generatePolygon, Form::Static, 1);
    binding::check_count(L, b, 4);
    const int argc = binding::argument_count(L);
    return binding::read_then_call(L, b, 1, [&] {
        bool read = true;
        std::string fileName;
        veng::Rect rect = veng::Rect::ZERO;
        double epsilon = 2.0, threshold = 0.05;
        read = read_string_from_lua(L, 2, &fileName, b.luaName);
        if (argc >= 2) read = read_rect_from_lua(L, 3, &rect, b.luaName) && read;
        if (argc >= 3) read = read_number_from_lua(L, 4, &epsilon, b.luaName) && read;
        if (argc >= 4) read = read_number_from_lua(L, 5, &threshold, b.luaName) && read;
        if (read) {
            auto* info = new veng::PolygonInfo(veng::AutoPolygon::generatePolygon(
                fileName, rect, luaconv::to_float(epsilon), luaconv::to_float(threshold)));
            binding::push_result(L, binding::Created<veng::PolygonInfo>{info});
        }
        return read;
    });
}
