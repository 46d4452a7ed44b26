// The hand-written addition of the experimental tile maps: the layer's
// getTileGIDAt, which answers the tile's flags as a second result.
//
// With a position alone the flags are not asked for and the second result is
// 0. With a position and a number, the number starts the flag record that
// the layer fills; the gid then comes back unsigned and the flags signed, so
// a horizontally flipped tile (the top bit) gives a negative number. An
// argument that does not read ends the call with no results and no error.
#include <cstdint>

#include "bindings/auto/experimental/additions.h"
#include "bindings/auto/experimental/tile_maps.h"
#include "engine/tilemap/experimental/TMXLayer.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"

using veng::experimental::TMXLayer;

int lua_veng_experimental_TMXLayer_getTileGIDAt(lua_State* L) {
    static constexpr binding::Binding b{"ccexp.TMXLayer:getTileGIDAt",
                                        "lua_veng_experimental_TMXLayer_getTileGIDAt", binding::Form::Method,
                                        true, 1};
    TMXLayer* self = binding::checked_self_and_count<TMXLayer>(L, b, 2);
    const int argc = binding::argument_count(L);

    veng::Vec2 position;
    if (!read_vec2_from_lua(L, 2, &position, b.luaName)) return 0;
    if (argc == 1) {
        const auto gid = static_cast<std::int32_t>(self->getTileGIDAt(position));
        lua_pushnumber(L, gid);
        lua_pushnumber(L, 0);
        return 2;
    }
    std::int32_t start = 0;
    if (!read_int32_from_lua(L, 3, &start, b.luaName)) return 0;
    auto flags = static_cast<veng::TMXTileFlags_>(static_cast<std::uint32_t>(start));
    const std::uint32_t gid = self->getTileGIDAt(position, &flags);
    lua_pushnumber(L, gid);
    lua_pushnumber(L, static_cast<std::int32_t>(static_cast<std::uint32_t>(flags)));
    return 2;
}
