// The functions of the table "cc.DrawPrimitives", the engine's immediate-mode
// drawing (bindings/auto/gl/functions.bind).
#include <vector>

#include <tolua++.h>

#include "bindings/auto/gl/functions.h"
#include "engine/actions/ParameterActions.h"
#include "engine/renderer/DrawPrimitives.h"
#include "runtime/ToluaStyle.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/StructConversions.h"
#include "runtime/conversions/ValueConversions.h"

namespace DP = veng::DrawPrimitives;
using binding::tolua_number;
using binding::tolua_number_or;
using binding::tolua_record;
using binding::ToluaArgs;

namespace draw_primitives {

ToluaArgs args_of(lua_State* L, const char* function) { return ToluaArgs::module_function(L, function); }

// A counted point list: entries 1 to `count` of the table at index 1, each a
// point table. Entries are fetched raw, so no metamethod can raise while the
// points are held. A count beyond the table's border stops before anything
// is allocated, at the first entry that is missing. On failure the bad entry
// is left on the stack, for the error to name as argument -1.
bool read_counted_points(lua_State* L, std::uint32_t count, std::vector<veng::Vec2>* points) {
    const size_t length = lua_objlen(L, 1);
    if (count > length) {
        lua_rawgeti(L, 1, static_cast<int>(length + 1));
        return false;
    }
    points->assign(count, veng::Vec2());
    for (std::uint32_t i = 0; i < count; ++i) {
        lua_rawgeti(L, 1, static_cast<int>(i + 1));
        if (!lua_istable(L, -1)) {
            points->clear();
            points->shrink_to_fit();
            return false;
        }
        read_vec2_from_lua(L, -1, &(*points)[i]);
        lua_pop(L, 1);
    }
    return true;
}

// The three functions of counted lists: the points are read (or the error is
// raised, with nothing held), then `draw` gets them.
template <class Draw>
int counted_points(lua_State* L, const char* function, Draw draw) {
    const std::uint32_t count = tolua_number<std::uint32_t>(L, 2);
    if (count == 0) return 0;
    bool read = false;
    {
        std::vector<veng::Vec2> points;
        read = read_counted_points(L, count, &points);
        if (read) draw(points.data(), count);
    }
    if (!read) binding::tolua_raise_entry(L, function, -1, "table");
    return 0;
}

// The spline functions: the whole table into an autoreleased point array; a
// list that does not read draws nothing.
template <class Draw>
int spline(lua_State* L, Draw draw) {
    if (veng::PointArray* array = point_array_from_lua(L, 1)) draw(array);
    return 0;
}

int drawPoint(lua_State* L) {
    args_of(L, "drawPoint").table().check();
    DP::drawPoint(tolua_record<veng::Vec2>(L, 1));
    return 0;
}

int drawPoints(lua_State* L) {
    args_of(L, "drawPoints").table().number().check();
    return counted_points(L, "drawPoints", [](const veng::Vec2* points, std::uint32_t count) {
        DP::drawPoints(points, count);
    });
}

int drawLine(lua_State* L) {
    args_of(L, "drawLine").table().table().check();
    DP::drawLine(tolua_record<veng::Vec2>(L, 1), tolua_record<veng::Vec2>(L, 2));
    return 0;
}

int drawRect(lua_State* L) {
    args_of(L, "drawRect").table().table().check();
    DP::drawRect(tolua_record<veng::Vec2>(L, 1), tolua_record<veng::Vec2>(L, 2));
    return 0;
}

int drawSolidRect(lua_State* L) {
    args_of(L, "drawSolidRect").table().table().table().check();
    DP::drawSolidRect(tolua_record<veng::Vec2>(L, 1), tolua_record<veng::Vec2>(L, 2),
                      tolua_record<veng::Color4F>(L, 3));
    return 0;
}

int drawPoly(lua_State* L) {
    args_of(L, "ccDrawPoly").table().number().boolean().check();
    const bool closePolygon = binding::tolua_bool(L, 3);
    return counted_points(L, "ccDrawPoly", [closePolygon](const veng::Vec2* points, std::uint32_t count) {
        DP::drawPoly(points, count, closePolygon);
    });
}

int drawSolidPoly(lua_State* L) {
    args_of(L, "drawSolidPoly").table().number().table().check();
    const veng::Color4F color = tolua_record<veng::Color4F>(L, 3);
    return counted_points(L, "drawSolidPoly", [&color](const veng::Vec2* points, std::uint32_t count) {
        DP::drawSolidPoly(points, count, color);
    });
}

// A scale left out is 1; an explicit nil has failed the number test.
int drawCircle(lua_State* L) {
    args_of(L, "drawCircle")
        .table()
        .number()
        .number()
        .number()
        .boolean()
        .optional_number()
        .optional_number()
        .check();
    DP::drawCircle(tolua_record<veng::Vec2>(L, 1), tolua_number<float>(L, 2), tolua_number<float>(L, 3),
                   tolua_number<std::uint32_t>(L, 4), binding::tolua_bool(L, 5), tolua_number_or(L, 6, 1.0f),
                   tolua_number_or(L, 7, 1.0f));
    return 0;
}

int drawSolidCircle(lua_State* L) {
    args_of(L, "drawSolidCircle")
        .table()
        .number()
        .number()
        .number()
        .optional_number()
        .optional_number()
        .check();
    DP::drawSolidCircle(tolua_record<veng::Vec2>(L, 1), tolua_number<float>(L, 2), tolua_number<float>(L, 3),
                        tolua_number<std::uint32_t>(L, 4), tolua_number_or(L, 5, 1.0f),
                        tolua_number_or(L, 6, 1.0f));
    return 0;
}

int drawQuadBezier(lua_State* L) {
    args_of(L, "drawQuadBezier").table().table().table().number().check();
    DP::drawQuadBezier(tolua_record<veng::Vec2>(L, 1), tolua_record<veng::Vec2>(L, 2),
                       tolua_record<veng::Vec2>(L, 3), tolua_number<std::uint32_t>(L, 4));
    return 0;
}

int drawCubicBezier(lua_State* L) {
    args_of(L, "drawCubicBezier").table().table().table().table().number().check();
    DP::drawCubicBezier(tolua_record<veng::Vec2>(L, 1), tolua_record<veng::Vec2>(L, 2),
                        tolua_record<veng::Vec2>(L, 3), tolua_record<veng::Vec2>(L, 4),
                        tolua_number<std::uint32_t>(L, 5));
    return 0;
}

int drawCatmullRom(lua_State* L) {
    args_of(L, "drawCatmullRom").table().number().check();
    const std::uint32_t segments = tolua_number<std::uint32_t>(L, 2);
    return spline(L, [segments](veng::PointArray* array) { DP::drawCatmullRom(array, segments); });
}

int drawCardinalSpline(lua_State* L) {
    args_of(L, "drawCardinalSpline").table().number().number().check();
    const float tension = tolua_number<float>(L, 2);
    const std::uint32_t segments = tolua_number<std::uint32_t>(L, 3);
    return spline(L, [=](veng::PointArray* array) { DP::drawCardinalSpline(array, tension, segments); });
}

int drawColor4B(lua_State* L) {
    args_of(L, "drawColor4B").numbers(4).check();
    auto byte = [L](int index) { return binding::tolua_number<std::uint8_t>(L, index); };
    DP::setDrawColor4B(byte(1), byte(2), byte(3), byte(4));
    return 0;
}

int drawColor4F(lua_State* L) {
    args_of(L, "drawColor4F").numbers(4).check();
    DP::setDrawColor4F(tolua_number<float>(L, 1), tolua_number<float>(L, 2), tolua_number<float>(L, 3),
                       tolua_number<float>(L, 4));
    return 0;
}

int setPointSize(lua_State* L) {
    args_of(L, "setPointSize").number().check();
    DP::setPointSize(tolua_number<float>(L, 1));
    return 0;
}

}  // namespace draw_primitives
