/*
 * Binds engine methods whose C++ form does not map straight onto Lua values: results written
 * through pointers, raw arrays, objects the caller takes over, or several argument forms under one
 * name. Each function describes itself in a constant Binding, then goes through binding::method
 * when it needs an object or binding::call when it does not. Inside, c.list converts the arguments
 * and runs the lambda with them; lists joined by || are tried in order. A lambda returns either a
 * value to be pushed or, having pushed by itself, a Pushed with the number of results. Nothing is
 * kept between calls.
 */
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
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
using binding::Loose;
using binding::Maybe;
using binding::Pushed;

// Pushes each value as a number: the method's results.
Pushed pushNumbers(lua_State* L, std::initializer_list<double> values) {
    // Pushed in list order, so the first value is Lua's first result. The count comes from the
    // same list, so {x, y} pushes two numbers and reports two.
    for (double value : values) lua_pushnumber(L, value);
    return {static_cast<int>(values.size())};
}

// The tile ids of a layer: entries 1 to #t of a table, read raw, each
// number's low 32 bits after truncation and 0 for anything else; no ids for
// a value that is no table.
struct TileIds {
    // Zero-based: ids[0] holds Lua entry 1. Being a type of its own, the list gets its own reading
    // rule, the ArgOf below, without touching how other vectors are read.
    std::vector<std::uint32_t> ids;
};

}  // namespace

namespace binding {

// Has to stand before setTiles, the user of list<TileIds>: a specialization must be declared
// before the first use that would instantiate the template.
template <>
struct ArgOf<TileIds> {
    TileIds value;
    bool read(lua_State* L, int index, const Binding&) {
        // lua_objlen consults no metamethod, in keeping with the raw reads below. A value that is
        // no table gets length 0 and so skips the loop.
        const size_t count = lua_istable(L, index) ? lua_objlen(L, index) : 0;
        value.ids.assign(count, 0);
        for (size_t i = 0; i < count; ++i) {
            lua_rawgeti(L, index, static_cast<int>(i + 1));
            // lua_type is used because lua_isnumber would also accept numeric strings. The table
            // {5, "7", 3.9} therefore gives 5, 0, 3: the string keeps the 0 that assign put there.
            if (lua_type(L, -1) == LUA_TNUMBER) value.ids[i] = luaconv::to_uint32(lua_tonumber(L, -1));
            // Popping every entry keeps the stack level, however long the table is.
            lua_pop(L, 1);
        }
        // Reading succeeds even for a value that is no table. Such a value arrives as an empty
        // list, and it is left to the method to refuse it.
        return true;
    }
    // A reference, not a copy, so setTiles can pad the list in place.
    TileIds& get() { return value; }
};

}  // namespace binding

// node:getPosition() -> x, y; arguments, if given, change nothing.
int lua_veng_Node_getPosition(lua_State* L) {
    static constexpr Binding b{"cc.Node:getPosition", "lua_veng_Node_getPosition", Form::FunctionInNode, true,
                               0};
    return binding::method<veng::Node>(L, b, [](binding::Call& c, veng::Node* self) {
        return c.list<std::optional<Loose<float>>, std::optional<Loose<float>>>(
            [&](std::optional<float> xGiven, std::optional<float> yGiven) {
                // The arguments only seed the two variables whose addresses the engine gets. They
                // are optional, so a call that passes none is accepted as well.
                float x = xGiven.value_or(0), y = yGiven.value_or(0);
                self->getPosition(&x, &y);
                return pushNumbers(c.L, {x, y});
            });
    });
}

// The affine form is tried first, so a table with both reads as affine.
int lua_veng_Node_setAdditionalTransform(lua_State* L) {
    static constexpr Binding b{"cc.Node:setAdditionalTransform", "lua_veng_Node_setAdditionalTransform",
                               Form::Method, false, 1};
    return binding::method<veng::Node>(L, b, [](binding::Call& c, veng::Node* self) {
        // The second list is reached only when the value did not read as an affine transform.
        // Swapping the two would change what a table with the fields of both forms means.
        return c.list<veng::AffineTransform>([self](const veng::AffineTransform& affine) {
            self->setAdditionalTransform(affine);
        }) || c.list<veng::Mat4>([self](veng::Mat4& matrix) { self->setAdditionalTransform(&matrix); });
    });
}

