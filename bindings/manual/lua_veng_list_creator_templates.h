// The creators that several classes share, named by the additions rows of
// their descriptions with the action class: the Bezier actions' (duration,
// {control 1, control 2, end}), the splines' (duration, points[, tension])
// and the sequence's and spawn's lists of actions.
#pragma once

#include <vector>
#include <type_traits>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/ParameterActions.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"

namespace list_creators {

using veng::Vec2;

// The Bezier path of the first three points: two controls, then the end. A
// duration or list that does not read, or fewer than three points, gives no
// result; an action the engine does not make is a wrong count.
template <class Action>
int bezier_creator(lua_State* L, const binding::Binding& b) {
    return binding::call<binding::ChainedQuietCall>(L, b, [](binding::ChainedQuietCall& c) {
        return c.list<double, std::vector<Vec2>>([&](double duration, const std::vector<Vec2>& points) {
            if (points.size() < 3) return binding::Pushed{0};
            veng::ccBezierConfig config;
            config.controlPoint_1 = points[0];
            config.controlPoint_2 = points[1];
            config.endPosition = points[2];
            Action* action = Action::create(luaconv::to_float(duration), config);
            if (!action) {
                c.refuse_count();
                return binding::Pushed{0};
            }
            binding::push_result(c.L, action);
            return binding::Pushed{1};
        });
    });
}

// Whether the spline Action's create takes a tension after the points (the
// cardinal splines) or not (the Catmull-Rom ones).
template <class Action, class = void>
struct TakesTension : std::false_type {};
template <class Action>
struct TakesTension<Action, std::void_t<decltype(Action::create(0.0f, nullptr, 0.0f))>> : std::true_type {};

// The spline of the control points, made with the duration and (where the
// action takes one) the tension read after the points. A value that does
// not read gives no result; no points, or an action the engine does not
// make, is a wrong count.
template <class Action>
binding::Pushed makeSpline(binding::ChainedQuietCall& c, double duration, const std::vector<Vec2>& points,
                           double tension) {
    if (points.empty()) {
        c.refuse_count();
        return {0};
    }
    veng::PointArray* array = veng::PointArray::create(static_cast<int>(points.size()));
    if (!array) return {0};
    for (const Vec2& point : points) array->addControlPoint(point);
    Action* action = nullptr;
    if constexpr (TakesTension<Action>::value)
        action = Action::create(luaconv::to_float(duration), array, luaconv::to_float(tension));
    else
        action = Action::create(luaconv::to_float(duration), array);
    if (!action) {
        c.refuse_count();
        return {0};
    }
    binding::push_result(c.L, action);
    return {1};
}

template <class Action>
int spline_creator(lua_State* L, const binding::Binding& b) {
    return binding::call<binding::ChainedQuietCall>(L, b, [](binding::ChainedQuietCall& c) {
        if constexpr (TakesTension<Action>::value)
            return c.list<double, std::vector<Vec2>, double>(
                [&](double duration, const std::vector<Vec2>& points, double tension) {
                    return makeSpline<Action>(c, duration, points, tension);
                });
        else
            return c.list<double, std::vector<Vec2>>([&](double duration, const std::vector<Vec2>& points) {
                return makeSpline<Action>(c, duration, points, 0);
            });
    });
}

// Sequence and Spawn: one table read as the list, else the arguments, of
// which only the actions count.
template <class Action>
int action_list_creator(lua_State* L, const binding::Binding& described) {
    binding::Binding b = described;
    b.oneFunction = false;
    return binding::call(L, b, [](binding::Call& c) {
        const auto create = [](const veng::Vector<veng::FiniteTimeAction*>& actions) {
            return Action::create(actions);
        };
        return c.list<veng::Vector<veng::FiniteTimeAction*>>(create) ||
               c.list<binding::Rest<binding::Element<veng::FiniteTimeAction>, 1>>(create);
    });
}

}  // namespace list_creators
