// The creators that several classes share, named by the additions rows of
// their descriptions with the action class: the Bezier actions' (duration,
// {control 1, control 2, end}), the splines' (duration, points[, tension])
// and the sequence's and spawn's lists of actions. The other list creators
// (lua_veng_list_creators.cpp) use their pieces.
#pragma once

#include <memory>
#include <type_traits>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/ParameterActions.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/RecordConversions.h"
#include "runtime/conversions/ScalarConversions.h"
#include "runtime/conversions/StructConversions.h"

namespace list_creators {

using veng::Vec2;

// A point list read into a temporary array that goes with its owner.
struct PointList {
    std::unique_ptr<Vec2[]> points;
    int count = 0;

    bool read(lua_State* L, int index, const char* luaName) {
        Vec2* raw = nullptr;
        if (!read_vec2_array_from_lua(L, index, &raw, &count, luaName)) return false;
        points.reset(raw);
        return true;
    }
};

// What a creator ends with: the object pushed, or a count error raised once
// every local is gone.
enum class Outcome { Pushed, Nothing, WrongCount };

inline int finish(lua_State* L, const binding::Binding& b, Outcome outcome) {
    if (outcome == Outcome::WrongCount) binding::raise_wrong_count(L, b, binding::argument_count(L));
    return outcome == Outcome::Pushed ? 1 : 0;
}

template <class T>
Outcome pushMade(lua_State* L, T* made) {
    binding::push_result(L, made);
    return Outcome::Pushed;
}

// The Bezier path of the first three points: two controls, then the end.
template <class Action>
Outcome createBezier(lua_State* L, const binding::Binding& b) {
    double duration = 0;
    if (!read_number_from_lua(L, 2, &duration, b.luaName)) return Outcome::Nothing;
    PointList list;
    if (!list.read(L, 3, b.luaName) || list.count < 3) return Outcome::Nothing;
    veng::ccBezierConfig config;
    config.controlPoint_1 = list.points[0];
    config.controlPoint_2 = list.points[1];
    config.endPosition = list.points[2];
    list.points.reset();
    Action* action = Action::create(luaconv::to_float(duration), config);
    return action ? pushMade(L, action) : Outcome::WrongCount;
}

template <class Action>
int bezier_creator(lua_State* L, const binding::Binding& b) {
    binding::check_count(L, b);
    return finish(L, b, createBezier<Action>(L, b));
}

// Whether the spline Action's create takes a tension after the points (the
// cardinal splines) or not (the Catmull-Rom ones).
template <class Action, class = void>
struct TakesTension : std::false_type {};
template <class Action>
struct TakesTension<Action, std::void_t<decltype(Action::create(0.0f, nullptr, 0.0f))>> : std::true_type {};

// The spline of the control points, made with the duration and (where the
// action takes one) the tension read after the points.
template <class Action>
Outcome createSpline(lua_State* L, const binding::Binding& b) {
    double duration = 0;
    if (!read_number_from_lua(L, 2, &duration, b.luaName)) return Outcome::Nothing;
    PointList list;
    if (!list.read(L, 3, b.luaName)) return Outcome::Nothing;
    double tension = 0;
    if (TakesTension<Action>::value && !read_number_from_lua(L, 4, &tension, b.luaName))
        return Outcome::Nothing;
    if (list.count == 0) return Outcome::WrongCount;
    veng::PointArray* points = veng::PointArray::create(list.count);
    if (!points) return Outcome::Nothing;
    for (int i = 0; i < list.count; ++i) points->addControlPoint(list.points[i]);
    list.points.reset();
    Action* action = nullptr;
    if constexpr (TakesTension<Action>::value)
        action = Action::create(luaconv::to_float(duration), points, luaconv::to_float(tension));
    else
        action = Action::create(luaconv::to_float(duration), points);
    return action ? pushMade(L, action) : Outcome::WrongCount;
}

template <class Action>
int spline_creator(lua_State* L, const binding::Binding& b) {
    binding::check_count(L, b);
    return finish(L, b, createSpline<Action>(L, b));
}

// Every argument from index 2 that is an object of T's class, in order;
// anything else is passed over.
template <class T>
veng::Vector<T*> objectArguments(lua_State* L) {
    veng::Vector<T*> items;
    for (int i = 2; i <= lua_gettop(L); ++i)
        if (T* item = luaconv::ref_element_at<T>(L, i)) items.pushBack(item);
    return items;
}

// Sequence and Spawn: one table read as the list, else the arguments.
template <class Action>
int action_list_creator(lua_State* L, const binding::Binding& b) {
    binding::check_count_at_least(L, b);
    {
        veng::Vector<veng::FiniteTimeAction*> actions;
        if (binding::argument_count(L) == 1 && lua_istable(L, 2))
            read_ref_vector_from_lua(L, 2, &actions, b.luaName);
        else
            actions = objectArguments<veng::FiniteTimeAction>(L);
        binding::push_result(L, Action::create(actions));
    }
    return 1;
}

}  // namespace list_creators
