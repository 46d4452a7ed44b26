// What the 2-D physics' point-list bindings share: a point list read from
// Lua, their call rules, and the templates of the additions rows that make a
// body or shape from points, compute a value from them, or give a shape's
// points back.
//
// A point-list binding counts its arguments, then reads every argument; an
// unreadable or empty list is logged and the call goes on, and any failed
// read ends it with no results and no error.
// Their count messages name the bare method (createPolygon), so each
// description's Lua name is its method; the other messages name the native
// function.
#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/ValueConversions.h"

namespace physics_points {

// A point list of the 2-D physics: read as any point list, and logged when
// it gives no points (a failed read or an empty table); the call goes on
// either way. (The log is written with the module's other bindings, whose
// file it names.)
struct Points {
    std::vector<veng::Vec2> points;

    veng::Vec2* data() { return points.empty() ? nullptr : points.data(); }
    int count() const { return static_cast<int>(points.size()); }
};

void log_no_points(const char* nativeName);

// Every value of a point-list binding is read before deciding; one that does
// not read ends the call with no results and no error.
struct PointListRules : binding::QuietRules {
    static constexpr binding::Reading reading = binding::Reading::Every;
};
using PointListCall = binding::BasicCall<PointListRules>;

// The description an additions row gives ("cc.PhysicsBody:createPolygon"),
// with the bare method as its Lua name.
inline binding::Binding named_by_method(const binding::Binding& b) {
    const char* colon = std::strrchr(b.luaName, ':');
    binding::Binding named = b;
    named.luaName = colon ? colon + 1 : b.luaName;
    return named;
}

// What a factory's offset (a Vec2) or border (a float) is when left out.
template <class Extra>
Extra default_extra() {
    if constexpr (std::is_same<Extra, veng::Vec2>::value)
        return veng::Vec2::ZERO;
    else
        return 1.0f;
}

}  // namespace physics_points

namespace binding {

template <>
struct ArgOf<physics_points::Points> {
    physics_points::Points value;
    bool read(lua_State* L, int index, const Binding& b) {
        ArgOf<std::vector<veng::Vec2>> list;
        const bool read = list.read(L, index, b);
        value.points = std::move(list.get());
        if (value.points.empty()) physics_points::log_no_points(b.nativeName);
        return read;
    }
    physics_points::Points& get() { return value; }
};

}  // namespace binding

namespace physics_points {

// cls:m(points[, material[, extra]]) of the engine's `make`, the extra an
// offset (Vec2, zero when left out) or a border (float, 1 when left out);
// a body's material defaults to the body's, a shape's to the shape's.
template <class T, auto make>
int points_factory(lua_State* L, const binding::Binding& described) {
    using Extra = std::decay_t<typename binding::EngineParameters<decltype(make)>::template Parameter<3>>;
    const binding::Binding p = named_by_method(described);
    return binding::call<PointListCall>(L, p, [](PointListCall& c) {
        return c.list<Points, std::optional<veng::PhysicsMaterial>, std::optional<Extra>>(
            [](Points& points, std::optional<veng::PhysicsMaterial> material, std::optional<Extra> extra) {
                const veng::PhysicsMaterial fallback = std::is_same<T, veng::PhysicsBody>::value
                                                           ? veng::DEFAULT_BODY_MATERIAL
                                                           : veng::DEFAULT_SHAPE_MATERIAL;
                return make(points.data(), points.count(), material.value_or(fallback),
                            extra.value_or(default_extra<Extra>()));
            });
    });
}

// cls:m(points): the value the engine's `compute` gives for the list.
template <class T, auto compute>
int of_points(lua_State* L, const binding::Binding& described) {
    const binding::Binding p = named_by_method(described);
    return binding::call<PointListCall>(L, p, [](PointListCall& c) {
        return c.list<Points>([](Points& points) { return compute(points.data(), points.count()); });
    });
}

// shape:getPoints(): the points the shape keeps, as many as it says it has.
// (The count message names 1, the count of the engine's getPoints.)
template <class Shape>
int get_points(lua_State* L, const binding::Binding& described) {
    const binding::Binding p = named_by_method(described);
    return binding::method<Shape>(L, p, [](binding::Call& c, Shape* self) {
        return c.list<>([&] {
            const int count = self->getPointsCount();
            std::unique_ptr<veng::Vec2[]> points(new veng::Vec2[count > 0 ? count : 1]);
            self->getPoints(points.get());
            push_vec2_array_to_lua(c.L, points.get(), count);
            return binding::Pushed{1};
        });
    });
}

}  // namespace physics_points
