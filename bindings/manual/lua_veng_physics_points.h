// What the 2-D physics' point-list bindings share: a point list read from
// Lua, an optional argument, and the templates of the additions rows that
// make a body or shape from points, compute a value from them, or give a
// shape's points back.
//
// A point-list binding counts its arguments first, then reads every
// argument of its branch; an unreadable or empty list is logged and the
// call goes on, and any failed read ends it with no results and no error.
// Their count messages name the bare method (createPolygon), so each
// description's Lua name is its method; the other messages name the native
// function.
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/ValueConversions.h"

namespace physics_points {

// A point list read from Lua; the array is freed on every path.
class PointList {
public:
    PointList() = default;
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;
    ~PointList() { delete[] _points; }

    // Logs the precondition when nothing was read (a failed read or an
    // empty table); the caller goes on either way. (Defined with the
    // module's other bindings, whose file the log names.)
    bool read(lua_State* L, int slot, const binding::Binding& p);
    veng::Vec2* data() const { return _points; }
    int count() const { return _count; }

private:
    veng::Vec2* _points = nullptr;
    int _count = 0;
};

// Reads an optional argument of type T at `slot` when the call has it;
// otherwise it keeps its default.
template <class T>
struct Optional {
    binding::Arg<T> arg;
    explicit Optional(const T& fallback) { arg.value = fallback; }
    bool read(lua_State* L, int slot, const binding::Binding& p) {
        return lua_gettop(L) < slot || arg.read(L, slot, p);
    }
    const T& get() const { return arg.value; }
};

// The description an additions row gives ("cc.PhysicsBody:createPolygon"),
// with the bare method as its Lua name.
inline binding::Binding named_by_method(const binding::Binding& b) {
    const char* colon = std::strrchr(b.luaName, ':');
    return binding::Binding{colon ? colon + 1 : b.luaName, b.nativeName, b.form, b.oneFunction, b.expected};
}

// What a factory's offset (a Vec2) or border (a float) is when left out.
template <class Extra>
Extra default_extra() {
    if constexpr (std::is_same<Extra, veng::Vec2>::value)
        return veng::Vec2::ZERO;
    else
        return 1.0f;
}

// cls:m(points[, material[, extra]]) of the engine's `make`, the extra an
// offset (Vec2, zero when left out) or a border (float, 1 when left out);
// a body's material defaults to the body's, a shape's to the shape's.
template <class T, auto make>
int points_factory(lua_State* L, const binding::Binding& described) {
    using Extra = std::decay_t<typename binding::EngineParameters<decltype(make)>::template Parameter<3>>;
    const binding::Binding p = named_by_method(described);
    binding::check_count_between(L, p, 1, 3);
    PointList points;
    Optional<veng::PhysicsMaterial> material(std::is_same<T, veng::PhysicsBody>::value
                                                 ? veng::DEFAULT_BODY_MATERIAL
                                                 : veng::DEFAULT_SHAPE_MATERIAL);
    Optional<Extra> extra(default_extra<Extra>());
    bool ok = points.read(L, 2, p);
    ok &= material.read(L, 3, p);
    ok &= extra.read(L, 4, p);
    if (!ok) return 0;
    binding::push_result(L, make(points.data(), points.count(), material.get(), extra.get()));
    return 1;
}

// cls:m(points): the value the engine's `compute` gives for the list.
template <class T, auto compute>
int of_points(lua_State* L, const binding::Binding& described) {
    const binding::Binding p = named_by_method(described);
    binding::check_count_between(L, p, 1, 1);
    PointList points;
    if (!points.read(L, 2, p)) return 0;
    binding::push_result(L, compute(points.data(), points.count()));
    return 1;
}

// shape:getPoints(): the points the shape keeps, as many as it says it has.
// (The count message names 1, the count of the engine's getPoints.)
template <class Shape>
int get_points(lua_State* L, const binding::Binding& described) {
    const binding::Binding p = named_by_method(described);
    Shape* self = binding::checked_self<Shape>(L, p);
    binding::check_count_between(L, p, 0, 0);
    const int count = self->getPointsCount();
    std::unique_ptr<veng::Vec2[]> points(new veng::Vec2[count > 0 ? count : 1]);
    self->getPoints(points.get());
    push_vec2_array_to_lua(L, points.get(), count);
    return 1;
}

}  // namespace physics_points