int lua_veng_Node_setRotationQuat(lua_State* L) {
    static constexpr Binding b{"cc.Node:setRotationQuat", "lua_veng_Node_setRotationQuat", Form::Method,
                               false, 1};
    return binding::method<veng::Node>(L, b, [](binding::Call& c, veng::Node* self) {
        // The quaternion is converted before the lambda runs, so a value that cannot be converted
        // never reaches the node.
        return c.list<veng::Quaternion>(
            [self](const veng::Quaternion& quat) { self->setRotationQuat(quat); });
    });
}

namespace {

// The menu's row and column layouts: every argument a count, as a value.
template <void (veng::Menu::*align)(const veng::ValueVector&)>
int alignItems(lua_State* L, const Binding& b) {
    return binding::method<veng::Menu, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, veng::Menu* self) {
            // Rest gathers the arguments into one vector, so menu:alignItemsInRows(2, 3) hands the
            // engine the counts 2 and 3. The engine method is a template parameter, which lets the
            // row and column bindings share this body.
            return c.list<binding::Rest<veng::ValueVector, 1>>(
                [self](const veng::ValueVector& counts) { (self->*align)(counts); });
        });
}

}  // namespace

int lua_veng_Menu_alignItemsInRows(lua_State* L) {
    static constexpr Binding b{"cc.Menu:alignItemsInRows", "tolua_veng_Menu_alignItemsInRows",
                               Form::CountInFunction, true, 1};
    // The number of counts is known only when the script calls, which is why the engine method
    // taking them as one vector is the one named here.
    return alignItems<&veng::Menu::alignItemsInRowsWithArray>(L, b);
}

int lua_veng_Menu_alignItemsInColumns(lua_State* L) {
    static constexpr Binding b{"cc.Menu:alignItemsInColumns", "tolua_veng_Menu_alignItemsInColumns",
                               Form::CountInFunction, true, 1};
    return alignItems<&veng::Menu::alignItemsInColumnsWithArray>(L, b);
}

// The whole file, zero bytes included; nil when it cannot be read.
int lua_veng_FileUtils_getStringFromFile_whole(lua_State* L) {
    static constexpr Binding b{"cc.FileUtils:getStringFromFile", "lua_veng_FileUtils_getStringFromFile",
                               Form::HandWritten, false, 1};
    return binding::method<veng::FileUtils>(L, b, [](binding::Call& c, veng::FileUtils* self) {
        return c.list<std::string>([&](const std::string& name) {
            const std::string fullPath = self->fullPathForFilename(name);
            // An empty path means the name did not resolve; the second test catches a path that
            // leads to no file. Both give nil, which a script can tell apart from the empty
            // string.
            if (!fullPath.empty() && self->isFileExist(fullPath)) {
                const veng::Data data = self->getDataFromFile(fullPath);
                // The length is passed explicitly because a push as a C string would stop at the
                // first zero byte: the three bytes "a", zero, "b" arrive as a string of length 3.
                // Lua copies the bytes, so `data` may go at the end of this block.
                lua_pushlstring(c.L, reinterpret_cast<const char*>(data.getBytes()),
                                static_cast<size_t>(data.getSize()));
            } else {
                lua_pushnil(c.L);
            }
            return Pushed{1};
        });
    });
}

// A plain object that is never collected: the singleton outlives Lua.
int lua_veng_UserDefault_getInstance(lua_State* L) {
    static constexpr Binding b{"cc.UserDefault:getInstance", "lua_veng_UserDefault_getInstance",
                               Form::HandWritten, true, 0};
    // Returned as a bare pointer, not wrapped in Created as the objects made by
    // createNonRefCounted and generatePolygon are; the wrapper would present the singleton as
    // newly made for the script.
    return binding::call(
        L, b, [](binding::Call& c) { return c.list<>([] { return veng::UserDefault::getInstance(); }); });
}

int lua_veng_Texture2D_setTexParameters(lua_State* L) {
    static constexpr Binding b{"cc.Texture2D:setTexParameters", "lua_veng_Texture2D_setTexParameters",
                               Form::MethodOfClass, true, 4};
    return binding::method<veng::Texture2D, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, veng::Texture2D* self) {
            // Loose reading does not reject a value that is not a number: it arrives as 0 and is
            // passed on to the texture like any other setting.
            return c
                .list<Loose<std::uint32_t>, Loose<std::uint32_t>, Loose<std::uint32_t>, Loose<std::uint32_t>>(
                    [self](std::uint32_t minFilter, std::uint32_t magFilter, std::uint32_t wrapS,
                           std::uint32_t wrapT) {
                        // Filled field by field, so the order of the Lua arguments (min filter,
                        // mag filter, wrap S, wrap T) does not depend on the order of the fields
                        // in TexParams.
                        veng::TexParams params;
                        params.minFilter = minFilter;
                        params.magFilter = magFilter;
                        params.wrapS = wrapS;
                        params.wrapT = wrapT;
                        self->setTexParameters(params);
                    });
        });
}

