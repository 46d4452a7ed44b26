// The hand-written bindings of the 2-D physics: the point-list methods
// that no additions row describes (lua_veng_physics_points.h has the rest),
// the body's joint list, the world's queries with a Lua handler, the contact
// listener's Lua handlers, and the module's additions with PHYSICS_INFINITY.
#include <utility>

#include "bindings/auto/lua_class_names.h"
#include "bindings/auto/physics/additions.h"
#include "bindings/auto/physics/body.h"
#include "bindings/lua_module_entries.h"
#include "bindings/manual/lua_veng_physics_points.h"
#include "engine/base/PlainObjects.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/PreconditionLog.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

using binding::Binding;
using binding::Form;
using physics_points::Optional;
using physics_points::PointList;
using veng::EventListenerPhysicsContact;
using veng::PhysicsBody;
using veng::PhysicsContact;
using veng::PhysicsShape;
using veng::PhysicsShapeBox;
using veng::PhysicsShapePolygon;
using veng::PhysicsWorld;
using veng::Vec2;

bool PointList::read(lua_State* L, int slot, const Binding& p) {
    const bool ok = read_vec2_array_from_lua(L, slot, &_points, &_count, p.luaName);
    if (!_points) BINDING_LOG_PRECONDITION(p.nativeName, "Invalid Native Object");
    return ok;
}

namespace {

// One run of a query: its Lua function, held for the query only, and
// whether the engine called it. A query whose handler ran answers nil, one
// whose handler never ran the world.
class QueryRun {
public:
    explicit QueryRun(LuaHandler function) : _function(std::move(function)) {}

    // Calls the function with the world and what `pushSecond` pushes; true
    // when it answered true or a number whose integer part is not 0.
    bool call(PhysicsWorld& world, void (*pushSecond)(lua_State*, const void*), const void* second) const {
        _ran = true;
        lua_State* L = _function.state();
        if (!L) return false;
        binding::push_result(L, &world);
        pushSecond(L, second);
        return _function.call(2) != 0;
    }
    bool ran() const { return _ran; }

private:
    LuaHandler _function;
    mutable bool _ran = false;  // set by the engine's calls during the query
};

void push_shape(lua_State* L, const void* shape) {
    binding::push_result(L, static_cast<PhysicsShape*>(const_cast<void*>(shape)));
}

void push_ray(lua_State* L, const void* info) {
    push_physics_raycast_info_to_lua(L, *static_cast<const veng::PhysicsRayCastInfo*>(info));
}

// The three queries: the count, the handler, then the geometry (slots 3
// and, for the ray, 4); a bad geometry drops the handler and returns
// nothing.
template <class Geometry, class Run>
int query(lua_State* L, const Binding& p, Run run) {
    PhysicsWorld* self = binding::checked_self<PhysicsWorld>(L, p);
    binding::check_count_between(L, p, p.expected - 1, p.expected - 1);
    bool ran = false;
    {
        QueryRun handler(LuaHandler::store(L, 2));
        binding::Arg<Geometry> first, second;
        bool ok = first.read(L, 3, p);
        if (p.expected == 4) ok &= second.read(L, 4, p);
        if (!ok) return 0;
        run(*self, handler, first.value, second.value);
        ran = handler.ran();
    }
    // The answer after a run is nil, as scripts have always seen it; the
    // world otherwise.
    if (!ran) return binding::self_result(L);
    lua_pushnil(L);
    return 1;
}

// The queries whose handler gets each shape found at or in `Geometry`.
template <class Geometry, auto engineQuery>
int shape_query(lua_State* L, const Binding& p) {
    return query<Geometry>(
        L, p, [](PhysicsWorld& world, const QueryRun& handler, const Geometry& where, const Geometry&) {
            (world.*engineQuery)([&](PhysicsWorld& w, PhysicsShape& shape,
                                     void*) { return handler.call(w, push_shape, &shape); },
                                 where, nullptr);
        });
}

// A contact handler: the listener's callback for one kind, borrowing the
// function that ScriptHandlerMgr keeps for the listener. It calls the
// function through its own state with the contact and, for pre-solve and
// post-solve, the step's record, which is cut loose from Lua as soon as the
// function returns.
class ContactHandler {
public:
    explicit ContactHandler(const LuaHandlerRef& function) : _function(function) {}

