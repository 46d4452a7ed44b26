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

using veng::experimental::TMXLayer;

int lua_veng_experimental_TMXLayer_getTileGIDAt(lua_State* L) {
    static constexpr binding::Binding b{"ccexp.TMXLayer:getTileGIDAt",
                                        "lua_veng_experimental_TMXLayer_getTileGIDAt", binding::Form::Method,
                                        true, 1};
    return binding::method<TMXLayer, binding::QuietCall>(L, b, [](binding::QuietCall& c, TMXLayer* self) {
        return c.list<veng::Vec2>([&](const veng::Vec2& position) {
            const auto gid = static_cast<std::int32_t>(self->getTileGIDAt(position));
            lua_pushnumber(c.L, gid);
            lua_pushnumber(c.L, 0);
            return binding::Pushed{2};
        }) || c.list<veng::Vec2, std::int32_t>([&](const veng::Vec2& position, std::int32_t start) {
            auto flags = static_cast<veng::TMXTileFlags_>(static_cast<std::uint32_t>(start));
            const std::uint32_t gid = self->getTileGIDAt(position, &flags);
            lua_pushnumber(c.L, gid);
            lua_pushnumber(c.L, static_cast<std::int32_t>(static_cast<std::uint32_t>(flags)));
            return binding::Pushed{2};
        });
    });
}