// The sprites as they are, without a reference taken on any of them.
int lua_veng_SpriteBatchNode_getDescendants(lua_State* L) {
    static constexpr Binding b{"cc.SpriteBatchNode:getDescendants", "lua_veng_SpriteBatchNode_getDescendants",
                               Form::Method, true, 0};
    return binding::method<veng::SpriteBatchNode>(L, b, [](binding::Call& c, veng::SpriteBatchNode* self) {
        return c.list<>([&] {
            const veng::Vector<veng::Sprite*> descendants = self->getDescendants();
            // The size only reserves room; skipped entries leave the table shorter than that.
            lua_createtable(c.L, static_cast<int>(descendants.size()), 0);
            int next = 1;
            for (veng::Sprite* sprite : descendants) {
                // `next` moves on only when a sprite is stored, so the table has no holes: A,
                // null, B becomes {A, B} with length 2. A hole would make # and ipairs unreliable
                // in the script.
                if (!sprite) continue;
                binding::push_result(c.L, sprite);
                // The sprite just pushed is on top, which puts the table at -2; storing the sprite
                // pops it again.
                lua_rawseti(c.L, -2, next++);
            }
            return Pushed{1};
        });
    });
}

// A GID without properties gives nil; one that does not read, nothing.
int lua_veng_TMXTiledMap_getPropertiesForGID(lua_State* L) {
    static constexpr Binding b{"cc.TMXTiledMap:getPropertiesForGID",
                               "lua_veng_TMXTiledMap_getPropertiesForGID", Form::Method, true, 1};
    return binding::method<veng::TMXTiledMap, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, veng::TMXTiledMap* self) {
            return c.list<std::int32_t>([&](std::int32_t gid) {
                const veng::Value value = self->getPropertiesForGID(gid);
                // push_value_to_lua may push nothing, which only a comparison of the stack height
                // before and after shows. With the object and the gid on the stack the top is 2;
                // if it is still 2 afterwards, Pushed{1} without the nil would hand the script its
                // own gid back.
                const int top = lua_gettop(c.L);
                push_value_to_lua(c.L, value);
                if (lua_gettop(c.L) == top) lua_pushnil(c.L);
                return Pushed{1};
            });
        });
}

int lua_veng_OrbitCamera_sphericalRadius(lua_State* L) {
    static constexpr Binding b{"cc.OrbitCamera:sphericalRadius", "lua_veng_OrbitCamera_sphericalRadius",
                               Form::Method, true, 3};
    return binding::method<veng::OrbitCamera>(L, b, [](binding::Call& c, veng::OrbitCamera* self) {
        return c.list<Loose<float>, Loose<float>, Loose<float>>(
            [&](float radius, float zenith, float azimuth) {
                // Each argument is both input and output: the engine gets the addresses, and
                // whatever the variables hold afterwards is returned. One that the engine leaves
                // alone comes back as it was read, narrowed to float.
                self->sphericalRadius(&radius, &zenith, &azimuth);
                return pushNumbers(c.L, {radius, zenith, azimuth});
            });
    });
}

// gid, flags: the flags the engine split off, 0 when none were asked for.
// A value that does not read ends the call with no results.
int lua_veng_TMXLayer_getTileGIDAt(lua_State* L) {
    static constexpr Binding b{"cc.TMXLayer:getTileGIDAt", "lua_veng_TMXLayer_getTileGIDAt", Form::Method,
                               true, 1};
    return binding::method<veng::TMXLayer, binding::QuietCall>(
        L, b, [](binding::QuietCall& c, veng::TMXLayer* self) {
            return c.list<veng::Vec2>([&](const veng::Vec2& position) {
                // The literal 0 keeps the number of results at two in both forms, so a script can
                // write `gid, flags = ...` whichever one it calls.
                return pushNumbers(c.L, {static_cast<double>(self->getTileGIDAt(position)), 0});
            }) || c.list<veng::Vec2, std::int32_t>([&](const veng::Vec2& position, std::int32_t given) {
                // The number given only seeds `split`; the engine receives its address and the
                // value found there afterwards is returned. Going through uint32 keeps the bit
                // pattern of a negative number.
                auto split = static_cast<veng::TMXTileFlags_>(static_cast<std::uint32_t>(given));
                const std::uint32_t gid = self->getTileGIDAt(position, &split);
                // Made unsigned before it becomes a double: a flag in the top bit, 0x80000000,
                // reaches Lua as 2147483648 and not as a negative number.
                const auto flags = static_cast<std::uint32_t>(split);
                return pushNumbers(c.L, {static_cast<double>(gid), static_cast<double>(flags)});
            });
        });
}

