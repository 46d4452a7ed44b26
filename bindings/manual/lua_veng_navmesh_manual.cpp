// cc.NavMeshAgent:move, which takes a Lua function called on each update of
// the move.
#include <unordered_map>

#include <tolua++.h>

#include "bindings/auto/lua_class_names.h"
#include "bindings/auto/navmesh/additions.h"
#include "engine/navmesh/NavMeshAgent.h"
#include "runtime/BindingFrame.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/conversions/ObjectConversions.h"
#include "runtime/conversions/StructConversions.h"
#include "script/ScriptHandlerMgr.h"

using veng::NavMeshAgent;

namespace {

// The handler kind each agent's latest move filed its function under, by
// the agent's object id (never reused, so an entry cannot reach another
// agent).
std::unordered_map<unsigned int, int>& moveKinds() {
    static std::unordered_map<unsigned int, int> kinds;
    return kinds;
}

}  // namespace

// Called by the engine with (agent, distance left) while the move goes on.
// The delivery consumes the two values only: a binding that updates the
// mesh keeps its own slots.
void lua_veng_navmesh_NavMeshAgent_move_callback(const LuaHandlerRef& function, NavMeshAgent* agent,
                                                 float distance) {
    LuaDelivery delivery(function);
    if (!delivery) return;
    lua_State* L = delivery.state();
    push_object_to_lua(L, "cc.NavMeshAgent", agent);
    lua_pushnumber(L, distance);
    delivery.call(2);
}

// agent:move(destination [, handler]): the agent, after the engine took the
// move. A handler that is not a function calls nothing.
int lua_veng_navmesh_NavMeshAgent_move(lua_State* L) {
    static constexpr binding::Binding b{"cc.NavMeshAgent:move", "lua_veng_navmesh_NavMeshAgent_move",
                                        binding::Form::Method, true, 1};
    return binding::method<NavMeshAgent>(L, b, [](binding::Call& c, NavMeshAgent* self) {
        return c.list<veng::Vec3>([self](const veng::Vec3& destination) {
            self->move(destination, nullptr);
        }) || c.list<veng::Vec3, LuaHandler>([&](const veng::Vec3& destination, LuaHandler& handler) {
            self->move(destination, [function = handler.borrow()](NavMeshAgent* agent, float distance) {
                lua_veng_navmesh_NavMeshAgent_move_callback(function, agent, distance);
            });
            // The engine has let go of the previous move's callback: its
            // function goes too.
            auto& kinds = moveKinds();
            auto previous = kinds.find(self->_ID);
            if (previous != kinds.end()) ScriptHandlerMgr::of(c.L).dropHandler(self, previous->second);
            kinds[self->_ID] = ScriptHandlerMgr::of(c.L).allocateCustomKind(self, std::move(handler));
        });
    });
}