    bool operator()(PhysicsContact& contact) const {
        return call<const veng::PhysicsContactPostSolve>(contact, nullptr, nullptr) != 0;
    }
    bool operator()(PhysicsContact& contact, veng::PhysicsContactPreSolve& record) const {
        return call(contact, &record, "cc.PhysicsContactPreSolve") != 0;
    }
    void operator()(PhysicsContact& contact, const veng::PhysicsContactPostSolve& record) const {
        call(contact, &record, "cc.PhysicsContactPostSolve");
    }

private:
    template <class Record>
    int call(PhysicsContact& contact, Record* record, const char* recordClass) const {
        LuaDelivery delivery(_function);
        if (!delivery) return 0;
        lua_State* L = delivery.state();
        push_object_to_lua(L, "cc.PhysicsContact", &contact);
        if (record) tolua_pushusertype(L, const_cast<void*>(static_cast<const void*>(record)), recordClass);
        const int result = delivery.call(record ? 2 : 1);
        if (record) veng::reportPlainObjectGone(record);
        return result;
    }

    LuaHandlerRef _function;
};

}  // namespace

int lua_veng_physics_PhysicsBody_getCPBody(lua_State* L) {
    // The physics library's own body has no Lua class: nothing is pushed,
    // so the call answers the body itself.
    static constexpr Binding b{"cc.PhysicsBody:getCPBody", "lua_veng_physics_PhysicsBody_getCPBody",
                               Form::Method, true, 0};
    return binding::method<PhysicsBody>(L, b, [](binding::Call& c, PhysicsBody*) {
        return c.list<>([] { return static_cast<void*>(nullptr); });
    });
}

int lua_veng_physics_PhysicsBody_getJoints(lua_State* L) {
    static constexpr Binding p =
        binding::hand_written("getJoints", "lua_veng_physics_PhysicsBody_getJoints", 0, Form::Method);
    PhysicsBody* self = binding::checked_self_and_count<PhysicsBody>(L, p);
    lua_newtable(L);
    int index = 0;
    for (veng::PhysicsJoint* joint : self->getJoints()) {
        if (!joint) continue;
        binding::push_result(L, joint);
        lua_rawseti(L, -2, ++index);
    }
    return 1;
}

int lua_veng_physics_PhysicsShape_recenterPoints(lua_State* L) {
    static constexpr Binding p = binding::hand_written(
        "recenterPoints", "lua_veng_physics_PhysicsShape_recenterPoints", 2, Form::Static);
    binding::check_count_between(L, p, 1, 2);
    PointList points;
    Optional<Vec2> center(Vec2::ZERO);
    bool ok = points.read(L, 2, p);
    ok &= center.read(L, 3, p);
    if (!ok) return 0;
    // The engine moves the points in place: the copy read is what returns.
    PhysicsShape::recenterPoints(points.data(), points.count(), center.get());
    push_vec2_array_to_lua(L, points.data(), points.count());
    return 1;
}

int lua_veng_physics_PhysicsShapeBox_getPoints(lua_State* L) {
    static constexpr Binding p =
        binding::hand_written("getPoints", "lua_veng_physics_PhysicsShapeBox_getPoints", 1, Form::Method);
    PhysicsShapeBox* self = binding::checked_self<PhysicsShapeBox>(L, p);
    binding::check_count_between(L, p, 0, 0);
    Vec2 points[4];
    self->getPoints(points);
    push_vec2_array_to_lua(L, points, 4);
    return 1;
}

int lua_veng_physics_PhysicsShapePolygon_calculateMoment(lua_State* L) {
    static constexpr Binding p = binding::hand_written(
        "calculateMoment", "lua_veng_physics_PhysicsShapePolygon_calculateMoment", 3, Form::Static);
    binding::check_count_between(L, p, 2, 2);
    binding::Arg<float> mass;
    PointList points;
    bool ok = mass.read(L, 2, p);
    ok &= points.read(L, 3, p);
    if (!ok) return 0;
    lua_pushnumber(L, PhysicsShapePolygon::calculateMoment(mass.get(), points.data(), points.count()));
    return 1;
}