// The layer keeps its own copy of the ids; a list shorter than the layer's
// grid is padded with 0, so the layer never reads past it.
int lua_veng_TMXLayer_setTiles(lua_State* L) {
    static constexpr Binding b{"cc.TMXLayer:setTiles", "lua_veng_TMXLayer_setTiles", Form::Method, true, 1};
    return binding::method<veng::TMXLayer>(L, b, [](binding::Call& c, veng::TMXLayer* self) {
        return c.list<TileIds>([&](TileIds& tiles) {
            // Both {} and a value that is no table end here. The test must come before the
            // padding, which would otherwise turn them into a full grid of zeros and wipe the
            // layer.
            if (tiles.ids.empty()) return c.refuse<binding::raise_empty_table>();
            // Taking the larger size means a list is lengthened but never cut: with a grid of 6,
            // four ids grow to 6 and eight stay 8.
            tiles.ids.resize(std::max(tiles.ids.size(), self->getTileCount()), 0);
            self->setTiles(tiles.ids.data());
        });
    });
}

// (source) or (viewport, source, destination): the second form gives
// nothing when a value does not read, the first raises.
int lua_veng_Camera_unproject(lua_State* L) {
    static constexpr Binding b{"cc.Camera:unproject", "lua_veng_Camera_unproject", Form::Method, true, 3};
    return binding::method<veng::Camera>(L, b, [](binding::Call& c, veng::Camera* self) {
        return c.list<veng::Vec3>([self](const veng::Vec3& source) { return self->unproject(source); }) ||
               c.list<Maybe<veng::Size>, Maybe<veng::Vec3>, Maybe<veng::Vec3>>(
                   [&](std::optional<veng::Size> viewport, std::optional<veng::Vec3> source,
                       std::optional<veng::Vec3> destination) {
                       // Maybe turns a value that does not read into an empty optional instead of
                       // failing the list, so the decision falls here. The destination must read
                       // as well, although it serves to receive the result.
                       if (!viewport || !source || !destination) return Pushed{0};
                       // The engine writes into the converted copy of the destination. The script
                       // has to use the returned vector, since the value it passed in is not
                       // updated here.
                       self->unproject(*viewport, &*source, &*destination);
                       push_vec3_to_lua(c.L, *destination);
                       return Pushed{1};
                   });
    });
}

int lua_veng_Properties_createNonRefCounted(lua_State* L) {
    static constexpr Binding b{"cc.Properties:createNonRefCounted", "lua_veng_Properties_createNonRefCounted",
                               Form::Static, true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::string>([&](const std::string& url) {
            // A failed creation pushes an explicit nil, so the call has one result either way. On
            // success Created marks the object as newly made for the caller, as no reference count
            // manages its life.
            if (veng::Properties* properties = veng::Properties::createNonRefCounted(url))
                binding::push_result(c.L, binding::Created<veng::Properties>{properties});
            else
                lua_pushnil(c.L);
            return Pushed{1};
        });
    });
}

// Defaults: the whole image, epsilon 2 and threshold 0.05.
int lua_veng_AutoPolygon_generatePolygon(lua_State* L) {
    static constexpr Binding b{"cc.AutoPolygon:generatePolygon", "lua_veng_AutoPolygon_generatePolygon",
                               Form::Static, true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::string, std::optional<veng::Rect>, std::optional<double>, std::optional<double>>(
            [](const std::string& fileName, std::optional<veng::Rect> rect, std::optional<double> epsilon,
               std::optional<double> threshold) {
                // generatePolygon's result is put on the heap because the Lua object must outlive
                // this call; Created passes it on as the caller's. With only a file name given,
                // the engine gets Rect::ZERO, 2.0 and 0.05. Both numbers are read as doubles and
                // narrowed by to_float.
                return binding::Created<veng::PolygonInfo>{
                    new veng::PolygonInfo(veng::AutoPolygon::generatePolygon(
                        fileName, rect.value_or(veng::Rect::ZERO), luaconv::to_float(epsilon.value_or(2.0)),
                        luaconv::to_float(threshold.value_or(0.05))))};
            });
    });
}
