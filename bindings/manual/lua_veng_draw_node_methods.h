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
struct TrailingArg<float> : binding::ArgOf<binding::Loose<float>> {
    static constexpr bool endsReading = false;
};

// Entries t[1] to t[n] of the value at `table`, fetched with Lua's own
// indexing (a value that cannot be indexed raises Lua's error); false at
// the first entry that is not a table. The table's length plays no part.
inline bool read_counted_points(lua_State* L, int table, std::uint32_t n, std::vector<veng::Vec2>* points) {
    for (std::uint32_t i = 1; i <= n; ++i) {
        lua_pushnumber(L, i);
        lua_gettable(L, table);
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

// The count after the point list, 0 when it does not read. A signed engine
// count takes only a Lua number; an unsigned one reads as any unsigned
// argument (a numeric string counts too). Either way the number is
// truncated and keeps its low 32 bits.
template <class Count>
std::uint32_t read_count(lua_State* L, int index) {
    std::uint32_t n = 0;
    if constexpr (std::is_signed<Count>::value) {
        if (lua_type(L, index) == LUA_TNUMBER) n = luaconv::to_uint32(lua_tonumber(L, index));
    } else {
        read_uint_from_lua(L, index, &n);
    }
    return n;
}

// The arguments of a drawing by the engine member `member`, which takes the
// points, their count, then the values that follow the point list in Lua:
// the count first (0 when it does not read, which the binding refuses as a
// wrong count), then t[1] to t[n] of the list (a point that is no table
// ends the reading), then the values in order. Whatever does not read
// leaves the drawing undrawn.
template <auto member>
struct CountedDrawing;
template <class T, class Count, class... Rest, void (T::*member)(const veng::Vec2*, Count, Rest...)>
struct CountedDrawing<member> {
    static constexpr int arguments = 2 + static_cast<int>(sizeof...(Rest));

    std::uint32_t count = 0;
    std::vector<veng::Vec2> points;
    std::tuple<TrailingArg<binding::ParamValue<Rest>>...> values;
    bool drawable = false;

    void read(lua_State* L, int index, const binding::Binding& b) {
        count = read_count<Count>(L, index + 1);
        if (count == 0 || !read_counted_points(L, index, count, &points)) return;
        drawable = read_values(L, index + 2, b, std::index_sequence_for<Rest...>{});
    }

    void draw(T* self) {
        std::apply(
            [&](auto&... value) {
                (self->*member)(points.data(), static_cast<Count>(points.size()), value.get()...);
            },
            values);
    }

private:
    template <std::size_t... I>
    bool read_values(lua_State* L, int first, const binding::Binding& b, std::index_sequence<I...>) {
        bool ok = true;
        bool reading = true;
        auto read = [&](auto& value, int index) {
            if (!reading || value.read(L, index, b)) return;
            ok = false;
            reading = !std::decay_t<decltype(value)>::endsReading;
        };
        (read(std::get<I>(values), first + static_cast<int>(I)), ...);
        return ok;
    }
};

}  // namespace draw_node_methods

namespace binding {

template <auto member>
struct ArgumentSpan<draw_node_methods::CountedDrawing<member>> {
    static constexpr int least = draw_node_methods::CountedDrawing<member>::arguments;
    static constexpr int most = least;
};

template <auto member>
struct ArgOf<draw_node_methods::CountedDrawing<member>> {
    draw_node_methods::CountedDrawing<member> value;
    bool read(lua_State* L, int index, const Binding& b) {
        value.read(L, index, b);
        return true;
    }
    draw_node_methods::CountedDrawing<member>& get() { return value; }
};

}  // namespace binding

namespace draw_node_methods {

// obj:m(points, n, ...) calling one of `members` (the one taking as many
// arguments as the call gives): self and the count are tested, n = 0 (or a
// count that does not read) raises the count error, then t[1] to t[n] are
// read. No result, and nothing drawn when a point or another value does
// not read.
template <class T, auto... members>
int draw_counted(lua_State* L, const binding::Binding& b) {
    static_assert(sizeof...(members) > 0, "a counted list calls at least one engine member");
    return binding::method<T, binding::NoResultCall>(L, b, [](binding::NoResultCall& c, T* self) {
        return (c.template list<CountedDrawing<members>>([&](CountedDrawing<members>& drawing) {
            if (drawing.count == 0) return c.refuse_count();
            if (drawing.drawable) drawing.draw(self);
        }) || ...);
    });
}

}  // namespace draw_node_methods