int lua_veng_physics_PhysicsWorld_getScene(lua_State* L) {
    static constexpr Binding p =
        binding::hand_written("getScene", "lua_veng_physics_PhysicsWorld_getScene", 0, Form::Method);
    PhysicsWorld* self = binding::checked_self_and_count<PhysicsWorld>(L, p);
    binding::push_result(L, self->getScene());
    return 1;
}

int lua_veng_physics_PhysicsWorld_queryPoint(lua_State* L) {
    static constexpr Binding p =
        binding::hand_written("queryPoint", "lua_veng_physics_PhysicsWorld_queryPoint", 3, Form::Method);
    return shape_query<Vec2, &PhysicsWorld::queryPoint>(L, p);
}

int lua_veng_physics_PhysicsWorld_queryRect(lua_State* L) {
    static constexpr Binding p =
        binding::hand_written("queryRect", "lua_veng_physics_PhysicsWorld_queryRect", 3, Form::Method);
    return shape_query<veng::Rect, &PhysicsWorld::queryRect>(L, p);
}

int lua_veng_physics_PhysicsWorld_rayCast(lua_State* L) {
    static constexpr Binding p =
        binding::hand_written("rayCast", "lua_veng_physics_PhysicsWorld_rayCast", 4, Form::Method);
    return query<Vec2>(
        L, p, [](PhysicsWorld& world, const QueryRun& handler, const Vec2& start, const Vec2& end) {
            world.rayCast([&](PhysicsWorld& w, const veng::PhysicsRayCastInfo& info,
                              void*) { return handler.call(w, push_ray, &info); },
                          start, end, nullptr);
        });
}

int lua_veng_physics_EventListenerPhysicsContact_registerScriptHandler(lua_State* L) {
    if (!L) return 0;
    static constexpr Binding b{"'registerScriptHandler'",
                               "lua_veng_physics_EventListenerPhysicsContact_registerScriptHandler",
                               Form::HandWritten, true, 2};
    // The callback is stored into the listener: any other object is refused.
    auto* self = binding::checked_self<EventListenerPhysicsContact>(L, b);
    binding::check_count(L, b);
    const double number = tolua_tonumber(L, 3, 0);
    const int kind = number > -1e9 && number < 1e9 ? static_cast<int>(number) : 0;
    if (kind < veng::HANDLER_CONTACT_BEGIN || kind > veng::HANDLER_CONTACT_SEPARATE) return 0;
    LuaHandler function = LuaHandler::store(L, 2);
    // The callback borrows the function; the registry owns it.
    const ContactHandler handler(function.borrow());
    ScriptHandlerMgr::of(L).setHandler(self, std::move(function), kind);
    switch (kind) {
        case veng::HANDLER_CONTACT_BEGIN:
            self->onContactBegin = handler;
            break;
        case veng::HANDLER_CONTACT_PRESOLVE:
            self->onContactPreSolve = handler;
            break;
        case veng::HANDLER_CONTACT_POSTSOLVE:
            self->onContactPostSolve = handler;
            break;
        default:
            self->onContactSeparate = handler;
            break;
    }
    return 0;
}

int lua_veng_physics_add_manual(lua_State* L) {
    lua_veng_physics_add_fields(L);
    // The debug drawing constants, with the world's methods.
    lua_pushstring(L, "cc.PhysicsWorld");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        const std::pair<const char*, int> constants[] = {
            {"DEBUGDRAW_NONE", PhysicsWorld::DEBUGDRAW_NONE},
            {"DEBUGDRAW_SHAPE", PhysicsWorld::DEBUGDRAW_SHAPE},
            {"DEBUGDRAW_JOINT", PhysicsWorld::DEBUGDRAW_JOINT},
            {"DEBUGDRAW_CONTACT", PhysicsWorld::DEBUGDRAW_CONTACT},
            {"DEBUGDRAW_ALL", PhysicsWorld::DEBUGDRAW_ALL}};
        for (const auto& constant : constants) {
            lua_pushstring(L, constant.first);
            lua_pushnumber(L, constant.second);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);

    // Into the table on top of the stack (the globals when it is no table:
    // a number cannot hold a field).
    lua_pushstring(L, "PHYSICS_INFINITY");
    lua_pushnumber(L, veng::PHYSICS_INFINITY);
    lua_rawset(L, lua_gettop(L) >= 3 && lua_istable(L, -3) ? -3 : LUA_GLOBALSINDEX);
    return 0;
}
