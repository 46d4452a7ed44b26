// The additions of cc.DrawNode that its description's rows name: the
// methods drawing a counted point list (drawPoints, drawPoly, drawSolidPoly,
// drawPolygon), and the two-number setBlendFunc it shares with the other
// classes with a blend function.
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <tolua++.h>

#include "bindings/manual/lua_veng_blend_setters.h"
#include "engine/2d/DrawNode.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/StructConversions.h"

namespace draw_node_methods {

// drawPoints' two engine overloads by name, so that a row can list them.
inline constexpr void (veng::DrawNode::*default_sized_points)(
    const veng::Vec2*, unsigned int, const veng::Color4F&) = &veng::DrawNode::drawPoints;
inline constexpr void (veng::DrawNode::*sized_points)(const veng::Vec2*, unsigned int, float,
                                                      const veng::Color4F&) = &veng::DrawNode::drawPoints;

// How a value after the point list reads, by the engine parameter's type.
// A colour and a flag read strictly: one that does not read means nothing
// is drawn, and a colour that does not read also ends the reading. A number
// reads loosely: anything but a number gives 0.
template <class P>
struct TrailingArg;
template <>
struct TrailingArg<veng::Color4F> : binding::ArgOf<veng::Color4F> {
    static constexpr bool endsReading = true;
};
template <>
struct TrailingArg<bool> : binding::ArgOf<bool> {
    static constexpr bool endsReading = false;
};
template <>
struct TrailingArg<float> {
    static constexpr bool endsReading = false;
    float value = 0;
    bool read(lua_State* L, int index, const char*) {
        value = luaconv::to_float(tolua_tonumber(L, index, 0));
        return true;
    }
    float get() const { return value; }
};

// Entries t[1] to t[n] of the value at index 2, fetched with Lua's own
// indexing (a value that cannot be indexed raises Lua's error); false at
// the first entry that is not a table. The table's length plays no part.
inline bool read_counted_points(lua_State* L, std::uint32_t n, std::vector<veng::Vec2>* points) {
    for (std::uint32_t i = 1; i <= n; ++i) {
        lua_pushnumber(L, i);
        lua_gettable(L, 2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        veng::Vec2 point;
        read_vec2_from_lua(L, -1, &point);
        lua_pop(L, 1);
        points->push_back(point);
    }
    return true;
}

// The count at index 3, 0 when it does not read. A signed engine count
// takes only a Lua number; an unsigned one reads as any unsigned argument
// (a numeric string counts too). Either way the number is truncated and
// keeps its low 32 bits.
template <class Count>
std::uint32_t read_count(lua_State* L) {
    std::uint32_t n = 0;
    if constexpr (std::is_signed<Count>::value) {
        if (lua_type(L, 3) == LUA_TNUMBER) n = luaconv::to_uint32(lua_tonumber(L, 3));
    } else {
        read_uint_from_lua(L, 3, &n);
    }
    return n;
}

// An engine member taking the points, their count, then the values that
// follow the point list in Lua (from index 4).
template <class Member>
struct CountedMember;
template <class T, class Count, class... Rest>
struct CountedMember<void (T::*)(const veng::Vec2*, Count, Rest...)> {
    using CountType = Count;
    static constexpr int arguments = 2 + static_cast<int>(sizeof...(Rest));

    // Reads the values after the list in order and draws when all read.
    template <auto member>
    static void draw(lua_State* L, T* self, const std::vector<veng::Vec2>& points) {
        draw_with<member>(L, self, points, std::index_sequence_for<Rest...>{});
    }

private:
    template <auto member, std::size_t... I>
    static void draw_with(lua_State* L, T* self, const std::vector<veng::Vec2>& points,
                          std::index_sequence<I...>) {
        std::tuple<TrailingArg<binding::ParamValue<Rest>>...> args;
        bool ok = true;
        bool reading = true;
        auto read = [&](auto& arg, int index) {
            if (!reading || arg.read(L, index, nullptr)) return;
            ok = false;
            reading = !std::decay_t<decltype(arg)>::endsReading;
        };
        (read(std::get<I>(args), static_cast<int>(I) + 4), ...);
        if (ok) (self->*member)(points.data(), static_cast<Count>(points.size()), std::get<I>(args).get()...);
    }
};

// obj:m(points, n, ...) calling one of `members` (the one taking as many
// arguments as the call gives): self and the count are tested, n = 0 (or a
// count that does not read) raises the count error, then t[1] to t[n] are
// read. No result, and nothing drawn when a point or another value does
// not read.
template <class T, auto... members>
int draw_counted(lua_State* L, const binding::Binding& b) {
    static_assert(sizeof...(members) > 0, "a counted list calls at least one engine member");
    using First = CountedMember<std::tuple_element_t<0, std::tuple<decltype(members)...>>>;
    T* self = binding::checked_self<T>(L, b);
    binding::check_count_between(L, b, std::min({CountedMember<decltype(members)>::arguments...}),
                                 std::max({CountedMember<decltype(members)>::arguments...}));
    const std::uint32_t n = read_count<typename First::CountType>(L);
    if (n == 0) binding::raise_wrong_count(L, b, binding::argument_count(L));
    std::vector<veng::Vec2> points;
    if (!read_counted_points(L, n, &points)) return 0;
    const int argc = binding::argument_count(L);
    (void)((CountedMember<decltype(members)>::arguments == argc &&
            (CountedMember<decltype(members)>::template draw<members>(L, self, points), true)) ||
           ...);
    return 0;
}

}  // namespace draw_node_methods
