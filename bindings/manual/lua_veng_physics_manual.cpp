// The hand-written bindings of the 2-D physics: the point-list methods
// that no additions row describes (lua_veng_physics_points.h has the rest),
// the body's joint list, the world's queries with a Lua handler, the contact
// listener's Lua handlers, and the module's additions with PHYSICS_INFINITY.
#include <optional>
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
using physics_points::PointListCall;
using physics_points::Points;
using veng::EventListenerPhysicsContact;
using veng::PhysicsBody;
using veng::PhysicsContact;
using veng::PhysicsShape;
using veng::PhysicsShapeBox;
using veng::PhysicsShapePolygon;
using veng::PhysicsWorld;
using veng::Vec2;

void physics_points::log_no_points(const char* nativeName) {
    BINDING_LOG_PRECONDITION(nativeName, "Invalid Native Object");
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
// nothing. The world's own slot is intact either way; the answer after a
// run is nil, as scripts have always seen it, and the world otherwise.
template <class... Geometry, class Run>
int query(lua_State* L, const Binding& p, Run run) {
    return binding::method<PhysicsWorld, PointListCall>(L, p, [&run](PointListCall& c, PhysicsWorld* self) {
        return c.list<LuaHandler, Geometry...>([&](LuaHandler& function, const Geometry&... where) {
            QueryRun handler(std::move(function));
            run(*self, handler, where...);
            if (handler.ran())
                lua_pushnil(c.L);
            else
                lua_pushvalue(c.L, 1);
            return binding::Pushed{1};
        });
    });
}

// The queries whose handler gets each shape found at or in `Geometry`.
template <class Geometry, auto engineQuery>
int shape_query(lua_State* L, const Binding& p) {
    return query<Geometry>(L, p, [](PhysicsWorld& world, const QueryRun& handler, const Geometry& where) {
        (world.*engineQuery)(
            [&](PhysicsWorld& w, PhysicsShape& shape, void*) { return handler.call(w, push_shape, &shape); },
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
    static constexpr Binding b{"getJoints", "lua_veng_physics_PhysicsBody_getJoints", Form::Method, true, 0};
    return binding::method<PhysicsBody>(L, b, [](binding::Call& c, PhysicsBody* self) {
        return c.list<>([&] {
            lua_newtable(c.L);
            int index = 0;
            for (veng::PhysicsJoint* joint : self->getJoints()) {
                if (!joint) continue;
                binding::push_result(c.L, joint);
                lua_rawseti(c.L, -2, ++index);
            }
            return binding::Pushed{1};
        });
    });
}

int lua_veng_physics_PhysicsShape_recenterPoints(lua_State* L) {
    static constexpr Binding b{"recenterPoints", "lua_veng_physics_PhysicsShape_recenterPoints", Form::Static,
                               true, 2};
    return binding::call<PointListCall>(L, b, [](PointListCall& c) {
        return c.list<Points, std::optional<Vec2>>([&](Points& points, std::optional<Vec2> center) {
            // The engine moves the points in place: the copy read is what returns.
            PhysicsShape::recenterPoints(points.data(), points.count(), center.value_or(Vec2::ZERO));
            push_vec2_array_to_lua(c.L, points.data(), points.count());
            return binding::Pushed{1};
        });
    });
}

int lua_veng_physics_PhysicsShapeBox_getPoints(lua_State* L) {
    static constexpr Binding b{"getPoints", "lua_veng_physics_PhysicsShapeBox_getPoints", Form::Method, true,
                               1};
    return binding::method<PhysicsShapeBox>(L, b, [](binding::Call& c, PhysicsShapeBox* self) {
        return c.list<>([&] {
            Vec2 points[4];
            self->getPoints(points);
            push_vec2_array_to_lua(c.L, points, 4);
            return binding::Pushed{1};
        });
    });
}

int lua_veng_physics_PhysicsShapePolygon_calculateMoment(lua_State* L) {
    static constexpr Binding b{"calculateMoment", "lua_veng_physics_PhysicsShapePolygon_calculateMoment",
                               Form::Static, true, 3};
    return binding::call<PointListCall>(L, b, [](PointListCall& c) {
        return c.list<float, Points>([](float mass, Points& points) {
            return PhysicsShapePolygon::calculateMoment(mass, points.data(), points.count());
        });
    });
}

int lua_veng_physics_PhysicsWorld_getScene(lua_State* L) {
    static constexpr Binding b{"getScene", "lua_veng_physics_PhysicsWorld_getScene", Form::Method, true, 0};
    return binding::method<PhysicsWorld>(L, b, [](binding::Call& c, PhysicsWorld* self) {
        return c.list<>([self] { return self->getScene(); });
    });
}

int lua_veng_physics_PhysicsWorld_queryPoint(lua_State* L) {
    static constexpr Binding b{"queryPoint", "lua_veng_physics_PhysicsWorld_queryPoint", Form::Method, true,
                               3};
    return shape_query<Vec2, &PhysicsWorld::queryPoint>(L, b);
}

int lua_veng_physics_PhysicsWorld_queryRect(lua_State* L) {
    static constexpr Binding b{"queryRect", "lua_veng_physics_PhysicsWorld_queryRect", Form::Method, true, 3};
    return shape_query<veng::Rect, &PhysicsWorld::queryRect>(L, b);
}

int lua_veng_physics_PhysicsWorld_rayCast(lua_State* L) {
    static constexpr Binding b{"rayCast", "lua_veng_physics_PhysicsWorld_rayCast", Form::Method, true, 4};
    return query<Vec2, Vec2>(
        L, b, [](PhysicsWorld& world, const QueryRun& handler, const Vec2& start, const Vec2& end) {
            world.rayCast([&](PhysicsWorld& w, const veng::PhysicsRayCastInfo& info,
                              void*) { return handler.call(w, push_ray, &info); },
                          start, end, nullptr);
        });
}

// (function, kind): the kind's integer part, which must be one of the
// contact kinds.
int lua_veng_physics_EventListenerPhysicsContact_registerScriptHandler(lua_State* L) {
    if (!L) return 0;
    static constexpr Binding b{"'registerScriptHandler'",
                               "lua_veng_physics_EventListenerPhysicsContact_registerScriptHandler",
                               Form::HandWritten, true, 2};
    // The callback is stored into the listener: any other object is refused.
    return binding::method<EventListenerPhysicsContact, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, EventListenerPhysicsContact* self) {
            return c.list<LuaHandler, binding::Loose<double>>([&](LuaHandler& function, double number) {
                const int kind = number > -1e9 && number < 1e9 ? static_cast<int>(number) : 0;
                if (kind < veng::HANDLER_CONTACT_BEGIN || kind > veng::HANDLER_CONTACT_SEPARATE) return;
                // The callback borrows the function; the registry owns it.
                const ContactHandler handler(function.borrow());
                ScriptHandlerMgr::of(c.L).setHandler(self, std::move(function), kind);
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
            });
        });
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
